import QtQuick
import QtQuick.Controls

// A plain page with a centred progress indicator.
Page {
    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
