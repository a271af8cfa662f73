import QtQuick
import QtQuick.Layouts
import Wemba

ColumnLayout {
    width: 380
    spacing: 16

    WembaField {
        label: "Note"
        hint: "optional"

        WembaTextField { placeholder: "What did you work on?" }
    }
    WembaField {
        label: "Project"

        WembaPicker {
            options: [{ id: "p1", title: "Website relaunch" }]
            selection: "p1"
        }
    }
}
