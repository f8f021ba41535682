import QtQuick
import QtTest
import Cartwheel.Ui

// OnDemand: its item is made the moment it is first wanted, not before, and then kept.
Item {
    id: root
    width: 200
    height: 200

    Component {
        id: onDemandComponent
        OnDemand {
            id: loader
            // How many items the loader has made. Qt 6.4's linter finds no id of the file from
            // inside an inline component, so it is told to pass the line that uses one.
            property int made: 0
            sourceComponent: Item { Component.onCompleted: loader.made += 1 } // qmllint disable unqualified
        }
    }
    // The same, made from a file with a required property.
    Component {
        id: fromFileComponent
        OnDemand {
            id: loader
            property int made: 0
            file: Qt.resolvedUrl("MadeOnDemand.qml")
            initialProperties: ({ madeBy: loader })
        }
    }

    TestCase {
        name: "OnDemand"
        when: windowShown

        function test_madeWhenFirstWantedThenKept_data() {
            return [
                { tag: "wanted later", wantedAtStart: false, component: onDemandComponent },
                { tag: "wanted from the start", wantedAtStart: true, component: onDemandComponent },
                { tag: "from a file, wanted later", wantedAtStart: false,
                  component: fromFileComponent },
                { tag: "from a file, wanted from the start", wantedAtStart: true,
                  component: fromFileComponent },
            ]
        }
        function test_madeWhenFirstWantedThenKept(data) {
            const loader = createTemporaryObject(data.component, root,
                                                 { wanted: data.wantedAtStart })
            if (!data.wantedAtStart) {
                compare(loader.item, null)
                compare(loader.made, 0)
                compare(loader.status, Loader.Null)
                loader.wanted = true
            }
            // At once: the view opens the sheet as soon as it is made.
            verify(loader.item)
            compare(loader.made, 1)
            const first = loader.item
            // No longer wanted, and wanted again: the same item throughout.
            loader.wanted = false
            compare(loader.item, first)
            verify(loader.active)
            loader.wanted = true
            compare(loader.item, first)
            compare(loader.made, 1)
        }
    }
}
