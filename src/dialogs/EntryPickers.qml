import QtQuick
import QtQuick.Layouts
import Wemba
import Tiklo

// Project and category pickers side by side, each shown only when it has options.
RowLayout {
    id: root

    property EntryChoice choice

    visible: root.choice !== null && !root.choice.isEmpty
    spacing: 12
    Layout.fillWidth: true

    WembaField {
        label: qsTr("Project")
        visible: root.choice !== null && root.choice.projects.length > 0
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 1

        WembaPicker {
            objectName: "projectPicker"
            options: root.choice ? root.choice.projects : []
            selection: root.choice ? root.choice.project : ""
            onActivated: id => root.choice.project = id
            //: Read by screen readers. %1 is the chosen project's name.
            Accessible.name: qsTr("Project: %1").arg(shownTitle)
        }
    }
    WembaField {
        label: qsTr("Category")
        visible: root.choice !== null && root.choice.categories.length > 0
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 1

        WembaPicker {
            objectName: "categoryPicker"
            options: root.choice ? root.choice.categories : []
            selection: root.choice ? root.choice.category : ""
            onActivated: id => root.choice.category = id
            //: Read by screen readers. %1 is the chosen category's name.
            Accessible.name: qsTr("Category: %1").arg(shownTitle)
        }
    }
}
