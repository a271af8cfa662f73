import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wemba

// A full-width message of kind Wemba.NoticeKind.Warn or Wemba.NoticeKind.Error.
T.Control {
    id: control

    property string text
    property int kind: Wemba.NoticeKind.Warn

    leftPadding: 11
    rightPadding: 11
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font: Wemba.font(12.5)
    Layout.fillWidth: true

    // Qt 6.4 gives a Control no role of its own choosing: the text inside speaks for it.
    Accessible.ignored: true

    contentItem: Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        text: control.text
        font: control.font
        color: control.kind === Wemba.NoticeKind.Error ? Wemba.wmErrFg : Wemba.wmWarnFg
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    background: Rectangle {
        radius: 12
        color: control.kind === Wemba.NoticeKind.Error ? Wemba.wmErrBg : Wemba.wmWarnBg
    }
}
