import QtQuick
import QtQuick.Layouts
import Wemba

// Asks whether a press kept from another day still belongs in the record.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property string text

    spacing: 16

    WembaTitle {
        //: A press is one start, pause or stop of the clock.
        title: qsTr("Send an earlier *press*?")
    }
    Text {
        Layout.fillWidth: true
        text: root.text
        font: Wemba.font(14)
        color: Wemba.wmInk2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    WembaActions {
        WembaButton {
            text: qsTr("Later")
            kind: Wemba.ButtonKind.Ghost
            isCancel: true
            onClicked: root.modal.cancel()
        }
        WembaButton {
            //: A button: the kept press is thrown away. Keep it short.
            text: qsTr("Drop it")
            kind: Wemba.ButtonKind.Danger
            onClicked: root.modal.finish(false)
        }
        WembaButton {
            //: A button: the kept press is sent to Timebutler. Keep it short.
            text: qsTr("Send")
            kind: Wemba.ButtonKind.Primary
            isDefault: true
            onClicked: root.modal.finish(true)
        }
    }
}
