import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The app's share sheet: a text goes to the clipboard, an e-mail or WhatsApp; a saved file is
// shown in the file manager or its path copied. Every row closes the sheet before it acts,
// and what goes wrong ends in the window's snack bar.
BottomSheet {
    id: sheet

    // "text" or "file": which rows show.
    property string kind: "text"
    property string text
    property string path
    property string mimeType

    // A text, as it is: no subject, no file.
    function shareText(value) {
        kind = "text"
        text = value
        path = ""
        mimeType = ""
        open()
    }

    // A file on this device, with its MIME type (e.g. "application/pdf").
    function shareFile(filePath, type) {
        kind = "file"
        path = filePath
        mimeType = type
        text = ""
        open()
    }

    function _act(action) {
        close()
        action()
    }

    objectName: "shareSheet"

    // A night scrim over the page, lighter on the light theme.
    Overlay.modal: Rectangle {
        color: Hud.alpha("#05070F", Hud.dark ? 0.6 : 0.35)
    }

    // The keyboard can choose at once.
    onOpened: (kind === "file" ? revealRow : copyRow).forceActiveFocus()

    contentItem: Item {
        implicitHeight: rows.implicitHeight

        Column {
            id: rows
            // Its own side margins: the drawer lays its content out edge to edge.
            width: Math.min(parent.width - 40, 640)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6

            Text {
                textFormat: Text.PlainText
                objectName: "shareSheetTitle"
                width: parent.width
                text: I18n.t("Share")
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            // What is shared: the text's first lines, or the file's name.
            Label {
                textFormat: Text.PlainText
                objectName: "shareSheetSubject"
                width: parent.width
                bottomPadding: 8
                text: sheet.kind === "file" ? sheet.path.split(/[\\/]/).pop() : sheet.text
                maximumLineCount: 3
                elide: Text.ElideRight
                font: Hud.theme.body
                color: Hud.theme.muted
                wrapMode: Text.Wrap
            }

            SheetRow {
                id: copyRow
                objectName: "shareCopyRow"
                visible: sheet.kind === "text"
                text: I18n.t("Copy")
                glyph: Qt.resolvedUrl("../icons/content_copy.svg")
                onClicked: sheet._act(() => Sharing.copy(sheet, sheet.text))
            }
            SheetRow {
                objectName: "shareMailRow"
                visible: sheet.kind === "text"
                text: I18n.t("Send by e-mail")
                glyph: Qt.resolvedUrl("../icons/mail.svg")
                onClicked: sheet._act(() => Sharing.mail(sheet, sheet.text))
            }
            SheetRow {
                objectName: "shareWhatsAppRow"
                visible: sheet.kind === "text"
                text: I18n.t("Send on WhatsApp")
                glyph: Qt.resolvedUrl("../icons/chat.svg")
                onClicked: sheet._act(() => Sharing.whatsApp(sheet, sheet.text))
            }
            SheetRow {
                id: revealRow
                objectName: "shareRevealRow"
                visible: sheet.kind === "file"
                text: I18n.t("Show in folder")
                glyph: Qt.resolvedUrl("../icons/folder.svg")
                onClicked: sheet._act(() => Sharing.reveal(sheet, sheet.path))
            }
            SheetRow {
                objectName: "shareCopyPathRow"
                visible: sheet.kind === "file"
                text: I18n.t("Copy file path")
                glyph: Qt.resolvedUrl("../icons/content_copy.svg")
                onClicked: sheet._act(() => Sharing.copy(sheet, sheet.path))
            }
            SheetRow {
                objectName: "shareBackRow"
                text: I18n.t("Back")
                glyph: Qt.resolvedUrl("../icons/arrow_back.svg")
                onClicked: sheet.close()
            }
        }
    }

    // A row of the sheet: an icon and a text, the whole row one button.
    component SheetRow: ItemDelegate {
        id: sheetRow

        property url glyph

        width: parent ? parent.width : 0
        leftPadding: 8
        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        Accessible.onPressAction: sheetRow.clicked()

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
