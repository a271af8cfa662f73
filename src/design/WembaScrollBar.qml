import QtQuick
import QtQuick.Templates as T
import Wemba

// The scroll bar of a WembaScrollView: a slim rounded handle at the right edge,
// there only while the content is taller than the view. It widens and darkens
// under the pointer and follows a drag; a click beside it pages. Screen readers meet it as
// a scroll bar with the share scrolled (0 to 100) as its value, whose increase
// and decrease actions scroll by a step.
T.ScrollBar {
    id: control

    // The share of the content scrolled past, for screen readers.
    readonly property real value: size < 1 ? Math.round(position / (1 - size) * 100) : 0
    readonly property real minimumValue: 0
    readonly property real maximumValue: 100

    orientation: Qt.Vertical
    visible: size < 1
    hoverEnabled: true
    minimumSize: 0.12
    implicitWidth: 14
    implicitHeight: 48
    topPadding: 4
    bottomPadding: 4
    rightPadding: 4
    leftPadding: hovered || pressed ? 4 : 6

    //: Read by screen readers: the name of a scroll bar.
    Accessible.name: qsTr("Scroll")

    // Qt steps the bar on a screen reader's increase and decrease itself where a
    // screen reader ran when the bar was made; where not, these do.
    function accessibleIncreaseAction() {
        increase()
    }
    function accessibleDecreaseAction() {
        decrease()
    }

    contentItem: Rectangle {
        radius: width / 2
        color: control.hovered || control.pressed ? Wemba.wmMute : Wemba.wmLine2
    }
}
