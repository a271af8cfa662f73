import QtQuick
import Wemba

// The window of a WembaModal: a transparent panel around a WembaModalCard that
// holds `content`, with room for the card's shadow (30 points above, 60 at the
// sides, 80 below). It moves when dragged by its background. A `flat` panel is
// exactly the card, square on the surface colour, for displays that cannot show
// through a window (X11 without a compositor).
WembaPanelWindow {
    id: panel

    property Item content
    property real cardWidth: 440
    property bool flat: false
    readonly property alias card: card

    width: card.width + (flat ? 0 : 120)
    height: card.height + (flat ? 0 : 110)
    color: flat ? Wemba.wmSurface : "transparent"

    DragHandler {
        target: null
        onActiveChanged: if (active) panel.startSystemMove()
    }

    WembaModalCard {
        id: card

        x: panel.flat ? 0 : 60
        y: panel.flat ? 0 : 30
        width: panel.cardWidth
        height: implicitHeight
        contentItem: panel.content
        shown: panel.visible
        shadow: !panel.flat
    }
}
