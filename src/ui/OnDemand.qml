import QtQuick

// A loader that makes its item from `file` the first time it is wanted and keeps it from then
// on, so that what may never be shown costs nothing at start-up: not its objects, and not the
// loading of its types, since the file is named by address rather than by type. Its item is
// null until then.
Loader {
    id: loader

    // Whether the item is wanted now; once it has been, the item stays made.
    property bool wanted: false
    // The QML file's address (`Qt.resolvedUrl` for a file beside the user's) and the item's
    // initial properties, its required ones among them (an object of any names and values, as
    // Loader.setSource takes it); without a file, `sourceComponent` is made.
    property url file
    property var initialProperties: ({})
    // A url has toString(), which Qt 6.4's linter does not know of.
    readonly property bool hasFile: file.toString() !== "" // qmllint disable type

    active: false
    onWantedChanged: make()
    Component.onCompleted: make()

    function make() {
        if (!wanted || active)
            return
        active = true
        if (hasFile)
            setSource(file, initialProperties)
    }
}
