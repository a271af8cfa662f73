import QtQuick
import Wemba

Column {
    width: 320
    spacing: 14

    WembaSwitch { width: parent.width; text: "Show the timer in the menu bar"; checked: true }
    WembaSwitch { width: parent.width; text: "Open at login"; checked: false }
}
