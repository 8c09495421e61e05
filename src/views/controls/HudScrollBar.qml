import QtQuick.Controls

// A vertical scroll bar, made by a screen only once its content overflows.
ScrollBar {
    policy: ScrollBar.AsNeeded
}
