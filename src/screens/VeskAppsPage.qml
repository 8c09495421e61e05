pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// The family apps: the learner's details shared with the sibling apps, the updates of this
// app and its siblings, and a card per sibling that opens it. VeskAppsPageModel holds the
// rules and the state; this file lays them out. Every text that comes from the registry is
// shown as plain text.
Page {
    id: page

    function _back() {
        // The page stays while open work is saved for a restart: the restart follows it.
        if (AppState.openWork.saving)
            return
        if (StackView.view && StackView.view.currentItem === page)
            StackView.view.pop()
    }

    // This app's update restarts it: asked first, as the restart closes the window.
    function _askUpdate(row, offer) {
        if (offer && offer.isSelf)
            restartDialog.createObject(page, { row: row, offer: offer }).open()
        else
            _update(row, offer)
    }

    // Runs a row's offer behind a dialog that shows the download until it ends; what is open
    // is saved first, as closing the window saves it.
    function _update(row, offer) {
        const dialog = progressDialog.createObject(page, { offer: offer })
        dialog.open()
        AppState.openWork.saveThen(function() {
            const pending = apps.update(row, page)
            if (!pending) {
                dialog.close()
                return
            }
            const done = () => dialog.close()
            if (pending.loading)
                pending.finished.connect(done)
            else
                done()
        })
    }

    // The download that waits for the app's exit, installed now: what is open is saved first.
    function _restartNow() {
        AppState.openWork.saveThen(function() {
            VeskUpdates.restartNow(page)
        })
    }

    objectName: "veskAppsPage"
    // The backdrop covers the page.
    background: null
    focus: true
    Component.onCompleted: apps.load()

    header: AppBar {
        title: I18n.rt("VESK apps")
        back: true
        onBackRequested: page._back()
    }

    VeskAppsPageModel {
        id: apps
        family: AppState.family
        onSnack: (text) => SnackChannel.snack(page, text)
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            page._back()
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: page._back()
    }

    Loader {
        objectName: "veskAppsLoading"
        anchors.centerIn: parent
        width: 36
        height: 36
        active: !apps.loaded
        source: Qt.resolvedUrl("../views/controls/Spinner.qml")
    }

    Flickable {
        id: list
        objectName: "veskAppsList"
        anchors.fill: parent
        visible: apps.loaded
        contentWidth: width
        contentHeight: column.implicitHeight + 12 + 24
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: HudScrollBar {}

        Column {
            id: column
            width: Math.min(820, list.width - 24)
            x: (list.width - width) / 2
            y: 12
            spacing: 12

            // A download waits for the app's exit: said in a line of the page's own, which
            // covers nothing, until the learner closes it for the run.
            HudCard {
                objectName: "veskReadyLine"
                width: parent.width
                visible: VeskUpdates.readyNotice
                topPadding: 6
                bottomPadding: 6
                rightPadding: 4

                RowLayout {
                    width: parent.width
                    spacing: 12

                    SvgIcon {
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        source: Qt.resolvedUrl("../views/icons/system_update.svg")
                        color: Hud.theme.accent
                    }
                    Text {
                        objectName: "veskReadyText"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: I18n.rt("Update downloaded — it installs when you close the app.")
                        font: Hud.theme.body
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    TextButton {
                        objectName: "veskRestartNow"
                        enabled: !AppState.openWork.saving
                        text: I18n.rt("Restart now")
                        Accessible.name: text
                        onClicked: page._restartNow()
                    }
                    IconButton {
                        objectName: "veskReadyClose"
                        tip: I18n.rt("Close")
                        icon.source: Qt.resolvedUrl("../views/icons/close.svg")
                        onClicked: VeskUpdates.closeReadyNotice()
                    }
                }
            }

            // Sharing the learner's details.
            HudCard {
                objectName: "veskConnectCard"
                width: parent.width

                Column {
                    width: parent.width
                    spacing: 10

                    Row {
                        spacing: 10

                        SvgIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            source: Qt.resolvedUrl("../views/icons/hub.svg")
                            color: Hud.theme.accent
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: I18n.rt("Connect my VESK apps")
                            font: Hud.theme.titleMedium
                            color: Hud.theme.text
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: I18n.rt("Shares these details with every VESK app on this device, so you enter them once.")
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        visible: apps.chips.length > 0

                        Repeater {
                            model: apps.chips
                            delegate: Chip {
                                required property var modelData

                                objectName: "veskProfileChip"
                                text: modelData.text
                                font.pixelSize: 12
                                font.weight: Font.Normal
                                Accessible.name: text
                            }
                        }
                    }
                    Text {
                        objectName: "veskNothingToShare"
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: apps.chips.length === 0
                        text: I18n.rt("Nothing to share yet — fill in your details in this app first.")
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                    FilledButton {
                        objectName: "veskConnectButton"
                        enabled: apps.canConnect
                        busy: apps.connecting
                        icon.source: Qt.resolvedUrl("../views/icons/link.svg")
                        text: I18n.rt("Connect")
                        Accessible.name: text
                        onClicked: apps.connect()
                    }
                }
            }

            // This app's update and the siblings'.
            HudCard {
                objectName: "veskUpdatesCard"
                width: parent.width

                Column {
                    width: parent.width
                    spacing: 4

                    RowLayout {
                        width: parent.width
                        spacing: 10

                        SvgIcon {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            source: Qt.resolvedUrl("../views/icons/system_update.svg")
                            color: Hud.theme.accent
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: I18n.rt("Updates")
                            font: Hud.theme.titleMedium
                            color: Hud.theme.text
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Item {
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48

                            Loader {
                                objectName: "veskCheckingSpinner"
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                active: apps.checking
                                source: Qt.resolvedUrl("../views/controls/Spinner.qml")
                                onLoaded: item.lineWidth = 2
                            }
                            IconButton {
                                objectName: "veskCheckAgain"
                                anchors.centerIn: parent
                                visible: !apps.checking
                                tip: I18n.rt("Check again")
                                icon.source: Qt.resolvedUrl("../views/icons/refresh.svg")
                                onClicked: apps.checkUpdates()
                            }
                        }
                    }

                    Repeater {
                        model: apps.updateRows
                        delegate: RowLayout {
                            id: row

                            required property var modelData
                            required property int index

                            objectName: "veskUpdateRow"
                            width: parent.width
                            spacing: 14

                            Emoji {
                                textFormat: Text.PlainText
                                text: row.modelData.emoji
                                font.pixelSize: 22
                                Layout.preferredWidth: 28
                                Layout.alignment: Qt.AlignVCenter
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                Layout.bottomMargin: 8

                                Text {
                                    textFormat: Text.PlainText
                                    text: row.modelData.title
                                    font.pixelSize: Hud.theme.body.pixelSize
                                    font.weight: 600
                                    color: Hud.theme.text
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Text {
                                    objectName: "veskUpdateSubtitle"
                                    textFormat: Text.PlainText
                                    text: row.modelData.subtitle
                                    font.pixelSize: 13
                                    color: Hud.theme.muted
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                            SvgIcon {
                                visible: row.modelData.upToDate
                                source: Qt.resolvedUrl("../views/icons/check_circle.svg")
                                color: Hud.theme.mint
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                Accessible.role: Accessible.Graphic
                                Accessible.name: I18n.rt("Up to date")
                            }
                            FilledButton {
                                objectName: "veskUpdateButton"
                                visible: row.modelData.canRun
                                enabled: !VeskUpdates.running
                                text: I18n.rt("Update")
                                Accessible.name: text
                                onClicked: page._askUpdate(row.index, row.modelData.offer)
                            }
                        }
                    }

                    // A copy from the system's package manager is updated there.
                    Text {
                        objectName: "veskSystemManaged"
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: apps.systemManaged
                        text: I18n.rt("Installed by your system — your package manager keeps it up to date.")
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "veskAllUpToDate"
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: apps.allUpToDate
                        topPadding: 4
                        text: I18n.rt("All your VESK apps are up to date.")
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                    }
                }
            }

            // The siblings, in the family's order.
            Repeater {
                model: apps.siblings
                delegate: HudCard {
                    id: tileCard

                    required property var modelData

                    width: column.width
                    topPadding: 0
                    bottomPadding: 0
                    leftPadding: 0
                    rightPadding: 0

                    AbstractButton {
                        id: tile
                        objectName: "veskAppTile_" + tileCard.modelData.id
                        width: tileCard.availableWidth
                        padding: 16
                        topPadding: 12
                        bottomPadding: 12
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: tileCard.modelData.name
                        Accessible.description: tileCard.modelData.about
                        Accessible.onPressAction: tile.clicked()
                        onClicked: apps.openApp(tileCard.modelData.id)

                        background: Rectangle {
                            radius: Hud.theme.cardRadius
                            color: tile.hovered || tile.visualFocus ? Hud.alpha(Hud.theme.text, 0.06) : "transparent"
                        }

                        contentItem: RowLayout {
                            spacing: 14

                            Emoji {
                                textFormat: Text.PlainText
                                text: tileCard.modelData.emoji
                                font.pixelSize: 30
                                Layout.preferredWidth: 38
                                Layout.alignment: Qt.AlignVCenter
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true

                                Text {
                                    textFormat: Text.PlainText
                                    text: tileCard.modelData.name
                                    font.pixelSize: Hud.theme.body.pixelSize
                                    font.bold: true
                                    color: Hud.theme.text
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: tileCard.modelData.about
                                    font.pixelSize: 13
                                    color: Hud.theme.muted
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                            SvgIcon {
                                source: Qt.resolvedUrl("../views/icons/open_in_new.svg")
                                color: Hud.theme.muted
                                Layout.preferredWidth: 20
                                Layout.preferredHeight: 20
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: restartDialog

        HudDialog {
            id: ask

            property int row: -1
            property var offer

            objectName: "veskRestartDialog"
            title: offer ? offer.app.emoji + " " + offer.app.name : ""
            onAccepted: page._update(row, offer)
            onClosed: destroy()

            Text {
                objectName: "veskRestartQuestion"
                textFormat: Text.PlainText
                width: parent.width
                text: I18n.rt("The app will close and restart to install the update. Your open work is saved first.")
                font: Hud.theme.body
                color: Hud.theme.text
                wrapMode: Text.Wrap
            }

            actions: [
                TextButton {
                    objectName: "veskRestartCancel"
                    text: I18n.rt("Cancel")
                    onClicked: ask.reject()
                },
                FilledButton {
                    objectName: "veskRestartConfirm"
                    text: I18n.rt("Restart now")
                    onClicked: ask.accept()
                }
            ]
        }
    }

    Component {
        id: progressDialog

        HudDialog {
            id: dialog

            property var offer

            objectName: "veskUpdateDialog"
            title: offer ? offer.app.emoji + " " + offer.app.name : ""
            // The download cannot be left half-way from here.
            closePolicy: Popup.NoAutoClose
            onClosed: destroy()

            Text {
                objectName: "veskDownloading"
                textFormat: Text.PlainText
                width: parent.width
                text: VeskUpdates.progress >= 0
                      ? I18n.rt("Downloading…") + "  " + Math.round(VeskUpdates.progress * 100) + "%"
                      : I18n.rt("Downloading…")
                font: Hud.theme.body
                color: Hud.theme.text
                wrapMode: Text.Wrap
            }
            ProgressBar {
                width: parent.width
                topPadding: 12
                indeterminate: VeskUpdates.progress < 0
                value: Math.max(0, VeskUpdates.progress)
            }
        }
    }
}
