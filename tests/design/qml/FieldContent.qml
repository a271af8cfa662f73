import QtQuick
import QtQuick.Layouts
import Wemba

// A field that takes the focus and submits its text with Return.
ColumnLayout {
    property WembaModalSession modal

    WembaField {
        label: "Note"

        WembaTextField {
            objectName: "note"
            autofocus: true
            onSubmit: modal.finish(text)
        }
    }
}
