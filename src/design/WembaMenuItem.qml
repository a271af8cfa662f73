import QtQuick
import QtQuick.Templates as T
import Wemba

// One row of a WembaMenu; a check mark before the current choice.
T.MenuItem {
    id: control

    checkable: true
    hoverEnabled: true
    leftPadding: 30
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 30
    font: Wemba.font(13.5)

    // Qt 6.4 gives a menu item no name, no check mark and no press action of
    // its own; the press does what a click does.
    Accessible.name: text
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: {
        if (!enabled)
            return
        if (checkable) {
            toggle()
            toggled()
        }
        clicked()
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: Wemba.wmInk
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    indicator: WembaIcon {
        x: 9
        y: (control.height - height) / 2
        visible: control.checked
        kind: Wemba.IconKind.Check
        size: 14
        color: Wemba.wmStylo
    }

    background: Rectangle {
        radius: 7
        color: control.highlighted || control.hovered ? Wemba.wmHover : "transparent"
    }
}
