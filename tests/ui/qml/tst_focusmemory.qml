import QtQuick
import QtQuick.Controls
import QtTest
import Cartwheel.Ui

// FocusMemory: which control in its scope it remembers, and how; when it tells of a move by
// the keyboard; and where restore() puts the focus.
Item {
    id: root
    width: 300
    height: 300

    Component {
        id: fixtureComponent
        Item {
            id: fixture
            anchors.fill: parent
            focus: true
            Keys.onTabPressed: (event) => memory.noteTab(event)
            Keys.onBacktabPressed: (event) => memory.noteTab(event)

            readonly property alias memory: memory
            readonly property alias firstLoader: firstLoader

            Column {
                id: scope
                // First in the Tab order. It takes the focus by Tab but, unlike a control,
                // keeps no focus reason.
                Rectangle {
                    objectName: "plain"
                    width: 40
                    height: 20
                    activeFocusOnTab: true
                }
                Loader {
                    id: firstLoader
                    sourceComponent: Button { objectName: "first"; text: "First" }
                }
                Button { objectName: "second"; text: "Second" }
            }
            Button { objectName: "outside"; y: 150; text: "Outside" }
            FocusMemory {
                id: memory
                scope: scope
            }
        }
    }

    SignalSpy {
        id: movedSpy
        signalName: "movedByKeyboard"
    }

    TestCase {
        name: "FocusMemory"
        when: windowShown

        property var fixture

        function init() {
            fixture = createTemporaryObject(fixtureComponent, root)
            fixture.forceActiveFocus()
            movedSpy.target = fixture.memory
            movedSpy.clear()
            waitForRendering(fixture)
        }

        function child(name) {
            const item = findChild(fixture, name)
            verify(item, "no item named " + name)
            return item
        }

        function test_remembersHowTheFocusCame_data() {
            return [
                { tag: "click on a control", click: "first", item: "first",
                  reason: Qt.MouseFocusReason, moved: false },
                { tag: "Tab to a control", from: "plain", key: Qt.Key_Tab, item: "first",
                  reason: Qt.TabFocusReason, moved: true },
                { tag: "Backtab to a control", from: "second", key: Qt.Key_Backtab, item: "first",
                  reason: Qt.BacktabFocusReason, moved: true },
                // The view passes the press on before the focus moves.
                { tag: "Tab to an item that keeps no reason", key: Qt.Key_Tab, item: "plain",
                  reason: Qt.TabFocusReason, moved: true },
                { tag: "focus given by code", force: "plain", item: "plain",
                  reason: Qt.OtherFocusReason, moved: false },
            ]
        }
        function test_remembersHowTheFocusCame(data) {
            if (data.from)
                child(data.from).forceActiveFocus()
            movedSpy.clear()
            if (data.click)
                mouseClick(child(data.click))
            else if (data.key)
                keyClick(data.key)
            else
                child(data.force).forceActiveFocus()
            const item = child(data.item)
            verify(item.activeFocus)
            compare(fixture.memory.lastFocused, item)
            compare(fixture.memory.lastFocusReason, data.reason)
            compare(movedSpy.count, data.moved ? 1 : 0)
            if (data.moved)
                compare(movedSpy.signalArguments[0][0], item)
        }

        function test_focusOutsideTheScopeIsNotRemembered() {
            mouseClick(child("first"))
            mouseClick(child("outside"))
            verify(child("outside").activeFocus)
            compare(fixture.memory.lastFocused, child("first"))
        }

        // A popup that closes gives the focus back for a reason of its own, which says nothing
        // about how the control had it.
        function test_focusHandedBackKeepsHowItCame() {
            const first = child("first")
            mouseClick(first)
            child("outside").forceActiveFocus()
            first.forceActiveFocus(Qt.PopupFocusReason)
            compare(fixture.memory.lastFocused, first)
            compare(fixture.memory.lastFocusReason, Qt.MouseFocusReason)
        }

        function test_restoreGivesTheFocusBack() {
            const first = child("first")
            mouseClick(first)
            mouseClick(child("outside"))
            // Not wanted while the control can take the focus.
            fixture.memory.fallback = fixture
            fixture.memory.restore()
            verify(first.activeFocus)
            // The pointer was last used: no ring.
            compare(first.focusReason, Qt.MouseFocusReason)
            verify(!first.visualFocus)
        }

        function test_restoreWithTheKeyboardInUseShowsTheRing() {
            const first = child("first")
            mouseClick(first)
            child("outside").forceActiveFocus()
            // Any key press puts the keyboard in use (as seen from the helper's first use on).
            verify(!InputModality.keyboard)
            keyClick(Qt.Key_Shift)
            verify(InputModality.keyboard)
            fixture.memory.restore()
            verify(first.activeFocus)
            compare(first.focusReason, Qt.TabFocusReason)
            verify(first.visualFocus)
        }

        // A control that is gone, hidden or disabled cannot take the focus back: the fallback
        // takes it, or without one it stays where it is.
        function test_restoreWhenTheControlCannotTakeTheFocus_data() {
            const changes = [
                { tag: "gone", change: (loader) => loader.active = false },
                { tag: "hidden", change: (loader) => loader.item.visible = false },
                { tag: "disabled", change: (loader) => loader.item.enabled = false },
                { tag: "none remembered", change: null },
            ]
            const rows = []
            for (const fallback of [false, true]) {
                for (const c of changes)
                    rows.push({ tag: c.tag + (fallback ? ", fallback" : ", no fallback"),
                                change: c.change, fallback: fallback })
            }
            return rows
        }
        function test_restoreWhenTheControlCannotTakeTheFocus(data) {
            if (data.change)
                mouseClick(child("first"))
            const outside = child("outside")
            mouseClick(outside)
            if (data.change)
                data.change(fixture.firstLoader)
            else
                compare(fixture.memory.lastFocused, null)
            if (data.fallback)
                fixture.memory.fallback = fixture
            fixture.memory.restore()
            const expected = data.fallback ? fixture : outside
            verify(expected.activeFocus, "focus on " + root.Window.window.activeFocusItem)
            if (fixture.firstLoader.item)
                verify(!fixture.firstLoader.item.activeFocus)
        }
    }
}
