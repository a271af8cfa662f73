import QtQuick
import QtQuick.Layouts
import Wemba

// A question with one action and a way out.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property string title
    property string text
    property string acceptText
    property string rejectText

    spacing: 16

    WembaTitle {
        title: root.title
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
            text: root.rejectText
            kind: Wemba.ButtonKind.Ghost
            isCancel: true
            onClicked: root.modal.cancel()
        }
        WembaButton {
            text: root.acceptText
            kind: Wemba.ButtonKind.Primary
            isDefault: true
            onClicked: root.modal.finish(true)
        }
    }
}
