import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Vu
import Vu.Core

// The signed-in learner's home: a greeting, the learner's courses as tiles in one to three
// columns, and the way to the store's other courses. The catalogue is asked for once and then
// only by reload() (pulling the list down, "Try again", coming back from a course): a store
// notification or a language change redraws what is there without asking again.
// No `pragma ComponentBehavior: Bound` here: Qt 6.4 cannot create a bound ListView header or
// footer ("Component is not ready"), so the rows reach the screen through its id unbound.
// A page of the signed-in frame's stack; the frame gives it its app bar.
Page {
    id: screen

    property Learning learning: AppState.learning
    // The pending catalogue; only reload() replaces it.
    property alias pending: shelf.pending
    // A pulled refresh is running: the ring at the top turns until it ends.
    property alias _refreshing: shelf.refreshing
    // A course screen was opened from here: coming back reloads the list.
    property bool _opened: false

    property alias phase: shelf.phase
    property alias cards: shelf.cards
    // The width the tiles share: the list less its side margins.
    readonly property real available: list.width - 32
    readonly property int columns: available >= 1100 ? 3 : available >= 700 ? 2 : 1
    readonly property real tileWidth: (available - 14 * (columns - 1)) / columns
    readonly property real pullDistance: 72
    // The card of a tile that has no course (the last row's spare places).
    property courseCard _noCard
    // How far the list is scrolled from its top; a list at its top stays there when the top
    // part grows or shrinks (the banner coming and going).
    property real _fromTop: 0

    function reload() {
        shelf.reload()
    }

    // Pull to refresh: the list stays while the new one is fetched.
    function _pull() {
        shelf.pull()
    }

    function _retry() {
        shelf.retry()
    }

    // Opens the course screen for `card`; the list reloads when that page is closed.
    function _open(card) {
        if (!StackView.view)
            return
        _opened = true
        StackView.view.push(Qt.resolvedUrl("CourseScreen.qml"), { courseId: card.id, title: card.title })
    }

    // Opens the certificate of `card`'s course, from its tile's "Certificate earned" link.
    function _openCertificate(card) {
        if (StackView.view)
            StackView.view.push(Qt.resolvedUrl("CertificateScreen.qml"), { courseId: card.id })
    }

    objectName: "coursesScreen"
    // The frame's backdrop shows through.
    background: null
    Component.onCompleted: reload()
    StackView.onActivated: {
        if (_opened) {
            _opened = false
            reload()
        }
    }

    CourseShelf {
        id: shelf
        learning: screen.learning
    }

    // Work sent from the device: the catalogue is read again from the service.
    Connections {
        target: screen.learning
        function onSynced() {
            screen.reload()
        }
    }

    Shortcut {
        // Qt 6.4's qmllint cannot see the StandardKey enumeration (a value type's), though QtQuick exports it.
        sequences: [StandardKey.Refresh] // qmllint disable unqualified
        enabled: screen.visible
        onActivated: screen._pull()
    }

    ListView {
        id: list
        objectName: "coursesList"
        anchors.fill: parent
        topMargin: 16
        bottomMargin: 32
        spacing: 14
        boundsBehavior: Flickable.DragOverBounds
        reuseItems: true
        model: Math.ceil(screen.cards.length / screen.columns)
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (verticalOvershoot < -screen.pullDistance) screen._pull()
        onContentYChanged: screen._fromTop = contentY - originY + topMargin

        // Unbound (see the top), so qmllint 6.4 takes the screen's ids in these parts as unqualified.
        // qmllint disable unqualified
        header: Column {
            width: list.width
            leftPadding: 16
            rightPadding: 16
            // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
            onHeightChanged: Qt.callLater(() => { // qmllint disable type
                if (screen._fromTop < 1 && !list.dragging)
                    list.contentY = list.originY - list.topMargin
            })

            OfflineBanner {
                width: parent.width - 32
            }
            Item {
                width: 1
                height: 12
                visible: screen.learning.offline || screen.learning.hasPending
            }

            T.Pane {
                objectName: "greetingPanel"
                width: parent.width - 32
                implicitHeight: contentHeight + topPadding + bottomPadding
                padding: 18
                background: Item {
                    HudPanelDecoration {
                        anchors.fill: parent
                        anchors.margins: -extent
                        theme: Hud.theme
                    }
                    // A fixed night-and-lime gradient, the same in both themes.
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 1
                        radius: 15
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: "#1A300F" }
                            GradientStop { position: 0.55; color: "#0F1A24" }
                            GradientStop { position: 1; color: "#0B1226" }
                        }
                    }
                }

                RowLayout {
                    width: parent.width
                    spacing: 14

                    SvgIcon {
                        source: Qt.resolvedUrl("../views/icons/school.svg")
                        implicitWidth: 38
                        implicitHeight: 38
                        color: Hud.theme.nightLime
                    }
                    Column {
                        spacing: 4
                        Layout.fillWidth: true
                        GlowLabel {
                            textFormat: Text.PlainText
                            objectName: "greeting"
                            // As wide as its text (its glow is centred on it), cut when longer.
                            width: Math.min(implicitWidth, parent.width)
                            text: screen.learning.name.length > 0
                                  ? I18n.t("Namaste") + ", " + screen.learning.name : I18n.t("Welcome")
                            size: 20
                            color: Hud.theme.nightLime
                            elide: Text.ElideRight
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "storeName"
                            visible: text.length > 0
                            width: parent.width
                            text: screen.learning.storeName
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font: Hud.theme.body
                            elide: Text.ElideRight
                        }
                    }
                }
            }
            Item {
                width: 1
                height: 16
            }

            // The course part, by the state of the catalogue.
            Item {
                objectName: "coursesLoading"
                visible: screen.phase === CourseShelf.Loading
                width: parent.width - 32
                height: 36 + 80
                Loader {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    active: parent.visible
                    source: Qt.resolvedUrl("../views/controls/Spinner.qml")
                }
            }
            Column {
                visible: screen.phase === CourseShelf.Error
                width: parent.width - 32
                spacing: 16
                topPadding: 24
                EmptyState {
                    objectName: "coursesError"
                    width: parent.width
                    icon: Qt.resolvedUrl("../views/icons/cloud_off.svg")
                    // The error already reads "Something went wrong." when the service gave no words.
                    text: shelf.errorText
                }
                OutlinedButton {
                    objectName: "tryAgainButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: I18n.t("Try again")
                    Accessible.name: text
                    onClicked: screen._retry()
                }
            }
            EmptyState {
                objectName: "coursesEmpty"
                visible: screen.phase === CourseShelf.Empty
                width: parent.width - 32
                topPadding: 24
                icon: Qt.resolvedUrl("../views/icons/book.svg")
                text: I18n.t("You are not enrolled in any course yet.")
            }
            // Text, not Label: a Label's heading role is lost on the accessibility bus in 6.4.
            Text {
                textFormat: Text.PlainText
                objectName: "coursesHeading"
                visible: screen.phase === CourseShelf.Courses
                text: I18n.t("My courses")
                font: Hud.theme.titleMedium
                color: Hud.theme.text
                bottomPadding: 10
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        // One row of tiles; tiles of a row share the tallest one's height. A row keeps its
        // tiles when the list reuses it for other courses: only their cards change.
        delegate: Item {
            id: row

            required property int index

            width: list.width
            height: tiles.implicitHeight

            RowLayout {
                id: tiles
                x: 16
                spacing: 14

                Repeater {
                    model: screen.columns
                    delegate: CourseTile {
                        required property int index
                        readonly property int at: row.index * screen.columns + index
                        visible: at < screen.cards.length
                        card: visible ? screen.cards[at] : screen._noCard
                        Layout.preferredWidth: screen.tileWidth
                        Layout.fillHeight: true
                        onClicked: screen._open(card)
                        onCertificateOpened: screen._openCertificate(card)
                        onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(row.index, ListView.Contain)
                    }
                }
            }
        }

        footer: Item {
            width: list.width
            height: findMore.height + 20

            OutlinedButton {
                id: findMore
                objectName: "findMoreButton"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 20
                text: I18n.t("Find more courses")
                icon.source: Qt.resolvedUrl("../views/icons/shopping_cart.svg")
                Accessible.name: text
                onClicked: Links.open(screen, screen.learning.api.abs("/store/" + screen.learning.storeSlug + "/prospectus"))
            }
        }
        // qmllint enable unqualified
    }

    // The pull-to-refresh ring: follows the pull, then turns while the refresh runs.
    Rectangle {
        objectName: "refreshIndicator"
        visible: screen._refreshing || (list.dragging && list.verticalOvershoot < -4)
        anchors.horizontalCenter: parent.horizontalCenter
        y: screen._refreshing ? 16 : Math.min(screen.pullDistance, -list.verticalOvershoot) - height
        width: 40
        height: 40
        radius: 20
        color: Hud.theme.surface
        border.width: 1
        border.color: Hud.theme.outline
        opacity: screen._refreshing ? 1 : Math.min(1, -list.verticalOvershoot / screen.pullDistance)

        Loader {
            anchors.centerIn: parent
            width: 24
            height: 24
            active: parent.visible
            source: Qt.resolvedUrl("../views/controls/Spinner.qml")
            onLoaded: item.lineWidth = 2.5
        }
    }
}
