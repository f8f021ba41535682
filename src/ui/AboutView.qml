import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Cartwheel.Ui

// Whose the game is, where it and the emulator come from, and the emulator's licence.
// Return presses Close, the sheet's default button, wherever the focus is.
FocusScope {
    id: root

    // The desktop actions, or the tests' stand-in: see ContentView.
    required property var desktop
    property string isc: UiTexts.aresLicense
    signal dismiss()

    // The licence for the screen: the lines of each paragraph joined with spaces, so they
    // reflow to the box. Each line break becomes one space, so positions match `isc` and a
    // copy can hand out the original text.
    readonly property string reflowedLicense: isc.replace(/([^\n])\n(?=[^\n])/g, "$1 ")
    // A host name with its hyphens bound to the next letter, so a line never breaks inside it.
    function unbreakable(host) { return host.replace(/-/g, "-\u2060") }

    // The sheet as a screen reader tells it: its title, then its first paragraph.
    readonly property string title: aboutTitle.text
    readonly property string summary: aboutGame.text

    width: Theme.sheetWidth
    implicitWidth: Theme.sheetWidth
    implicitHeight: stack.implicitHeight + 2 * Theme.sheetPadding

    function copyLicense(start, end) {
        if (start === end)
            return
        heldLicense.select(start, end)
        heldLicense.copy()
    }

    Keys.onReturnPressed: (event) => { event.accepted = true; root.dismiss() }
    Keys.onEnterPressed: (event) => { event.accepted = true; root.dismiss() }

    ColumnLayout {
        id: stack
        x: Theme.sheetPadding
        y: Theme.sheetPadding
        width: root.width - 2 * Theme.sheetPadding
        spacing: Theme.sheetSpacing

        Text {
            id: aboutTitle
            objectName: "aboutTitle"
            Layout.fillWidth: true
            text: UiTexts.aboutTitle
            font.pixelSize: Theme.title2Size
            font.bold: true
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            id: aboutGame
            objectName: "aboutGame"
            Layout.fillWidth: true
            text: UiTexts.aboutGame
            font.pixelSize: Theme.bodySize
            color: Theme.label
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        LinkButton {
            objectName: "gamePageLink"
            visible: root.desktop.gamePageLabel !== ""
            text: root.desktop.gamePageLabel
            pressesOnReturn: false
            onClicked: root.desktop.openGamePage()
        }

        Text {
            objectName: "aboutAres"
            Layout.fillWidth: true
            readonly property string sentence: UiTexts.aboutAres(root.desktop.aresSiteLabel)
            text: sentence.replace(root.desktop.aresSiteLabel, root.unbreakable(root.desktop.aresSiteLabel))
            Accessible.role: Accessible.StaticText
            Accessible.name: sentence
            font.pixelSize: Theme.bodySize
            color: Theme.label
            wrapMode: Text.Wrap
        }

        LinkButton {
            objectName: "aresSiteLink"
            visible: root.desktop.aresSiteLabel !== ""
            text: root.desktop.aresSiteLabel
            pressesOnReturn: false
            onClicked: root.desktop.openAresSite()
        }

        Text {
            objectName: "licenseTitle"
            Layout.fillWidth: true
            text: UiTexts.aresLicenseTitle
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ScrollView {
            id: licenseScroll
            objectName: "licenseScroll"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.licenseBoxHeight
            contentWidth: availableWidth
            clip: true
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            background: FocusFrame { shown: licenseText.activeFocus }

            TextEdit {
                id: licenseText
                objectName: "licenseText"
                width: licenseScroll.availableWidth - Theme.scrollBarRoom - Theme.licenseInset
                x: Theme.licenseInset
                text: root.reflowedLicense
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                persistentSelection: true
                wrapMode: TextEdit.Wrap
                font.family: Theme.monoFamily
                font.pixelSize: Theme.monoSize
                color: Theme.label
                selectionColor: Theme.accent
                selectedTextColor: Theme.white
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.readOnly: true
                Accessible.multiLine: true
                Accessible.name: UiTexts.aresLicenseTitle
                // Copies from the licence as held, not from its reflowed lines.
                Keys.onPressed: (event) => {
                    if (event.matches(StandardKey.Copy)) {
                        event.accepted = true
                        root.copyLicense(selectionStart, selectionEnd)
                    }
                }
            }
        }
        // The held licence, never shown: copying goes through it.
        TextEdit {
            id: heldLicense
            visible: false
            Layout.preferredWidth: 0
            Layout.preferredHeight: 0
            text: root.isc
            readOnly: true
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            PushButton {
                id: closeButton
                objectName: "closeButton"
                text: UiTexts.closeSheet
                highlighted: true
                focus: true
                onClicked: root.dismiss()
            }
        }
    }
}
