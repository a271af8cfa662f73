import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wemba

// A labelled on/off switch: the whole row toggles `checked` on a click. A
// `description` shows as a smaller second line under the label.
T.AbstractButton {
    id: control

    property string description

    checkable: true
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 0
    spacing: 12
    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    font: Wemba.font(13.5)
    Layout.fillWidth: true

    // Announced as a check box (Qt's role for a checkable button). Qt's own press
    // and toggle actions, like toggle(), flip `checked` without `toggled` or
    // `clicked`; here they do what a click does.
    Accessible.name: text
    Accessible.description: description
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: activate()
    Accessible.onToggleAction: activate()

    function activate() {
        if (!enabled)
            return
        toggle()
        toggled()
        clicked()
    }

    contentItem: RowLayout {
        spacing: control.spacing

        Column {
            Layout.fillWidth: true
            spacing: 2
            visible: control.text !== ""

            Text {
                width: parent.width
                text: control.text
                font: control.font
                color: Wemba.wmInk
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: control.description !== ""
                text: control.description
                font: Wemba.font(12)
                color: Wemba.wmMute
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: track
            objectName: "track"

            implicitWidth: 36
            implicitHeight: 20
            radius: 10
            // Off, the track and a light knob stay clear on a dark card too.
            color: control.checked ? Wemba.wmInk : Wemba.wmApfelDD

            Behavior on color {
                WembaEase {}
            }

            Item {
                id: knob

                x: control.checked ? track.width - width - 2 : 2
                y: 2
                width: 16
                height: 16

                Behavior on x {
                    WembaEase {}
                }

                WembaShadow {
                    x: -margin
                    y: -margin
                    width: parent.width + 2 * margin
                    height: parent.height + 2 * margin
                    cornerRadius: 8
                    blur: 1
                    offsetY: 1
                    color: Qt.rgba(0, 0, 0, 0.2)
                }
                Rectangle {
                    objectName: "knob"
                    anchors.fill: parent
                    radius: 8
                    color: control.checked ? Wemba.wmSurface : Wemba.wmKnob
                }
            }
        }
    }

    // A focused control takes Return before the window's default button.
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
}
