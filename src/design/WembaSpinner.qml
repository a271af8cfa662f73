import QtQuick
import Wemba

// A small turning arc for work under way, in the muted ink.
Item {
    id: control

    property real size: 16

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Animation
    //: Read by screen readers: a busy indicator.
    Accessible.name: qsTr("Working")

    WembaArc {
        anchors.centerIn: parent
        width: control.size
        height: control.size
        lineWidth: Math.max(1.5, control.size / 9)
        color: Wemba.wmMute

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: control.visible
        }
    }
}
