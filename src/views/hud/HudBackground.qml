import QtQuick
import Vu
import Vu.Core

// The page backdrop: gradient, two glows and the grid, in the colours of the theme in force.
// Children are shown on top of it.
HudBackdrop {
    accent: Hud.theme.accent
    secondary: Hud.theme.secondary
    background: Hud.theme.page
    dark: Hud.theme.dark
}
