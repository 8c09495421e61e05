import QtQuick

// One emoji, drawn from the colour emoji font: left to the system's fallback, some emoji come
// from a black-and-white symbol font instead.
Text {
    textFormat: Text.PlainText
    font.family: Qt.platform.os === "windows" ? "Segoe UI Emoji" : "Noto Color Emoji"
    font.pixelSize: 18
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
