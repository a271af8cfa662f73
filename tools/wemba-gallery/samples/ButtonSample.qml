import QtQuick
import Wemba

// Kinds, sizes, icon squares, disabled buttons and a filled one.
Column {
    width: 440
    spacing: 14

    Row {
        spacing: 10

        WembaButton { text: "Save"; kind: Wemba.ButtonKind.Primary }
        WembaButton { text: "Cancel"; kind: Wemba.ButtonKind.Ghost }
        WembaButton { text: "Discard"; kind: Wemba.ButtonKind.Danger }
    }
    Row {
        spacing: 10

        WembaButton { text: "Connect"; small: true }
        WembaButton { text: "Replace"; small: true; kind: Wemba.ButtonKind.Ghost }
        WembaButton { text: "Remove"; small: true; kind: Wemba.ButtonKind.Danger }
    }
    Row {
        spacing: 10

        WembaButton { square: 32; iconKind: Wemba.IconKind.Play; iconSize: 15; toolTip: "Start" }
        WembaButton { square: 32; iconKind: Wemba.IconKind.Pause; iconSize: 15; toolTip: "Pause"; kind: Wemba.ButtonKind.Ghost }
        WembaButton { square: 32; iconKind: Wemba.IconKind.Stop; iconSize: 15; toolTip: "Stop"; kind: Wemba.ButtonKind.Ghost }
        WembaButton { square: 32; iconKind: Wemba.IconKind.Close; iconSize: 15; toolTip: "Close"; kind: Wemba.ButtonKind.Danger }
        WembaButton { text: "Start"; iconKind: Wemba.IconKind.Play; iconSize: 14 }
    }
    Row {
        spacing: 10

        WembaButton { text: "Disabled"; enabled: false }
        WembaButton { text: "Disabled"; kind: Wemba.ButtonKind.Ghost; enabled: false }
        WembaButton { text: "Disabled"; kind: Wemba.ButtonKind.Danger; enabled: false }
    }
    WembaButton {
        width: parent.width
        text: "Full width"
        fill: true
    }
}
