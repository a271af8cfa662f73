import QtQuick
import Wemba

Column {
    width: 420
    spacing: 14

    WembaTitle {
        width: parent.width
        title: "Update to *2.4.0*?"
    }
    WembaTitle {
        width: parent.width
        title: "Forgot to *clock in*?"
        size: 18
    }
}
