import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import QtQuick.Templates as T
import Vu
import Vu.Core

// The language button: the translate icon and the short label of the current language;
// its menu lists every language in its own script and marks the current one.
T.ToolButton {
    id: button

    // A screen reader's "press" acts like a click (the templates leave it unhandled in 6.4).
    Accessible.onPressAction: button.clicked()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    // The menu, once made.
    property QtObject menu: null

    objectName: "langButton"
    focusPolicy: Qt.StrongFocus
    padding: 8
    text: I18n.t("Language")
    ToolTip.text: I18n.t("Language")
    ToolTip.visible: (hovered || visualFocus) && visible
    ToolTip.delay: 500
    Accessible.name: I18n.t("Language")
    Accessible.role: Accessible.ButtonMenu

    contentItem: Row {
        spacing: 3
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            source: Qt.resolvedUrl("views/icons/translate.svg")
            color: Hud.theme.text
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: Lang.shortLabel
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Hud.theme.text
        }
    }

    background: Ripple {
        implicitWidth: 48
        implicitHeight: 48
        pressed: button.pressed
        anchor: button
        active: button.enabled && (button.down || button.visualFocus || button.hovered)
        color: Hud.alpha(Hud.theme.text, 0.12)
    }

    // Enter opens the menu as Space does (the templates take Space only).
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FocusRing {
        gap: -2
        baseRadius: 12
    }

    // Loaded by address on first use: the menu is not on the first screen.
    onClicked: {
        if (!menu) {
            menu = Qt.createComponent(Qt.resolvedUrl("LangMenu.qml")).createObject(button)
            menu.y = Qt.binding(() => button.height)
            menu.x = Qt.binding(() => button.width - button.menu.width)
        }
        menu.open()
    }
}
