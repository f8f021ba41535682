import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// The open panel for one existing file: the desktop portal's or the platform's own dialog where
// there is one, else the window's own (KeyboardOpenPanel), which works by keyboard alone as Qt
// Quick's own file dialog does not. Each dialog is made when the first panel opens, so neither
// loads before the first frame. Views take the panel as a property, so tests hand in a
// stand-in that answers for the player.
Item {
    id: root

    // The dialog showing or shown last, once a panel has been asked for: a FileDialog or a
    // KeyboardOpenPanel, which share no type that has what is asked of them here.
    property var dialog: null
    // Whether the desktop offers no dialog of its own: learnt at the first panel, from Qt Quick
    // putting its own in the window.
    property bool ownPanel: false

    // Each calls `answered(path)` with the chosen file; a cancelled panel calls nothing.
    function chooseROM(answered) {
        choose(UiTexts.openRomTitle, UiTexts.openRomMessage, ["z64", "v64", "n64"], answered)
    }
    function chooseGameFile(answered) {
        choose(UiTexts.addGameTitle, "", [], answered)
    }

    function choose(title, message, extensions, answered) {
        // One panel at a time; the open one keeps its question.
        if (dialog && dialog.visible)
            return
        if (!ownPanel) {
            systemLoader.active = true
            dialog = systemLoader.item
            const before = shownPopups()
            ask(dialog, title, message, extensions, answered)
            if (shownPopups() === before)
                return
            // Qt Quick's own dialog, inside the window: the window's own instead.
            dialog.answered = null
            dialog.close()
            ownPanel = true
        }
        ownLoader.active = true
        dialog = ownLoader.item
        ask(dialog, title, message, extensions, answered)
    }
    function ask(dialog, title, message, extensions, answered) {
        dialog.title = title
        dialog.nameFilters = OpenPanelOptions.nameFilters(message, extensions)
        dialog.currentFolder = OpenPanelOptions.startFolder()
        dialog.answered = answered
        dialog.open()
    }
    // A dialog that Qt Quick draws itself is a popup that opens in the window's overlay.
    function shownPopups() {
        const overlay = T.Overlay.overlay
        let shown = 0
        for (let i = 0; overlay && i < overlay.children.length; ++i)
            shown += overlay.children[i].visible ? 1 : 0
        return shown
    }

    Loader {
        id: systemLoader
        active: false
        // By address rather than by type, so the dialog's module loads only here.
        source: "OpenPanelDialog.qml"
    }
    Loader {
        id: ownLoader
        active: false
        source: "KeyboardOpenPanel.qml"
    }
}
