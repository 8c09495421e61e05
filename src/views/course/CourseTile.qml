import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Vu
import Vu.Core

// One course of the catalogue as a card: the cover across the top, the title, the plan, track
// and certificate tags, the progress bar and what to do next. The whole card is one button.
AbstractButton {
    id: tile

    required property courseCard card

    readonly property string actionText: texts.action
    readonly property string progressText: texts.progress
    readonly property bool earned: card.certificate.length > 0

    // The certificate link was followed (the card's own click opens the course).
    signal certificateOpened()
    // Taken from the store once, without listening: the service's address does not change.
    readonly property string coverUrl: card.cover.length > 0 ? AppState.learning.api.abs(card.cover) : ""

    objectName: "courseTile"
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitWidth: 320
    implicitHeight: implicitContentHeight

    Accessible.role: Accessible.Button
    Accessible.name: card.title
    Accessible.description: progressText + ", " + actionText
    // A screen reader's "press" opens the course as a click does.
    Accessible.onPressAction: tile.clicked()

    CardTexts {
        id: texts
        card: tile.card
    }

    background: Item {
        HudPanelDecoration {
            anchors.fill: parent
            anchors.margins: -extent
            theme: Hud.theme
            glow: 0.4
        }
        Ripple {
            clipRadius: 16
            width: parent.width
            height: parent.height
            pressed: tile.pressed
            anchor: tile
            active: tile.enabled && (tile.down || tile.visualFocus || tile.hovered)
            color: Hud.alpha(Hud.theme.accent, 0.10)
        }
    }

    // Enter opens the course as Space does (the templates take Space only).
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()

    FocusRing {
        gap: 4
        baseRadius: 16
    }

    contentItem: Item {
        // The band's height follows the card's width, so the card's height is worked out here
        // rather than left to a layout that could squeeze the band.
        implicitHeight: band.y + band.height + info.anchors.topMargin + info.implicitHeight
                        + info.anchors.bottomMargin

        // The cover band, 16:7, inside the panel's border and rounded with it.
        Item {
            id: band
            objectName: "coverBand"
            x: 1
            y: 1
            width: parent.width - 2
            height: width * 7 / 16

            Loader {
                anchors.fill: parent
                sourceComponent: tile.coverUrl.length > 0 ? cover : placeholder
            }
        }

        ColumnLayout {
            id: info
            anchors.top: band.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: 12
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            anchors.bottomMargin: 14
            spacing: 10

            Label {
                textFormat: Text.PlainText
                objectName: "tileTitle"
                text: tile.card.title
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            // Takes the slack when the tiles of a row differ in height, so that the progress
            // of every tile in a row lines up.
            Item {
                Layout.fillHeight: true
            }
            Flow {
                spacing: 6
                Layout.fillWidth: true
                TagChip {
                    objectName: "tierChip"
                    visible: tile.card.tierLabel.length > 0
                    text: tile.card.tierLabel
                    tint: Hud.theme.orange
                }
                TagChip {
                    objectName: "trackChip"
                    visible: tile.card.trackLabel.length > 0
                    text: tile.card.trackLabel
                    tint: Hud.theme.lime
                }
                TagChip {
                    objectName: "certificateChip"
                    visible: tile.card.certificate.length > 0
                    text: "🎓"
                    tint: Hud.theme.mint
                }
            }
            ProgressRow {
                value: tile.card.pct / 100
                barHeight: 8
                Layout.fillWidth: true
                Layout.topMargin: 2
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    objectName: "tileProgress"
                    text: tile.progressText
                    font.pixelSize: 12
                    color: Hud.theme.muted
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                // What to do next. Once the certificate is earned it is a link of its own to the
                // certificate; else a part of the card, which opens the course.
                AbstractButton {
                    id: actionLink
                    objectName: "certificateLink"
                    enabled: tile.earned
                    focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
                    padding: 2
                    Accessible.role: enabled ? Accessible.Link : Accessible.StaticText
                    Accessible.name: tile.actionText
                    Accessible.onPressAction: actionLink.clicked()
                    onClicked: tile.certificateOpened()
                    Keys.onReturnPressed: actionLink.clicked()
                    Keys.onEnterPressed: actionLink.clicked()

                    contentItem: Row {
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            objectName: "tileAction"
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.actionText
                            font.pixelSize: 13
                            font.weight: Font.Bold
                            font.underline: actionLink.enabled && actionLink.hovered
                            color: Hud.theme.accent
                        }
                        SvgIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            source: Qt.resolvedUrl("../icons/chevron_right.svg")
                            width: 20
                            height: 20
                            color: Hud.theme.accent
                        }
                    }

                    FocusRing {
                        gap: 2
                        baseRadius: 6
                    }
                }
            }
        }
    }

    // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
    // qmllint disable unqualified
    Component {
        id: cover
        NetPicture {
            objectName: "coverPicture"
            url: tile.coverUrl
            fit: Image.PreserveAspectCrop
            cornerRadii: Qt.vector4d(15, 15, 0, 0)
            fallback: placeholder
        }
    }
    // qmllint enable unqualified

    // No cover, or one that cannot be shown: a deep-green band with a lime book, its top
    // corners round with the card's.
    Component {
        id: placeholder
        Rectangle {
            objectName: "coverPlaceholder"
            color: "#16260A"
            radius: 15
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.height / 2
                color: parent.color
            }
            SvgIcon {
                anchors.centerIn: parent
                source: Qt.resolvedUrl("../icons/menu_book.svg")
                implicitWidth: 40
                implicitHeight: 40
                color: Hud.theme.lime
            }
        }
    }
}
