import QtQuick
import QtQuick.Layouts
import Wemba

ColumnLayout {
    width: 400

    WembaActions {
        WembaButton { text: "Later"; kind: Wemba.ButtonKind.Ghost; isCancel: true }
        WembaButton { text: "Update and restart"; isDefault: true }
    }
}
