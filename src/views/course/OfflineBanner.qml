import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// An amber band while the store is offline or has work waiting to be sent (lessons, worksheet
// answers, practice); it follows the store's notifications and hides itself when neither holds.
// It also says, in the window's one snack bar, what a sync has sent.
Rectangle {
    id: banner

    property Learning learning: AppState.learning

    readonly property bool offline: learning.offline
    readonly property bool waiting: learning.hasPending
    readonly property string message: {
        const parts = []
        if (offline)
            parts.push(I18n.t("You are offline — showing what is saved on this device."))
        if (waiting)
            parts.push(learning.waitingNotice)
        return parts.join(" ")
    }

    objectName: "offlineBanner"
    visible: offline || waiting
    implicitHeight: visible ? row.implicitHeight + 20 : 0
    radius: 12
    color: Hud.alpha(Hud.theme.amber, 0.14)
    border.width: 1
    border.color: Hud.alpha(Hud.theme.amber, 0.5)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    // Every screen's banner hears it, and all show the same one snack bar: a second call only
    // restarts it. The screens below the top one keep their banners, so it is heard on any page.
    Connections {
        target: banner.learning
        function onSynced(summary) {
            if (summary.length > 0)
                SnackChannel.snack(banner, summary)
        }
    }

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
            textFormat: Text.PlainText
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
            visible: banner.waiting && !banner.offline
            text: I18n.t("Send now")
            Accessible.name: text
            onClicked: banner.learning.syncPendingLater()
        }
    }
}
