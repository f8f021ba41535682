pragma Singleton
import QtQuick

// Colours, text sizes, type faces and sizes the window uses, in logical pixels: the one place
// for them (a shape's own drawing, such as the robot emblem's or the tick's, keeps its numbers).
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

    // Push buttons: a raised fill a step lighter than the cards, with a hairline edge.
    readonly property color buttonFill: "#3b3d43"
    readonly property color buttonHover: "#45474e"
    readonly property color buttonPressed: "#2f3136"
    readonly property color buttonEdge: Qt.rgba(1, 1, 1, 0.16)
    readonly property color defaultButtonPressed: "#0068d6"
    readonly property color defaultButtonEdge: Qt.rgba(1, 1, 1, 0.25)
    readonly property color disabledButtonFill: whiteAt(0.05)
    readonly property color disabledButtonText: whiteAt(0.35)

    // The main button: a green panel, darker while pressed.
    readonly property color mainButtonFill: withOpacity(green, 0.85)
    readonly property color mainButtonPressed: withOpacity(green, 0.6)

    // Text on the backdrop in lighter shades: the notice; the description, the controls' advice
    // and the open panel's folder; the main button's hint and the download's sizes and speed;
    // the version line.
    readonly property color noticeText: whiteAt(0.75)
    readonly property color secondaryText: whiteAt(0.7)
    readonly property color captionText: whiteAt(0.6)
    readonly property color versionText: whiteAt(0.4)
    readonly property color placeholderText: whiteAt(0.35)
    readonly property color disabledHighlightedText: whiteAt(0.5)
    readonly property color disclosureMark: whiteAt(0.55)
    // Well over 3:1 against the backdrop, so the toggle's empty box is plain to see.
    readonly property color toggleEdge: whiteAt(0.6)
    readonly property color togglePressed: whiteAt(0.12)
    readonly property color progressTrack: whiteAt(0.12)
    // The controls card's fill, and the error box's.
    readonly property color cardFill: whiteAt(0.06)
    readonly property color errorFill: withOpacity(orange, 0.12)
    // The controls card's separator and the edges of the sheet, the questions and the open panel.
    readonly property color hairline: whiteAt(0.15)
    // Behind the sheet, a question or the open panel.
    readonly property color modalDim: Qt.rgba(0, 0, 0, 0.45)
    readonly property color transparent: "transparent"
    // The robot emblem's head, top to bottom, and its face plate.
    readonly property color robotHeadTop: Qt.rgba(0.75, 0.75, 0.75, 1)
    readonly property color robotHeadBottom: Qt.rgba(0.5, 0.5, 0.5, 1)
    readonly property color robotFace: Qt.rgba(0.12, 0.12, 0.12, 1)

    // Text styles.
    readonly property int gameTitleSize: 30
    readonly property int mainButtonTitleSize: 22
    readonly property int title2Size: 17
    readonly property int headlineSize: 13
    readonly property int bodySize: 13
    readonly property int calloutSize: 12
    // On Linux no smaller than the smallest style of the common desktops.
    readonly property int captionSize: macOS ? 10 : 11
    readonly property int caption2Size: macOS ? 10 : 11
    // The error's details and the licence.
    readonly property int monoSize: 11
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

    // Sizes.
    // Push buttons: their corners, padding beside the title, least width and height.
    readonly property int buttonRadius: 8
    readonly property int buttonHorizontalPadding: 12
    // Short titles such as "Cancel" get the same least width as their neighbours.
    readonly property int buttonMinimumWidth: 72
    readonly property int buttonHeight: 26
    // The main button: its corners, and its title's padding above and below.
    readonly property int mainButtonRadius: 14
    readonly property int mainButtonVerticalPadding: 16
    // The window: the size it opens at and the least it shrinks to.
    readonly property int windowWidth: 480
    readonly property int windowHeight: 640
    readonly property int windowMinimumWidth: 480
    readonly property int windowMinimumHeight: 600
    // The page: its margin on every side and the gap between its parts.
    readonly property int pageMargin: 24
    readonly property int pageSpacing: 14
    // Gaps: between a control and its caption, and between a card's lines; between controls in
    // a row or a stack; between the footer's links; between the About sheet's parts.
    readonly property int smallSpacing: 6
    readonly property int controlSpacing: 8
    readonly property int linkSpacing: 14
    readonly property int sheetSpacing: 10
    // The cards (the error box, the controls), the sheet, the questions and the open panel.
    readonly property int cardRadius: 10
    readonly property int errorBoxPadding: 10
    readonly property int controlsCardPadding: 12
    readonly property int hairlineWidth: 1
    // The corners of a text area's focus frame, the open panel's file list and the toggle's box.
    readonly property int smallRadius: 4
    // The About sheet: its width and margin, and the licence's box.
    readonly property int sheetWidth: 460
    readonly property int sheetPadding: 20
    readonly property int licenseBoxHeight: 170
    // A question and the open panel: the widest and tallest they get, the room they leave in a
    // smaller window (both sides together), and their padding.
    readonly property int questionWidth: 400
    readonly property int questionRoom: 48
    readonly property int questionTopPadding: 4
    readonly property int openPanelWidth: 440
    readonly property int openPanelHeight: 520
    readonly property int openPanelRoom: 24
    readonly property int dialogPadding: 16
    // The window that says why Cartwheel cannot start.
    readonly property int sentenceWindowWidth: 420
    readonly property int sentenceSpacing: 16
    // The open panel's rows: their text's padding.
    readonly property int rowPadding: 8
    // The error's details: the tallest their box gets before it scrolls, and the room their
    // text leaves for the scroll bar; the licence's text is also set in from its box's edge.
    readonly property int detailsMaxHeight: 100
    readonly property int scrollBarRoom: 10
    readonly property int licenseInset: 2
    // The footer's links take clicks over this height.
    readonly property int linkHitHeight: 24
    readonly property int progressBarWidth: 200
    readonly property int progressBarHeight: 6
    readonly property int togglePadding: 4
    readonly property real toggleEdgeWidth: 1.5
    readonly property int toggleRingRadius: 6
    readonly property int disclosurePadding: 2
    // Keyboard focus: a ring this far outside the control and this wide, or the thin ring of a
    // link or the disclosure.
    readonly property int focusRingGap: 3
    readonly property int focusRingWidth: 2
    readonly property int thinRingWidth: 1
    readonly property int thinRingRadius: 3
}
