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

    // The label gives way to the control: it wraps rather than pushing the control
    // out of the card (longer languages).
    Text {
        text: row.label
        font: Wemba.font(13.5)
        color: Wemba.wmInk
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.minimumWidth: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Item {
        id: slot
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
