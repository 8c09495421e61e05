pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vu
import Vu.Core

// One section of a course outline: a HUD panel whose header folds and unfolds the section's
// lessons, one row each. A finished section, or one wholly outside the learner's plan, starts
// folded. Tapping a row reports the lesson whatever its lock; the screen decides what follows.
HudPanel {
    id: block

    required property sectionView section

    signal lessonOpened(var lesson)

    readonly property var lessons: section.lessons
    readonly property int doneCount: lessons.filter(lesson => lesson.done).length
    readonly property bool allPlan: lessons.length > 0 && lessons.every(lesson => lesson.locked === "plan")
    readonly property string title: section.title.length > 0 ? section.title : I18n.t("Lessons")
    readonly property string subtitle: allPlan && section.upgrade.length > 0
        ? "🔒 " + section.upgrade
        : doneCount + " / " + lessons.length + " " + I18n.t("done")
          + (section.trackLabel.length > 0 && section.track !== "core" ? " · " + section.trackLabel : "")
    property bool expanded: !allPlan && doneCount < lessons.length

    objectName: "sectionBlock"
    visible: lessons.length > 0
    tint: allPlan ? Hud.theme.outline : Hud.theme.accent
    glow: 0.25
    padding: 0
    topPadding: 4
    bottomPadding: 4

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
            Accessible.name: block.title
            Accessible.description: block.subtitle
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
                        text: block.subtitle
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
            model: block.expanded ? block.lessons : []
            delegate: ItemDelegate {
                id: row

                required property var modelData
                readonly property var lesson: modelData
                readonly property bool locked: lesson.locked.length > 0
                readonly property url glyph: locked ? Qt.resolvedUrl("../icons/lock.svg")
                    : lesson.done ? Qt.resolvedUrl("../icons/check_circle.svg")
                    : lesson.type === "video" ? Qt.resolvedUrl("../icons/ondemand_video.svg")
                    : lesson.type === "pdf" ? Qt.resolvedUrl("../icons/picture_as_pdf.svg")
                    : lesson.type === "image" ? Qt.resolvedUrl("../icons/image.svg")
                    : Qt.resolvedUrl("../icons/article.svg")
                readonly property color iconColor: locked ? Hud.theme.amber : lesson.done ? Hud.theme.mint : Hud.theme.orange
                readonly property string subtitle: lesson.locked === "drip"
                    ? I18n.t("Opens on {date}").replace("{date}", Format.plainDate(lesson.unlockOn))
                    : lesson.minutes >= 1 ? lesson.minutes + " " + I18n.t("min") : ""
                readonly property string worksheetTip: !lesson.hasWorksheet ? ""
                    : lesson.worksheet === "done" ? I18n.t("Worksheet finished") : I18n.t("Worksheet")

                objectName: "lessonRow"
                leftPadding: 18
                rightPadding: 14
                topPadding: 6
                bottomPadding: 6
                Layout.fillWidth: true
                Accessible.name: lesson.title
                Accessible.description: [subtitle, worksheetTip].filter(part => part.length > 0).join(", ")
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
                            text: row.lesson.title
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
                        visible: row.lesson.hasWorksheet
                        source: row.lesson.worksheet === "done" ? Qt.resolvedUrl("../icons/assignment_turned_in.svg")
                                                                : Qt.resolvedUrl("../icons/assignment.svg")
                        implicitWidth: 20
                        implicitHeight: 20
                        color: row.lesson.worksheet === "done" ? Hud.theme.mint : Hud.theme.orange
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
