import QtQuick
import Wemba

// The window of a WembaModal: a transparent panel around a WembaModalCard that
// holds `content`, with room for the card's shadow (30 points above, 60 at the
// sides, 80 below). It moves when dragged by its background.
WembaPanelWindow {
    id: panel

    property Item content
    property real cardWidth: 440
    readonly property alias card: card

    width: card.width + 120
    height: card.height + 110

    DragHandler {
        target: null
        onActiveChanged: if (active) panel.startSystemMove()
    }

    WembaModalCard {
        id: card

        x: 60
        y: 30
        width: panel.cardWidth
        height: implicitHeight
        contentItem: panel.content
        shown: panel.visible
    }
}
