import QtQuick
import Wemba

Row {
    spacing: 24

    WembaLogo {
        width: 120 * aspect
        height: 120
    }
    WembaLogo {
        width: 40 * aspect
        height: 40
        anchors.bottom: parent.bottom
    }
}
