import QtQuick
import QtQuick.Layouts
import Wemba

// A labelled form row: a heading (label, and an optional hint at the trailing
// end) above the content given as children.
ColumnLayout {
    id: control

    property string label
    property string hint

    spacing: 6
    Layout.fillWidth: true

    RowLayout {
        Layout.fillWidth: true

        Text {
            Layout.fillWidth: true
            text: control.label
            font: Wemba.font(12.5, Wemba.Weight.Bold)
            color: Wemba.wmInk
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            visible: control.hint !== ""
            text: control.hint
            font: Wemba.font(12.5)
            color: Wemba.wmMute
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
