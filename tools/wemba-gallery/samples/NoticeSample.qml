import QtQuick
import QtQuick.Layouts
import Wemba

ColumnLayout {
    width: 400
    spacing: 10

    WembaNotice {
        kind: Wemba.NoticeKind.Warn
        text: "Your break is 15 minutes shorter than the regulation asks for."
    }
    WembaNotice {
        kind: Wemba.NoticeKind.Error
        text: "The token was not accepted."
    }
}
