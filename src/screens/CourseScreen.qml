import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// One course's outline: the header with the title, tags, progress, "Continue" and the offline
// copy; the apps that come with the course; the call to choose a track; a block per section;
// the quizzes and the certificate. The outline is read when the page is made and again by
// _reload() (pulling the list down, "Try again", coming back from a lesson); CoursePlan asks
// for it, and asks again itself once a track is chosen. It holds the rules; this file lays
// them out.
// No `pragma ComponentBehavior: Bound` here: Qt 6.4 cannot create a bound ListView header or
// footer ("Component is not ready"), so their parts reach the screen through its id unbound.
Page {
    id: screen

    // Given by the page that pushes this one, with `title` (the app bar's).
    property int courseId: 0
    property Learning learning: AppState.learning
    // The pending outline; every _reload() replaces it.
    property alias _f: plan.pending
    // A pulled refresh is running: the ring at the top turns until it ends.
    property alias _refreshing: plan.refreshing
    // A lesson screen was opened from here: coming back reloads the outline.
    property bool _opened: false
    readonly property real pullDistance: 72
    // How far the list is scrolled from its top: a list at its top stays there when the part
    // above the sections grows (the outline arriving, the banner coming and going).
    property real _fromTop: 0
    // The list opens at its top and stays there while its parts settle (a tall window holds the
    // whole outline, and the view's own bounds then move it as the parts grow), until the
    // learner moves it, a control in it takes the focus, or the outline has been shown a moment.
    property bool _settling: true
    // The outline keeps a readable width on a wide window, centred, with at least 16 points
    // each side; the list itself stays as wide as the page, so it scrolls anywhere on it.
    readonly property real maxContentWidth: 1120
    readonly property real _contentWidth: Math.max(0, Math.min(list.width - 32, maxContentWidth))
    readonly property real _side: (list.width - _contentWidth) / 2

    function _keepTop() {
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
        Qt.callLater(() => { // qmllint disable type
            if ((screen._fromTop < 1 || screen._settling) && !list.dragging && !list.moving)
                list.contentY = list.originY - list.topMargin
        })
    }

    Timer {
        running: screen._settling && plan.phase === CoursePlan.Content
        interval: 800
        onTriggered: screen._settling = false
    }
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            for (let p = screen.Window.activeFocusItem; p; p = p.parent) {
                if (p === list) {
                    screen._settling = false
                    return
                }
            }
        }
    }

    function _reload() {
        plan.reload()
    }

    function _pull() {
        plan.pull()
    }

    function _openLesson(lesson) {
        _push(plan.open(lesson))
    }

    function _resume() {
        _push(plan.resume())
    }

    // Pushes the lesson screen for a step of the plan ({lessonIds, index}); nothing for an
    // empty step (the plan has said why).
    function _push(step) {
        if (step.lessonIds === undefined || !StackView.view)
            return
        _opened = true
        StackView.view.push(Qt.resolvedUrl("LessonScreen.qml"),
                            { courseId: courseId, lessonIds: step.lessonIds, index: step.index })
    }

    // The outline reloads when the quiz is popped: its row shows the last score.
    function _openQuiz(quiz) {
        if (!StackView.view)
            return
        _opened = true
        StackView.view.push(Qt.resolvedUrl("QuizScreen.qml"), { quizId: quiz.id, title: quiz.title })
    }

    // The certificate screen is pushed here for courseId; nothing reloads when it is popped.
    function _openCertificate() {
        if (StackView.view)
            StackView.view.push(Qt.resolvedUrl("CertificateScreen.qml"), { courseId: courseId })
    }

    function _chooseTrack() {
        if (plan.choosing)
            return
        trackSheet.choice = ""
        trackSheet.open()
    }

    // The sheet says the choice cannot be changed: a chosen track is confirmed before it goes.
    function _confirmTrack(key) {
        if (plan.choosing)
            return
        trackConfirm.key = key
        trackConfirm.title = plan.trackQuestion(key)
        trackConfirm.open()
    }

    function _back() {
        if (StackView.view)
            StackView.view.pop()
    }

    objectName: "courseScreen"
    // The frame's backdrop shows through.
    background: null
    Component.onCompleted: {
        plan.loadSaved()
        _reload()
    }
    StackView.onActivated: {
        if (_opened) {
            _opened = false
            _reload()
        }
    }

    header: AppBar {
        title: screen.title
        back: true
        onBackRequested: screen._back()
    }

    CoursePlan {
        id: plan
        learning: screen.learning
        courseId: screen.courseId
    }

    CardTexts {
        id: cardTexts
        card: plan.course
    }

    // Work sent from the device: the outline is read again from the service.
    Connections {
        target: screen.learning
        function onSynced() {
            screen._reload()
        }
    }

    // Back to the page below by keyboard. Keys rather than a shortcut: an open menu, sheet or
    // tooltip takes Escape first and closes, and the page stays.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            screen._back()
        }
    }

    Shortcut {
        // Qt 6.4's qmllint cannot see the StandardKey enumeration (a value type's), though QtQuick exports it.
        sequences: [StandardKey.Refresh] // qmllint disable unqualified
        enabled: screen.visible
        onActivated: screen._pull()
    }

    // The first load and every reload.
    Item {
        objectName: "courseLoading"
        anchors.fill: parent
        visible: plan.phase === CoursePlan.Loading
        Loader {
            anchors.centerIn: parent
            width: 36
            height: 36
            active: parent.visible
            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
        }
    }

    ListView {
        id: list
        objectName: "courseList"
        anchors.fill: parent
        visible: plan.phase !== CoursePlan.Loading
        topMargin: 16
        bottomMargin: 32
        spacing: 14
        // Pulled down to refresh, also when shorter than the page.
        boundsBehavior: Flickable.DragOverBounds
        model: plan.sections
        // Dragging the bar is the learner moving the outline, as the wheel and a flick are.
        ScrollBar.vertical: ScrollBar { onPressedChanged: if (pressed) screen._settling = false }
        onDragEnded: if (verticalOvershoot < -screen.pullDistance) screen._pull()
        onContentYChanged: screen._fromTop = contentY - originY + topMargin
        onMovementStarted: screen._settling = false
        onContentHeightChanged: screen._keepTop()

        // Unbound (see the top), so qmllint 6.4 takes the screen's ids in these parts as unqualified.
        // qmllint disable unqualified
        header: Column {
            width: list.width
            onHeightChanged: screen._keepTop()
            leftPadding: screen._side
            rightPadding: screen._side
            bottomPadding: 14
            spacing: 14

            OfflineBanner {
                width: screen._contentWidth
            }

            // The outline could not be read.
            Column {
                visible: plan.phase === CoursePlan.Error
                width: screen._contentWidth
                spacing: 16
                topPadding: 24
                EmptyState {
                    objectName: "courseError"
                    width: parent.width
                    icon: Qt.resolvedUrl("../views/icons/cloud_off.svg")
                    text: plan.errorText
                }
                OutlinedButton {
                    objectName: "tryAgainButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t("Try again")
                    Accessible.name: text
                    onClicked: screen._reload()
                }
            }

            HudPanel {
                objectName: "courseHeader"
                visible: plan.phase === CoursePlan.Content
                width: screen._contentWidth
                padding: 20

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 10

                    // Text, not Label: a Label's heading role is lost on the accessibility bus in 6.4.
                    Text {
                        textFormat: Text.PlainText
                        objectName: "courseTitle"
                        text: plan.course.title
                        font: Hud.theme.titleLarge
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "courseSubtitle"
                        visible: text.length > 0
                        text: plan.course.subtitle
                        font: Hud.theme.body
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Flow {
                        spacing: 6
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        TagChip {
                            objectName: "tierChip"
                            visible: plan.course.tierLabel.length > 0
                            text: plan.course.tierLabel
                            tint: Hud.theme.orange
                        }
                        TagChip {
                            objectName: "trackChip"
                            visible: plan.course.trackLabel.length > 0
                            text: plan.course.trackLabel
                            tint: Hud.theme.lime
                        }
                    }
                    ProgressRow {
                        value: plan.course.pct / 100
                        barHeight: 10
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "courseProgress"
                        text: cardTexts.progress
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        Layout.fillWidth: true
                    }
                    Flow {
                        spacing: 10
                        Layout.fillWidth: true
                        Layout.topMargin: 4

                        FilledButton {
                            objectName: "resumeButton"
                            text: cardTexts.start
                            icon.source: Qt.resolvedUrl("../views/icons/play_arrow.svg")
                            Accessible.name: text
                            onClicked: screen._resume()
                        }

                        OutlinedButton {
                            id: saveButton
                            objectName: "saveOfflineButton"
                            visible: !plan.saved
                            enabled: !plan.saving
                            text: I18n.t("Save for offline")
                            Accessible.name: text
                            onClicked: plan.save()

                            // While it saves, a small spinner takes the icon's place.
                            contentItem: Item {
                                implicitWidth: saveRow.implicitWidth
                                implicitHeight: Math.max(saveRow.implicitHeight, 18)
                                Row {
                                    id: saveRow
                                    anchors.centerIn: parent
                                    spacing: saveButton.spacing
                                    Item {
                                        width: 18
                                        height: 18
                                        anchors.verticalCenter: parent.verticalCenter
                                        SvgIcon {
                                            anchors.fill: parent
                                            visible: !plan.saving
                                            source: Qt.resolvedUrl("../views/icons/download.svg")
                                            color: saveButton.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)
                                        }
                                        Loader {
                                            objectName: "savingSpinner"
                                            anchors.fill: parent
                                            active: plan.saving
                                            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
                                            onLoaded: item.lineWidth = 2
                                        }
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: saveButton.text
                                        font: saveButton.font
                                        color: saveButton.enabled ? Hud.theme.accent : Hud.alpha(Hud.theme.text, 0.38)
                                    }
                                }
                            }
                        }

                        // The saved copy: its date, and a menu to update or remove it.
                        OutlinedButton {
                            id: savedButton
                            objectName: "savedButton"
                            visible: plan.saved
                            text: plan.savedText
                            Accessible.role: Accessible.ButtonMenu
                            Accessible.name: text
                            ToolTip.text: I18n.t("Saved for offline")
                            ToolTip.visible: hovered || visualFocus
                            ToolTip.delay: 500
                            onClicked: savedMenu.open()

                            contentItem: Item {
                                implicitWidth: savedRow.implicitWidth
                                implicitHeight: Math.max(savedRow.implicitHeight, 18)
                                Row {
                                    id: savedRow
                                    anchors.centerIn: parent
                                    spacing: savedButton.spacing
                                    // While the copy is updated, a small spinner takes the pin's place.
                                    Item {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 18
                                        height: 18
                                        SvgIcon {
                                            anchors.fill: parent
                                            visible: !plan.saving
                                            source: Qt.resolvedUrl("../views/icons/offline_pin.svg")
                                            color: Hud.theme.mint
                                        }
                                        Loader {
                                            objectName: "updatingSpinner"
                                            anchors.fill: parent
                                            active: plan.saving
                                            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
                                            onLoaded: item.lineWidth = 2
                                        }
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: savedButton.text
                                        font: savedButton.font
                                        color: Hud.theme.text
                                    }
                                    SvgIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 18
                                        height: 18
                                        source: Qt.resolvedUrl("../views/icons/expand_more.svg")
                                        color: Hud.theme.muted
                                    }
                                }
                            }

                            HudMenu {
                                id: savedMenu
                                objectName: "savedMenu"
                                y: savedButton.height + 4

                                MenuItem {
                                    id: updateItem
                                    objectName: "updateSavedItem"
                                    text: I18n.t("Update the saved copy")
                                    // One update at a time; Remove stays offered and waits for it.
                                    enabled: !plan.saving
                                    Accessible.onPressAction: if (enabled) updateItem.triggered()
                                    onTriggered: plan.save()
                                }
                                MenuItem {
                                    id: removeItem
                                    objectName: "removeSavedItem"
                                    text: I18n.t("Remove from this device")
                                    Accessible.onPressAction: removeItem.triggered()
                                    onTriggered: plan.unsave()
                                }
                            }
                        }
                    }
                }
            }

            ProgressPanel {
                visible: plan.hasProgress
                width: screen._contentWidth
                courseId: screen.courseId
                progress: plan.progress
            }

            CourseSupportPanel {
                width: screen._contentWidth
                support: plan.support
            }

            HudPanel {
                objectName: "trackPanel"
                visible: plan.phase === CoursePlan.Content && plan.needTrack
                width: screen._contentWidth
                tint: Hud.theme.orange
                padding: 18

                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 14

                    SvgIcon {
                        source: Qt.resolvedUrl("../views/icons/route.svg")
                        implicitWidth: 26
                        implicitHeight: 26
                        color: Hud.theme.orange
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: I18n.t("Choose your specialisation track to unlock its lessons.")
                        font: Hud.theme.body
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    FilledButton {
                        objectName: "chooseTrackButton"
                        text: I18n.t("Choose")
                        busy: plan.choosing
                        enabled: !plan.choosing
                        Accessible.name: text
                        onClicked: screen._chooseTrack()
                    }
                }
            }
        }

        delegate: Item {
            id: section

            required property var modelData

            width: list.width
            height: block.visible ? block.height : 0

            SectionBlock {
                id: block
                x: screen._side
                width: screen._contentWidth
                section: parent.modelData
                onLessonOpened: lesson => screen._openLesson(lesson)
            }
        }

        footer: Column {
            width: list.width
            height: visible ? implicitHeight : 0
            visible: plan.phase === CoursePlan.Content
            leftPadding: screen._side
            rightPadding: screen._side
            topPadding: 14
            spacing: 14

            SectionCard {
                objectName: "quizzesCard"
                visible: plan.quizzes.length > 0
                width: screen._contentWidth
                title: I18n.t("Quizzes")
                icon: Qt.resolvedUrl("../views/icons/quiz.svg")

                Repeater {
                    model: plan.quizzes
                    delegate: ItemDelegate {
                        id: quizRow

                        required property var modelData

                        objectName: "quizRow"
                        leftPadding: 4
                        rightPadding: 4
                        Layout.fillWidth: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.title
                        Accessible.description: modelData.subtitle
                        Accessible.onPressAction: quizRow.clicked()
                        onClicked: screen._openQuiz(modelData.quiz)
                        Keys.onReturnPressed: quizRow.clicked()
                        Keys.onEnterPressed: quizRow.clicked()
                        FocusRing {
                            gap: -1
                            baseRadius: 8
                        }

                        contentItem: RowLayout {
                            spacing: 14
                            SvgIcon {
                                source: quizRow.modelData.passed ? Qt.resolvedUrl("../views/icons/verified.svg")
                                                                 : Qt.resolvedUrl("../views/icons/help.svg")
                                implicitWidth: 22
                                implicitHeight: 22
                                color: quizRow.modelData.passed ? Hud.theme.mint : Hud.theme.orange
                            }
                            ColumnLayout {
                                spacing: 1
                                Layout.fillWidth: true
                                Label {
                                    textFormat: Text.PlainText
                                    text: quizRow.modelData.title
                                    font: Hud.theme.body
                                    color: Hud.theme.text
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "quizSubtitle"
                                    text: quizRow.modelData.subtitle
                                    font.pixelSize: 12
                                    color: Hud.theme.muted
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                            SvgIcon {
                                source: Qt.resolvedUrl("../views/icons/chevron_right.svg")
                                implicitWidth: 20
                                implicitHeight: 20
                                color: Hud.theme.muted
                            }
                        }
                    }
                }
            }

            SectionCard {
                objectName: "certificateCard"
                width: screen._contentWidth
                title: I18n.t("Certificate")
                icon: Qt.resolvedUrl("../views/icons/workspace_premium.svg")

                Label {
                    textFormat: Text.PlainText
                    objectName: "certificateText"
                    text: plan.certificateText
                    font: Hud.theme.body
                    color: Hud.theme.text
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                TonalButton {
                    id: certificateButton
                    objectName: "certificateButton"
                    text: plan.certificateButton
                    icon.source: Qt.resolvedUrl("../views/icons/workspace_premium.svg")
                    Accessible.onPressAction: certificateButton.clicked()
                    onClicked: screen._openCertificate()
                }
            }
        }
        // qmllint enable unqualified
    }

    // The pull-to-refresh ring: follows the pull, then turns while the refresh runs.
    Rectangle {
        objectName: "refreshIndicator"
        visible: screen._refreshing || (list.dragging && list.verticalOvershoot < -4)
        anchors.horizontalCenter: parent.horizontalCenter
        y: screen._refreshing ? 16 : Math.min(screen.pullDistance, -list.verticalOvershoot) - height
        width: 40
        height: 40
        radius: 20
        color: Hud.theme.surface
        border.width: 1
        border.color: Hud.theme.outline
        opacity: screen._refreshing ? 1 : Math.min(1, -list.verticalOvershoot / screen.pullDistance)

        Loader {
            anchors.centerIn: parent
            width: 24
            height: 24
            active: parent.visible
            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
            onLoaded: item.lineWidth = 2.5
        }
    }

    // The track choice: a row per track, and "Back". A track row closes the sheet with its
    // key; "Back", a press outside or a swipe down close it with nothing.
    BottomSheet {
        id: trackSheet
        objectName: "trackSheet"

        property string choice: ""

        // A night scrim over the page, lighter on the light theme.
        Overlay.modal: Rectangle {
            color: Hud.alpha("#05070F", Hud.dark ? 0.6 : 0.35)
        }

        onClosed: {
            const key = choice
            choice = ""
            if (key.length > 0)
                screen._confirmTrack(key)
        }
        // Focus on the first track (or "Back"), so that the keyboard can choose at once.
        onOpened: {
            if (trackRows.count > 0)
                trackRows.itemAt(0).forceActiveFocus()
            else
                backRow.forceActiveFocus()
        }

        contentItem: Item {
            implicitHeight: sheetColumn.implicitHeight

            Column {
                id: sheetColumn
                // Its own side margins: the drawer lays its content out edge to edge.
                width: Math.min(parent.width - 40, 640)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6

                Text {
                    textFormat: Text.PlainText
                    objectName: "trackSheetTitle"
                    width: parent.width
                    text: I18n.t("Choose your specialisation")
                    font: Hud.theme.titleMedium
                    color: Hud.theme.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Label {
                    textFormat: Text.PlainText
                    width: parent.width
                    bottomPadding: 8
                    text: I18n.t("Your plan includes one track besides the core. This choice cannot be changed later.")
                    font: Hud.theme.body
                    color: Hud.theme.muted
                    wrapMode: Text.Wrap
                }
                Repeater {
                    id: trackRows
                    model: plan.tracks
                    delegate: SheetRow {
                        required property var modelData
                        objectName: "trackRow"
                        text: modelData.label
                        glyph: Qt.resolvedUrl("../views/icons/route.svg")
                        onClicked: {
                            // Unbound (see the top): qmllint 6.4 takes the sheet's id here as unqualified.
                            trackSheet.choice = modelData.key // qmllint disable unqualified
                            trackSheet.close()
                        }
                    }
                }
                SheetRow {
                    id: backRow
                    objectName: "trackBackRow"
                    text: I18n.t("Back")
                    glyph: Qt.resolvedUrl("../views/icons/arrow_back.svg")
                    onClicked: trackSheet.close()
                }
            }
        }
    }

    // "Choose {track}?": the choice is sent from here, once.
    HudDialog {
        id: trackConfirm
        objectName: "trackConfirmDialog"

        property string key: ""

        parent: Overlay.overlay
        onAccepted: {
            if (key.length > 0)
                plan.chooseTrack(key)
            key = ""
        }
        onRejected: key = ""
        onOpened: confirmTrackButton.forceActiveFocus()

        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: I18n.t("This choice cannot be changed later.")
            wrapMode: Text.Wrap
            color: Hud.theme.muted
            font: Hud.theme.body
        }

        actions: [
            TextButton {
                objectName: "cancelTrackButton"
                text: I18n.t("Cancel")
                Accessible.name: text
                onClicked: trackConfirm.reject()
            },
            FilledButton {
                id: confirmTrackButton
                objectName: "confirmTrackButton"
                text: I18n.t("Choose")
                busy: plan.choosing
                // Pressed twice (a double click, Enter twice), it sends once.
                enabled: trackConfirm.key.length > 0 && !plan.choosing
                Accessible.name: text
                onClicked: trackConfirm.accept()
            }
        ]
    }

    // A row of the track sheet: an icon and a text, the whole row one button.
    component SheetRow: ItemDelegate {
        id: sheetRow

        property url glyph

        width: parent ? parent.width : 0
        leftPadding: 8
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        Accessible.onPressAction: sheetRow.clicked()
        Keys.onReturnPressed: sheetRow.clicked()
        Keys.onEnterPressed: sheetRow.clicked()
        FocusRing {
            gap: -1
            baseRadius: 8
        }

        contentItem: RowLayout {
            spacing: 16
            SvgIcon {
                source: sheetRow.glyph
                implicitWidth: 22
                implicitHeight: 22
                color: Hud.theme.lime
            }
            Label {
                textFormat: Text.PlainText
                text: sheetRow.text
                font: Hud.theme.body
                color: Hud.theme.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
