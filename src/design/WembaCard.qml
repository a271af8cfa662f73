import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wemba

// A titled section on the surface colour; its children follow the heading.
T.Control {
    id: control

    property string title
    property string description
    default property alias content: column.data

    topPadding: 16
    bottomPadding: 16
    leftPadding: 18
    rightPadding: 18
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Layout.fillWidth: true

    contentItem: ColumnLayout {
        id: column

        spacing: 14

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: control.title
                font: Wemba.font(15, Wemba.Weight.Bold)
                color: Wemba.wmInk
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                Layout.fillWidth: true
                visible: control.description !== ""
                text: control.description
                font: Wemba.font(12.5)
                color: Wemba.wmMute
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    background: Rectangle {
        radius: 12
        color: Wemba.wmSurface
    }
}
