import QtQuick
import QtQuick.Templates as T
import Wemba

// A text button in the accent colour, underlined while the pointer is on it.
T.AbstractButton {
    id: control

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    font: Wemba.font(12, Wemba.Weight.Bold)

    // Qt 6.4 gives its buttons their own role whatever Accessible.role says: this
    // one is announced as a button, which is what it does. Its press action
    // would do nothing by itself.
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        text: control.text
        font.family: control.font.family
        font.styleName: control.font.styleName
        font.weight: control.font.weight
        font.pointSize: control.font.pointSize
        font.underline: control.hovered
        color: Wemba.wmStylo
    }

    // A focused control takes Return before the window's default button.
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
}
