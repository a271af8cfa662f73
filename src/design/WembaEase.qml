import QtQuick
import Wemba

// The easing of every state change: fast start, long soft landing.
PropertyAnimation {
    duration: 180
    easing.type: Easing.BezierSpline
    easing.bezierCurve: Wemba.easeBezier
}
