import QtQuick
import QtQuick.Layouts
import Wemba

// A heading whose words between two asterisks are emphasised (bold italic, accent
// colour): "Stop and *save*".
Text {
    id: control

    property string title
    property real size: 24

    text: Wemba.titleMarkup(title, Wemba.wmStylo)
    textFormat: Text.StyledText
    font: Wemba.font(size, Wemba.Weight.Bold, false, -0.015 * size)
    color: Wemba.wmInk
    wrapMode: Text.Wrap
    Layout.fillWidth: true

    Accessible.role: Accessible.Heading
    Accessible.name: Wemba.plainTitle(title)
}
