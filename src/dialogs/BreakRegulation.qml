import QtQuick
import QtQuick.Layouts
import Wemba

// The session breaks the company's break regulation: apply the service's
// correction, save it unchanged, or keep the clock running.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property string text
    property bool canApply
    property bool canIgnore

    spacing: 16

    WembaTitle {
        title: qsTr("Break *regulation*")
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
    WembaNotice {
        visible: !root.canApply && !root.canIgnore
        kind: Wemba.NoticeKind.Warn
        text: qsTr("This can’t be fixed automatically. The clock keeps running – please correct it in Timebutler.")
    }
    WembaActions {
        WembaButton {
            text: qsTr("Cancel")
            kind: Wemba.ButtonKind.Ghost
            isCancel: true
            onClicked: root.modal.cancel()
        }
        WembaButton {
            visible: root.canIgnore
            //: A button, keep it short.
            text: qsTr("Save unchanged")
            kind: Wemba.ButtonKind.Ghost
            onClicked: root.modal.finish("ignore")
        }
        WembaButton {
            visible: root.canApply
            //: A button: let Timebutler correct the session. Keep it short.
            text: qsTr("Apply correction")
            kind: Wemba.ButtonKind.Primary
            isDefault: true
            onClicked: root.modal.finish("apply")
        }
    }
}
