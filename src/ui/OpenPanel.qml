import QtQuick
import Cartwheel.Ui

// The open panel for one existing file: the desktop portal's or the platform's own dialog where
// there is one, else Qt Quick's, drawn in the window's colours. The dialog is made when the
// first panel opens, so Qt Quick Dialogs does not load before the first frame. Views take the
// panel as a property, so tests hand in a stand-in that answers for the player.
Item {
    id: root

    // The dialog, once a panel has been asked for.
    readonly property var dialog: loader.item

    // Each calls `answered(path)` with the chosen file; a cancelled panel calls nothing.
    function chooseROM(answered) {
        choose(UiTexts.openRomTitle, UiTexts.openRomMessage, ["z64", "v64", "n64"], answered)
    }
    function chooseGameFile(answered) {
        choose(UiTexts.addGameTitle, "", [], answered)
    }

    function choose(title, message, extensions, answered) {
        loader.active = true
        const dialog = loader.item
        // One panel at a time; the open one keeps its question.
        if (!dialog || dialog.visible)
            return
        dialog.title = title
        dialog.nameFilters = OpenPanelOptions.nameFilters(message, extensions)
        dialog.currentFolder = OpenPanelOptions.startFolder()
        dialog.answered = answered
        dialog.open()
    }

    Loader {
        id: loader
        active: false
        // By address rather than by type, so the dialog's module loads only here.
        source: "OpenPanelDialog.qml"
    }
}
