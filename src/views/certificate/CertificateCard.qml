pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Vu
import Vu.Core

// A certificate of completion as a sheet of paper: cream paper in a gold frame with a lime
// glow, a thin inner gold frame, and one centred column from the badge to the store's name.
// The paper looks the same in both themes. The certificate number can be selected and copied.
Item {
    id: card

    // The certificate shown, and the two texts the screen's rules make of it.
    required property certificate certificate
    property string tierLine
    property string issued
    // A fixed-width family for the certificate number.
    property string monoFamily: "monospace"

    readonly property color paper: "#FFFBF0"
    readonly property color gold: "#B8860B"
    readonly property color ink: "#1B2A10"

    objectName: "certificatePaper"
    implicitWidth: 560
    implicitHeight: outer.implicitHeight

    NeonGlow {
        x: -extent
        y: -extent
        width: parent.width + 2 * extent
        height: parent.height + 2 * extent
        color: "#B6F23D"
        strength: 0.5
        radius: 10
    }

    Rectangle {
        id: outer
        // A 3-point border and 6 points inside it.
        readonly property real inset: 3 + 6

        width: parent.width
        height: parent.height
        implicitHeight: inner.implicitHeight + 2 * inset
        radius: 10
        color: card.paper
        border.width: 3
        border.color: card.gold

        Rectangle {
            id: inner
            x: outer.inset
            y: outer.inset
            width: parent.width - 2 * outer.inset
            height: parent.height - 2 * outer.inset
            // A 1-point border, then 20 left, 26 top, 20 right and 22 bottom.
            implicitHeight: column.implicitHeight + 1 + 26 + 22 + 1
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(card.gold.r, card.gold.g, card.gold.b, 0.5)

            Column {
                id: column
                x: 1 + 20
                y: 1 + 26
                width: parent.width - 2 * (1 + 20)

                SvgIcon {
                    objectName: "certificateBadge"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 46
                    height: 46
                    source: Qt.resolvedUrl("../icons/workspace_premium.svg")
                    color: card.gold
                }
                Gap { size: 6 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "certificateHeading"
                    width: parent.width
                    text: I18n.t("Certificate of Completion").toUpperCase()
                    color: card.gold
                    font.pixelSize: 16
                    font.weight: Font.Black
                    font.letterSpacing: 2
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Gap { size: 18 }
                Line {
                    text: I18n.t("This certifies that")
                    font.pixelSize: 13
                }
                Gap { size: 6 }
                Line {
                    objectName: "certificateName"
                    text: card.certificate.name
                    font.pixelSize: 26
                    font.weight: Font.ExtraBold
                    font.italic: true
                }
                Gap { size: 10 }
                Line {
                    text: I18n.t("has successfully completed")
                    font.pixelSize: 13
                }
                Gap { size: 6 }
                Line {
                    objectName: "certificateCourse"
                    text: card.certificate.course
                    font.pixelSize: 17
                    font.weight: Font.Bold
                }
                Gap { size: 6 }
                Line {
                    objectName: "certificateTier"
                    text: card.tierLine
                    color: card.gold
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Gap { size: 18 }
                Row {
                    width: parent.width

                    Column {
                        width: parent.width / 2
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: I18n.t("Issued")
                            color: card.ink
                            font.pixelSize: 11
                            wrapMode: Text.Wrap
                            Accessible.name: text
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "certificateIssued"
                            width: parent.width
                            text: card.issued
                            color: card.ink
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                            Accessible.name: text
                        }
                    }
                    Column {
                        width: parent.width / 2
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: I18n.t("Certificate no.")
                            color: card.ink
                            font.pixelSize: 11
                            horizontalAlignment: Text.AlignRight
                            wrapMode: Text.Wrap
                            Accessible.name: text
                        }
                        TextEdit {
                            id: serial
                            objectName: "certificateSerial"
                            width: parent.width
                            text: card.certificate.serial
                            readOnly: true
                            selectByMouse: true
                            persistentSelection: true
                            activeFocusOnTab: false
                            wrapMode: TextEdit.WrapAnywhere
                            horizontalAlignment: TextEdit.AlignRight
                            color: card.ink
                            selectionColor: Qt.rgba(card.gold.r, card.gold.g, card.gold.b, 0.35)
                            selectedTextColor: card.ink
                            font.family: card.monoFamily
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text

                            TapHandler {
                                acceptedButtons: Qt.RightButton
                                onTapped: copyMenu.popup()
                            }
                            Keys.onMenuPressed: copyMenu.popup()
                            Keys.onPressed: (event) => {
                                if (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier) {
                                    copyMenu.popup()
                                    event.accepted = true
                                }
                            }
                        }
                    }
                }
                Gap { size: 12 }
                Line {
                    objectName: "certificateStore"
                    text: card.certificate.store
                    font.pixelSize: 12
                }
            }
        }
    }

    HudMenu {
        id: copyMenu
        objectName: "serialMenu"
        MenuItem {
            id: copyItem
            objectName: "copySerialItem"
            text: I18n.t("Copy")
            enabled: serial.selectedText.length > 0
            Accessible.onPressAction: copyItem.triggered()
            onTriggered: serial.copy()
        }
        MenuItem {
            id: selectAllItem
            objectName: "selectAllSerialItem"
            text: I18n.t("Select all")
            Accessible.onPressAction: selectAllItem.triggered()
            onTriggered: {
                serial.forceActiveFocus()
                serial.selectAll()
            }
        }
    }

    // Fixed room between two entries of the column.
    component Gap: Item {
        property real size
        width: 1
        height: size
    }

    // A centred line of ink that wraps when long.
    component Line: Text {
        width: parent ? parent.width : 0
        color: card.ink
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.name: text
    }
}
