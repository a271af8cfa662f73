import QtQuick
import QtQuick.Layouts
import Wemba

// Taller than a small screen: a title, many fields and, last, a button that
// answers 1.
ColumnLayout {
    property WembaModalSession modal

    spacing: 16

    WembaTitle {
        title: "A long *form*"
    }
    Repeater {
        model: 8

        WembaField {
            required property int index

            label: "Field " + (index + 1)

            WembaTextField {
                objectName: "field" + index
                placeholder: "Something"
            }
        }
    }
    WembaActions {
        WembaButton {
            objectName: "last"
            text: "Done"
            onClicked: modal.finish(1)
        }
    }
}
