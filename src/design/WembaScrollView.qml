import QtQuick
import QtQuick.Templates as T
import Wemba

// Shows `content` (an item made elsewhere) at its own width and scrolls it where
// it is taller: with the wheel, with the WembaScrollBar at the right edge (there
// only then) and to the control that takes the keyboard focus. The paddings are
// room around the content that scrolls with it. The pointer does not drag the
// content, so a drag on a frameless window's background still moves the window.
Flickable {
    id: view

    property Item content
    property real padding: 0
    property real topPadding: padding
    property real bottomPadding: padding
    property real leftPadding: padding
    property real rightPadding: padding
    readonly property alias scrollBar: bar
    readonly property alias scroller: scroller
    // The item that holds the content, for effects on the content alone.
    readonly property alias holder: holder

    clip: true
    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: content ? content.implicitHeight + topPadding + bottomPadding : 0
    implicitWidth: content ? content.implicitWidth + leftPadding + rightPadding : 0
    implicitHeight: contentHeight

    T.ScrollBar.vertical: WembaScrollBar {
        id: bar
    }

    WembaScroller {
        id: scroller

        view: view
        contentHeight: view.contentHeight
    }

    // The content's own parent, at the paddings.
    Item {
        id: holder

        x: view.leftPadding
        y: view.topPadding
        width: view.width - view.leftPadding - view.rightPadding
        height: view.content ? view.content.implicitHeight : 0
    }

    Binding {
        when: view.content !== null
        target: view.content
        property: "parent"
        value: holder
    }
    Binding {
        when: view.content !== null
        target: view.content
        property: "width"
        value: holder.width
    }
    Binding {
        when: view.content !== null
        target: view.content
        property: "height"
        value: holder.height
    }
}
