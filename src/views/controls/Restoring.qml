import QtQuick
import Vu

// The backdrop with the app's own spinner, centred, while the saved data is read.
HudBackground {
    objectName: "restoring"

    Spinner {
        anchors.centerIn: parent
    }
}
