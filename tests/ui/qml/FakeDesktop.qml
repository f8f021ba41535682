import QtQml

// Stands in for the desktop actions: fixed addresses, and calls recorded instead of opening
// a browser or a file viewer.
QtObject {
    property url gamePage: "https://larkfield.gamestall.io/rivvet64"
    property string gamePageLabel: "larkfield.gamestall.io/rivvet64"
    property url aresSite: "https://ares-emu.net"
    property string aresSiteLabel: "ares-emu.net"

    property var calls: []
    signal supportFolderNotShown()
    function openGamePage() { calls = calls.concat(["openGamePage"]) }
    function openAresSite() { calls = calls.concat(["openAresSite"]) }
    function showSupportFolder() { calls = calls.concat(["showSupportFolder"]) }
}
