pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vu
import Vu.Core

// One section of a course outline: a panel whose header folds and unfolds the section's
// lessons, one row each. What the header and the rows say comes from SectionRows. Tapping a
// row reports the lesson whatever its lock; the screen decides what follows.
// The panel is the HUD panel's fill and border drawn by the scene graph rather than painted: a
// section of forty lessons is thousands of points tall, and painting (and uploading) a picture
// that size for every section made scrolling a long course stutter. Its faint glow is left out.
T.Pane {
    id: block

    // The outline colour for a section wholly outside the plan.
    property color tint: rules.allPlan ? Hud.theme.outline : Hud.theme.accent

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    background: Rectangle {
        radius: 16
        border.width: 1
        border.color: Hud.alpha(block.tint, Hud.dark ? 0.38 : 0.30)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Hud.over(Hud.alpha(block.tint, Hud.dark ? 0.10 : 0.06), Hud.theme.surface) }
            GradientStop { position: 1; color: Hud.dark ? Hud.alpha(Hud.theme.surface, 0.92) : Hud.theme.surface }
        }
    }

    required property section section

    signal lessonOpened(var lesson)

    readonly property string title: rules.title
    property bool expanded: rules.startsExpanded

    objectName: "sectionBlock"
    visible: rules.count > 0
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
            Keys.onReturnPressed: header.clicked()
            Keys.onEnterPressed: header.clicked()

            FocusRing {
                gap: -2
                baseRadius: 10
            }

            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        text: block.title
                        font: Hud.theme.titleMedium
                        color: Hud.theme.text
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        textFormat: Text.PlainText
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
                // Qt 6.4's qmllint knows a list only as QVariantList, without the JavaScript array methods.
                Accessible.description: [subtitle, worksheetTip].filter(part => part.length > 0).join(", ") // qmllint disable type
                Accessible.onPressAction: row.clicked()
                onClicked: block.lessonOpened(lesson)
                // Enter opens as Space does (the templates take Space only).
                Keys.onReturnPressed: row.clicked()
                Keys.onEnterPressed: row.clicked()

                // Inside the row, so that the section's panel does not cut it.
                FocusRing {
                    gap: -2
                    baseRadius: 8
                }

                // Anchors and plain text rather than layouts and labels, laid on the row itself
                // (an id inside contentItem would defeat its deferred creation): a long course
                // makes thousands of these rows as it scrolls.
                implicitHeight: Math.max(22, texts.implicitHeight) + topPadding + bottomPadding
                contentItem: Item {}

                SvgIcon {
                    id: glyphIcon
                    x: row.leftPadding
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    source: row.glyph
                    color: row.iconColor
                }
                Column {
                    id: texts
                    x: glyphIcon.x + glyphIcon.width + 14
                    width: (worksheetIcon.visible ? worksheetIcon.x - 14 : row.width - row.rightPadding) - x
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: row.modelData.title
                        font: Hud.theme.body
                        color: row.locked ? Hud.theme.muted : Hud.theme.text
                        wrapMode: Text.Wrap
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: row.subtitle.length > 0
                        text: row.subtitle
                        font.pixelSize: 12
                        color: Hud.theme.muted
                    }
                }
                SvgIcon {
                    id: worksheetIcon
                    x: row.width - row.rightPadding - width
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.modelData.worksheet.length > 0
                    width: 20
                    height: 20
                    source: row.modelData.worksheet === "done" ? Qt.resolvedUrl("../icons/assignment_turned_in.svg")
                                                               : Qt.resolvedUrl("../icons/assignment.svg")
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
