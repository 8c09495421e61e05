import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A switch: thumb accent when on and muted when off; track accent at 35 % when on and the
// outline colour when off.
Switch {
    id: control

    indicator: Rectangle {
        x: control.leftPadding
        y: (control.height - height) / 2
        implicitWidth: 48
        implicitHeight: 28
        radius: height / 2
        color: control.checked ? Hud.theme.switchTrackOn : Hud.theme.outline

        Rectangle {
            x: control.checked ? parent.width - width - 4 : 4
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: control.checked ? Hud.theme.accent : Hud.theme.muted
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }

    // Enter acts as Space does (the templates take Space only).
    Keys.onReturnPressed: control._activate()
    Keys.onEnterPressed: control._activate()
    function _activate() {
        toggle()
        toggled()
        clicked()
    }

    FocusRing {
        baseRadius: 14
    }
}
