import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vu
import Vu.Core

// One lesson of a course, and the way through the course's open lessons: the app bar with the
// text size, the lesson's blocks on the backdrop, and the navigation row at the bottom. The
// rules live in LessonSteps; this file lays them out.
// Keys: Alt+Left / Alt+Right previous and next, Ctrl+Plus / Ctrl+Minus the text size,
// Ctrl+Enter marks complete, Escape or Back leaves (Alt+Left too on the first lesson). The
// paragraphs are stops of the Tab order, so that the keyboard and a screen reader move through
// the text.
Page {
    id: screen

    property int courseId: 0
    property var lessonIds: []
    property int index: 0

    readonly property LessonSteps steps: steps
    readonly property real textScale: LessonText.textScale
    // The paragraph the copy menu works on.
    property TextEdit _menuTarget: null

    function _go(position) {
        steps.go(position)
    }
    function _complete() {
        steps.complete()
    }
    function _leave() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
    }
    function _main() {
        if (steps.mainAction === "back")
            _leave()
        else if (steps.mainAction === "next")
            _go(steps.position + 1)
        else
            _complete()
    }
    function _escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\n/g, "<br>")
    }
    // Keeps the control that takes the keyboard focus in view.
    function _reveal(item) {
        if (!item || steps.phase !== LessonSteps.Lesson)
            return
        let inside = false
        for (let p = item.parent; p; p = p.parent) {
            if (p === column) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const top = item.mapToItem(column, 0, 0).y
        const bottom = top + item.height
        if (top < content.contentY)
            content.contentY = Math.max(0, top - 16)
        else if (bottom > content.contentY + content.height)
            content.contentY = Math.min(content.contentHeight - content.height, bottom - content.height + 16)
    }

    objectName: "lessonScreen"
    // The backdrop covers the page.
    background: null
    focus: true

    LessonSteps {
        id: steps
        learning: AppState.learning
        courseId: screen.courseId
        lessonIds: screen.lessonIds
        index: screen.index
        onSnack: (text) => snackBar.show(text)
        onMoved: content.contentY = 0
    }

    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            screen._reveal(screen.Window.activeFocusItem)
        }
    }

    readonly property bool _shown: StackView.view ? StackView.status === StackView.Active : visible

    Shortcut {
        sequences: ["Alt+Left"]
        enabled: screen._shown && steps.canPrevious
        onActivated: screen._go(steps.position - 1)
    }
    Shortcut {
        sequences: ["Alt+Right"]
        enabled: screen._shown && steps.canNext
        onActivated: screen._go(steps.position + 1)
    }
    Shortcut {
        // Qt 6.4's qmllint cannot see the StandardKey enumeration (a value type's), though QtQuick exports it.
        sequences: [StandardKey.ZoomIn, "Ctrl+="] // qmllint disable unqualified
        enabled: screen._shown && LessonText.canGrow && steps.hasLessons
        onActivated: LessonText.larger()
    }
    Shortcut {
        sequences: [StandardKey.ZoomOut] // qmllint disable unqualified
        enabled: screen._shown && LessonText.canShrink && steps.hasLessons
        onActivated: LessonText.smaller()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: screen._shown && steps.mainAction === "complete" && steps.mainEnabled
        onActivated: screen._complete()
    }
    // Leaving by keyboard: keys rather than a shortcut, so that an open menu takes Escape first
    // and closes while the page stays. Alt+Left leaves too when there is no lesson before.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            screen._leave()
        }
    }
    // The mouse's back button leaves too, as in a browser.
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: screen._leave()
    }

    header: T.ToolBar {
        objectName: "lessonBar"
        implicitHeight: 56
        leftPadding: 4
        rightPadding: 8

        background: Rectangle {
            color: Hud.theme.bars
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Hud.theme.appBarBorder
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 4

            IconButton {
                objectName: "backButton"
                tip: I18n.t("Back")
                icon.source: Qt.resolvedUrl("../views/icons/arrow_back.svg")
                onClicked: screen._leave()
            }
            Text {
                textFormat: Text.PlainText
                objectName: "lessonBarTitle"
                text: steps.hasLessons ? steps.title : I18n.t("Lesson")
                font: Hud.theme.appBarTitle
                color: Hud.theme.text
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                objectName: "smallerButton"
                visible: steps.hasLessons
                tip: I18n.t("Smaller text")
                icon.source: Qt.resolvedUrl("../views/icons/text_decrease.svg")
                enabled: LessonText.canShrink
                onClicked: LessonText.smaller()
            }
            IconButton {
                objectName: "largerButton"
                visible: steps.hasLessons
                tip: I18n.t("Larger text")
                icon.source: Qt.resolvedUrl("../views/icons/text_increase.svg")
                enabled: LessonText.canGrow
                onClicked: LessonText.larger()
            }
        }
    }

    footer: T.Pane {
        objectName: "navigationRow"
        visible: steps.hasLessons
        implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                contentWidth + leftPadding + rightPadding)
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 contentHeight + topPadding + bottomPadding)
        padding: 12
        leftPadding: 16
        rightPadding: 16

        background: Rectangle {
            color: Hud.theme.bars
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Hud.alpha(Hud.theme.lime, 0.3)
            }
        }

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12

            OutlinedButton {
                objectName: "previousButton"
                icon.source: Qt.resolvedUrl("../views/icons/chevron_left.svg")
                leftPadding: 14
                rightPadding: 14
                enabled: steps.canPrevious
                focusPolicy: Qt.StrongFocus
                Accessible.name: I18n.t("Previous")
                ToolTip.text: I18n.t("Previous")
                ToolTip.visible: hovered || visualFocus
                ToolTip.delay: 500
                onClicked: screen._go(steps.position - 1)
            }

            // The main button: "Mark complete", or where to go once the lesson is finished.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(completeButton.implicitHeight, doneButton.implicitHeight)

                FilledButton {
                    id: completeButton
                    objectName: "completeButton"
                    anchors.fill: parent
                    visible: steps.mainAction === "complete"
                    text: steps.mainLabel
                    icon.source: Qt.resolvedUrl("../views/icons/task_alt.svg")
                    busy: steps.busy
                    enabled: steps.mainEnabled
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    onClicked: screen._complete()
                }
                OutlinedButton {
                    id: doneButton
                    objectName: "doneButton"
                    anchors.fill: parent
                    visible: steps.mainAction !== "complete"
                    text: steps.mainLabel
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    onClicked: screen._main()
                    // The check in mint: the lesson is done.
                    contentItem: Item {
                        implicitWidth: children[0].implicitWidth
                        implicitHeight: Math.max(children[0].implicitHeight, 18)
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            SvgIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                height: 18
                                source: Qt.resolvedUrl("../views/icons/check_circle.svg")
                                color: Hud.theme.mint
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, doneButton.availableWidth - 26)
                                text: doneButton.text
                                font: doneButton.font
                                color: Hud.theme.accent
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            OutlinedButton {
                objectName: "nextButton"
                icon.source: Qt.resolvedUrl("../views/icons/chevron_right.svg")
                leftPadding: 14
                rightPadding: 14
                enabled: steps.canNext
                focusPolicy: Qt.StrongFocus
                Accessible.name: I18n.t("Next")
                ToolTip.text: I18n.t("Next")
                ToolTip.visible: hovered || visualFocus
                ToolTip.delay: 500
                onClicked: screen._go(steps.position + 1)
            }
        }
    }

    HudBackground {
        anchors.fill: parent

        // A course with no lesson to open.
        EmptyState {
            objectName: "noLessons"
            visible: steps.phase === LessonSteps.NoLessons
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 32)
            icon: Qt.resolvedUrl("../views/icons/book.svg")
            text: I18n.t("This course has no lessons to open yet.")
        }

        Loader {
            objectName: "lessonLoading"
            anchors.centerIn: parent
            width: 36
            height: 36
            active: steps.phase === LessonSteps.Loading
            visible: active
            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
        }

        Flickable {
            id: failure
            anchors.fill: parent
            visible: steps.phase === LessonSteps.Error
            contentWidth: width
            contentHeight: failureColumn.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: failureColumn
                width: Math.min(820, failure.width - 32)
                x: (failure.width - width) / 2
                y: 24
                spacing: 20

                OfflineBanner {
                    width: parent.width
                }
                EmptyState {
                    objectName: "lessonError"
                    width: parent.width
                    topPadding: 24
                    icon: Qt.resolvedUrl("../views/icons/cloud_off.svg")
                    text: steps.errorText
                }
                OutlinedButton {
                    objectName: "tryAgainButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t("Try again")
                    Accessible.name: text
                    onClicked: screen._go(steps.position)
                }
            }
        }

        Flickable {
            id: content
            objectName: "lessonContent"
            anchors.fill: parent
            visible: steps.phase === LessonSteps.Lesson
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Keys.onPressed: (event) => {
                const page = content.height - 48
                let y = content.contentY
                if (event.key === Qt.Key_Down)
                    y += 48
                else if (event.key === Qt.Key_Up)
                    y -= 48
                else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_Space)
                    y += page
                else if (event.key === Qt.Key_PageUp)
                    y -= page
                else if (event.key === Qt.Key_Home && event.modifiers & Qt.ControlModifier)
                    y = 0
                else if (event.key === Qt.Key_End && event.modifiers & Qt.ControlModifier)
                    y = content.contentHeight
                else
                    return
                content.contentY = Math.max(0, Math.min(content.contentHeight - content.height, y))
                event.accepted = true
            }

            Column {
                id: column
                width: Math.min(820, content.width - 32)
                x: (content.width - width) / 2
                y: 24
                spacing: 16

                OfflineBanner {
                    width: parent.width
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "lessonTitle"
                    width: parent.width
                    text: steps.lessonTitle
                    font.pixelSize: Math.round(21 * screen.textScale)
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 0.3
                    color: Hud.theme.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "lessonMinutes"
                    visible: steps.minutes > 0
                    width: parent.width
                    topPadding: -8
                    text: steps.minutes + " " + I18n.t("min")
                    font.pixelSize: 13
                    color: Hud.theme.muted
                }
                PictureViewer {
                    width: parent.width
                    visible: steps.pictureUrl.length > 0 && phase !== "failed"
                    url: steps.pictureUrl
                }
                LinkPanel {
                    objectName: "videoPanel"
                    visible: steps.videoUrl.length > 0
                    width: parent.width
                    icon: Qt.resolvedUrl("../views/icons/ondemand_video.svg")
                    text: I18n.t("This lesson has a video.")
                    label: I18n.t("Watch video")
                    onActivated: Links.open(screen, steps.videoUrl)
                }
                LinkPanel {
                    objectName: "pdfPanel"
                    visible: steps.pdfUrl.length > 0
                    width: parent.width
                    icon: Qt.resolvedUrl("../views/icons/picture_as_pdf.svg")
                    text: I18n.t("This lesson has a PDF.")
                    label: I18n.t("Open PDF")
                    onActivated: Links.open(screen, steps.pdfUrl)
                }
                // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
                // qmllint disable unqualified
                Repeater {
                    model: steps.paragraphs
                    delegate: TextEdit {
                        id: paragraph
                        required property string modelData
                        readonly property string plain: modelData

                        objectName: "paragraph"
                        width: column.width
                        readOnly: true
                        selectByMouse: true
                        persistentSelection: true
                        activeFocusOnTab: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.RichText
                        // TextEdit has no line height of its own; the document's does it.
                        text: "<div style=\"line-height:160%\">" + screen._escaped(modelData) + "</div>"
                        font.pixelSize: Math.round(16 * screen.textScale)
                        color: Hud.theme.text
                        selectionColor: Hud.alpha(Hud.theme.accent, 0.35)
                        selectedTextColor: Hud.theme.text
                        Accessible.role: Accessible.Paragraph
                        Accessible.name: modelData
                        Accessible.focusable: true

                        // The ring while the keyboard brought the focus here; a click to select
                        // text shows none.
                        property bool _pointed: false
                        onActiveFocusChanged: if (!activeFocus) _pointed = false
                        PointHandler {
                            onActiveChanged: if (active) paragraph._pointed = true
                        }
                        FocusRing {
                            gap: 4
                            baseRadius: 6
                            keyboardFocus: paragraph.activeFocus && !paragraph._pointed
                        }

                        function openMenu() {
                            screen._menuTarget = paragraph
                            copyMenu.popup()
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: paragraph.openMenu()
                        }
                        Keys.onMenuPressed: openMenu()
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier) {
                                openMenu()
                                event.accepted = true
                            }
                        }
                    }
                }
                Loader {
                    width: parent.width
                    active: steps.phase === LessonSteps.Lesson && steps.hasPractice
                    visible: active
                    sourceComponent: PracticeCard {
                        item: steps.practice
                        onOpened: steps.practiceOpened()
                    }
                }
                Loader {
                    width: parent.width
                    active: steps.phase === LessonSteps.Lesson && steps.hasWorksheet
                    visible: active
                    sourceComponent: WorksheetCard {
                        lesson: steps.lesson
                        worksheet: steps.worksheet
                        onWorksheetClosed: screen._go(steps.position)
                    }
                }
                // qmllint enable unqualified
                EmptyState {
                    objectName: "noContent"
                    visible: steps.noContent
                    width: parent.width
                    topPadding: 16
                    icon: Qt.resolvedUrl("../views/icons/hourglass_empty.svg")
                    text: I18n.t("No content added to this lesson yet.")
                }
            }
        }
    }

    // The screen's own snack bar, above the navigation row so that it never covers the buttons
    // the learner presses next. Escape is left to leaving the screen.
    SnackBar {
        id: snackBar
        objectName: "lessonSnackBar"
        y: (parent ? parent.height - height : 0) - 12 - (screen.footer.visible ? screen.footer.height : 0)
        closePolicy: Popup.NoAutoClose
    }

    HudMenu {
        id: copyMenu
        MenuItem {
            objectName: "copyItem"
            text: I18n.t("Copy")
            enabled: screen._menuTarget !== null && screen._menuTarget.selectedText.length > 0
            onTriggered: screen._menuTarget.copy()
        }
        MenuItem {
            objectName: "selectAllItem"
            text: I18n.t("Select all")
            onTriggered: {
                screen._menuTarget.forceActiveFocus()
                screen._menuTarget.selectAll()
            }
        }
    }
}
