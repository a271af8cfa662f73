import QtQuick
import Wemba

// What a button shows: an icon (when `iconKind` is set), then the text, centred.
// WembaButton and WembaPanelButton both draw it, so they look the same.
Item {
    id: label

    property string text
    property int iconKind: -1
    property real iconSize: 16
    property font font
    property color color
    property real spacing: 6

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row

        anchors.centerIn: parent
        spacing: label.iconKind >= 0 && label.text !== "" ? label.spacing : 0

        WembaIcon {
            visible: label.iconKind >= 0
            kind: label.iconKind >= 0 ? label.iconKind : Wemba.IconKind.Play
            size: label.iconKind >= 0 ? label.iconSize : 0
            color: label.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: label.text !== ""
            text: label.text
            font: label.font
            color: label.color
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
