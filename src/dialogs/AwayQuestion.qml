import QtQuick
import QtQuick.Layouts
import Wemba
import Tiklo

// Back at the desk while the clock ran: what the time away was.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property AwayQuestion form

    spacing: 16

    WembaTitle {
        title: qsTr("Welcome *back*")
    }
    Text {
        Layout.fillWidth: true
        text: root.form.text
        font: Wemba.font(14)
        color: Wemba.wmInk2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // Only a click sends anything: Return and Escape keep the time as work.
    WembaActions {
        WembaButton {
            text: root.form.stopTitle
            kind: Wemba.ButtonKind.Ghost
            onClicked: root.form.stopAtLeaving()
        }
        WembaButton {
            //: A button, keep it short.
            text: qsTr("Count as break")
            kind: Wemba.ButtonKind.Ghost
            onClicked: root.form.countAsBreak()
        }
        WembaButton {
            //: A button: the time away stays counted as work. Keep it short.
            text: qsTr("Keep")
            kind: Wemba.ButtonKind.Primary
            isDefault: true
            isCancel: true
            onClicked: root.form.keep()
        }
    }
}
