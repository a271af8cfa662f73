import QtQuick
import QtQuick.Layouts
import Wemba

// A heading of `lead`, an emphasised `em` (bold italic, accent colour) and `tail`.
Text {
    id: control

    property string lead
    property string em
    property string tail
    property real size: 24

    text: Wemba.titleMarkup(lead, em, tail, Wemba.wmStylo)
    textFormat: Text.StyledText
    font: Wemba.font(size, Wemba.Weight.Bold, false, -0.015 * size)
    color: Wemba.wmInk
    wrapMode: Text.Wrap
    Layout.fillWidth: true

    Accessible.role: Accessible.Heading
    Accessible.name: lead + em + tail
}
