import QtQuick
import QtQuick.Layouts
import Wemba

ColumnLayout {
    width: 360
    spacing: 14

    WembaPicker {
        options: [{ id: 1, title: "Website relaunch" }, { id: 2, title: "Support" }]
        selection: 2
    }
    WembaPicker {
        // Nothing matches: "Choose…"
        options: [{ id: 1, title: "Website relaunch" }]
        selection: 7
    }
    WembaPicker {
        options: []
    }
}
