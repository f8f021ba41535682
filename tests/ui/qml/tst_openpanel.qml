import QtQuick
import QtTest
import Cartwheel.Ui

// The window's own open panel by pointer and by keyboard, over this test's own folders: tests/ui
// holds the folder qml/ and no QML file, qml/ holds this file and its neighbours.
Item {
    id: root
    width: 480
    height: 600

    Component {
        id: panelComponent
        KeyboardOpenPanel {}
    }

    TestCase {
        name: "KeyboardOpenPanel"
        when: windowShown

        property var panel
        property var chosen: []

        function init() {
            chosen = []
            panel = createTemporaryObject(panelComponent, root)
            panel.title = "Choose a file"
            panel.nameFilters = ["QML files (*.qml)"]
            panel.currentFolder = Qt.resolvedUrl("..")
            panel.answered = path => { chosen = chosen.concat([path]) }
            panel.open()
            tryVerify(() => panel.opened && list().count === 1, testPatienceMs, "the panel over tests/ui")
        }

        function list() { return findChild(panel.contentItem, "fileList") }
        function nameField() { return findChild(panel.contentItem, "fileName") }
        function shownPath() { return OpenPanelOptions.localPath(panel.shownFolder) }
        function row(fileName) {
            const files = list()
            for (let i = 0; i < files.count; ++i) {
                if (files.model.get(i, "fileName") === fileName) {
                    files.positionViewAtIndex(i, ListView.Contain)
                    waitForRendering(files)
                    return { index: i, item: files.itemAtIndex(i) }
                }
            }
            fail("no row " + fileName + " in " + shownPath())
        }

        function test_buttons() {
            compare(findChild(panel.contentItem, "cancel").text, "Cancel")
            compare(findChild(panel.contentItem, "open").text, "Open")
        }

        // A click makes a row current and puts a file's name, never a folder's, in the field;
        // a double click opens the folder or takes the file.
        function test_pointer() {
            const folder = row("qml")
            mouseClick(folder.item)
            compare(list().currentIndex, folder.index)
            compare(nameField().text, "")
            mouseDoubleClickSequence(folder.item)
            tryVerify(() => shownPath().endsWith("/tests/ui/qml") && list().count > 1, testPatienceMs)

            const file = row("FakeModel.qml")
            mouseClick(file.item)
            compare(list().currentIndex, file.index)
            compare(nameField().text, "FakeModel.qml")
            verify(list().activeFocus)
            mouseDoubleClickSequence(file.item)
            tryVerify(() => !panel.visible, testPatienceMs)
            compare(chosen.length, 1)
            verify(chosen[0].endsWith("/tests/ui/qml/FakeModel.qml"), chosen[0])
        }

        // Return on the current row opens a folder or takes a file; Backspace goes up.
        function test_keyboard() {
            list().forceActiveFocus(Qt.TabFocusReason)
            compare(list().currentIndex, 0)
            keyClick(Qt.Key_Return)
            tryVerify(() => shownPath().endsWith("/tests/ui/qml") && list().count > 1, testPatienceMs)
            compare(chosen, [])

            keyClick(Qt.Key_Backspace)
            tryVerify(() => shownPath().endsWith("/tests/ui") && list().count === 1, testPatienceMs)
            list().currentIndex = 0
            keyClick(Qt.Key_Return)
            tryVerify(() => shownPath().endsWith("/tests/ui/qml") && list().count > 1, testPatienceMs)

            const file = row("tst_openpanel.qml")
            list().currentIndex = file.index
            compare(nameField().text, "tst_openpanel.qml")
            keyClick(Qt.Key_Return)
            tryVerify(() => !panel.visible, testPatienceMs)
            compare(chosen.length, 1)
            verify(chosen[0].endsWith("/tests/ui/qml/tst_openpanel.qml"), chosen[0])
        }
    }
}
