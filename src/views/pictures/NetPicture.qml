import QtQuick
import Vu

// A picture from the network, raster or SVG: a small ring in a box 120 high while it loads,
// then the picture, or the fall-back when it cannot be fetched or drawn (none: nothing, 0 high).
// A picture already in memory shows at once, without the loading box. With corner radii the
// picture is kept inside those round corners (Qt Quick clips to rectangles only).
Item {
    id: picture

    required property string url
    property int fit: Image.PreserveAspectFit
    property Component fallback: null
    // Top left, top right, bottom right, bottom left.
    property vector4d cornerRadii: Qt.vector4d(0, 0, 0, 0)

    // "loading", "ready" or "failed".
    readonly property string phase: url.length === 0 || image.status === Image.Error ? "failed"
                                    : image.status === Image.Ready ? "ready" : "loading"
    readonly property bool svg: NetPictures.isSvg(url)
    readonly property bool _rounded: cornerRadii.x > 0 || cornerRadii.y > 0 || cornerRadii.z > 0 || cornerRadii.w > 0
    // Read when the address changes: bytes already in memory skip the loading box.
    readonly property bool _known: NetPictures.isLoaded(url)
    // The size an SVG drawing is rendered at: the size shown, settled after a resize, so a
    // window drag does not render it again for every pixel.
    property size _svgSize: Qt.size(0, 0)

    implicitHeight: phase === "ready"
                    ? (image.implicitWidth > 0 && width > 0 ? width * image.implicitHeight / image.implicitWidth
                                                            : image.implicitHeight)
                    : phase === "failed" ? fallbackLoader.implicitHeight
                    : _known ? 0 : 120

    function _sizeSvg() {
        const dpr = Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        // Covering crops, so it needs both sides; fitting keeps the drawing's own proportions.
        _svgSize = Qt.size(Math.ceil(width * dpr),
                           fit === Image.PreserveAspectCrop ? Math.ceil(height * dpr) : 0)
    }
    Component.onCompleted: if (svg && width > 0) _sizeSvg()
    onSvgChanged: if (svg && width > 0) _sizeSvg()
    onWidthChanged: if (svg) { _svgSize.width > 0 ? settle.restart() : _sizeSvg() }
    onHeightChanged: if (svg && fit === Image.PreserveAspectCrop && _svgSize.width > 0) settle.restart()

    Timer {
        id: settle
        interval: 200
        onTriggered: picture._sizeSvg()
    }

    Image {
        id: image
        objectName: "pictureImage"
        anchors.fill: parent
        // Rounded, the picture is drawn by the shader below from this image's texture.
        visible: picture.phase === "ready" && !picture._rounded
        // An SVG waits for its size, so it is rendered once at the right size, not twice.
        source: !picture.svg || picture._svgSize.width > 0 ? NetPictures.source(picture.url) : ""
        sourceSize: picture.svg ? picture._svgSize : undefined
        asynchronous: true
        fillMode: picture.fit
        smooth: true
        Accessible.ignored: true
    }

    // The picture's own texture drawn through a small shader: scaled, cropped and masked in
    // one pass, with no offscreen layer.
    Loader {
        anchors.fill: parent
        active: picture._rounded && picture.phase === "ready"
        // Not bound: Qt 6.4 refuses a bound component that a Loader makes, so qmllint takes these ids as unqualified.
        // qmllint disable unqualified
        sourceComponent: ShaderEffect {
            readonly property Image source: image
            property size boxSize: Qt.size(width, height)
            property size pictureSize: Qt.size(image.implicitWidth, image.implicitHeight)
            property vector4d radii: picture.cornerRadii
            property real cover: picture.fit === Image.PreserveAspectCrop ? 1 : 0
            fragmentShader: Qt.resolvedUrl("shaders/rounded_picture.frag.qsb")
        }
        // qmllint enable unqualified
    }

    // Loaded by address, so that the shapes module loads only when a ring is needed.
    Loader {
        objectName: "pictureLoading"
        anchors.centerIn: parent
        width: 24
        height: 24
        active: picture.phase === "loading" && !picture._known
        visible: active
        source: Qt.resolvedUrl("../controls/Spinner.qml")
        onLoaded: item.lineWidth = 2.5
    }

    Loader {
        id: fallbackLoader
        anchors.fill: parent
        active: picture.phase === "failed" && picture.fallback !== null
        sourceComponent: picture.fallback
    }
}
