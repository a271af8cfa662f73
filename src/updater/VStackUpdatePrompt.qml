import QtQuick
import QtQuick.Layouts
import Wemba

// Asks before an update is installed: "Later" or "Update and restart".
ColumnLayout {
    id: root

    property WembaModalSession modal
    property string version
    property string text

    spacing: 16

    WembaTitle {
        //: %1 is the version number.
        title: qsTr("Update to *%1*?").arg(root.version)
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
            onClicked: root.modal.finish(false)
        }
        WembaButton {
            text: qsTr("Update and restart")
            isDefault: true
            onClicked: root.modal.finish(true)
        }
    }
}
