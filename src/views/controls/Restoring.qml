import QtQuick
import QtQuick.Controls
import Vu

// The backdrop with a centred progress indicator, while the saved data is read.
HudBackground {
    objectName: "restoring"

    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
