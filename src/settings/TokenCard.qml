import QtQuick
import QtQuick.Layouts
import Wemba
import Tiklo

// The Timebutler card: connected as someone (with Replace and Remove), or the
// token field with Connect.
WembaCard {
    id: card

    required property SettingsModel model
    readonly property var store: model.store

    title: "Timebutler"
    description: model.tokenDescription

    // Connected.
    RowLayout {
        visible: card.model.showsConnected
        spacing: 10
        Layout.fillWidth: true

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            width: 8
            height: 8
            radius: 4
            color: card.store.errorMessage !== "" ? Wemba.wmDanger : Wemba.wmSuccess
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: card.model.connectedText
                font: Wemba.font(13.5, Wemba.Weight.Bold)
                color: Wemba.wmInk
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                visible: card.store.errorMessage !== ""
                Layout.fillWidth: true
                text: card.store.errorMessage
                wrapMode: Text.Wrap
                font: Wemba.font(12)
                color: Wemba.wmMute
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        WembaButton {
            //: A small button: replace the token. Keep it short.
            text: qsTr("Replace")
            kind: Wemba.ButtonKind.Ghost
            small: true
            onClicked: card.model.isEditingToken = true
        }
        WembaButton {
            //: A small button: remove the token. Keep it short.
            text: qsTr("Remove")
            kind: Wemba.ButtonKind.Danger
            small: true
            onClicked: card.model.removeToken()
        }
    }

    // Editing.
    WembaField {
        visible: !card.model.showsConnected
        label: qsTr("Token")

        WembaTextField {
            id: field
            objectName: "tokenField"
            secure: true
            autofocus: true
            placeholder: qsTr("Personal access token")
            text: card.model.tokenInput
            onTextEdited: card.model.tokenInput = text
            onSubmit: card.model.saveToken()
        }
    }
    RowLayout {
        visible: !card.model.showsConnected
        spacing: 8
        Layout.fillWidth: true

        WembaLinkButton {
            text: qsTr("Create a token in Timebutler")
            onClicked: card.model.openTokenPage()
        }
        Item {
            Layout.fillWidth: true
        }
        WembaSpinner {
            visible: card.model.isChecking
            size: 14
        }
        WembaButton {
            visible: card.model.isEditingToken
            //: A small button.
            text: qsTr("Cancel")
            kind: Wemba.ButtonKind.Ghost
            small: true
            onClicked: card.model.cancelEditing()
        }
        WembaButton {
            //: A small button: try the token and keep it. Keep it short.
            text: qsTr("Connect")
            kind: Wemba.ButtonKind.Primary
            small: true
            isDefault: !card.model.showsConnected
            enabled: card.model.canConnect
            onClicked: card.model.saveToken()
        }
    }
}
