import QtQuick
import QtQuick.Layouts
import Wemba

// A scroll view over more than it shows, scrolled part of the way: the scroll bar
// at its right edge.
Rectangle {
    width: 460
    height: 200
    color: Wemba.wmSurface
    radius: 12

    WembaScrollView {
        anchors.fill: parent
        padding: 18
        // Part of the way down, once the content is there.
        Component.onCompleted: contentY = 80
        content: ColumnLayout {
            spacing: 12

            Repeater {
                model: 10

                WembaSwitch {
                    required property int index

                    text: "Option " + (index + 1)
                    checked: index % 2 === 0
                }
            }
        }
    }
}
