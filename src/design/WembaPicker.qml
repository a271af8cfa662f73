import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Wemba

// A full-width button showing the selected option's title ("Choose…" when none
// matches); it pops up a menu of `options` (a list of { id, title }) at the
// pointer, the current one checked.
T.AbstractButton {
    id: control

    property var options: []
    property var selection
    readonly property int selectedIndex: Wemba.indexOfOption(options, "id", selection)
    readonly property string shownTitle: selectedIndex >= 0 ? options[selectedIndex].title : Wemba.choose
    readonly property alias menu: menu

    signal activated(var id)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    implicitWidth: 200
    implicitHeight: 40
    font: Wemba.font(14)
    Layout.fillWidth: true

    // Announced as a button (Qt 6.4 keeps its own role for buttons) named by
    // what it shows; pressing it opens the menu as Return does.
    Accessible.name: shownTitle
    Accessible.onPressAction: openMenu()

    // Under the control, for the keyboard and assistive technology.
    function openMenu() {
        if (enabled && options.length > 0)
            menu.popup(control, 0, control.height)
    }

    contentItem: RowLayout {
        spacing: 8

        Text {
            id: label

            Layout.fillWidth: true
            text: control.shownTitle
            font: control.font
            color: control.selectedIndex >= 0 ? Wemba.wmInk : Wemba.wmMute
            elide: Text.ElideRight
        }
        WembaIcon {
            kind: Wemba.IconKind.Down
            size: 14
            color: Wemba.wmMute
        }
    }

    background: Rectangle {
        radius: 12
        color: Wemba.wmSurface
        border.width: 1
        border.color: Wemba.wmLine2
    }

    // No options, no menu.
    onClicked: if (options.length > 0) menu.popup()
    // A focused control takes Return before the window's default button.
    Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
    Keys.onReturnPressed: openMenu()
    Keys.onEnterPressed: openMenu()

    WembaMenu {
        id: menu

        Instantiator {
            model: control.options
            delegate: WembaMenuItem {
                text: modelData.title
                checked: index === control.selectedIndex
                onTriggered: {
                    control.selection = modelData.id
                    control.activated(modelData.id)
                    // A click toggles the row's mark; the selection decides it.
                    checked = Qt.binding(() => index === control.selectedIndex)
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
