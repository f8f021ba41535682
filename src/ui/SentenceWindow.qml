import QtQuick
import QtQuick.Window
import Cartwheel.Ui

// One sentence that keeps Cartwheel from starting, and the way out: Quit has the focus, so
// Return and Space press it, Tab stays on it, and Escape closes the window as well.
Window {
    id: window

    required property string sentence
    readonly property alias quitButton: quit

    title: UiTexts.windowTitle
    width: Theme.sentenceWindowWidth
    height: content.implicitHeight + 2 * content.anchors.margins
    visible: true
    color: Theme.sheet

    Shortcut {
        // The linter of this Qt does not know the StandardKey enumeration.
        sequences: [StandardKey.Cancel, StandardKey.Close, StandardKey.Quit] // qmllint disable unqualified
        onActivated: window.close()
    }

    Column {
        id: content

        anchors.fill: parent
        anchors.margins: Theme.sheetPadding
        spacing: Theme.sentenceSpacing

        Text {
            objectName: "sentence"
            width: parent.width
            text: window.sentence
            wrapMode: Text.Wrap
            color: Theme.label
            font.pixelSize: Theme.bodySize
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        PushButton {
            id: quit

            anchors.right: parent.right
            text: UiTexts.quit
            highlighted: true
            focus: true
            onClicked: window.close()
        }
    }
}
