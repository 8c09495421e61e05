import QtQuick
import Vu.Core

// The keyboard focus ring: 2 points in the text colour, just outside its control (inside with
// a negative `gap`), shown only while the control has the focus from the keyboard. The text
// colour stands far above 3:1 against the page, the surfaces and the bars in both themes,
// whatever the control's own fill. When it shows it also scrolls its control into view in the
// nearest scrolling view, so that a control reached with Tab is never off screen.
Rectangle {
    id: ring

    // The control it rings; its parent unless told.
    property Item control: parent
    // Controls know whether their focus came from the keyboard; other items (a text block)
    // say so through `keyboardFocus`.
    // Duck-typed: the control may be any item, and only controls have visualFocus.
    property bool keyboardFocus: control !== null && control.visualFocus === true // qmllint disable type
    property real gap: 3
    property real baseRadius: 12
    // The height ringed, when less than the control's (a text field's helper line is left out).
    property real ringedHeight: control ? control.height : 0

    objectName: "focusRing"
    visible: keyboardFocus
    x: -gap
    y: -gap
    z: 100
    width: (control ? control.width : 0) + 2 * gap
    height: ringedHeight + 2 * gap
    radius: Math.max(0, baseRadius + gap)
    color: "transparent"
    border.width: 2
    border.color: Hud.theme.text

    // Qt 6.4's qmllint takes Qt.callLater for a property, not the function it is.
    onVisibleChanged: if (visible) Qt.callLater(reveal) // qmllint disable type

    // Scrolls the nearest scrolling view so that the control shows whole, with a margin.
    function reveal() {
        if (!control || !visible)
            return
        let view = control.parent
        // Duck-typed: the nearest item that scrolls like a Flickable, whatever its type.
        while (view && !(view.contentY !== undefined && view.contentItem !== undefined // qmllint disable type
                         && view.flickableDirection !== undefined))
            view = view.parent
        if (!view)
            return
        const margin = 16
        const top = control.mapToItem(view.contentItem, 0, 0).y - margin
        const bottom = top + control.height + 2 * margin
        const lowest = view.originY - view.topMargin
        const highest = Math.max(lowest, view.originY + view.contentHeight + view.bottomMargin - view.height)
        let y = view.contentY
        if (bottom - top > view.height || top < y)
            y = top
        else if (bottom > y + view.height)
            y = bottom - view.height
        view.contentY = Math.max(lowest, Math.min(highest, y))
    }
}
