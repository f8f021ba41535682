pragma Singleton
import QtQuick
import Cartwheel.Ui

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
    readonly property color green: "#30d158"
    readonly property color orange: "#ff9f0a"
    readonly property color link: "#419cff"
    readonly property color accent: "#0a84ff"

    // Text styles.
    readonly property int title2Size: 17
    readonly property int headlineSize: 13
    readonly property int bodySize: 13
    readonly property int calloutSize: 12
    readonly property int captionSize: 10
    readonly property int caption2Size: 10

    function whiteAt(opacity) { return Qt.rgba(1, 1, 1, opacity) }
    function withOpacity(c, opacity) { return Qt.rgba(c.r, c.g, c.b, opacity) }

    // A rounded face where one is installed, else the default one.
    readonly property string roundedFamily: firstInstalled(
        ["SF Pro Rounded", "Nunito", "Varela Round", "M PLUS Rounded 1c", "Comfortaa",
         "Arial Rounded MT Bold"])
    readonly property string monoFamily: Qt.platform.os === "osx" ? "Menlo" : "monospace"

    function firstInstalled(families) {
        const installed = Qt.fontFamilies()
        for (const family of families) {
            if (installed.indexOf(family) >= 0)
                return family
        }
        return Qt.application.font.family
    }
}
