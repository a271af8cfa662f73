import QtQuick
import QtQuick.Layouts
import Wemba
import Tiklo

// Asks for project, category and a note before the clock stops.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property StopFormModel form

    spacing: 16

    WembaTitle {
        title: qsTr("Stop and *save*?")
    }
    Text {
        Layout.fillWidth: true
        text: root.form.sessionText
        font: Wemba.font(14)
        color: Wemba.wmInk2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        Layout.fillWidth: true
        visible: text !== ""
        text: root.form.aside
        font: Wemba.font(13)
        color: Wemba.wmInk2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    EntryPickers {
        choice: root.form.choice
    }
    WembaField {
        label: qsTr("Note")
        //: Small hint beside the "Note" label.
        hint: qsTr("optional")

        WembaTextField {
            objectName: "note"
            placeholder: qsTr("What did you work on?")
            autofocus: true
            text: root.form.note
            onTextChanged: root.form.note = text
            onSubmit: root.form.save()
            Accessible.name: qsTr("Note")
        }
    }
    WembaActions {
        WembaButton {
            text: qsTr("Cancel")
            kind: Wemba.ButtonKind.Ghost
            isCancel: true
            onClicked: root.modal.cancel()
        }
        WembaButton {
            //: A button, keep it short.
            text: qsTr("Stop and save")
            kind: Wemba.ButtonKind.Primary
            isDefault: true
            onClicked: root.form.save()
        }
    }
}
