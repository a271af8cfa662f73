import QtQuick
import Wemba

WembaLinkButton {
    text: "Create a token in Timebutler"
}
