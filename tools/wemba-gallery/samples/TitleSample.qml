import QtQuick
import Wemba

Column {
    width: 420
    spacing: 14

    WembaTitle {
        width: parent.width
        lead: "Update to "
        em: "2.4.0"
        tail: "?"
    }
    WembaTitle {
        width: parent.width
        lead: "Forgot to "
        em: "clock in"
        tail: "?"
        size: 18
    }
}
