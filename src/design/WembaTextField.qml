import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wemba

// A single-line text field; `secure` hides the text, `autofocus` takes the
// focus when the field appears, Return sends `submit`.
T.TextField {
    id: control

    property alias placeholder: control.placeholderText
    property bool secure: false
    property bool autofocus: false

    signal submit()

    echoMode: secure ? TextInput.Password : TextInput.Normal
    font: Wemba.font(14)
    color: Wemba.wmInk
    placeholderTextColor: Wemba.wmMute
    selectionColor: Wemba.wmStylo
    selectedTextColor: "white"
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    implicitWidth: 200
    implicitHeight: 40
    focus: autofocus
    Layout.fillWidth: true

    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText
    Accessible.passwordEdit: secure
    // Qt Quick would read the text itself to any accessibility client.
    WembaSecureAccessible.masked: secure

    // Return belongs to the focused field, not to the window's default button.
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    onAccepted: submit()
    onVisibleChanged: if (visible && autofocus) forceActiveFocus()
    Component.onCompleted: if (autofocus) forceActiveFocus()

    Text {
        x: control.leftPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height
        verticalAlignment: Text.AlignVCenter
        visible: control.length === 0 && control.preeditText === ""
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        elide: Text.ElideRight
    }

    background: Item {
        // The focus ring: a 3-point band around the field, centred 3 points out.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4.5
            radius: 16.5
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(Wemba.wmStylo.r, Wemba.wmStylo.g, Wemba.wmStylo.b, 0.18)
            opacity: control.activeFocus ? 1 : 0

            Behavior on opacity {
                WembaEase {}
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Wemba.wmSurface
            border.width: 1
            border.color: control.activeFocus ? Wemba.wmStylo : Wemba.wmLine2

            Behavior on border.color {
                WembaEase {}
            }
        }
    }
}
