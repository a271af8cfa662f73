import QtQuick
import QtQuick.Window
import Wemba

// A short label under its parent item, shown once the pointer has rested on it
// for a moment: surface-coloured text on ink. It is a window of its own, so a
// small window (the floating timer) never cuts it off; it stays on the screen,
// flipping above its item where there is no room below.
Item {
    id: control

    property string text
    property int delay: 600
    property font font: Wemba.font(12)
    // The pointer has rested long enough.
    property bool rested: false

    visible: false
    onVisibleChanged: rested = false

    Timer {
        interval: control.delay
        running: control.visible && control.text !== ""
        onTriggered: control.rested = true
    }

    Loader {
        active: control.visible && control.rested && control.text !== ""
        sourceComponent: Window {
            id: tip

            flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
                   | Qt.WindowTransparentForInput | Qt.NoDropShadowWindowHint
            color: Wemba.wmInk
            width: label.implicitWidth + 16
            height: label.implicitHeight + 10
            x: placement.x
            y: placement.y
            visible: true

            // Centred under the item, kept inside the screen that holds it.
            readonly property point placement: {
                const owner = control.parent;
                if (!owner)
                    return Qt.point(0, 0);
                const below = owner.mapToGlobal(owner.width / 2, owner.height + 6);
                const above = owner.mapToGlobal(owner.width / 2, -6);
                const left = screen.virtualX, top = screen.virtualY;
                const right = left + screen.width, bottom = top + screen.height;
                const px = Math.max(left, Math.min(below.x - width / 2, right - width));
                const py = below.y + height <= bottom ? below.y : Math.max(top, above.y - height);
                return Qt.point(px, py);
            }

            Text {
                id: label
                anchors.centerIn: parent
                text: control.text
                font: control.font
                color: Wemba.wmSurface
            }
        }
    }
}
