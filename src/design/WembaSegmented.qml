import QtQuick
import QtQuick.Templates as T
import Wemba

// A row of options, one selected, with an indicator that slides to the pressed
// option. `options` is a list of { value, title } (and `accessibleName` where the
// title alone says too little); a `selection` that is none of the values shows no
// indicator.
Item {
    id: control

    property var options: []
    property var selection
    readonly property int selectedIndex: Wemba.indexOfOption(options, "value", selection)
    // The sliding indicator, shared by all options.
    readonly property alias indicator: indicator

    signal activated(var value)

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 8

    // A group of radio buttons.
    Accessible.role: Accessible.Grouping

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Wemba.wmApfelD
    }

    Item {
        id: indicator

        readonly property Item target: control.selectedIndex >= 0 && repeater.count > control.selectedIndex
                                       ? repeater.itemAt(control.selectedIndex) : null

        visible: target !== null
        x: target ? row.x + target.x : 0
        y: row.y
        width: target ? target.width : 0
        height: row.height

        Behavior on x {
            enabled: indicator.visible
            WembaEase { duration: 360 }
        }
        Behavior on width {
            enabled: indicator.visible
            WembaEase { duration: 360 }
        }

        WembaShadow {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            cornerRadius: 8
            blur: 1
            offsetY: 1
            color: Qt.rgba(0, 0, 0, 0.08)
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Wemba.wmSegOn
        }
    }

    Row {
        id: row

        x: 4
        y: 4
        spacing: 2

        Repeater {
            id: repeater

            model: control.options

            // A radio button to screen readers, Qt's own role for it. The selection
            // decides which one is checked; a click only asks for it.
            T.RadioButton {
                id: option

                readonly property bool selected: index === control.selectedIndex

                text: modelData.title
                checked: selected
                focusPolicy: Qt.StrongFocus
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: implicitContentHeight + topPadding + bottomPadding
                font: Wemba.font(13, selected ? Wemba.Weight.Bold : Wemba.Weight.Medium)

                // A short title ("5") may carry a fuller name for screen readers.
                Accessible.name: modelData.accessibleName || text
                // Qt's own actions would flip `checked` and tell no one.
                Accessible.onPressAction: activate()
                Accessible.onToggleAction: activate()

                // What a click does.
                function activate() {
                    if (!enabled)
                        return
                    if (!checked) {
                        toggle()
                        toggled()
                    }
                    clicked()
                }

                contentItem: Text {
                    text: option.text
                    font: option.font
                    color: option.selected ? Wemba.wmInk : Wemba.wmInk2
                    horizontalAlignment: Text.AlignHCenter
                }

                onClicked: {
                    control.selection = modelData.value
                    control.activated(modelData.value)
                }
                // A focused control takes Return before the window's default button.
                Keys.onShortcutOverride: event => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                Keys.onReturnPressed: activate()
                Keys.onEnterPressed: activate()
            }
        }
    }
}
