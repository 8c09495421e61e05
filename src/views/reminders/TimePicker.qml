pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A 24-hour time picker: two wheels, hours and minutes, each turned by dragging, the mouse
// wheel or the arrow keys (Tab moves between them). "OK" gives the time through `chosen`;
// "Cancel", Escape or a tap outside give nothing.
HudDialog {
    id: picker
    objectName: "timePicker"

    signal chosen(int hour, int minute)

    function openAt(hour: int, minute: int) {
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    title: I18n.t("Choose a time")
    width: Math.min(320, (parent ? parent.width : 320) - 48)
    onOpened: hours.forceActiveFocus()
    onAccepted: chosen(hours.currentIndex, minutes.currentIndex)

    component Wheel: Tumbler {
        id: wheel

        property string name

        width: 72
        height: 180
        visibleItemCount: 5
        wrap: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.SpinBox
        Accessible.name: name
        Accessible.description: String(currentIndex).padStart(2, "0")

        Keys.onUpPressed: currentIndex = (currentIndex + count - 1) % count
        Keys.onDownPressed: currentIndex = (currentIndex + 1) % count
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                const step = event.key === Qt.Key_PageUp ? -5 : 5
                currentIndex = (currentIndex + count + step) % count
                event.accepted = true
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                picker.accept()
                event.accepted = true
            }
        }

        background: Rectangle {
            radius: 12
            color: "transparent"
            border.width: wheel.activeFocus ? 2 : 0
            border.color: Hud.theme.accent
        }

        // An explicit Component: Qt 6.4 does not wrap a delegate declared in an inline component.
        delegate: Component {
            Text {
                textFormat: Text.PlainText
                required property int index
                required property var modelData
                text: String(modelData).padStart(2, "0")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Hud.theme.titleLarge.family
                font.pixelSize: 26
                font.weight: index === wheel.currentIndex ? Font.Bold : Font.Normal
                color: index === wheel.currentIndex ? Hud.theme.accent : Hud.theme.muted
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
            }
        }

        // The band behind the chosen value.
        Rectangle {
            z: -1
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: parent.height / parent.visibleItemCount
            radius: 10
            color: Hud.alpha(Hud.theme.accent, 0.12)
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        Wheel {
            id: hours
            objectName: "hourWheel"
            name: I18n.t("Hour")
            model: 24
            KeyNavigation.tab: minutes
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: ":"
            font.family: Hud.theme.titleLarge.family
            font.pixelSize: 26
            font.bold: true
            color: Hud.theme.text
        }
        Wheel {
            id: minutes
            objectName: "minuteWheel"
            name: I18n.t("Minute")
            model: 60
            KeyNavigation.backtab: hours
        }
    }

    actions: [
        TextButton {
            objectName: "timeCancelButton"
            text: I18n.t("Cancel")
            onClicked: picker.reject()
        },
        FilledButton {
            objectName: "timeOkButton"
            text: I18n.t("OK")
            onClicked: picker.accept()
        }
    ]
}
