import QtQuick
import QtQuick.Layouts
import Wemba

// Asks before the running session is thrown away.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property string text

    spacing: 16

    WembaTitle {
        title: qsTr("Discard this *session*?")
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
            //: A button: the session stays. Keep it short.
            text: qsTr("Keep")
            kind: Wemba.ButtonKind.Ghost
            isCancel: true
            onClicked: root.modal.cancel()
        }
        WembaButton {
            //: A button, keep it short.
            text: qsTr("Discard")
            kind: Wemba.ButtonKind.Danger
            onClicked: root.modal.finish(true)
        }
    }
}
