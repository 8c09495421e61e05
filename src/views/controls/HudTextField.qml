pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vu
import Vu.Core

// A filled text field: field fill, 1-point outline border (accent, 1.6 points, when focused),
// radius 12, 12 points of inner spacing, a label that floats to the top when the field has
// focus or text, an optional leading icon, trailing item and helper line.
T.TextField {
    id: field

    property string label
    property url leadingIcon
    property string helperText
    // An item shown at the end of the field (e.g. an icon button).
    property Item trailing: null

    readonly property bool floated: activeFocus || length > 0 || preeditText.length > 0
    readonly property real helperSpace: helperText.length > 0 ? helper.implicitHeight + 4 : 0
    readonly property real boxHeight: height - helperSpace

    implicitWidth: 240
    implicitHeight: 56 + helperSpace

    leftPadding: Hud.theme.fieldPadding + (String(leadingIcon) !== "" ? 24 + 12 : 0)
    rightPadding: Hud.theme.fieldPadding + (trailing ? trailing.width + 4 : 0)
    topPadding: 26
    bottomPadding: 8 + helperSpace
    verticalAlignment: TextInput.AlignVCenter

    font: Hud.theme.body
    color: enabled ? Hud.theme.text : Hud.theme.muted
    selectionColor: Hud.alpha(Hud.theme.accent, 0.4)
    selectedTextColor: Hud.theme.text
    passwordCharacter: "\u2022"

    Accessible.name: label
    Accessible.description: helperText

    cursorDelegate: Rectangle {
        width: 2
        color: Hud.theme.accent
        visible: field.activeFocus && field.cursorVisible
    }

    onTrailingChanged: {
        if (trailing) {
            trailing.parent = field
            trailing.anchors.right = field.right
            trailing.anchors.rightMargin = 4
            trailing.y = Qt.binding(() => (field.boxHeight - field.trailing.height) / 2)
        }
    }

    SvgIcon {
        visible: String(field.leadingIcon) !== ""
        x: Hud.theme.fieldPadding
        y: (field.boxHeight - height) / 2
        width: 24
        height: 24
        source: field.leadingIcon
        color: field.activeFocus ? Hud.theme.accent : Hud.theme.muted
    }

    Text {
        id: floatingLabel
        textFormat: Text.PlainText
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        y: field.floated ? 7 : (field.boxHeight - height) / 2
        text: field.label
        elide: Text.ElideRight
        font.pixelSize: field.floated ? 12 : 16
        font.letterSpacing: 0.2
        color: field.activeFocus ? Hud.theme.accent : Hud.theme.muted
        Behavior on y { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        Behavior on font.pixelSize { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }

    Text {
        id: helper
        textFormat: Text.PlainText
        x: Hud.theme.fieldPadding
        y: field.boxHeight + 4
        width: field.width - 2 * Hud.theme.fieldPadding
        visible: field.helperText.length > 0
        text: field.helperText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Hud.theme.muted
    }

    background: Item {
        Rectangle {
            width: parent.width
            height: field.boxHeight
            radius: Hud.theme.fieldRadius
            color: Hud.theme.fieldFill
            border.width: field.activeFocus ? Hud.theme.fieldFocusWidth : 1
            border.color: field.activeFocus ? Hud.theme.accent : Hud.theme.outline
        }
    }

    // Around the box, without the helper line under it.
    FocusRing {
        baseRadius: Hud.theme.fieldRadius
        ringedHeight: field.boxHeight
        keyboardFocus: field.activeFocus && (field.focusReason === Qt.TabFocusReason
                                             || field.focusReason === Qt.BacktabFocusReason)
    }
}
