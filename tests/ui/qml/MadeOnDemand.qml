import QtQuick

// What OnDemand makes from a file in its tests: counts itself on the loader that made it, which
// it must be given.
Item {
    required property var madeBy
    Component.onCompleted: madeBy.made += 1
}
