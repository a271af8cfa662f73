import QtQuick
import QtQuick.Layouts
import Wemba

// A prompt whose ghost button is the cancel action and answers false.
ColumnLayout {
    property WembaModalSession modal

    WembaTitle { title: "Update *now*?" }
    WembaActions {
        WembaButton { text: "Later"; kind: Wemba.ButtonKind.Ghost; isCancel: true; onClicked: modal.finish(false) }
        WembaButton { text: "Update and restart"; isDefault: true; onClicked: modal.finish(true) }
    }
}
