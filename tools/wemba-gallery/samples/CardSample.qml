import QtQuick
import QtQuick.Layouts
import Wemba

ColumnLayout {
    width: 460
    spacing: 12

    WembaCard {
        title: "Timebutler"
        description: "Your personal access token connects Tiklo to your account."

        WembaField {
            label: "Token"

            WembaTextField { placeholder: "Personal access token"; secure: true }
        }
    }
    WembaCard {
        title: "Without a description"

        WembaSwitch { text: "Open at login"; checked: true }
    }
}
