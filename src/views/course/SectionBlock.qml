pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// One section of a course outline: a HUD panel whose header folds and unfolds the section's
// lessons, one row each. What the header and the rows say comes from SectionRows. Tapping a
// row reports the lesson whatever its lock; the screen decides what follows.
HudPanel {
    id: block

    required property sectionView section

    signal lessonOpened(var lesson)

    readonly property string title: rules.title
    property bool expanded: rules.startsExpanded

    objectName: "sectionBlock"
    visible: rules.count > 0
    tint: rules.allPlan ? Hud.theme.outline : Hud.theme.accent
    glow: 0.25
    padding: 0
    topPadding: 4
    bottomPadding: 4

    SectionRows {
        id: rules
        section: block.section
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ItemDelegate {
            id: header
            objectName: "sectionHeader"
            leftPadding: 18
            rightPadding: 14
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: block.title
            Accessible.description: rules.subtitle
            // A screen reader's "press" folds and unfolds as a click does.
            Accessible.onPressAction: header.clicked()
            onClicked: block.expanded = !block.expanded

            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: block.title
                        font: Hud.theme.titleMedium
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "sectionSubtitle"
                        text: rules.subtitle
                        font.pixelSize: 13
                        color: Hud.theme.muted
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                SvgIcon {
                    source: Qt.resolvedUrl("../icons/expand_more.svg")
                    implicitWidth: 24
                    implicitHeight: 24
                    color: Hud.theme.muted
                    rotation: block.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 150 } }
                }
            }
        }

        Repeater {
            model: block.expanded ? rules.rows : []
            delegate: ItemDelegate {
                id: row

                required property var modelData
                readonly property var lesson: modelData.lesson
                readonly property bool locked: modelData.locked
                readonly property url glyph: Qt.resolvedUrl("../icons/" + modelData.glyph + ".svg")
                readonly property color iconColor: modelData.tone === "locked" ? Hud.theme.amber
                                                   : modelData.tone === "done" ? Hud.theme.mint : Hud.theme.orange
                readonly property string subtitle: modelData.subtitle
                readonly property string worksheetTip: modelData.worksheetTip

                objectName: "lessonRow"
                leftPadding: 18
                rightPadding: 14
                topPadding: 6
                bottomPadding: 6
                Layout.fillWidth: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: modelData.title
                Accessible.description: [subtitle, worksheetTip].filter(part => part.length > 0).join(", ")
                Accessible.onPressAction: row.clicked()
                onClicked: block.lessonOpened(lesson)

                contentItem: RowLayout {
                    spacing: 14
                    SvgIcon {
                        source: row.glyph
                        implicitWidth: 22
                        implicitHeight: 22
                        color: row.iconColor
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Label {
                            text: row.modelData.title
                            font: Hud.theme.body
                            color: row.locked ? Hud.theme.muted : Hud.theme.text
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        Label {
                            visible: row.subtitle.length > 0
                            text: row.subtitle
                            font.pixelSize: 12
                            color: Hud.theme.muted
                            Layout.fillWidth: true
                        }
                    }
                    SvgIcon {
                        visible: row.modelData.worksheet.length > 0
                        source: row.modelData.worksheet === "done" ? Qt.resolvedUrl("../icons/assignment_turned_in.svg")
                                                                   : Qt.resolvedUrl("../icons/assignment.svg")
                        implicitWidth: 20
                        implicitHeight: 20
                        color: row.modelData.worksheet === "done" ? Hud.theme.mint : Hud.theme.orange
                        HoverHandler { id: tipHover }
                        ToolTip.visible: tipHover.hovered
                        ToolTip.text: row.worksheetTip
                        ToolTip.delay: 500
                    }
                }
            }
        }
    }
}
