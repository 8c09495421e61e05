pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Vu.Core

// A text of `minLines` to `maxLines` lines that scrolls beyond; at most `maxLength`
// characters. Tab moves on rather than typing a tab.
Flickable {
    id: box

    property string name
    // Shown while the field is empty.
    property string placeholder
    property int minLines: 3
    property int maxLines: 5
    property int maxLength: 2000
    readonly property alias text: area.text
    readonly property real lineHeight: area.font.pixelSize * 1.45
    // Emitted on every change by the learner, not by start().
    signal edited(string text)

    // Sets the text without reporting it as an edit.
    function start(text) {
        area.ready = false
        area.text = text
        area.ready = true
    }

    height: Math.min(Math.max(area.implicitHeight, minLines * lineHeight + area.topPadding + area.bottomPadding),
                     maxLines * lineHeight + area.topPadding + area.bottomPadding)
    contentWidth: width
    contentHeight: area.implicitHeight
    clip: true
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds

    TextArea.flickable: T.TextArea {
        id: area
        objectName: "longText"

        property bool ready: true

        padding: 14
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        font: Hud.theme.body
        color: Hud.theme.text
        selectionColor: Hud.alpha(Hud.theme.accent, 0.4)
        selectedTextColor: Hud.theme.text
        activeFocusOnTab: true
        Accessible.name: box.name

        cursorDelegate: Component {
            Rectangle {
                width: 2
                color: Hud.theme.accent
                visible: area.activeFocus && area.cursorVisible
            }
        }
        background: Rectangle {
            radius: Hud.theme.fieldRadius
            color: Hud.theme.fieldFill
            border.width: area.activeFocus ? Hud.theme.fieldFocusWidth : 1
            border.color: area.activeFocus ? Hud.theme.accent : Hud.theme.outline
        }

        Text {
            textFormat: Text.PlainText
            x: area.leftPadding
            y: area.topPadding
            width: area.width - area.leftPadding - area.rightPadding
            visible: area.length === 0 && area.preeditText.length === 0
            text: box.placeholder
            elide: Text.ElideRight
            font: area.font
            color: Hud.theme.muted
        }

        Keys.onTabPressed: (event) => {
            area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
        Keys.onBacktabPressed: (event) => {
            area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            event.accepted = true
        }
        onTextChanged: {
            if (!ready)
                return
            // A text area has no length limit of its own: a paste is cut at the limit.
            if (length > box.maxLength) {
                const at = Math.min(cursorPosition, box.maxLength)
                remove(box.maxLength, length)
                cursorPosition = at
                return
            }
            box.edited(text)
        }
    }
}
