import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// The signed-in frame: the screens as pages of one stack on the HUD backdrop. The first page
// is the courses screen under the app bar (title with its glow, language, theme, sign-out);
// pages pushed over it bring their own bar with a back button and pop themselves with it and
// with their own keys (a lesson takes Alt+Left for the lesson before).
Item {
    id: frame

    signal signOutRequested()

    objectName: "signedInFrame"

    // One backdrop under every page (the pages are transparent), painted once.
    HudBackground {
        anchors.fill: parent
    }

    // The courses screen's app bar, handed to it when it is pushed.
    AppBar {
        id: homeBar
        title: I18n.t("Vu Viduraze")
        logo: true

        // Help and the family apps come first.
        VeskAppsButton {
            stack: pages
        }
        LangButton {}
        IconButton {
            objectName: "themeButton"
            tip: I18n.t("Toggle theme")
            icon.source: Qt.resolvedUrl("views/icons/brightness_6.svg")
            onClicked: AppState.themeMode = AppState.themeMode === AppState.Dark ? AppState.Light : AppState.Dark
        }
        IconButton {
            objectName: "signOutButton"
            tip: I18n.t("Sign out")
            icon.source: Qt.resolvedUrl("views/icons/logout.svg")
            onClicked: frame.signOutRequested()
        }
    }

    // The control each page had the focus on, so that coming back to the page puts it there
    // again (the course tile that opened the course, say): [{ page, item, reason }].
    property var _focusHistory: []

    // Keys go to the page on top: without this the focus stays nowhere after a push (the item
    // that had it is hidden with its page) and no key reaches the page.
    function _focusPage(page) {
        if (!page)
            return
        _focusHistory = _focusHistory.filter(entry => entry.page !== null && entry.item !== null)
        const kept = _focusHistory.find(entry => entry.page === page)
        if (kept && kept.item.visible && kept.item.enabled)
            kept.item.forceActiveFocus(kept.reason)
        else
            page.forceActiveFocus()
    }

    Connections {
        target: frame.Window.window
        function onActiveFocusItemChanged() {
            const item = frame.Window.activeFocusItem
            const page = pages.currentItem
            if (!item || !page || item === page)
                return
            for (let p = item.parent; p; p = p.parent) {
                if (p === page) {
                    const reason = item.focusReason !== undefined ? item.focusReason : Qt.OtherFocusReason
                    frame._focusHistory = frame._focusHistory.filter(entry => entry.page !== page)
                                                             .concat([{ page: page, item: item, reason: reason }])
                    return
                }
            }
        }
    }

    StackView {
        id: pages
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
        // A page's news does not follow the learner to the next page, where it would sit next
        // to that page's own snack bar.
        onCurrentItemChanged: {
            const window = ApplicationWindow.window
            if (window && window.snackBar)
                window.snackBar.close()
            frame._focusPage(currentItem)
        }

        // Back by keyboard on every pushed page: Escape, Alt+Left and the Back key. A page that
        // does more on leaving (saving a draft) or takes one of them for itself takes it first;
        // an open menu, sheet or dialog takes Escape before any page (its own shortcut).
        Keys.onPressed: event => {
            if (depth > 1 && (event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                              || event.matches(StandardKey.Back))) {
                event.accepted = true
                pop()
            }
        }
        // By address: the courses screen's types load with it, after the frame.
        Component.onCompleted: push(Qt.resolvedUrl("screens/CoursesScreen.qml"), { header: homeBar },
                                    StackView.Immediate)
    }
}
