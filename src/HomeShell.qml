import QtQuick
import Vu.Core

// The app's home: a progress indicator while the store restores, the sign-in screen while
// nobody is signed in, else the signed-in frame. Each switch builds the face anew. Faces are
// loaded by address, so that only the face on screen loads its types.
Item {
    id: shell

    required property Learning learning

    // Asks before signing out; only "Sign out" signs out (Escape or a press outside do not).
    function signOut() {
        const component = Qt.createComponent(Qt.resolvedUrl("SignOutDialog.qml"))
        component.createObject(shell, { learning: shell.learning })
    }

    // The progress indicator waits a moment, so that a quick restore shows no flash of it.
    property bool restoringShown: false

    // Set once, when the first face is made: the window waits for it, so that its first frame
    // is that face and never an empty window.
    property bool faceShown: false

    // Counted from the end of the window's own load, not from the start of it: a restore that
    // is done soon after the load then goes straight to its face, without the indicator made first.
    Timer {
        id: restoringTimer
        interval: 150
        onTriggered: shell.restoringShown = !shell.learning.ready
    }

    // The sign-in screen's types are compiled off this thread while the restore reads the saved
    // data, so its face is made at once when the restore ends signed out (the first start's case).
    property Component signInAhead: null

    Component.onCompleted: {
        if (!shell.learning.ready) {
            restoringTimer.start()
            signInAhead = Qt.createComponent(Qt.resolvedUrl("screens/LoginScreen.qml"), Component.Asynchronous)
        }
    }

    Loader {
        id: face
        anchors.fill: parent
        source: !shell.learning.ready ? (shell.restoringShown ? Qt.resolvedUrl("views/controls/Restoring.qml") : "")
                : !shell.learning.signedIn ? Qt.resolvedUrl("screens/LoginScreen.qml")
                : Qt.resolvedUrl("SignedInFrame.qml")
        // A face that failed to load still lets the window show rather than keep it hidden.
        onStatusChanged: {
            if (status === Loader.Ready || status === Loader.Error) {
                shell.faceShown = true
            }
        }
    }

    Connections {
        target: face.item
        ignoreUnknownSignals: true
        function onSignOutRequested() {
            shell.signOut()
        }
    }
}
