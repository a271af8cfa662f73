import QtQuick
import Wemba
import Tiklo

// The floating timer in the KD-7 style: the pad's screen on dark glass. The whole
// surface moves the panel and opens the context menu; it has no buttons.
Item {
    id: root

    property alias store: screen.store
    property alias colour: screen.colour
    property FloatingActions actions
    // Rounded, translucent corners where the desktop composites; square otherwise.
    property bool rounded: true

    implicitWidth: 220
    implicitHeight: 68

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Tiklo floating timer")

    Rectangle {
        anchors.fill: parent
        radius: root.rounded ? screen.cornerRadius : 0
        color: root.rounded ? Qt.rgba(0.09, 0.09, 0.1, 0.9) : "#1c1c1e"
    }

    KD7FloatingView {
        id: screen
        anchors.fill: parent
        cornerRadius: root.rounded ? 15 : 0
    }

    DragHandle {
        id: handle
        anchors.fill: parent
        onMenuRequested: at => root.actions.contextMenu(at)

        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Options")
        Accessible.description: tip.text
        Accessible.onPressAction: root.actions.contextMenu(handle.mapToGlobal(0, handle.height))

        WembaToolTip {
            id: tip
            text: qsTr("Drag to move · right-click for start, pause, stop and options")
            visible: handle.hovered && !handle.pressed
        }
    }
}
