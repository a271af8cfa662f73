import QtQuick
import Wemba

// The picker's pop-up menu, open.
Item {
    implicitWidth: 240
    implicitHeight: 120

    WembaMenu {
        visible: true

        WembaMenuItem { text: "Website relaunch" }
        WembaMenuItem { text: "Support"; checked: true }
        WembaMenuItem { text: "Internal" }
    }
}
