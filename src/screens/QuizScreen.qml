pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vu
import Vu.Core

// One quiz of a course: the pass mark, a panel per question with its choices, "Submit (a / n)",
// and the service's score in a result view with "Try again" and "Back to the course".
// QuizAnswers holds the rules; this file lays them out.
Page {
    id: screen

    property int quizId: 0
    // `title` (the page's own) is the quiz's title, shown in the app bar.

    readonly property bool _shown: StackView.view ? StackView.status === StackView.Active : visible

    // Asks about unanswered questions first; "Back" or a dismissal sends nothing.
    function _submit() {
        if (!quiz.canSubmit)
            return
        if (quiz.unanswered > 0)
            confirmDialog.open()
        else
            quiz.submit()
    }

    function _retry() {
        quiz.retry()
        list.contentY = 0
    }

    function _back() {
        if (StackView.view)
            StackView.view.pop()
    }

    objectName: "quizScreen"
    // The frame's backdrop shows through.
    background: null

    header: AppBar {
        title: screen.title
        back: true
        onBackRequested: screen._back()
    }

    QuizAnswers {
        id: quiz
        learning: AppState.learning
        quizId: screen.quizId
        onSnack: text => {
            if (screen._shown)
                snackBar.show(text)
        }
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            screen._back()
        }
    }

    Item {
        objectName: "quizLoading"
        anchors.fill: parent
        visible: quiz.phase === QuizAnswers.Loading
        Loader {
            anchors.centerIn: parent
            width: 36
            height: 36
            active: parent.visible
            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
        }
    }

    // The quiz could not be read: no retry here, the learner opens it again from the course.
    Flickable {
        anchors.fill: parent
        visible: quiz.phase === QuizAnswers.Error
        contentHeight: errorColumn.height + 32
        Column {
            id: errorColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            OfflineBanner {
                width: parent.width
            }
            EmptyState {
                objectName: "quizError"
                width: parent.width
                icon: Qt.resolvedUrl("../views/icons/cloud_off.svg")
                text: quiz.errorText
            }
        }
    }

    // A quiz is a handful of questions: one column, made at once, scrolled as a whole.
    Flickable {
        id: list
        objectName: "quizList"
        anchors.fill: parent
        visible: quiz.phase === QuizAnswers.Questions
        contentHeight: questionColumn.height + 48
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: questionColumn
            x: (list.width - width) / 2
            y: 16
            width: Math.min(list.width - 32, 820)
            spacing: 14

            OfflineBanner {
                width: parent.width
            }
            Label {
                textFormat: Text.PlainText
                objectName: "passMark"
                width: parent.width
                text: quiz.passMarkText
                font: Hud.theme.labelMedium
                color: Hud.theme.muted
            }
            Label {
                textFormat: Text.PlainText
                objectName: "alreadyPassed"
                visible: quiz.alreadyPassed
                width: parent.width
                text: I18n.t("You have already passed this quiz. You may take it again for practice.")
                font: Hud.theme.body
                color: Hud.theme.mint
                wrapMode: Text.Wrap
            }

            Repeater {
                model: list.visible ? quiz.questions : []

                delegate: HudPanel {
                    id: panel

                    required property var modelData
                    required property int index
                    readonly property int chosen: quiz.answers[modelData.id] ?? -1

                    objectName: "questionPanel"
                    width: questionColumn.width
                    glow: 0.25
                    padding: 18

                    Column {
                        id: choices
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0

                        Text {
                            textFormat: Text.PlainText
                            objectName: "questionText"
                            width: parent.width
                            bottomPadding: 6
                            text: (panel.index + 1) + ". " + panel.modelData.text
                            font: Hud.theme.titleMedium
                            color: Hud.theme.text
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Repeater {
                            id: options
                            model: panel.modelData.options
                            delegate: RadioButton {
                                id: choice
                                required property string modelData
                                required property int index
                                objectName: "choice"
                                width: choices.width
                                text: modelData
                                checked: panel.chosen === index
                                // The answer lives in QuizAnswers; the button only shows it.
                                autoExclusive: false
                                checkable: false
                                font: Hud.theme.body
                                Material.accent: Hud.theme.accent
                                Accessible.name: text
                                Accessible.onPressAction: choice.clicked()
                                Accessible.onToggleAction: choice.clicked()
                                onClicked: quiz.choose(panel.modelData.id, index)
                                // Enter chooses as Space does (the templates take Space only).
                                Keys.onReturnPressed: choice.clicked()
                                Keys.onEnterPressed: choice.clicked()
                                FocusRing {
                                    gap: -1
                                    baseRadius: 8
                                }
                                // Arrows move between the choices of a question, as in a radio group.
                                Keys.onUpPressed: event => choice._step(-1, event)
                                Keys.onDownPressed: event => choice._step(1, event)
                                function _step(by, event) {
                                    const next = options.itemAt(index + by)
                                    if (next) {
                                        next.forceActiveFocus(Qt.TabFocusReason)
                                        event.accepted = true
                                    }
                                }
                                contentItem: Text {
                                    leftPadding: choice.indicator.width + choice.spacing
                                    text: choice.text
                                    font: choice.font
                                    color: Hud.theme.text
                                    wrapMode: Text.Wrap
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: submitButton.height + 10
                FilledButton {
                    id: submitButton
                    objectName: "submitButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    text: quiz.submitLabel
                    icon.source: Qt.resolvedUrl("../views/icons/send.svg")
                    busy: quiz.busy
                    enabled: quiz.canSubmit
                    Accessible.name: text
                    onClicked: screen._submit()
                }
            }
        }
    }

    // The result: the score in the verdict's colour, the verdict, and what to do next.
    Flickable {
        id: resultView
        objectName: "resultView"
        anchors.fill: parent
        visible: quiz.phase === QuizAnswers.Result
        contentHeight: Math.max(height, resultPanel.height + 32)
        ScrollBar.vertical: ScrollBar {}

        readonly property color colour: quiz.passed ? Hud.theme.mint : Hud.theme.amber

        HudPanel {
            id: resultPanel
            objectName: "resultPanel"
            x: (resultView.width - width) / 2
            y: Math.max(16, (resultView.height - height) / 2)
            width: Math.min(resultView.width - 32, 420)
            tint: resultView.colour
            padding: 24

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 12

                SvgIcon {
                    objectName: "resultIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    source: quiz.passed ? Qt.resolvedUrl("../views/icons/emoji_events.svg")
                                        : Qt.resolvedUrl("../views/icons/replay.svg")
                    color: resultView.colour
                }
                GlowLabel {
                    textFormat: Text.PlainText
                    objectName: "resultScore"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: quiz.score + "%"
                    size: 44
                    color: resultView.colour
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "resultText"
                    width: parent.width
                    text: quiz.resultText
                    font: Hud.theme.body
                    color: Hud.theme.text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                // Side by side, centred; one above the other, centred, when narrow.
                GridLayout {
                    id: resultButtons
                    anchors.horizontalCenter: parent.horizontalCenter
                    columns: tryAgain.implicitWidth + columnSpacing + backToCourse.implicitWidth <= parent.width ? 2 : 1
                    columnSpacing: 10
                    rowSpacing: 10
                    OutlinedButton {
                        id: tryAgain
                        objectName: "tryAgainButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: I18n.t("Try again")
                        icon.source: Qt.resolvedUrl("../views/icons/replay.svg")
                        Accessible.name: text
                        onClicked: screen._retry()
                    }
                    FilledButton {
                        id: backToCourse
                        objectName: "backToCourseButton"
                        Layout.alignment: Qt.AlignHCenter
                        text: I18n.t("Back to the course")
                        icon.source: Qt.resolvedUrl("../views/icons/arrow_back.svg")
                        Accessible.name: text
                        onClicked: screen._back()
                    }
                }
            }
        }
    }

    HudDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        title: I18n.t("Submit now?")
        onAccepted: {
            if (screen._shown)
                quiz.submit()
        }

        Label {
            textFormat: Text.PlainText
            objectName: "confirmText"
            width: parent.width
            text: quiz.confirmText
            wrapMode: Text.Wrap
            color: Hud.theme.muted
            font: Hud.theme.body
        }

        actions: [
            TextButton {
                objectName: "confirmBackButton"
                text: I18n.t("Back")
                onClicked: confirmDialog.reject()
            },
            FilledButton {
                objectName: "confirmSubmitButton"
                text: I18n.t("Submit")
                onClicked: confirmDialog.accept()
            }
        ]
    }

    SnackBar {
        id: snackBar
        objectName: "quizSnackBar"
    }
}
