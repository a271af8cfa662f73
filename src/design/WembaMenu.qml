import QtQuick
import QtQuick.Templates as T
import Wemba

// A pop-up menu on the surface colour with a soft shadow.
T.Menu {
    id: control

    padding: 5
    margins: 6
    implicitWidth: Math.max(180, contentWidth + leftPadding + rightPadding)
    implicitHeight: contentHeight + topPadding + bottomPadding
    font: Wemba.font(13.5)

    delegate: WembaMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: contentItem.childrenRect.width
        model: control.contentModel
        interactive: Window.window ? contentHeight > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
    }

    background: Item {
        implicitWidth: 180

        WembaShadow {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            cornerRadius: 10
            blur: 12
            offsetY: 4
            color: Qt.rgba(0, 0, 0, 0.16)
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Wemba.wmSurface
            border.width: 1
            border.color: Wemba.wmLine
        }
    }
}
