import QtQuick
import QtTest
import Cartwheel.Ui

// The window's own open panel by pointer and by keyboard, over folders made for this run
// (tst_ui.cpp hands over their path as openPanelFixture): the top one holds one folder and a
// text file, the folder two QML files and another text file. The filter lets the QML files
// through and hides the text files.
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

        property KeyboardOpenPanel panel
        property var chosen: []
        // A context property of tst_ui.cpp's, which the linter cannot see.
        readonly property string topFolder: openPanelFixture // qmllint disable unqualified
        readonly property string folderName: "Homebrew Spiele \u00dc"
        readonly property string inner: topFolder + "/" + folderName
        readonly property list<string> innerFiles: ["Alpha.qml", "B\u00e9ta two.qml"]

        function init() {
            chosen = []
            panel = createTemporaryObject(panelComponent, root)
            panel.title = "Choose a file"
            panel.nameFilters = ["QML files (*.qml)"]
            panel.currentFolder = OpenPanelOptions.fileUrl(topFolder)
            panel.answered = path => { chosen = chosen.concat([path]) }
            panel.open()
            tryVerify(() => panel.opened && shows(topFolder, [folderName]), testPatienceMs,
                      "the panel over the top folder")
        }

        function list() { return findChild(panel.contentItem, "fileList") }
        function nameField() { return findChild(panel.contentItem, "fileName") }
        function shownPath() { return OpenPanelOptions.localPath(panel.shownFolder) }
        function names() {
            const files = list()
            let listed = []
            for (let i = 0; i < files.count; ++i)
                listed.push(files.model.get(i, "fileName"))
            return listed
        }
        // The panel shows `folder`, and in it exactly `expected`, in that order.
        function shows(folder, expected) {
            return shownPath() === folder && JSON.stringify(names()) === JSON.stringify(expected)
        }
        function row(fileName) {
            const files = list()
            for (let i = 0; i < files.count; ++i) {
                if (files.model.get(i, "fileName") === fileName) {
                    // Laid out at once, not at the next frame: a wait for a frame waits its
                    // whole five seconds when nothing is left to draw.
                    files.positionViewAtIndex(i, ListView.Contain)
                    files.forceLayout()
                    const item = files.itemAtIndex(i)
                    verify(item, "no item for the row " + fileName)
                    return { index: i, item: item }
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
            const folder = row(folderName)
            mouseClick(folder.item)
            compare(list().currentIndex, folder.index)
            compare(nameField().text, "")
            mouseDoubleClickSequence(folder.item)
            tryVerify(() => shows(inner, innerFiles), testPatienceMs, "the inner folder's files")

            const file = row("Alpha.qml")
            mouseClick(file.item)
            compare(list().currentIndex, file.index)
            compare(nameField().text, "Alpha.qml")
            verify(list().activeFocus)
            mouseDoubleClickSequence(file.item)
            tryVerify(() => !panel.visible, testPatienceMs)
            compare(chosen, [inner + "/Alpha.qml"])
        }

        // Return on the current row opens a folder or takes a file; Backspace goes up.
        function test_keyboard() {
            list().forceActiveFocus(Qt.TabFocusReason)
            compare(list().currentIndex, 0)
            keyClick(Qt.Key_Return)
            tryVerify(() => shows(inner, innerFiles), testPatienceMs, "the inner folder's files")
            compare(chosen, [])

            keyClick(Qt.Key_Backspace)
            tryVerify(() => shows(topFolder, [folderName]), testPatienceMs, "the top folder again")
            list().currentIndex = 0
            keyClick(Qt.Key_Return)
            tryVerify(() => shows(inner, innerFiles), testPatienceMs, "the inner folder's files")

            const file = row(innerFiles[1])
            list().currentIndex = file.index
            compare(nameField().text, innerFiles[1])
            keyClick(Qt.Key_Return)
            tryVerify(() => !panel.visible, testPatienceMs)
            compare(chosen, [inner + "/" + innerFiles[1]])
        }
    }
}
