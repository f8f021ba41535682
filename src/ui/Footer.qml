import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cartwheel.Ui

// The secondary controls: the full-screen setting, the small link buttons and which emulator
// copy is in use.
ColumnLayout {
    id: root

    required property var model
    required property var desktop
    readonly property bool idle: model.stage === AppModel.Stage.Idle
    readonly property string versionLine: model.aresVersion !== undefined && model.aresVersion !== null
                                          ? "Ares " + UiTexts.shownTag(model.aresVersion)
                                          : model.usingExternalAres ? UiTexts.usingExistingAres
                                                                    : ""
    signal aboutRequested()

    spacing: 8

    Toggle {
        objectName: "fullscreenToggle"
        Layout.alignment: Qt.AlignHCenter
        text: "Fullscreen"
        checked: root.model.fullscreen
        onToggled: root.model.fullscreen = checked
    }

    RowLayout {
        id: links
        // Each link takes clicks over 24 px, more than its line of text; the row overlaps its
        // neighbours' gaps by the difference, so the links sit where their text alone would.
        readonly property real slack: (height - showInFinder.contentItem.implicitHeight) / 2
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: -slack
        Layout.bottomMargin: -slack
        spacing: 14

        LinkButton {
            id: showInFinder
            objectName: "showInFinder"
            text: UiTexts.showSupportFolder
            pixelSize: Theme.captionSize
            hitHeight: 24
            onClicked: root.desktop.showSupportFolder()
        }
        LinkButton {
            objectName: "checkForUpdate"
            text: "Check for a newer Ares"
            pixelSize: Theme.captionSize
            hitHeight: 24
            enabled: root.idle
            onClicked: root.model.checkForUpdate()
        }
        LinkButton {
            objectName: "reset"
            text: "Reset"
            pixelSize: Theme.captionSize
            hitHeight: 24
            enabled: root.idle
            onClicked: root.model.confirmReset = true
        }
        LinkButton {
            objectName: "about"
            text: "About"
            pixelSize: Theme.captionSize
            hitHeight: 24
            onClicked: root.aboutRequested()
        }
    }

    Text {
        objectName: "versionLine"
        Layout.alignment: Qt.AlignHCenter
        visible: root.versionLine !== ""
        text: root.versionLine
        font.pixelSize: Theme.caption2Size
        color: Theme.whiteAt(0.4)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
