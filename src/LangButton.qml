pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Vu
import Vu.Core

// The language button: the translate icon and the short label of the current language;
// its menu lists every language in its own script and marks the current one.
ToolButton {
    id: button

    // Built on first use: the menu is not on the first screen.
    property HudMenu menu: null

    objectName: "langButton"
    focusPolicy: Qt.StrongFocus
    padding: 8
    text: I18n.t("Language")
    ToolTip.text: I18n.t("Language")
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 500
    Accessible.name: I18n.t("Language")
    Accessible.role: Accessible.ButtonMenu

    contentItem: Row {
        spacing: 3
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            source: Qt.resolvedUrl("views/icons/translate.svg")
            sourceSize: Qt.size(22, 22)
            color: Hud.theme.text
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: Lang.shortLabel
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Hud.theme.text
        }
    }

    onClicked: {
        if (!menu) {
            menu = menuComponent.createObject(button)
        }
        menu.open()
    }

    Component {
        id: menuComponent

        HudMenu {
            id: menu
            objectName: "langMenu"
            y: button.height
            x: button.width - width

            Instantiator {
                model: Lang.languages
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)

                MenuItem {
                    id: item

                    required property var modelData
                    readonly property bool current: modelData.code === Lang.code

                    objectName: "lang_" + modelData.code
                    text: modelData.name
                    implicitHeight: 48
                    leftPadding: 16
                    rightPadding: 20
                    Accessible.checkable: true
                    Accessible.checked: current

                    contentItem: Row {
                        spacing: 8
                        Item {
                            width: 16
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                            IconImage {
                                objectName: "check"
                                anchors.fill: parent
                                visible: item.current
                                source: Qt.resolvedUrl("views/icons/check.svg")
                                sourceSize: Qt.size(16, 16)
                                color: Hud.theme.lime
                            }
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: item.text
                            color: Hud.theme.text
                        }
                    }
                    onTriggered: Lang.setLang(modelData.code)
                }
            }
        }
    }
}
