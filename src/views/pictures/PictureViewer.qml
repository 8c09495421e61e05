import QtQuick
import Vu
import Vu.Core

// A lesson picture on a white card (radius 12) that the learner can look at closely: Ctrl and
// the mouse wheel, or a pinch, zoom around the pointer; a drag moves the zoomed picture; a
// double click shows it whole again. From the keyboard: + and - zoom, the arrows move it,
// 0 shows it whole. The plain wheel is left to the page, which scrolls past the picture.
Rectangle {
    id: viewer

    required property string url
    // The tallest the card grows; taller pictures are fitted inside.
    property real maxHeight: 560
    readonly property real minZoom: 1
    readonly property real maxZoom: 5
    readonly property string phase: picture.phase

    property real zoom: 1
    // Where the picture's top left corner sits in the viewport, in viewport points.
    property real panX: 0
    property real panY: 0

    // Zooms by `factor`, keeping the point (x, y) of the viewport where it is.
    function zoomAt(factor: real, x: real, y: real) {
        zoomTo(zoom * factor, x, y)
    }
    function zoomTo(target: real, x: real, y: real) {
        const next = Math.max(minZoom, Math.min(maxZoom, target))
        const ratio = next / zoom
        panX = x - (x - panX) * ratio
        panY = y - (y - panY) * ratio
        zoom = next
        _keepInside()
    }
    function panBy(dx: real, dy: real) {
        panX += dx
        panY += dy
        _keepInside()
    }
    function reset() {
        zoom = 1
        panX = 0
        panY = 0
    }
    // The zoomed picture always covers the viewport.
    function _keepInside() {
        panX = Math.min(0, Math.max(port.width * (1 - zoom), panX))
        panY = Math.min(0, Math.max(port.height * (1 - zoom), panY))
    }

    objectName: "pictureViewer"
    visible: phase !== "failed"
    implicitHeight: Math.min(maxHeight, picture.implicitHeight) + 2 * port.anchors.margins
    color: "#FFFFFF"
    radius: 12
    border.width: activeFocus ? 2 : 0
    border.color: Hud.theme.accent
    activeFocusOnTab: true

    Accessible.role: Accessible.Graphic
    Accessible.name: I18n.t("Lesson picture")
    Accessible.focusable: true

    onWidthChanged: reset()

    Keys.onPressed: (event) => {
        const step = 48
        switch (event.key) {
        case Qt.Key_Plus:
        case Qt.Key_Equal:
            zoomAt(1.25, port.width / 2, port.height / 2)
            break
        case Qt.Key_Minus:
            zoomAt(0.8, port.width / 2, port.height / 2)
            break
        case Qt.Key_0:
            reset()
            break
        case Qt.Key_Left:
            panBy(step, 0)
            break
        case Qt.Key_Right:
            panBy(-step, 0)
            break
        case Qt.Key_Up:
            panBy(0, step)
            break
        case Qt.Key_Down:
            panBy(0, -step)
            break
        default:
            return
        }
        // Unzoomed, the arrows scroll the page as usual.
        event.accepted = zoom > 1 || (event.key !== Qt.Key_Up && event.key !== Qt.Key_Down
                                      && event.key !== Qt.Key_Left && event.key !== Qt.Key_Right)
    }

    Item {
        id: port
        anchors.fill: parent
        anchors.margins: 8
        clip: viewer.zoom > 1

        NetPicture {
            id: picture
            objectName: "lessonPicture"
            width: port.width
            height: port.height
            url: viewer.url
            fit: Image.PreserveAspectFit
            transform: [
                Scale { xScale: viewer.zoom; yScale: viewer.zoom },
                Translate { x: viewer.panX; y: viewer.panY }
            ]
        }

        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: (event) => viewer.zoomAt(Math.pow(1.0015, event.angleDelta.y), point.position.x, point.position.y)
        }
        PinchHandler {
            property real startZoom: 1
            target: null
            onActiveChanged: if (active) startZoom = viewer.zoom
            onActiveScaleChanged: if (active) viewer.zoomTo(startZoom * activeScale, centroid.position.x, centroid.position.y)
        }
        // Only while zoomed: otherwise a drag scrolls the page. It does not hand the drag over
        // to the page once it has it.
        DragHandler {
            property vector2d last: Qt.vector2d(0, 0)
            target: null
            enabled: viewer.zoom > 1
            grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
            onActiveChanged: last = Qt.vector2d(0, 0)
            onTranslationChanged: {
                viewer.panBy(translation.x - last.x, translation.y - last.y)
                last = translation
            }
        }
        TapHandler {
            onTapped: viewer.forceActiveFocus()
            onDoubleTapped: viewer.reset()
        }
    }
}
