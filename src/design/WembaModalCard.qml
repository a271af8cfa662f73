import QtQuick
import QtQuick.Templates as T
import Wemba

// The card of a modal dialog: the content on the surface colour with a deep
// shadow. Its `width` is the card's; the shadow reaches past it (the panel
// leaves 30 points above, 60 at the sides and 80 below). Setting `shown` eases
// it in from a little lower, smaller and transparent.
T.Control {
    id: control

    property bool shown: true
    // Without a compositor nothing shows through around the card: no shadow and
    // square corners then.
    property bool shadow: true

    padding: 26
    implicitWidth: 440
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font: Wemba.font(14)
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.985
    transform: Translate {
        y: control.shown ? 0 : 10

        Behavior on y {
            WembaEase { duration: 280 }
        }
    }

    Behavior on opacity {
        WembaEase { duration: 280 }
    }
    Behavior on scale {
        WembaEase { duration: 280 }
    }

    background: Item {
        WembaShadow {
            visible: control.shadow
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            cornerRadius: 20
            blur: 34
            offsetY: 26
            color: Qt.rgba(0, 0, 0, 0.32)
        }
        Rectangle {
            anchors.fill: parent
            radius: control.shadow ? 20 : 0
            color: Wemba.wmSurface
            border.width: 1
            border.color: Wemba.wmLine
        }
    }
}
