import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vu
import Vu.Core

// A lesson's worksheet: one block per question with the control of its type, a draft or the
// finished worksheet saved through the store, and the PDF the service renders. Leaving with
// unsaved changes saves a draft first, and so does closing the window. A number field whose
// text is not a number says so under it, and the saves that would leave it out wait until it
// is mended. The rules live in WorksheetAnswers; this file lays the questions out. Keys: Tab
// through fields and chips, Space toggles a chip, Ctrl+S saves a draft, Escape or Back leaves.
Page {
    id: screen

    // Given by the worksheet card, with `title` (the lesson's).
    property int lessonId: 0
    property worksheet worksheet
    property var answers: ({})
    property bool done: false

    readonly property WorksheetAnswers rules: rules
    readonly property bool _done: rules.done
    readonly property bool _shown: StackView.view ? StackView.status === StackView.Active : visible

    // The page has left the stack: the card that pushed it reloads its lesson.
    signal closed()

    function _set(key, answer) {
        rules.set(key, answer)
    }
    // The text a field starts with: its own from an earlier build, else `first`.
    function _c(fieldKey, first) {
        return rules.fieldText(fieldKey, first)
    }
    function _save(finish) {
        rules.save(finish === true)
    }
    function _pdf() {
        rules.exportPdf()
    }
    function _leave() {
        rules.leave()
    }
    function _close() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
    }
    // The snack bar, with "Show in folder" when `path` is a file just written.
    function _snack(text, path) {
        snackBar.path = path || ""
        snackBar.actionText = snackBar.path.length > 0 ? I18n.t("Show in folder") : ""
        snackBar.timeout = snackBar.path.length > 0 ? 8000 : 4000
        snackBar.show(text)
    }
    // Offers the PDF through the share sheet, loaded the first time it is needed.
    function _share(path) {
        shareLoader.active = true
        if (shareLoader.item)
            // A loader's item is a QtObject to qmllint, which cannot know the type it loaded.
            shareLoader.item.shareFile(path, "application/pdf") // qmllint disable type
    }
    // Keeps the control that takes the keyboard focus in view.
    function _reveal(item) {
        if (!item)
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

    objectName: "worksheetScreen"
    // The frame's backdrop shows through: one full-window backdrop a frame, not two.
    background: null
    focus: true

    StackView.onRemoved: closed()

    WorksheetAnswers {
        id: rules
        learning: AppState.learning
        openWork: AppState.openWork
        lessonId: screen.lessonId
        title: screen.title
        worksheet: screen.worksheet
        // Qt 6.4's qmllint has no type for QJsonObject, which the C++ side hands over.
        givenAnswers: screen.answers // qmllint disable type
        givenDone: screen.done
        shown: screen._shown
        onSnack: (text) => screen._snack(text, "")
        onPdfSaved: (text, path) => screen._snack(text, path)
        onCloseRequested: screen._close()
        onShareRequested: (path) => screen._share(path)
    }

    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            if (screen._shown)
                screen._reveal(screen.Window.activeFocusItem)
        }
    }

    // Keys rather than a shortcut for leaving: an open sheet or tooltip takes Escape first.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            screen._leave()
        }
    }
    Shortcut {
        // Qt 6.4's qmllint cannot see the StandardKey enumeration (a value type's), though QtQuick exports it.
        sequences: [StandardKey.Save] // qmllint disable unqualified
        enabled: screen._shown && rules.canSave
        onActivated: screen._save(false)
    }
    // The mouse's back button leaves too, as in a browser.
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: screen._leave()
    }

    header: AppBar {
        objectName: "worksheetBar"
        title: "📝 " + I18n.t("Worksheet")
        back: true
        onBackRequested: screen._leave()

        IconButton {
            objectName: "pdfButton"
            tip: I18n.t("Download PDF")
            icon.source: Qt.resolvedUrl("../views/icons/picture_as_pdf.svg")
            enabled: rules.canExport
            onClicked: screen._pdf()
        }
    }

    footer: T.Pane {
        objectName: "worksheetActions"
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
                objectName: "saveDraftButton"
                text: I18n.t("Save draft")
                icon.source: Qt.resolvedUrl("../views/icons/save.svg")
                enabled: rules.canSave
                focusPolicy: Qt.StrongFocus
                Accessible.name: text
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: screen._save(false)
            }
            FilledButton {
                objectName: "finishButton"
                text: I18n.t("Finish worksheet")
                icon.source: Qt.resolvedUrl("../views/icons/check.svg")
                enabled: rules.canFinish
                focusPolicy: Qt.StrongFocus
                Accessible.name: text
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onClicked: screen._save(true)
            }
        }
    }

    Item {
        anchors.fill: parent

        Flickable {
            id: content
            objectName: "worksheetContent"
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: column
                width: Math.min(820, content.width - 32)
                x: (content.width - width) / 2
                y: 24
                spacing: 16

                OfflineBanner {
                    width: parent.width
                }
                // Text, not Label: a Label's heading role is lost on the accessibility bus in 6.4.
                Text {
                    textFormat: Text.PlainText
                    objectName: "worksheetTitle"
                    width: parent.width
                    text: screen.title
                    font.pixelSize: 21
                    font.weight: Font.ExtraBold
                    font.letterSpacing: 0.3
                    color: Hud.theme.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Flow {
                    width: parent.width
                    spacing: 10
                    visible: aim.text.length > 0 || finishedChip.visible
                    Text {
                        id: aim
                        textFormat: Text.PlainText
                        objectName: "worksheetAim"
                        width: Math.min(implicitWidth, parent.width)
                        // One line of it sits level with the tag.
                        height: Math.max(implicitHeight, finishedChip.implicitHeight)
                        verticalAlignment: Text.AlignVCenter
                        text: screen.worksheet.aim
                        font: Hud.theme.body
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                    TagChip {
                        id: finishedChip
                        objectName: "finishedChip"
                        visible: rules.done
                        text: I18n.t("Finished")
                        tint: Hud.theme.mint
                    }
                }
                Repeater {
                    model: rules.questions
                    delegate: questionBlock
                }
            }
        }
    }

    // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
    // qmllint disable unqualified
    // One question: its heading and the control of its type.
    Component {
        id: questionBlock

        Column {
            id: block

            required property var modelData
            required property int index
            readonly property string key: modelData.key
            readonly property string type: modelData.type
            readonly property string heading: modelData.heading
            // Bumped when this question's answer changes: its chips read it again.
            property int version: 0

            objectName: "question"
            width: column.width
            spacing: 10

            Connections {
                target: rules
                function onAnswerChanged(changed) {
                    if (changed === block.key)
                        block.version++
                }
            }

            // Read as a heading, so that a screen reader can go from question to question.
            Text {
                textFormat: Text.PlainText
                objectName: "questionHeading"
                width: parent.width
                topPadding: 6
                text: block.heading
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Loader {
                width: parent.width
                // The first screen of questions comes with the page's first frame; the controls
                // of the rest are made over the next frames, so a long worksheet opens at once.
                asynchronous: block.index >= 8
                sourceComponent: block.type === "text" ? oneLine
                               : block.type === "number" ? numberLine
                               : block.type === "long" ? longText
                               : block.type === "scale" ? scale
                               : block.type === "choice" ? choice
                               : block.type === "check" ? check
                               : block.type === "list" ? list
                               : null
            }

            Component {
                id: oneLine
                AnswerField {
                    objectName: "textAnswer"
                    Accessible.name: block.heading
                    Component.onCompleted: text = screen._c(block.key, rules.firstTextOf(block.key))
                    onTextEdited: {
                        rules.keepFieldText(block.key, text)
                        rules.setText(block.key, text)
                    }
                }
            }
            Component {
                id: numberLine
                Column {
                    // Read again when the answer changes, and in a new language.
                    readonly property string error: block.version >= 0 && Lang.code.length >= 0
                                                    ? rules.numberError(block.key) : ""
                    spacing: 4
                    AnswerField {
                        objectName: "numberAnswer"
                        width: parent.width
                        wrong: parent.error.length > 0
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        Accessible.name: block.heading
                        Accessible.description: parent.error
                        Component.onCompleted: text = screen._c(block.key, rules.firstTextOf(block.key))
                        onTextEdited: {
                            rules.keepFieldText(block.key, text)
                            rules.setNumber(block.key, text)
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "numberError"
                        width: parent.width
                        visible: text.length > 0
                        leftPadding: 14
                        rightPadding: 14
                        text: parent.error
                        font.pixelSize: 13
                        color: Hud.theme.red
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                }
            }
            Component {
                id: longText
                LongField {
                    objectName: "longAnswer"
                    name: block.heading
                    Component.onCompleted: start(screen._c(block.key, rules.firstTextOf(block.key)))
                    onEdited: (text) => {
                        rules.keepFieldText(block.key, text)
                        rules.setText(block.key, text)
                    }
                }
            }
            Component {
                id: scale
                Flow {
                    objectName: "scaleAnswer"
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        height: 32
                        verticalAlignment: Text.AlignVCenter
                        visible: text.length > 0
                        text: block.modelData.low
                        font.pixelSize: 12
                        color: Hud.theme.muted
                    }
                    Repeater {
                        model: 5
                        Chip {
                            required property int index
                            objectName: "scaleChip"
                            text: String(index + 1)
                            checked: block.version >= 0 && rules.selected(block.key, index + 1)
                            Accessible.name: text
                            Accessible.description: block.heading
                            Accessible.checkable: true
                            Accessible.checked: checked
                            onClicked: rules.tapChip(block.key, index + 1)
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        height: 32
                        verticalAlignment: Text.AlignVCenter
                        visible: text.length > 0
                        text: block.modelData.high
                        font.pixelSize: 12
                        color: Hud.theme.muted
                    }
                }
            }
            Component {
                id: choice
                Flow {
                    objectName: "choiceAnswer"
                    spacing: 8
                    Repeater {
                        model: block.modelData.opts
                        Chip {
                            required property int index
                            required property string modelData
                            objectName: "choiceChip"
                            text: modelData
                            checked: block.version >= 0 && rules.selected(block.key, index)
                            Accessible.name: text
                            Accessible.description: block.heading
                            Accessible.checkable: true
                            Accessible.checked: checked
                            onClicked: rules.tapChip(block.key, index)
                        }
                    }
                }
            }
            Component {
                id: check
                Flow {
                    objectName: "checkAnswer"
                    spacing: 8
                    Repeater {
                        model: block.modelData.opts
                        Chip {
                            required property int index
                            required property string modelData
                            objectName: "checkChip"
                            text: modelData
                            checked: block.version >= 0 && rules.ticked(block.key, index)
                            // A filter chip: the tick shows it is on.
                            icon.source: checked ? Qt.resolvedUrl("../views/icons/check.svg") : ""
                            Accessible.name: text
                            Accessible.description: block.heading
                            Accessible.checkable: true
                            Accessible.checked: checked
                            Accessible.onToggleAction: clicked()
                            onClicked: rules.toggleCheck(block.key, index)
                        }
                    }
                }
            }
            Component {
                id: list
                Column {
                    id: entriesColumn
                    objectName: "listAnswer"
                    readonly property int n: block.modelData.n
                    readonly property var first: rules.entries(block.key, n)
                    spacing: 8
                    Repeater {
                        model: entriesColumn.n
                        AnswerField {
                            required property int index
                            objectName: "listEntry"
                            width: entriesColumn.width
                            dense: true
                            prefix: (index + 1) + ". "
                            maximumLength: 300
                            Accessible.name: block.heading + " " + (index + 1)
                            Component.onCompleted: text = screen._c(block.key + "." + index, entriesColumn.first[index])
                            onTextEdited: {
                                rules.keepFieldText(block.key + "." + index, text)
                                rules.setEntry(block.key, entriesColumn.n, index, text)
                            }
                        }
                    }
                }
            }
        }
    // qmllint enable unqualified
    }

    // A one-line answer: an outlined field without a visible counter.
    component AnswerField: T.TextField {
        id: field

        property bool dense: false
        property string prefix
        // The text is not what the question takes: the outline turns red.
        property bool wrong: false

        implicitWidth: 240
        implicitHeight: dense ? 42 : 48
        leftPadding: 14 + (prefix.length > 0 ? prefixText.implicitWidth : 0)
        rightPadding: 14
        verticalAlignment: TextInput.AlignVCenter
        maximumLength: 2000
        selectByMouse: true
        font: Hud.theme.body
        color: Hud.theme.text
        selectionColor: Hud.alpha(Hud.theme.accent, 0.4)
        selectedTextColor: Hud.theme.text
        activeFocusOnTab: true

        // Spelled out: 6.4 does not wrap an object in a component inside an inline component.
        // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
        // qmllint disable unqualified
        cursorDelegate: Component {
            Rectangle {
                width: 2
                color: Hud.theme.accent
                visible: field.activeFocus && field.cursorVisible
            }
        }
        // qmllint enable unqualified
        Text {
            id: prefixText
            textFormat: Text.PlainText
            visible: field.prefix.length > 0
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            text: field.prefix
            font: field.font
            color: Hud.theme.muted
        }
        background: Rectangle {
            radius: Hud.theme.fieldRadius
            color: Hud.theme.fieldFill
            border.width: field.activeFocus || field.wrong ? Hud.theme.fieldFocusWidth : 1
            border.color: field.wrong ? Hud.theme.red : field.activeFocus ? Hud.theme.accent : Hud.theme.outline
        }
    }

    // Its own snack bar, above the bottom bar so that it never covers the buttons. Escape is
    // left to leaving the screen.
    SnackBar {
        id: snackBar

        // The file "Show in folder" shows.
        property string path

        objectName: "worksheetSnackBar"
        y: (parent ? parent.height - height : 0) - 12 - (screen.footer ? screen.footer.height : 0)
        closePolicy: Popup.NoAutoClose
        onAction: Sharing.reveal(screen, path)
    }

    Loader {
        id: shareLoader
        objectName: "shareSheetLoader"
        active: false
        source: Qt.resolvedUrl("../views/controls/ShareSheet.qml")
    }
}
