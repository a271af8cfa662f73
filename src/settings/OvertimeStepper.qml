import QtQuick
import QtQuick.Templates as T
import Wemba
import Tiklo

// The overtime limit in half hours: Less, the value, More, in one outlined box.
Rectangle {
    id: stepper

    required property SettingsModel model

    implicitWidth: row.implicitWidth
    implicitHeight: 32
    radius: 10
    color: "transparent"
    border.width: 1
    border.color: Wemba.wmLine2

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter

        StepButton {
            iconKind: Wemba.IconKind.Minus
            //: Read by screen readers: lowers the overtime limit by half an hour.
            label: qsTr("Less")
            enabled: stepper.model.canLessOvertime
            onClicked: stepper.model.lessOvertime()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(56, implicitWidth)
            horizontalAlignment: Text.AlignHCenter
            text: stepper.model.overtimeText
            font: Wemba.font(13, Wemba.Weight.Bold, true)
            color: Wemba.wmInk
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        StepButton {
            iconKind: Wemba.IconKind.Plus
            //: Read by screen readers: raises the overtime limit by half an hour.
            label: qsTr("More")
            enabled: stepper.model.canMoreOvertime
            onClicked: stepper.model.moreOvertime()
        }
    }

    // A bare icon; the whole 30-point square takes the click.
    component StepButton: T.AbstractButton {
        id: step

        property string label
        property int iconKind

        implicitWidth: 30
        implicitHeight: 30
        focusPolicy: Qt.StrongFocus
        opacity: enabled ? 1 : 0.35

        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onSpacePressed: if (enabled) clicked()

        contentItem: Item {
            WembaIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                kind: step.iconKind
                size: 14
                color: Wemba.wmInk2
            }
        }
    }
}
