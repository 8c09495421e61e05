import QtQuick
import QtQuick.Controls
import Vu

// The lifebuoy in the app bar: opens the help centre over the page stack it is given.
IconButton {
    id: button

    // Where the help centre is pushed.
    property StackView stack: null

    objectName: "veskHelpButton"
    tip: I18n.rt("Help & support")
    onClicked: {
        if (stack)
            stack.push(Qt.resolvedUrl("../../screens/VeskHelpPage.qml"))
    }

    contentItem: Emoji {
        textFormat: Text.PlainText
        text: "🛟"
        font.pixelSize: 20
    }
}
