import QtQuick
import QtQuick.Layouts
import Wemba
import Tiklo

// "Forgot to clock in": when the work really started, and what it was.
ColumnLayout {
    id: root

    property WembaModalSession modal
    property BackdateFormModel form

    spacing: 16

    WembaTitle {
        title: qsTr("Forgot to clock *in*?")
    }
    Text {
        Layout.fillWidth: true
        text: root.form.introText
        font: Wemba.font(14)
        color: Wemba.wmInk2
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    WembaField {
        //: Label over a row of choices: how long ago the work started.
        label: qsTr("Started")

        WembaSegmented {
            id: presets

            objectName: "presets"
            options: root.form.presets
            onActivated: value => root.form.preset = value
            Accessible.name: qsTr("Started")

            // The control sets its own selection on a press; the form stays in charge.
            Binding {
                target: presets
                property: "selection"
                value: root.form.preset
            }
        }
    }
    ColumnLayout {
        spacing: 10
        Layout.fillWidth: true

        WembaField {
            //: Label of the field for the start's clock time.
            label: qsTr("At")
            //: Small hint beside the "At" label: the time must lie on the same day.
            hint: qsTr("same day only")

            WembaTextField {
                objectName: "time"
                //: An example clock time; keep the 24-hour HH:MM form.
                placeholder: qsTr("08:30")
                text: root.form.timeText
                onTextChanged: root.form.timeText = text
                onSubmit: root.form.add()
                Accessible.name: qsTr("At")
                Accessible.description: qsTr("same day only")
            }
        }
        Text {
            objectName: "adds"
            visible: root.form.hasStart
            Layout.fillWidth: true
            text: root.form.addsText
            font: Wemba.font(12, Wemba.Weight.Medium, true)
            color: Wemba.wmMute
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        WembaNotice {
            objectName: "range"
            visible: !root.form.hasStart
            kind: Wemba.NoticeKind.Warn
            text: root.form.rangeText
        }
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
            //: Placeholder of the note field, suggesting what to write.
            placeholder: qsTr("Forgot to clock in")
            text: root.form.note
            onTextChanged: root.form.note = text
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
            text: root.form.addTitle
            kind: Wemba.ButtonKind.Primary
            isDefault: true
            enabled: root.form.hasStart
            onClicked: root.form.add()
        }
    }
}
