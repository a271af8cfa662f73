import QtQuick
import QtQuick.Window
import Wemba

// The frameless, application-modal window of a WembaModal: a transparent panel
// around a WembaModalCard that holds `content`. Escape and a close by the window
// manager cancel; the panel moves when dragged by its background.
Window {
    id: panel

    property WembaModalSession modal
    property Item content
    property real cardWidth: 440
    readonly property alias card: card

    flags: Qt.Dialog | Qt.FramelessWindowHint | Qt.NoDropShadowWindowHint
    modality: Qt.ApplicationModal
    color: "transparent"
    width: card.width + 120
    height: card.height + 110

    onClosing: if (modal) modal.cancel()

    Item {
        id: root

        anchors.fill: parent
        focus: true

        Keys.onEscapePressed: if (panel.modal) panel.modal.cancel()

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
}
