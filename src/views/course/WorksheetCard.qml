import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The way from a lesson to its worksheet: where the learner stands with it, and a button that
// opens the worksheet screen. `worksheetClosed` follows when that screen has been closed.
HudPanel {
    id: card

    required property lesson lesson
    required property worksheet worksheet

    signal worksheetClosed()

    // Qt 6.4's qmllint has no type for QJsonObject, which the C++ side hands over.
    readonly property int answered: Object.keys(lesson.worksheetAnswers).length // qmllint disable type
    readonly property bool finished: lesson.worksheetDone
    readonly property int questions: worksheet.questionCount
    readonly property string status: finished ? I18n.t("Finished")
                                     : answered > 0 ? I18n.t("Draft saved") + " · " + answered + " / " + questions
                                     : I18n.tn("{n} question", "{n} questions", questions)

    // Pushes the worksheet screen on the page stack the card sits in; worksheetClosed() follows
    // when that page has been popped.
    function _open() {
        let stack = null
        for (let p = card.parent; p && !stack; p = p.parent) {
            if (typeof p.push === "function" && typeof p.pop === "function" && p.depth !== undefined)
                stack = p
        }
        if (!stack)
            return
        const page = stack.push(Qt.resolvedUrl("../../screens/WorksheetScreen.qml"), {
            lessonId: lesson.id, title: lesson.title, worksheet: worksheet,
            answers: lesson.worksheetAnswers, done: lesson.worksheetDone
        })
        if (page)
            page.closed.connect(card.worksheetClosed)
    }

    objectName: "worksheetCard"
    tint: Hud.theme.orange
    padding: 18

    // Text and button side by side while the text keeps a readable width, else one above the
    // other.
    GridLayout {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        columns: width - button.implicitWidth - columnSpacing >= 240 ? 2 : 1
        columnSpacing: 16
        rowSpacing: 14

        Column {
            spacing: 4
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            Label {
                textFormat: Text.PlainText
                objectName: "worksheetHeading"
                width: parent.width
                text: "📝 " + I18n.t("Worksheet") + " · " + card.status
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                width: parent.width
                text: card.worksheet.aim
                font.pixelSize: 13
                color: Hud.theme.muted
                wrapMode: Text.Wrap
            }
        }
        FilledButton {
            id: button
            objectName: "worksheetButton"
            text: card.finished ? I18n.t("Open worksheet")
                  : card.answered > 0 ? I18n.t("Continue worksheet") : I18n.t("Fill in the worksheet")
            icon.source: card.finished ? Qt.resolvedUrl("../icons/visibility.svg") : Qt.resolvedUrl("../icons/edit_note.svg")
            Accessible.name: text
            Layout.alignment: grid.columns === 2 ? Qt.AlignRight | Qt.AlignVCenter : Qt.AlignLeft
            onClicked: card._open()
        }
    }
}
