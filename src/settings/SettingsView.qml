import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Wemba
import Tiklo

// The settings: the token, the floating timer, general options, the overtime
// reminder and the KD-7 pad, one card each, and a footer with the version.
// Every control is bound to the model. The window is as tall as all of it where
// the screen has room; where not, the cards scroll under a bar that keeps the
// close button clear of them.
Rectangle {
    id: root

    required property SettingsModel model
    readonly property var store: model.store
    readonly property alias scrollView: scrollView

    implicitWidth: 520
    implicitHeight: scrollView.contentHeight
    color: Wemba.wmApfel

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Tiklo settings")

    // The background moves the window (it has no title bar).
    DragHandler {
        target: null
        onActiveChanged: if (active) root.Window.window.startSystemMove()
    }

    WembaScrollView {
        id: scrollView

        anchors.fill: parent
        leftPadding: 22
        rightPadding: 22
        bottomPadding: 22
        scroller.coveredTop: header.height
        scrollBar.topPadding: header.height + 4
        scrollBar.bottomPadding: 8
        content: column
    }

    // Over the content that has scrolled up, under the close button.
    Rectangle {
        id: header

        visible: !scrollView.atYBeginning
        width: parent.width
        height: 52
        color: Wemba.wmApfel

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Wemba.wmLine
        }
        // Takes the pointer from what passes beneath, and moves the window too.
        MouseArea {
            anchors.fill: parent

            DragHandler {
                target: null
                onActiveChanged: if (active) root.Window.window.startSystemMove()
            }
        }
    }

    WembaButton {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        kind: Wemba.ButtonKind.Ghost
        small: true
        square: 28
        iconKind: Wemba.IconKind.Close
        iconSize: 12
        //: Tooltip of the window's close button.
        toolTip: qsTr("Close")
        onClicked: root.Window.window.close()
    }

    ColumnLayout {
        id: column

        spacing: 12

        WembaLockup {
            name: "Tiklo"
            Layout.topMargin: 34
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            Layout.bottomMargin: 10
        }

        TokenCard {
            model: root.model
        }

        WembaCard {
            title: qsTr("Floating timer")

            WembaSwitch {
                text: qsTr("Show floating timer")
                checked: root.model.showFloating
                onToggled: root.model.showFloating = checked
            }
            SettingsRow {
                //: Label of the floating timer's look (a row of choices). Keep it short.
                label: qsTr("Style")
                WembaSegmented {
                    id: styleChoice

                    options: root.model.floatingStyles
                    onActivated: value => root.model.floatingStyle = value
                    Accessible.name: qsTr("Style")

                    // A press sets the control's own selection; the option stays in charge.
                    Binding {
                        target: styleChoice
                        property: "selection"
                        value: root.model.floatingStyle
                    }
                }
            }
            SettingsRow {
                visible: root.model.floatingStyle === "kd7"
                //: Label of the KD-7 style's display colour (a row of choices). Keep it short.
                label: qsTr("Display colour")
                WembaSegmented {
                    id: colourChoice

                    options: root.model.kd7Colours
                    onActivated: value => root.model.kd7Colour = value
                    Accessible.name: qsTr("Display colour")

                    // A press sets the control's own selection; the option stays in charge.
                    Binding {
                        target: colourChoice
                        property: "selection"
                        value: root.model.kd7Colour
                    }
                }
            }
        }

        WembaCard {
            title: qsTr("General")

            WembaSwitch {
                text: qsTr("Running time in the menu bar")
                checked: root.model.showMenuBarTime
                onToggled: root.model.showMenuBarTime = checked
            }
            WembaSwitch {
                text: qsTr("Ask for project and note when stopping")
                checked: root.model.confirmStop
                onToggled: root.model.confirmStop = checked
            }
            WembaSwitch {
                text: qsTr("Open at login")
                checked: root.model.launchAtLogin
                onToggled: root.model.launchAtLogin = checked
            }
        }

        WembaCard {
            title: qsTr("Overtime")
            description: qsTr("One reminder when a session passes the limit. The timer then shows how far over you are.")

            WembaSwitch {
                text: qsTr("Remind me")
                checked: root.model.overtimeReminder
                onToggled: root.model.overtimeReminder = checked
            }
            SettingsRow {
                visible: root.model.overtimeReminder
                //: Followed by the limit, like 8:00 h, with buttons for less and more.
                label: qsTr("Overtime after")
                OvertimeStepper {
                    model: root.model
                }
            }
        }

        WembaCard {
            title: qsTr("Away from the desk")
            // Said only where this desktop can't tell how long you were idle.
            description: root.model.idleHint

            SettingsRow {
                //: Followed by a row of choices: Off, 5, 10, 15, 30, 60 (minutes). Keep it short.
                label: qsTr("Ask when I’m back after")
                WembaSegmented {
                    id: awayChoice

                    options: root.model.awayChoices
                    onActivated: value => root.model.awayMinutes = value
                    Accessible.name: qsTr("Ask when I’m back after")

                    // A press sets the control's own selection; the option stays in charge.
                    Binding {
                        target: awayChoice
                        property: "selection"
                        value: root.model.awayMinutes
                    }
                }
            }
            WembaSwitch {
                text: qsTr("Remind me to clock in")
                checked: root.model.clockInReminder
                onToggled: root.model.clockInReminder = checked
            }
        }

        WembaCard {
            title: qsTr("KD-7 pad")

            Row {
                spacing: 6
                Layout.topMargin: -10

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: root.store.padConnected ? Wemba.wmStylo : "transparent"
                    border.width: root.store.padConnected ? 0 : 1.5
                    border.color: Wemba.wmLine2
                }
                Text {
                    text: root.store.padConnected ? qsTr("Display connected") : qsTr("No KD-7 display found")
                    font: Wemba.font(12.5)
                    color: Wemba.wmMute
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            WembaSwitch {
                text: qsTr("Show the status on the display")
                checked: root.model.padDisplay
                onToggled: root.model.padDisplay = checked
            }
            WembaSwitch {
                //: A switch: the KD-7 pad's keys control the clock.
                text: qsTr("Keys")
                //: F17, F18 and F19 are key names and stay as they are.
                description: qsTr("F17 start / pause · F18 stop · F19 floating timer")
                checked: root.model.padKeys
                onToggled: root.model.padKeys = checked
            }
            Text {
                visible: root.model.padKeysHint !== ""
                Layout.fillWidth: true
                text: root.model.padKeysHint
                wrapMode: Text.Wrap
                font: Wemba.font(12)
                color: Wemba.wmMute
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        WembaNotice {
            visible: root.model.feedback !== ""
            kind: Wemba.NoticeKind.Error
            text: root.model.feedback
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: 10
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            Layout.topMargin: 2

            Text {
                Layout.fillWidth: true
                //: %1 is the version number.
                text: qsTr("Tiklo %1 · a personal helper, not made by Timebutler").arg(root.model.version)
                font: Wemba.font(12)
                color: Wemba.wmMute
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            WembaSpinner {
                visible: root.model.updater.isWorking
                size: 14
                //: Read by screen readers for the spinner while an update is installed.
                Accessible.name: qsTr("Updating…")
            }
            WembaLinkButton {
                visible: !root.model.updater.isWorking && root.model.updater.hasAvailable
                //: A link. %1 is the version number.
                text: qsTr("Update to %1").arg(root.model.updater.availableVersion)
                onClicked: root.model.updater.installNow()
            }
            WembaLinkButton {
                visible: !root.model.updater.isWorking && !root.model.updater.hasAvailable
                         && root.model.updater.isConfigured
                //: A link.
                text: qsTr("Check for updates")
                onClicked: root.model.updater.checkNow()
            }
        }
    }
}
