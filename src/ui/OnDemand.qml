import QtQuick

// A loader that makes its item the first time it is wanted and keeps it from then on, so that
// what may never be shown costs nothing at start-up. Its item is null until then.
Loader {
    id: loader

    // Whether the item is wanted now; once it has been, the item stays made.
    property bool wanted: false

    active: false
    Binding on active { when: loader.wanted; value: true; restoreMode: Binding.RestoreNone }
}
