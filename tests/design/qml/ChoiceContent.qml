import QtQuick
import QtQuick.Layouts
import Wemba

// A modal's content with a default, a cancel and a twice-finishing button.
ColumnLayout {
    property WembaModalSession modal
    property var answer: 42

    WembaTitle { title: "Pick *one*" }
    WembaActions {
        WembaButton {
            objectName: "twice"
            text: "Twice"
            kind: Wemba.ButtonKind.Ghost
            onClicked: {
                modal.finish(1)
                modal.finish(2)
                modal.cancel()
            }
        }
        WembaButton {
            objectName: "ok"
            text: "OK"
            isDefault: true
            onClicked: modal.finish(answer)
        }
    }
}
