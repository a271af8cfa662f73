import QtQuick
import Wemba

Column {
    spacing: 16

    WembaLockup {
        name: "Tiklo"
    }
    WembaLockup {
        name: "Tiklo"
        logoHeight: 48
    }
}
