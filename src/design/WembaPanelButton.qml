import QtQuick
import Wemba

// WembaButton's look, states, tooltip and accessibility on plain Qt Quick, for what
// is made at launch (the floating timer): QtQuick.Templates, under WembaButton,
// costs some 2 MiB of relocated data in every process that loads it, and the
// dialogs that need it are made on first use. It takes no keyboard focus, as the
// panel never has any.
Item {
    id: control

    property int kind: Wemba.ButtonKind.Primary
    property bool small: false
    property real square: 0
    property int iconKind: -1
    property real iconSize: 16
    property string text
    property string toolTip

    readonly property bool hovered: pointer.containsMouse
    // Like a button of the templates: no longer pressed once the pointer leaves it.
    readonly property bool pressed: pointer.containsPress
    readonly property alias body: body

    signal clicked

    implicitWidth: square > 0 ? square : label.implicitWidth + 2 * body.horizontalPadding
    implicitHeight: body.preferredHeight
    opacity: enabled ? 1 : 0.45
    scale: body.zoom

    Behavior on scale {
        WembaEase { duration: control.pressed ? 90 : 180 }
    }

    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : toolTip
    Accessible.description: text !== "" ? toolTip : ""
    Accessible.onPressAction: if (enabled) clicked()

    WembaButtonBody {
        id: body
        anchors.fill: parent
        kind: control.kind
        small: control.small
        square: control.square
        hovering: control.hovered
        pressed: control.pressed
        point: Qt.point(pointer.mouseX, pointer.mouseY)
    }

    WembaButtonLabel {
        id: label
        anchors.fill: parent
        anchors.leftMargin: body.horizontalPadding
        anchors.rightMargin: body.horizontalPadding
        text: control.text
        iconKind: control.iconKind
        iconSize: control.iconSize
        font: Wemba.font(body.labelSize, Wemba.Weight.Bold)
        color: body.labelColor
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
    }

    WembaToolTip {
        text: control.toolTip
        visible: control.hovered && !control.pressed && text !== ""
    }
}
