pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The learner's practice for one course: the streak, this week's practice days against the
// weekly goal, the minutes, a bar per day of the last fourteen and the best streak; logging a
// practice, changing the goal and opening the reminders. PracticeBoard holds the rules and the
// progress shown and sends the goal and the log; this file lays them out.
HudPanel {
    id: panel

    // Given by the course screen.
    property int courseId: 0
    property progress progress
    property Learning learning: AppState.learning


    function _goal(days) {
        board.setGoal(days)
    }

    // A dialog made afresh each time, so its fields start empty.
    function _logPractice() {
        const dialog = practiceDialog.createObject(panel)
        // createObject() gives a QtObject: qmllint cannot know the type it made.
        dialog.answered.connect(panel._sendPractice) // qmllint disable type
        dialog.open()
    }

    function _sendPractice(minutesText, noteText) {
        board.logPractice(minutesText, noteText)
    }

    // The reminder sheet while it is made or shown: the bell makes one at a time.
    property QtObject _reminderSheet: null

    // The sheet reads the stored settings itself and shows once they are in, only over the
    // course screen: a page pushed meanwhile keeps the screen.
    function _reminders() {
        if (_reminderSheet)
            return
        const component = Qt.createComponent(Qt.resolvedUrl("../reminders/ReminderSheet.qml"))
        if (component.status !== Component.Ready)
            return
        // Over the whole window, like the app's other sheets.
        const sheet = component.createObject(Overlay.overlay)
        _reminderSheet = sheet
        // createObject() gives a QtObject: qmllint cannot know the type it made.
        sheet.done.connect(_dropReminderSheet) // qmllint disable type
        sheet.readyChanged.connect(_showReminderSheet) // qmllint disable type
        _showReminderSheet()
    }

    function _showReminderSheet() {
        const sheet = _reminderSheet
        if (!sheet || !sheet.ready) // qmllint disable type
            return
        if (panel.visible)
            sheet.open() // qmllint disable type
        else
            _dropReminderSheet()
    }

    function _dropReminderSheet() {
        const sheet = _reminderSheet
        _reminderSheet = null
        if (sheet)
            sheet.destroy()
    }

    objectName: "progressPanel"
    tint: Hud.theme.orange
    padding: 14
    // The 12-point margin above the panel is room above its frame, not inside it.
    topInset: 12
    topPadding: 12 + 14

    PracticeBoard {
        id: board
        learning: panel.learning
        courseId: panel.courseId
        progress: panel.progress
        dark: Hud.theme.dark
        onSnack: text => SnackChannel.snack(panel, text)
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            // Text, not Label: a Label's heading role is lost on the accessibility bus in 6.4.
            Text {
                textFormat: Text.PlainText
                objectName: "progressTitle"
                text: "🔥 " + I18n.t("Your practice")
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                objectName: "remindersButton"
                tip: I18n.t("Reminders")
                icon.source: Qt.resolvedUrl("../icons/notifications.svg")
                onClicked: panel._reminders()
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.topMargin: 8

            Stat {
                objectName: "streakTile"
                value: String(board.streak)
                label: I18n.t("day streak")
            }
            Stat {
                objectName: "weekTile"
                value: board.weekText
                label: I18n.t("practice days this week")
            }
            Stat {
                objectName: "minutesTile"
                value: String(board.practiceMinutes)
                label: board.minutesLabel
            }
        }

        // A bar per day, oldest first.
        RowLayout {
            objectName: "dayChart"
            spacing: 0
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: bars.count > 0

            Repeater {
                id: bars
                model: board.bars
                delegate: Item {
                    id: bar

                    required property var modelData

                    objectName: "dayBar"
                    implicitHeight: 14
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.tip
                    ToolTip.text: modelData.tip
                    ToolTip.visible: hover.hovered
                    ToolTip.delay: 300

                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: 1.5
                        anchors.rightMargin: 1.5
                        radius: 4
                        color: bar.modelData.kind === "practice" ? Hud.theme.lime
                             : bar.modelData.kind === "study" ? Hud.alpha(Hud.theme.lime, 0.35)
                             : Hud.theme.raised
                    }
                    HoverHandler {
                        id: hover
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "progressLegend"
            text: board.legend
            font.pixelSize: 12
            font.letterSpacing: 0.4
            color: Hud.theme.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 4
        }

        Text {
            textFormat: Text.PlainText
            objectName: "weekMetText"
            visible: board.weekMet
            text: "🎉 " + I18n.t("Weekly goal reached — well done!")
            font: Hud.theme.body
            color: Hud.theme.mint
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 6
        }

        // The practice button and the goal, side by side while they fit, else one line each.
        Item {
            id: actions

            readonly property bool oneLine: logButton.implicitWidth + 10 + goalRow.implicitWidth <= width
            readonly property real lineHeight: Math.max(logButton.implicitHeight, goalRow.implicitHeight)

            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: oneLine ? lineHeight : logButton.implicitHeight + 8 + goalRow.implicitHeight

            FilledButton {
                id: logButton
                objectName: "logPracticeButton"
                y: actions.oneLine ? (actions.lineHeight - height) / 2 : 0
                enabled: !board.busy
                text: I18n.t("I practised today")
                icon.source: Qt.resolvedUrl("../icons/self_improvement.svg")
                Accessible.name: text
                onClicked: panel._logPractice()
            }

            RowLayout {
                id: goalRow
                x: actions.oneLine ? logButton.implicitWidth + 10 : 0
                y: actions.oneLine ? (actions.lineHeight - height) / 2 : logButton.implicitHeight + 8
                spacing: 0

                Text {
                    textFormat: Text.PlainText
                    text: I18n.t("Weekly goal") + ": "
                    font: Hud.theme.body
                    color: Hud.theme.text
                }
                ComboBox {
                    id: goalBox
                    objectName: "goalBox"
                    enabled: !board.busy
                    model: board.goalChoices
                    textRole: "text"
                    valueRole: "value"
                    // Follows the goal shown: a choice the service has not taken yet (or
                    // refused) leaves the old one selected.
                    currentIndex: board.goalChoice - 1
                    Accessible.name: I18n.t("Weekly goal")
                    Accessible.onPressAction: goalBox.popup.open()
                    // A plain text face: the style's read-only field would be an unnamed
                    // text entry to a screen reader.
                    contentItem: Item {
                        implicitWidth: widest.advanceWidth + face.leftPadding + face.rightPadding
                        implicitHeight: face.implicitHeight
                        Text {
                            id: face
                            textFormat: Text.PlainText
                            anchors.fill: parent
                            leftPadding: 16
                            rightPadding: goalBox.indicator.width + 4
                            text: goalBox.displayText
                            font: goalBox.font
                            color: goalBox.enabled ? Hud.theme.text : Hud.alpha(Hud.theme.text, 0.38)
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                    }
                    // Wide enough for every choice, so the face keeps its width as the goal changes.
                    TextMetrics {
                        id: widest
                        font: goalBox.font
                        // Qt 6.4's qmllint knows a list only as QVariantList, without the JavaScript array methods.
                        text: board.goalChoices.reduce((w, c) => c.text.length > w.length ? c.text : w, "") // qmllint disable type
                    }
                    onActivated: index => {
                        const days = goalBox.valueAt(index)
                        goalBox.currentIndex = Qt.binding(() => board.goalChoice - 1)
                        panel._goal(days)
                    }
                }
            }
        }
    }

    // A number over what it counts.
    component Stat: Rectangle {
        id: stat

        property string value
        property string label

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        implicitHeight: statColumn.implicitHeight + 20
        radius: 12
        color: Hud.alpha(Hud.theme.raised, 0.5)

        ColumnLayout {
            id: statColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            Text {
                textFormat: Text.PlainText
                objectName: stat.objectName + "Value"
                text: stat.value
                font.pixelSize: Hud.theme.titleLarge.pixelSize
                font.letterSpacing: Hud.theme.titleLarge.letterSpacing
                font.weight: Font.Bold
                color: Hud.theme.lime
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Text {
                textFormat: Text.PlainText
                text: stat.label
                font.pixelSize: 12
                font.letterSpacing: 0.4
                color: Hud.theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }
    }

    // "I practised today": minutes and a note. Save (or Enter in a field) answers with both
    // texts once the minutes are a whole number; until then the field says what is wrong and
    // what was typed stays. Cancel, a press outside and Escape give no answer, and nothing is
    // sent.
    Component {
        id: practiceDialog

        HudDialog {
            id: dialog

            readonly property bool valid: board.minutesValid(minutesField.text)

            signal answered(string minutes, string note)

            function _save() {
                if (valid)
                    accept()
            }

            objectName: "practiceDialog"
            title: I18n.t("I practised today")
            onAccepted: answered(minutesField.text, noteField.text)
            onOpened: minutesField.forceActiveFocus()
            onClosed: destroy()

            Column {
                width: parent.width
                spacing: 4
                HudTextField {
                    id: minutesField

                    readonly property string error: board.minutesError(text)

                    objectName: "minutesField"
                    width: parent.width
                    label: I18n.t("Minutes")
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    Accessible.description: error
                    onAccepted: dialog._save()
                    // The outline turns red with the line below while the minutes are wrong.
                    background: Rectangle {
                        radius: Hud.theme.fieldRadius
                        color: Hud.theme.fieldFill
                        border.width: minutesField.activeFocus || minutesField.error.length > 0 ? Hud.theme.fieldFocusWidth : 1
                        border.color: minutesField.error.length > 0 ? Hud.theme.red
                                    : minutesField.activeFocus ? Hud.theme.accent : Hud.theme.outline
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "minutesError"
                    width: parent.width
                    visible: text.length > 0
                    leftPadding: Hud.theme.fieldPadding
                    rightPadding: Hud.theme.fieldPadding
                    text: minutesField.error
                    font.pixelSize: 12
                    color: Hud.theme.red
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
            Column {
                width: parent.width
                spacing: 4
                HudTextField {
                    id: noteField
                    objectName: "noteField"
                    width: parent.width
                    label: I18n.t("What did you practise? (optional)")
                    maximumLength: 300
                    onAccepted: dialog._save()
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "noteCounter"
                    width: parent.width
                    rightPadding: Hud.theme.fieldPadding
                    horizontalAlignment: Text.AlignRight
                    text: noteField.length + "/" + noteField.maximumLength
                    font.pixelSize: 12
                    color: Hud.theme.muted
                }
            }

            actions: [
                TextButton {
                    objectName: "practiceCancelButton"
                    text: I18n.t("Cancel")
                    Accessible.name: text
                    onClicked: dialog.reject()
                },
                FilledButton {
                    objectName: "practiceSaveButton"
                    text: I18n.t("Save")
                    enabled: dialog.valid
                    Accessible.name: text
                    onClicked: dialog._save()
                }
            ]
        }
    }
}
