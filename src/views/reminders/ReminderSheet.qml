import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The daily study and practice reminders: a switch and a time for each, and "Save". Nothing
// is stored or scheduled before "Save"; dismissing the sheet drops the edits, but not a save
// already asked for: it goes on after the sheet closes, which then says `done`.
// ReminderChoice reads the stored settings, holds the rules and saves; this file lays them out.
BottomSheet {
    id: sheet
    objectName: "reminderSheet"

    // The stored settings are in: the sheet can be shown.
    readonly property bool ready: choice.loaded

    // Closed, with nothing left to carry out: whoever opened the sheet may destroy it now.
    signal done()

    onClosed: {
        if (!choice.busy)
            done()
    }

    // A night scrim over the page, lighter on the light theme.
    Overlay.modal: Rectangle {
        color: Hud.alpha("#05070F", Hud.dark ? 0.6 : 0.35)
    }

    function _pick(which) {
        const start = choice.pickerStart(which)
        picker.which = which
        picker.openAt(start.hour, start.minute)
    }

    ReminderChoice {
        id: choice
        reminders: StudyReminders
        Component.onCompleted: load()
        onSaved: {
            if (sheet.visible)
                sheet.close()
            else
                sheet.done()
        }
        onRefused: notice => {
            SnackChannel.snack(sheet, notice)
            if (!sheet.visible)
                sheet.done()
        }
    }

    TimePicker {
        id: picker
        property int which: ReminderChoice.Study
        parent: Overlay.overlay
        onChosen: (hour, minute) => choice.pick(which, hour, minute)
    }

    component SwitchRow: Item {
        id: row

        property string title
        property string time
        property bool on
        signal toggled(bool on)
        signal pickTime()

        width: parent ? parent.width : 0
        implicitHeight: Math.max(64, texts.implicitHeight + 16)

        MouseArea {
            anchors.fill: parent
            onClicked: row.toggled(!row.on)
        }

        IconButton {
            id: clock
            objectName: row.objectName + "Clock"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            tip: I18n.t("Change time")
            icon.source: Qt.resolvedUrl("../icons/schedule.svg")
            onClicked: row.pickTime()
        }

        Column {
            id: texts
            anchors.left: clock.right
            anchors.leftMargin: 8
            anchors.right: toggle.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.title
                font: Hud.theme.body
                color: Hud.theme.text
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                objectName: row.objectName + "Time"
                width: parent.width
                text: row.time
                font.family: Hud.theme.body.family
                font.pixelSize: 13
                color: Hud.theme.muted
            }
        }

        HudSwitch {
            id: toggle
            objectName: row.objectName + "Switch"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            checked: row.on
            Accessible.name: row.title
            Accessible.onPressAction: toggle.toggle()
            onToggled: {
                row.toggled(checked)
                checked = Qt.binding(() => row.on)
            }
        }
    }

    // The drawer lays its content out edge to edge: the sheet's 16-point margins are its own.
    contentItem: Item {
        implicitHeight: column.implicitHeight + 16

        Column {
            id: column
            width: Math.min(parent.width - 32, 640)
            anchors.horizontalCenter: parent.horizontalCenter

            Text {
                textFormat: Text.PlainText
                objectName: "reminderSheetTitle"
                width: parent.width
                text: "🔔 " + I18n.t("Reminders")
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 4 }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: I18n.t("A daily nudge on this device, at the time you choose (Indian Standard Time).")
                font.family: Hud.theme.body.family
                font.pixelSize: 13
                color: Hud.theme.muted
                wrapMode: Text.Wrap
            }
            SwitchRow {
                objectName: "studyReminder"
                title: I18n.t("Study reminder")
                time: choice.settings.studyAt
                on: choice.settings.study
                onToggled: (on) => choice.setOn(ReminderChoice.Study, on)
                onPickTime: sheet._pick(ReminderChoice.Study)
            }
            SwitchRow {
                objectName: "practiceReminder"
                title: I18n.t("Practice reminder")
                time: choice.settings.practiceAt
                on: choice.settings.practice
                onToggled: (on) => choice.setOn(ReminderChoice.Practice, on)
                onPickTime: sheet._pick(ReminderChoice.Practice)
            }
            Item { width: 1; height: 8 }
            FilledButton {
                objectName: "reminderSaveButton"
                anchors.right: parent.right
                text: I18n.t("Save")
                busy: choice.busy
                onClicked: choice.save()
            }
        }
    }
}
