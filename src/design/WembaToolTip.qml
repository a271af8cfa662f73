import QtQuick
import QtQuick.Templates as T
import Wemba

// A short label under its parent item, shown once the pointer has rested on it
// for a moment: surface-coloured text on ink.
T.ToolTip {
    id: control

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height + 6 : 0
    delay: 600
    margins: 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font: Wemba.font(12)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: control.font
        color: Wemba.wmSurface
    }

    background: Rectangle {
        radius: 6
        color: Wemba.wmInk
    }
}
