import QtQuick
import QtQuick.Layouts
import Wemba

// A form card as the stop dialog shows it, with the room its shadow needs.
Item {
    implicitWidth: card.width + 120
    implicitHeight: card.height + 110

    WembaModalCard {
        id: card

        x: 60
        y: 30
        width: 440
        height: implicitHeight
        content: ColumnLayout {
            spacing: 16

            WembaTitle { title: "Stop the *clock*" }
            WembaField {
                label: "Project"

                WembaPicker { options: [{ id: 1, title: "Website relaunch" }]; selection: 1 }
            }
            WembaField {
                label: "Note"
                hint: "optional"

                WembaTextField { placeholder: "What did you work on?" }
            }
            WembaNotice { kind: Wemba.NoticeKind.Warn; text: "A break of 30 minutes is required after 6 hours." }
            WembaActions {
                WembaButton { text: "Cancel"; kind: Wemba.ButtonKind.Ghost; isCancel: true }
                WembaButton { text: "Stop"; isDefault: true }
            }
        }
    }
}
