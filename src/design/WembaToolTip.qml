import QtQuick
import Wemba

// A short label under its parent item, shown once the pointer has rested on it
// for a moment: surface-coloured text on ink. It is a window of its own, so a
// small window (the floating timer) never cuts it off; it stays on the screen,
// flipping above its item where there is no room below. The window exists only
// while it shows, and goes with its item, with the item's window (hidden or
// closed) and with the pointer leaving (WembaToolTipPopup).
Item {
    id: control

    property string text
    property int delay: 600
    property font font: Wemba.font(12)
    // The pointer has rested long enough.
    property bool rested: false
    readonly property alias shown: popup.shown

    visible: false
    onVisibleChanged: rested = false

    Timer {
        interval: control.delay
        running: control.visible && control.text !== ""
        onTriggered: control.rested = true
    }

    WembaToolTipPopup {
        id: popup

        owner: control.parent
        wanted: control.visible && control.rested && control.text !== ""
        window: Component {
            Window {
                flags: Qt.ToolTip | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
                       | Qt.WindowTransparentForInput | Qt.NoDropShadowWindowHint
                color: Wemba.wmInk
                width: label.implicitWidth + 16
                height: label.implicitHeight + 10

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
}
