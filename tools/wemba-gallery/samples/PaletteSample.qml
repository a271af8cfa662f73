import QtQuick
import Wemba

// Every palette colour as a swatch with its name.
Grid {
    columns: 3
    spacing: 10

    Repeater {
        model: Wemba.colourNames

        Row {
            spacing: 8

            Rectangle {
                width: 28
                height: 28
                radius: 8
                color: Wemba[modelData]
                border.width: 1
                border.color: Wemba.wmLine2
            }
            Text {
                width: 92
                anchors.verticalCenter: parent.verticalCenter
                text: modelData
                font: Wemba.font(12.5)
                color: Wemba.wmInk
            }
        }
    }
}
