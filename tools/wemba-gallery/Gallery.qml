import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Wemba

// Every control, one section each, in the appearance chosen at the top.
Window {
    id: window

    required property QtObject gallery

    width: 640
    height: 900
    visible: true
    title: "Wemba gallery"
    color: Wemba.wmApfel

    WembaScrollView {
        anchors.fill: parent
        padding: 24
        content: column
    }

    ColumnLayout {
        id: column

        spacing: 18

        RowLayout {
            spacing: 12

            WembaLockup {
                name: "Wemba"
            }
            Item {
                Layout.fillWidth: true
            }
            WembaSegmented {
                options: [{ value: 0, title: "System" }, { value: 1, title: "Light" },
                          { value: 2, title: "Dark" }]
                selection: window.gallery.appearanceChoice
                onActivated: value => window.gallery.appearanceChoice = value
            }
            WembaButton {
                text: "Modal…"
                small: true
                kind: Wemba.ButtonKind.Ghost
                onClicked: window.gallery.showInfo()
            }
        }

        Repeater {
            model: window.gallery.samples

            ColumnLayout {
                required property var modelData

                Layout.fillWidth: true
                spacing: 8

                Text {
                    text: modelData.name
                    font: Wemba.font(12, Wemba.Weight.Bold)
                    color: Wemba.wmMute
                }
                Loader {
                    source: modelData.url
                }
            }
        }
    }
}
