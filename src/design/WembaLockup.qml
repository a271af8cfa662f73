import QtQuick
import QtQuick.Layouts
import Wemba

// The logo followed by a product name, aligned at the bottom.
RowLayout {
    id: control

    property string name
    property real logoHeight: 30

    spacing: 12

    WembaLogo {
        Layout.alignment: Qt.AlignBottom
        Layout.preferredWidth: control.logoHeight * aspect
        Layout.preferredHeight: control.logoHeight
        color: Wemba.wmLogo
        Accessible.role: Accessible.Graphic
        Accessible.name: "wemba."
    }
    Text {
        Layout.alignment: Qt.AlignBottom
        bottomPadding: 5
        text: control.name
        font: Wemba.font(19, Wemba.Weight.Medium, false, -0.19)
        color: Wemba.wmInk
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
