import QtQuick
import Wemba

// The window of a WembaModal: a transparent panel around a WembaModalCard that
// holds `content`, with room for the card's shadow (30 points above, 60 at the
// sides, 80 below). It moves when dragged by its background. A `flat` panel is
// exactly the card, square on the surface colour, for displays that cannot show
// through a window (X11 without a compositor). The panel is never taller than
// its screen's available height: the card's content scrolls where it would be.
WembaPanelWindow {
    id: panel

    property Item content
    property real cardWidth: 440
    property bool flat: false
    readonly property alias card: card
    readonly property int shadowHeight: flat ? 0 : 110

    width: card.width + (flat ? 0 : 120)
    height: card.height + shadowHeight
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
        height: Math.min(implicitHeight, panel.availableHeight - panel.shadowHeight)
        content: panel.content
        shown: panel.visible
        shadow: !panel.flat
    }
}
