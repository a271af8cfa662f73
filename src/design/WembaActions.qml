import QtQuick
import QtQuick.Layouts
import Wemba

// A row of buttons (the children) at the trailing end, 4 points below what is above.
Item {
    id: control

    default property alias content: row.data

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 4
    Layout.fillWidth: true

    RowLayout {
        id: row

        y: 4
        width: control.width
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
    }
}
