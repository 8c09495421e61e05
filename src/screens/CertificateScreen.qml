import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// One course's certificate: the paper card with "Share", "Open the check page" and "Copy link"
// under it; or why it is not earned yet, with the way back to the course; or what went wrong,
// with "Try again". The store is asked once when the page is made and again only by "Try
// again". CertificateSheet holds the rules; this file lays them out.
Page {
    id: screen

    // Given by the course screen.
    property int courseId: 0
    property Learning learning: AppState.learning
    // The pending answer; "Try again" replaces it.
    property alias _f: sheet.pending
    readonly property bool _shown: StackView.view ? StackView.status === StackView.Active : visible

    function _load() {
        sheet.load()
    }

    function _back() {
        if (StackView.view && StackView.view.currentItem === screen)
            StackView.view.pop()
    }

    function _copyLink() {
        sheet.copyLink(_shown ? screen : null)
    }

    objectName: "certificateScreen"
    // The backdrop covers the page.
    background: null
    focus: true
    Component.onCompleted: _load()

    header: AppBar {
        title: I18n.t("Certificate")
        back: true
        onBackRequested: screen._back()
    }

    CertificateSheet {
        id: sheet
        learning: screen.learning
        courseId: screen.courseId
    }

    // Back to the course by keyboard. Keys rather than a shortcut: the open share sheet or the
    // copy menu takes Escape first and closes, and the page stays.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            screen._back()
        }
    }
    // The mouse's back button leaves too, as in a browser.
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: screen._back()
    }

    HudBackground {
        anchors.fill: parent

        Loader {
            objectName: "certificateLoading"
            anchors.centerIn: parent
            width: 36
            height: 36
            active: sheet.phase === CertificateSheet.Loading
            visible: active
            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
        }

        // Earned: the card and its three actions, at most 640 wide.
        Flickable {
            id: earned
            objectName: "certificateContent"
            anchors.fill: parent
            visible: sheet.phase === CertificateSheet.Earned
            contentWidth: width
            contentHeight: earnedColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: earnedColumn
                width: Math.min(640, earned.width - 32)
                x: (earned.width - width) / 2
                y: 16
                spacing: 16

                // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
                // qmllint disable unqualified
                Loader {
                    width: parent.width
                    active: sheet.phase === CertificateSheet.Earned
                    sourceComponent: CertificateCard {
                        certificate: sheet.certificate
                        tierLine: sheet.tierLine
                        issued: sheet.issued
                        monoFamily: sheet.monoFamily
                    }
                }
                // qmllint enable unqualified

                CentredFlow {
                    width: parent.width

                    FilledButton {
                        objectName: "shareButton"
                        text: I18n.t("Share")
                        icon.source: Qt.resolvedUrl("../views/icons/share.svg")
                        Accessible.name: text
                        onClicked: shareSheet.shareText(sheet.shareText)
                    }
                    OutlinedButton {
                        objectName: "checkPageButton"
                        text: I18n.t("Open the check page")
                        icon.source: Qt.resolvedUrl("../views/icons/verified.svg")
                        Accessible.name: text
                        onClicked: sheet.openCheckPage(screen)
                    }
                    OutlinedButton {
                        objectName: "copyLinkButton"
                        text: I18n.t("Copy link")
                        icon.source: Qt.resolvedUrl("../views/icons/link.svg")
                        Accessible.name: text
                        onClicked: screen._copyLink()
                    }
                }
            }
        }

        // Not earned yet: the reason, and the way back.
        Flickable {
            id: notEarned
            anchors.fill: parent
            visible: sheet.phase === CertificateSheet.NotEarned
            contentWidth: width
            contentHeight: notEarnedColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: notEarnedColumn
                width: Math.min(820, notEarned.width - 32)
                x: (notEarned.width - width) / 2
                y: 16

                OfflineBanner {
                    width: parent.width
                }
                EmptyState {
                    objectName: "notEarnedState"
                    width: parent.width
                    topPadding: 24
                    icon: Qt.resolvedUrl("../views/icons/workspace_premium.svg")
                    text: I18n.t("Not earned yet.")
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "notEarnedReason"
                    width: parent.width
                    topPadding: 8
                    // An absent reason still takes its line.
                    text: sheet.reason.length > 0 ? sheet.reason : " "
                    font: Hud.theme.body
                    color: Hud.theme.text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.name: sheet.reason
                }
                Item {
                    width: 1
                    height: 16
                }
                FilledButton {
                    objectName: "backToCourseButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t("Back to the course")
                    icon.source: Qt.resolvedUrl("../views/icons/arrow_back.svg")
                    Accessible.name: text
                    onClicked: screen._back()
                }
            }
        }

        // The answer could not be had.
        Flickable {
            id: failure
            anchors.fill: parent
            visible: sheet.phase === CertificateSheet.Error
            contentWidth: width
            contentHeight: failureColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: failureColumn
                width: Math.min(820, failure.width - 32)
                x: (failure.width - width) / 2
                y: 16
                spacing: 20

                OfflineBanner {
                    width: parent.width
                }
                EmptyState {
                    objectName: "certificateError"
                    width: parent.width
                    topPadding: 24
                    icon: Qt.resolvedUrl("../views/icons/cloud_off.svg")
                    text: sheet.errorText
                }
                OutlinedButton {
                    objectName: "tryAgainButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t("Try again")
                    Accessible.name: text
                    onClicked: screen._load()
                }
            }
        }
    }

    ShareSheet {
        id: shareSheet
    }

    // A row of buttons that wraps onto further lines when narrow, each line centred, 10 points
    // between buttons and between lines.
    component CentredFlow: Item {
        id: flow

        property real spacing: 10

        function layout() {
            const lines = []
            let line = []
            let used = 0
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                const w = Math.min(child.implicitWidth, width)
                if (line.length > 0 && used + spacing + w > width) {
                    lines.push({ items: line, width: used })
                    line = []
                    used = 0
                }
                used += (line.length > 0 ? spacing : 0) + w
                line.push(child)
            }
            if (line.length > 0)
                lines.push({ items: line, width: used })
            let y = 0
            for (const l of lines) {
                let x = (width - l.width) / 2
                let tallest = 0
                for (const child of l.items)
                    tallest = Math.max(tallest, child.implicitHeight)
                // Centred on the line: a filled button stands taller than an outlined one.
                for (const child of l.items) {
                    child.width = Math.min(child.implicitWidth, width)
                    child.x = x
                    child.y = y + (tallest - child.implicitHeight) / 2
                    x += child.width + spacing
                }
                y += tallest + spacing
            }
            implicitHeight = lines.length > 0 ? y - spacing : 0
        }

        onWidthChanged: layout()
        // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
        onChildrenChanged: Qt.callLater(layout) // qmllint disable type
        Component.onCompleted: {
            for (let i = 0; i < children.length; ++i)
                children[i].implicitWidthChanged.connect(() => Qt.callLater(flow.layout))
            layout()
        }
    }
}
