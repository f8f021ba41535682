import QtQuick
import QtQuick.Controls.Fusion
import Cartwheel.Ui

// The application's window: dark whatever the system's own scheme, never smaller than its
// content's minimum, opening at its ideal size.
ApplicationWindow {
    id: window

    // The controller, the desktop actions and the open panel, or the tests' stand-ins: see
    // ContentView.
    required property var model
    property var desktop: DesktopActions
    property var openPanel: panel
    readonly property alias contentView: content

    title: UiTexts.windowTitle
    width: Theme.windowWidth
    height: Theme.windowHeight
    minimumWidth: Theme.windowMinimumWidth
    minimumHeight: Theme.windowMinimumHeight
    visible: true
    color: Theme.backdrop

    // Every control and dialog in the window, the open panel when Qt Quick draws it too, takes
    // its colours from here.
    palette {
        window: Theme.sheet
        windowText: Theme.label
        base: Theme.base
        alternateBase: Theme.alternateBase
        text: Theme.label
        button: Theme.button
        buttonText: Theme.white
        brightText: Theme.white
        highlight: Theme.accent
        highlightedText: Theme.white
        link: Theme.link
        linkVisited: Theme.link
        light: Theme.light
        midlight: Theme.midlight
        mid: Theme.mid
        dark: Theme.dark
        shadow: Theme.shadow
        placeholderText: Theme.placeholderText
        toolTipBase: Theme.toolTipBase
        toolTipText: Theme.white
    }

    // The colours above go to every group, whatever order they are declared in, so the
    // disabled look is set once they are in place.
    Component.onCompleted: {
        palette.disabled.windowText = Theme.disabledLabel
        palette.disabled.text = Theme.disabledLabel
        palette.disabled.buttonText = Theme.disabledButtonText
        palette.disabled.button = Theme.disabledButton
        palette.disabled.highlightedText = Theme.disabledHighlightedText
    }

    // Linux desktops close a window with Ctrl+W and quit with Ctrl+Q; a Mac build gets Cmd+Q
    // from the platform. A function value, not a function, so that a test can count the quits
    // instead of quitting.
    property var quitApplication: function() { Qt.quit() }
    Shortcut {
        sequence: "Ctrl+Q"
        enabled: Qt.platform.os !== "osx"
        // The linter of Qt 6.4 cannot tell that the var holds a function.
        onActivated: window.quitApplication() // qmllint disable type
    }
    Shortcut {
        sequence: "Ctrl+W"
        enabled: Qt.platform.os !== "osx"
        onActivated: window.close()
    }

    // Another window or a command may have changed what is installed meanwhile.
    onActiveChanged: if (active) model.refreshState()

    ContentView {
        id: content
        anchors.fill: parent
        model: window.model
        desktop: window.desktop
        openPanel: window.openPanel
    }

    OpenPanel {
        id: panel
    }
}
