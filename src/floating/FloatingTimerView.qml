import QtQuick
import Wemba
import Tiklo

// The standard floating timer: the running time and a status line on the left, the
// clock's buttons on the right. The left part moves the panel and opens the
// context menu.
Item {
    id: root

    property alias store: timer.store
    property FloatingActions actions
    // Rounded corners where the desktop composites; square otherwise.
    property bool rounded: true

    implicitWidth: 256
    implicitHeight: 76

    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Tiklo floating timer")

    FloatingTimerModel {
        id: timer
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: root.rounded ? 16 : 0
        color: Wemba.wmSurface
    }

    // The edge goes over the fill: a Rectangle's own border leaves the fill out
    // beneath it, so the translucent line would tint whatever is behind the window
    // (black where nothing composites) instead of the card.
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Wemba.wmLine
    }

    // The left part takes what the right part leaves. Plain anchors, not a layout:
    // QtQuick.Layouts would be one more library loaded at launch for one row.
    Item {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: right.left
        anchors.rightMargin: 10
        height: parent.height

        DragHandle {
            id: handle
            anchors.fill: parent
            onMenuRequested: at => root.actions.contextMenu(at)

            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Options")
            Accessible.description: cardTip.text
            Accessible.onPressAction: root.actions.contextMenu(handle.mapToGlobal(0, handle.height))

            WembaToolTip {
                id: cardTip
                text: timer.toolTip
                visible: handle.hovered && !handle.pressed
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 2

            Text {
                id: bigTime
                objectName: "bigTime"
                width: parent.width
                text: timer.bigTime
                color: Wemba[timer.bigTimeColour]
                font: Wemba.font(26, Wemba.Weight.Bold, true, -0.4)
                // Shrinks down to 70 % before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: font.pointSize * 0.7
                minimumPixelSize: font.pixelSize * 0.7
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Rectangle {
                visible: timer.showsPill
                width: pill.implicitWidth + 16
                height: pill.implicitHeight + 2
                radius: height / 2
                color: Wemba.wmWarnBg

                Text {
                    id: pill
                    anchors.centerIn: parent
                    text: timer.pillText
                    color: Wemba.wmWarnFg
                    font: Wemba.font(12, Wemba.Weight.Bold, true)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Row {
                visible: !timer.showsPill
                width: parent.width
                spacing: 7

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: 3.5
                    color: timer.dotIsRing ? "transparent" : Wemba[timer.dotColour]
                    border.width: timer.dotIsRing ? 1.5 : 0
                    border.color: Wemba[timer.dotColour]
                }

                // Beside the "Set up" button the line is narrow: it shrinks a
                // little, by whole pixels (down to 10), before it is cut.
                TextMetrics {
                    id: lineAtFullSize
                    font: Wemba.font(12, Wemba.Weight.Medium, true)
                    text: timer.secondaryText
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 14
                    text: timer.secondaryText
                    color: Wemba[timer.secondaryColour]
                    font: Wemba.font(Math.max(10, Math.min(12, Math.floor(12 * width / Math.max(1, lineAtFullSize.advanceWidth)))),
                                     Wemba.Weight.Medium, true)
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // The right part: one of the three, at its natural size rounded up to whole
    // pixels, as a layout would give it.
    Row {
        id: right
        x: parent.width - 12 - width
        anchors.verticalCenter: parent.verticalCenter

        WembaPanelButton {
            visible: timer.controls === FloatingTimerModel.SetUp
            text: qsTr("Set up")
            kind: Wemba.ButtonKind.Primary
            small: true
            width: Math.ceil(implicitWidth)
            onClicked: root.actions.run("openSettings")
        }

        Item {
            visible: timer.controls === FloatingTimerModel.Busy
            implicitWidth: 32
            implicitHeight: 32

            WembaSpinner {
                anchors.centerIn: parent
                size: 16
            }
        }

        Row {
            visible: timer.controls === FloatingTimerModel.Buttons
            spacing: 6

            Repeater {
                model: timer.buttons

                WembaPanelButton {
                    required property var modelData
                    kind: modelData.primary ? Wemba.ButtonKind.Primary : Wemba.ButtonKind.Ghost
                    square: 32
                    iconKind: modelData.icon
                    iconSize: 15
                    toolTip: modelData.toolTip
                    enabled: modelData.enabled
                    onClicked: root.actions.run(modelData.action)
                }
            }
        }
    }
}
