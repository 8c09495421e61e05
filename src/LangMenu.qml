pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The language menu: every language in its own script, 48 points per row, a lime check
// before the current one and an empty space of the same size before the others.
HudMenu {
    id: menu

    objectName: "langMenu"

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
                    SvgIcon {
                        objectName: "check"
                        anchors.fill: parent
                        visible: item.current
                        source: Qt.resolvedUrl("views/icons/check.svg")
                        color: Hud.theme.lime
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.text
                    color: Hud.theme.text
                }
            }
            onTriggered: Lang.setLang(modelData.code)
        }
    }
}
