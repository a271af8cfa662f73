import QtQuick

// Content that knows nothing of the modal: only Escape or the window manager end it.
Text {
    text: "Nothing to choose"
}
