import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// An amber band while the store is offline or has finished lessons waiting to be sent; it
// follows the store's notifications and hides itself when neither holds.
Rectangle {
    id: banner

    property Learning learning: AppState.learning

    readonly property bool offline: learning.offline
    readonly property int waiting: learning.doneCount
    readonly property string message: {
        const parts = []
        if (offline)
            parts.push(I18n.t("You are offline — showing what is saved on this device."))
        if (waiting > 0)
            parts.push(I18n.t("{n} finished lessons will be sent when you are back online.").replace("{n}", waiting))
        return parts.join(" ")
    }

    objectName: "offlineBanner"
    visible: offline || waiting > 0
    implicitHeight: visible ? row.implicitHeight + 20 : 0
    radius: 12
    color: Hud.alpha(Hud.theme.amber, 0.14)
    border.width: 1
    border.color: Hud.alpha(Hud.theme.amber, 0.5)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 12

        SvgIcon {
            source: banner.offline ? Qt.resolvedUrl("../icons/cloud_off.svg") : Qt.resolvedUrl("../icons/cloud_upload.svg")
            implicitWidth: 22
            implicitHeight: 22
            color: Hud.theme.amber
        }
        Label {
            objectName: "offlineMessage"
            text: banner.message
            font.pixelSize: 13
            color: Hud.theme.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
        }
        TextButton {
            objectName: "sendNowButton"
            visible: banner.waiting > 0 && !banner.offline
            text: I18n.t("Send now")
            Accessible.name: text
            onClicked: banner.learning.syncPendingLater()
        }
    }
}
