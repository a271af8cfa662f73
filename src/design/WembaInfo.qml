import QtQuick
import QtQuick.Layouts
import Wemba

// The content of WembaModal::info: a title, a text and an "OK" button.
ColumnLayout {
    id: info

    property WembaModalSession modal
    property string title
    property string text

    spacing: 16

    WembaTitle {
        title: info.title
    }
    Text {
        Layout.fillWidth: true
        text: info.text
        font: Wemba.font(14)
        color: Wemba.wmInk
        wrapMode: Text.Wrap
        visible: text !== ""
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    WembaActions {
        WembaButton {
            //: The button that closes a message.
            text: qsTr("OK")
            isDefault: true
            onClicked: if (info.modal) info.modal.finish(true)
        }
    }
}
