import QtQuick
import Wemba

// Every icon at 16, 24 and 48 points.
Column {
    spacing: 12

    Repeater {
        model: [16, 24, 48]

        Row {
            id: sizeRow

            required property int modelData

            spacing: 14

            Repeater {
                model: [Wemba.IconKind.Play, Wemba.IconKind.Pause, Wemba.IconKind.Stop, Wemba.IconKind.Close, Wemba.IconKind.Plus,
                        Wemba.IconKind.Minus, Wemba.IconKind.Down, Wemba.IconKind.Restore, Wemba.IconKind.Check]

                WembaIcon {
                    required property int modelData

                    kind: modelData
                    size: sizeRow.modelData
                    color: Wemba.wmInk
                }
            }
        }
    }
}
