import QtQml

// Stands in for the controller: the same fields and commands, with every command call recorded
// (together with the fields an answer depends on, as they were at the call).
QtObject {
    id: fake

    property int stage: 0
    readonly property bool canCancel: stage === 1 || stage === 2
    readonly property string stageLabel:
        ["", "Getting Ares", "Getting the game", "Starting", "Playing..."][stage]
    property var fraction: undefined
    property string detailLine: ""
    property var errorMessage: undefined
    property string errorDetails: ""
    property bool gameDownloadFailed: false
    property var notice: undefined
    property var offerExternal: undefined
    property var updateOffer: undefined
    property bool updateKeepsCurrentCopy: false
    property bool confirmReset: false
    property bool setupDone: false
    property var aresVersion: undefined
    property bool usingExternalAres: false
    property bool fullscreen: false
    // The controller's signals that no property carries.
    signal updateCheckFinished()
    signal runEnded()

    property var calls: []

    function record(name, args) {
        calls = calls.concat([{ name: name, args: args || [],
                                offerExternal: offerExternal, updateOffer: updateOffer,
                                confirmReset: confirmReset }])
    }
    function callNames() { return calls.map(call => call.name) }

    function play() { record("play") }
    function cancelTask() { record("cancelTask") }
    function openROMFile(location) { record("openROMFile", [location]) }
    function addGameFile(location) { record("addGameFile", [location]) }
    function checkForUpdate() { record("checkForUpdate") }
    function installUpdate(release) { record("installUpdate", [release]) }
    function useExistingAres(location) { record("useExistingAres", [location]) }
    function downloadInsteadOfExternal() { record("downloadInsteadOfExternal") }
    function dismissExternalOffer() { record("dismissExternalOffer") }
    function reset() { record("reset") }
    function refreshState() { record("refreshState") }
    function supportFolderNotShown() { record("supportFolderNotShown") }
}
