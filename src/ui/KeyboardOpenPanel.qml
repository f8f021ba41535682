import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Qt.labs.folderlistmodel
import Cartwheel.Ui

// The open panel where neither a desktop portal nor the platform offers one: one existing file,
// chosen by keyboard as well as by pointer. Tab goes from the file name to the list and on to
// the buttons; in the list the arrows move, Return opens a folder or takes the file, Backspace
// goes up a folder; a name or path typed in the field and Return take that file. Escape
// cancels.
Popup {
    id: panel

    property string title
    // "Message (*.z64 *.Z64 ...)", as OpenPanelOptions.nameFilters makes it; empty for any file.
    property list<string> nameFilters: []
    property url currentFolder
    // The folder the list shows: the start folder, then where the player went.
    property url shownFolder: currentFolder
    // Called with the chosen file's path: a function, for which QML has no property type.
    property var answered: null
    // The folder above the one shown, if there is one. A url has toString(), which Qt 6.4's
    // linter does not know of.
    readonly property url parentFolder: OpenPanelOptions.parentOf(shownFolder)
    readonly property bool hasParentFolder: parentFolder.toString() !== "" // qmllint disable type

    // The filter's words, shown whole, and its patterns.
    readonly property string filterText: nameFilters.length > 0
                                         ? nameFilters[0].replace(/ \([^)]*\)$/, "") : ""
    readonly property list<string> patterns: {
        if (nameFilters.length === 0)
            return ["*"]
        const globs = nameFilters[0].match(/\(([^)]*)\)$/)
        return globs ? globs[1].split(" ") : ["*"]
    }

    signal accepted()
    signal rejected()

    // Folders first, then the files the filter lets through.
    FolderListModel {
        id: folderModel
        folder: panel.shownFolder
        // Qt 6.4's linter takes list<string> and QStringList, the same type, for two.
        nameFilters: panel.patterns // qmllint disable type
        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        caseSensitive: false
    }

    objectName: "keyboardOpenPanel"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.openPanelWidth, (parent ? parent.width : Theme.openPanelWidth) - Theme.openPanelRoom)
    height: Math.min(Theme.openPanelHeight, (parent ? parent.height : Theme.openPanelHeight) - Theme.openPanelRoom)
    padding: Theme.dialogPadding

    T.Overlay.modal: Rectangle { color: Theme.modalDim }
    background: Rectangle {
        color: panel.palette.window
        border.color: Theme.hairline
        radius: Theme.cardRadius
    }

    Component.onCompleted: {
        const frame = contentItem.parent
        frame.Accessible.role = Accessible.Dialog
        frame.Accessible.name = Qt.binding(() => panel.title)
        frame.Accessible.description = Qt.binding(() => panel.filterText)
    }

    onOpened: {
        shownFolder = currentFolder
        nameField.text = ""
        files.currentIndex = -1
        nameField.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: if (answered) { answered = null; rejected() }

    // As FileDialog's: the panel closes unanswered.
    function reject() { close() }
    function folderPath() { return OpenPanelOptions.localPath(shownFolder) }
    function openFolder(folderUrl) {
        shownFolder = folderUrl
        files.currentIndex = -1
    }
    function up() {
        if (hasParentFolder)
            openFolder(parentFolder)
    }
    // Takes the file, or opens the folder, at `path` (absolute, or inside the folder shown).
    function take(path) {
        if (path === "")
            return
        const full = path.startsWith("/") ? path : folderPath() + "/" + path
        const kind = OpenPanelOptions.kindOf(full)
        if (kind === "folder") {
            openFolder(OpenPanelOptions.fileUrl(full))
            nameField.text = ""
        } else if (kind === "file") {
            const answer = answered
            answered = null
            close()
            accepted()
            if (answer)
                answer(full)
        } else {
            problem.text = UiTexts.noSuchFile(path)
        }
    }
    function takeCurrent() {
        const current = files.currentIndex
        if (current < 0)
            return
        if (folderModel.get(current, "fileIsDir"))
            openFolder(folderModel.get(current, "fileUrl"))
        else
            take(folderModel.get(current, "filePath"))
    }

    // A click on a row makes it current, and a file's name the one to take.
    function pointAt(index) {
        files.currentIndex = index
        files.forceActiveFocus(Qt.MouseFocusReason)
        nameField.text = folderModel.get(index, "fileIsDir") ? "" : folderModel.get(index, "fileName")
    }

    // The parts refer to each other by id, which makes this assignment immediate instead of
    // deferred; the style has no content of its own for the panel, so nothing is made twice.
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: Theme.controlSpacing

        Text {
            objectName: "panelTitle"
            width: parent.width
            text: panel.title
            font.pixelSize: Theme.headlineSize
            font.bold: true
            color: Theme.label
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            objectName: "filterText"
            width: parent.width
            visible: text !== ""
            text: panel.filterText
            font.pixelSize: Theme.bodySize
            color: Theme.label
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Row {
            width: parent.width
            spacing: Theme.controlSpacing
            PushButton {
                id: upButton
                objectName: "upFolder"
                text: UiTexts.upFolder
                enabled: panel.hasParentFolder
                onClicked: panel.up()
            }
            Text {
                objectName: "folderPath"
                width: parent.width - upButton.width - Theme.controlSpacing
                anchors.verticalCenter: upButton.verticalCenter
                text: OpenPanelOptions.localPath(panel.shownFolder)
                font.pixelSize: Theme.bodySize
                color: Theme.secondaryText
                elide: Text.ElideLeft
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        TextField {
            id: nameField
            objectName: "fileName"
            width: parent.width
            placeholderText: UiTexts.fileNamePlaceholder
            font.pixelSize: Theme.bodySize
            Accessible.name: UiTexts.fileNamePlaceholder
            onTextEdited: problem.text = ""
            onAccepted: panel.take(text.trim())
            Keys.onDownPressed: (event) => {
                files.forceActiveFocus(Qt.TabFocusReason)
                if (files.count > 0 && files.currentIndex < 0)
                    files.currentIndex = 0
            }
        }

        ListView {
            id: files
            objectName: "fileList"
            width: parent.width
            height: panel.availableHeight - y - buttons.height - problem.height - 2 * Theme.controlSpacing
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: UiTexts.fileListName
            model: folderModel
            onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            // Reached before the folder was read: the first entry is current once there is one.
            onCountChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
            Keys.onReturnPressed: panel.takeCurrent()
            Keys.onEnterPressed: panel.takeCurrent()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace) {
                    event.accepted = true
                    panel.up()
                }
            }

            Rectangle {
                anchors.fill: parent
                z: -1
                color: Theme.base
                radius: Theme.smallRadius
                border.width: files.activeFocus ? Theme.focusRingWidth : Theme.hairlineWidth
                border.color: files.activeFocus ? Theme.link : Theme.buttonEdge
            }

            delegate: Rectangle {
                id: row
                required property int index
                required property string fileName
                required property string filePath
                required property url fileUrl
                required property bool fileIsDir
                readonly property bool isFolder: fileIsDir
                width: ListView.view.width
                height: label.implicitHeight + Theme.rowPadding
                color: ListView.isCurrentItem ? Theme.accent : Theme.transparent
                Accessible.role: Accessible.ListItem
                Accessible.name: isFolder ? UiTexts.folderItem(fileName) : fileName
                Accessible.selected: ListView.isCurrentItem

                Text {
                    id: label
                    x: Theme.rowPadding
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * Theme.rowPadding
                    text: row.isFolder ? row.fileName + "/" : row.fileName
                    font.pixelSize: Theme.bodySize
                    color: Theme.white
                    elide: Text.ElideMiddle
                }
                // Qt 6.4's linter finds no id of the file from inside a delegate, so it is told
                // to pass the two lines that use one.
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.pointAt(row.index) // qmllint disable unqualified
                    onDoubleClicked: panel.takeCurrent() // qmllint disable unqualified
                }
            }
            onCurrentIndexChanged: if (currentItem && !folderModel.get(currentIndex, "fileIsDir"))
                                       nameField.text = folderModel.get(currentIndex, "fileName")
        }

        Text {
            id: problem
            objectName: "problem"
            width: parent.width
            visible: text !== ""
            font.pixelSize: Theme.bodySize
            color: Theme.orange
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Row {
            id: buttons
            anchors.right: parent.right
            spacing: Theme.controlSpacing
            PushButton {
                objectName: "cancel"
                text: UiTexts.cancel
                onClicked: panel.close()
            }
            PushButton {
                objectName: "open"
                text: UiTexts.openFile
                highlighted: true
                enabled: nameField.text.trim() !== ""
                         || (files.currentItem !== null && files.currentIndex >= 0)
                onClicked: nameField.text.trim() !== "" ? panel.take(nameField.text.trim())
                                                        : panel.takeCurrent()
            }
        }
    }
}
