import QtQuick

// Cross-fades a theme change: a picture of `target` in the old theme lies over it while the
// new theme applies underneath, and fades out over `duration`. The Material style has no
// colour animation of its own; this animates every control at the cost of one picture.
Image {
    id: fade

    required property Item target
    property int duration: 200
    property url shot

    // Takes the picture, then calls `apply` and fades the picture out.
    function run(apply) {
        const taken = target.grabToImage(result => {
            fade.shot = result.url
            fade.opacity = 1
            fade.visible = true
            apply()
            animation.restart()
        })
        if (!taken) {
            apply()
        }
    }

    source: shot
    asynchronous: false
    cache: false
    visible: false
    smooth: false

    NumberAnimation {
        id: animation
        target: fade
        property: "opacity"
        from: 1
        to: 0
        duration: fade.duration
        onFinished: {
            fade.visible = false
            fade.shot = ""
        }
    }
}
