pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The apps that come with a course: a chip per app or link, in a group to practise with and a
// group for running one's own practice. Nothing shows when both are empty.
HudPanel {
    id: panel

    required property courseSupport support
    property Api api: AppState.learning.api

    readonly property var practise: support.practise
    readonly property var business: support.business

    function _openItem(item) {
        Links.openItem(panel, item, panel.api, AppState.family ? AppState.family.registry : null)
    }

    component Group: ColumnLayout {
        id: group

        required property url icon
        required property string title
        required property var items

        spacing: 8
        visible: items.length > 0
        Layout.fillWidth: true
        Layout.topMargin: 6

        RowLayout {
            spacing: 8
            SvgIcon {
                source: group.icon
                implicitWidth: 20
                implicitHeight: 20
                color: Hud.theme.lime
            }
            Text {
                textFormat: Text.PlainText
                text: group.title
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Hud.theme.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Flow {
            spacing: 8
            Layout.fillWidth: true
            Repeater {
                model: group.items
                delegate: Chip {
                    required property var modelData
                    objectName: "supportChip"
                    text: (modelData.emoji.length > 0 ? modelData.emoji + "  " : "") + I18n.t(modelData.label)
                    Accessible.name: I18n.t(modelData.label)
                    Accessible.description: modelData.appName
                    ToolTip.visible: hovered && modelData.appName.length > 0
                    ToolTip.text: modelData.appName
                    ToolTip.delay: 500
                    onClicked: panel._openItem(modelData)
                }
            }
        }
    }

    objectName: "courseSupportPanel"
    visible: practise.length + business.length > 0

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Text {
            textFormat: Text.PlainText
            text: "📱 " + I18n.t("App support included")
            font: Hud.theme.titleMedium
            color: Hud.theme.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Label {
            textFormat: Text.PlainText
            text: I18n.t("With this course you get our apps on phone, tablet and computer: study the lessons, do the practical work with real tools, and use our business tools when you start your own practice.")
            font.pixelSize: 13
            color: Hud.theme.muted
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Group {
            objectName: "practiseGroup"
            icon: Qt.resolvedUrl("../icons/handyman.svg")
            title: I18n.t("Practise")
            items: panel.practise
        }
        Group {
            objectName: "businessGroup"
            icon: Qt.resolvedUrl("../icons/storefront.svg")
            title: I18n.t("Run your own practice")
            items: panel.business
        }
    }
}
