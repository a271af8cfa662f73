import QtQuick
import QtQuick.Layouts
import Wemba

// A label on the left and its control on the right.
RowLayout {
    id: row

    property string label
    default property alias control: slot.data

    spacing: 12
    Layout.fillWidth: true

    Text {
        text: row.label
        font: Wemba.font(13.5)
        color: Wemba.wmInk
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }
    Item {
        id: slot
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
