import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// A lesson's practice tool: what it is and a button that opens it. `opened` comes first (the
// lesson screen logs the practice), then the tool opens.
HudPanel {
    id: card

    required property supportItem item
    property Api api: AppState.learning.api

    signal opened()

    function _escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    function _openItem() {
        Links.openItem(card, card.item, card.api, AppState.family ? AppState.family.registry : null)
    }

    objectName: "practiceCard"
    tint: Hud.theme.lime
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

        Label {
            objectName: "practiceText"
            textFormat: Text.StyledText
            text: "<b>" + card._escaped("🛠️ " + I18n.t("Practise this lesson") + ": ") + "</b>"
                  + card._escaped(I18n.t(card.item.label) + " — " + card.item.emoji + " " + card.item.appName)
            font: Hud.theme.body
            color: Hud.theme.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
        }
        FilledButton {
            id: button
            objectName: "practiceButton"
            text: I18n.t("Open the tool")
            icon.source: Qt.resolvedUrl("../icons/open_in_new.svg")
            Accessible.name: text
            Layout.alignment: grid.columns === 2 ? Qt.AlignRight | Qt.AlignVCenter : Qt.AlignLeft
            onClicked: {
                card.opened()
                card._openItem()
            }
        }
    }
}
