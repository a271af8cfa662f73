import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wemba

// A button of kind Wemba.ButtonKind.Primary, .Ghost or .Danger. `square` makes
// a square of that side; `fill` stretches it across a layout. With `iconKind`
// set (e.g. Wemba.IconKind.Play) the label shows that icon before the text.
// `isDefault` answers Return and `isCancel` Escape anywhere in its window.
// `toolTip` shows while the pointer rests on the button; it names a button
// that has only an icon.
T.AbstractButton {
    id: control

    property int kind: Wemba.ButtonKind.Primary
    property bool small: false
    property real square: 0
    property bool fill: false
    property int iconKind: -1
    property real iconSize: 16
    property bool isDefault: false
    property bool isCancel: false
    property string toolTip

    readonly property alias body: body

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: body.horizontalPadding
    rightPadding: body.horizontalPadding
    topPadding: 0
    bottomPadding: 0
    spacing: 6
    implicitWidth: square > 0 ? square : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: body.preferredHeight
    Layout.fillWidth: fill
    font: Wemba.font(body.labelSize, Wemba.Weight.Bold)
    opacity: enabled ? 1 : 0.45
    scale: body.zoom

    Behavior on scale {
        WembaEase { duration: control.pressed ? 90 : 180 }
    }

    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : toolTip
    Accessible.description: text !== "" ? toolTip : ""
    // Qt 6.4 lists the press action of a button but does nothing on it.
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: WembaButtonLabel {
        text: control.text
        iconKind: control.iconKind
        iconSize: control.iconSize
        font: control.font
        color: body.labelColor
        spacing: control.spacing
    }

    background: WembaButtonBody {
        id: body
        kind: control.kind
        small: control.small
        square: control.square
        hovering: control.hovered
        pressed: control.pressed
        point: pointer.point.position
    }

    HoverHandler {
        id: pointer
    }

    WembaToolTip {
        text: control.toolTip
        visible: control.hovered && !control.pressed && text !== ""
    }

    // A focused button takes Return for itself before the window's default action.
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: control.isDefault && control.enabled && control.visible
        onActivated: control.clicked()
    }
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: control.isCancel && control.enabled && control.visible
        onActivated: control.clicked()
    }
}
