import QtQuick
import Tiklo

// The KD-7 style of the floating timer: the pad's screen in glowing pixels, framed by
// a faint outline. It draws no background (the panel's glass is behind it) and takes
// no mouse input, so clicks and drags reach the panel.
Item {
    id: root

    property alias store: screen.store
    // "blue" or "white"
    property alias colour: screen.colour

    readonly property real pixel: 1.5
    readonly property real padX: 14
    readonly property real padY: 10
    property real cornerRadius: 15

    implicitWidth: canvas.implicitWidth + 2 * padX
    implicitHeight: canvas.implicitHeight + 2 * padY

    KD7ScreenModel {
        id: screen
    }

    KD7PixelCanvas {
        id: canvas
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        pixel: root.pixel
        pixels: screen.pixels
        colour: screen.litColour
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: root.cornerRadius
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
}
