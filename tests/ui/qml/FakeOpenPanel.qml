import QtQml

// Stands in for the open panel: records what it was asked, and answers as the player would.
QtObject {
    property var asked: []
    property var pending: null

    function chooseROM(answered) { ask("chooseROM", answered) }
    function chooseGameFile(answered) { ask("chooseGameFile", answered) }
    function ask(kind, answered) {
        asked = asked.concat([kind])
        pending = answered
    }

    // The player picks `path` in the panel that is open.
    function pick(path) {
        const answered = pending
        pending = null
        answered(path)
    }
}
