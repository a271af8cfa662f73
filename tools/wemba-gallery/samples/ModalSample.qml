import QtQuick
import Wemba

// What WembaModal::info shows: its content in a modal card.
Item {
    implicitWidth: card.width + 120
    implicitHeight: card.height + 110

    WembaModalCard {
        id: card

        x: 60
        y: 30
        width: 440
        height: implicitHeight
        content: WembaInfo {
            title: "Update didn’t *work*"
            text: "The archive's signature does not match the publisher's key."
        }
    }
}
