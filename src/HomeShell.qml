import QtQuick
import QtQuick.Controls
import Vu.Core

Item {
    required property Learning learning

    BusyIndicator {
        anchors.centerIn: parent
        visible: !parent.learning.ready
        running: visible
    }
    Label {
        anchors.centerIn: parent
        visible: parent.learning.ready
        text: parent.learning.signedIn ? I18n.t("Signed in") : I18n.t("Not signed in")
    }
}
