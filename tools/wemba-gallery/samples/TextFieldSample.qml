import QtQuick
import QtQuick.Layouts
import Wemba

ColumnLayout {
    width: 360
    spacing: 14

    WembaTextField { placeholder: "Placeholder" }
    WembaTextField { text: "Typed text" }
    WembaTextField { text: "secret-token"; secure: true }
    WembaTextField { text: "Focused"; autofocus: true }
}
