pragma Singleton
import QtQuick

// Colours, text sizes and type faces the window uses, in logical pixels.
QtObject {
    readonly property color backdrop: Qt.rgba(0.09, 0.10, 0.12, 1)

    // The named colours in their dark-appearance shades.
    readonly property color white: "#ffffff"
    // The default text colour of the dark appearance.
    readonly property color label: Qt.rgba(1, 1, 1, 0.85)
    readonly property color disabledLabel: Qt.rgba(1, 1, 1, 0.25)
    readonly property color gray: "#8e8e93"
    readonly property color yellow: "#ffd60a"
    // Deep enough that the main button's white bold title reads at 3:1 on it at 0.85 opacity.
    readonly property color green: "#29b44f"
    readonly property color orange: "#ff9f0a"
    readonly property color link: "#419cff"
    readonly property color accent: "#0a84ff"
    // Light enough for 4.5:1 on a push button, also while hovered.
    readonly property color red: "#ff9a90"
    // The sheet's and the questions' background.
    readonly property color sheet: "#2c2d32"

    // The rest of the window's palette, which Qt Quick's controls and dialogs (the open panel
    // among them) draw with.
    readonly property color base: "#3a3b40"
    readonly property color alternateBase: "#26272c"
    readonly property color button: "#45464c"
    readonly property color disabledButton: "#36373c"
    readonly property color light: "#5a5b61"
    readonly property color midlight: "#4c4d53"
    readonly property color mid: "#3a3b40"
    readonly property color dark: "#202125"
    readonly property color shadow: "#000000"
    readonly property color toolTipBase: "#3a3b40"

    // Push buttons: a raised fill a step lighter than the cards, with a hairline edge.
    readonly property color buttonFill: "#3b3d43"
    readonly property color buttonHover: "#45474e"
    readonly property color buttonPressed: "#2f3136"
    readonly property color buttonEdge: Qt.rgba(1, 1, 1, 0.16)
    readonly property color defaultButtonPressed: "#0068d6"
    readonly property int buttonRadius: 8

    // Text styles.
    readonly property int title2Size: 17
    readonly property int headlineSize: 13
    readonly property int bodySize: 13
    readonly property int calloutSize: 12
    // On Linux no smaller than the smallest style of the common desktops.
    readonly property int captionSize: macOS ? 10 : 11
    readonly property int caption2Size: macOS ? 10 : 11
    // Linux's 11 px captions (and its fonts' taller lines) would make the first page taller than
    // the window opens: their lines are set 12 px apart there, and push buttons and the toggle
    // take less room above and below their titles. macOS keeps its own metrics.
    readonly property int captionLineMode: macOS ? Text.ProportionalHeight : Text.FixedHeight
    readonly property real captionLineHeight: macOS ? 1 : 12
    readonly property int buttonVerticalPadding: macOS ? 6 : 4
    readonly property int toggleVerticalPadding: macOS ? 2 : 1

    function whiteAt(opacity) { return Qt.rgba(1, 1, 1, opacity) }
    function withOpacity(c, opacity) { return Qt.rgba(c.r, c.g, c.b, opacity) }

    // The title's rounded face. On Linux it is Comfortaa (a runtime dependency), named
    // directly so the first frame does not have to list every installed font; its heaviest
    // weight is Bold. On macOS the system's rounded design, where the font list offers it.
    readonly property bool macOS: Qt.platform.os === "osx"
    readonly property string roundedFamily: macOS
        ? firstInstalled(["SF Pro Rounded", "Arial Rounded MT Bold"]) : "Comfortaa"
    readonly property int roundedHeavyWeight: macOS ? Font.ExtraBold : Font.Bold
    readonly property string monoFamily: macOS ? "Menlo" : "monospace"

    function firstInstalled(families) {
        const installed = Qt.fontFamilies()
        for (const family of families) {
            if (installed.indexOf(family) >= 0)
                return family
        }
        return Qt.application.font.family
    }
}
