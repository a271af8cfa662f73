import QtQuick
import QtQuick.Templates as T
import Wemba

// The card of a modal dialog: `content` on the surface colour with a deep
// shadow. Its `width` is the card's; the shadow reaches past it (the panel
// leaves 30 points above, 60 at the sides and 80 below). Where its `height` is
// less than the content needs, the content scrolls inside the card. Setting
// `shown` eases it in from a little lower, smaller and transparent.
T.Control {
    id: control

    property Item content
    property bool shown: true
    // Without a compositor nothing shows through around the card: no shadow and
    // square corners then.
    property bool shadow: true
    readonly property alias scrollView: scrollView
    // 0 to 1 as the card eases in. The card's parts follow it one by one (its
    // background, the view and what it holds), so that the content's own parent
    // says when the card is in place.
    property real reveal: shown ? 1 : 0
    readonly property real revealScale: 0.985 + 0.015 * reveal

    // The border stays in front of what scrolls; the rest of the room scrolls.
    padding: 1
    implicitWidth: 440
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font: Wemba.font(14)

    Behavior on reveal {
        WembaEase { duration: 280 }
    }

    contentItem: WembaScrollView {
        id: scrollView

        content: control.content
        padding: 25
        // Clear of the rounded corners.
        scrollBar.topPadding: 16
        scrollBar.bottomPadding: 16
        scrollBar.opacity: control.reveal
        holder.opacity: control.reveal
        holder.scale: control.revealScale
        transform: Translate {
            y: 10 * (1 - control.reveal)
        }
    }

    background: Item {
        opacity: control.reveal
        scale: control.revealScale
        transform: Translate {
            y: 10 * (1 - control.reveal)
        }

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
