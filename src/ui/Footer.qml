import QtQuick
import Cartwheel.Ui

// The secondary controls: the full-screen setting, the small link buttons and which emulator
// copy is in use.
Column {
    id: root

    // The controller and the desktop actions, or the tests' stand-ins: see ContentView.
    required property var model
    required property var desktop
    readonly property bool idle: model.stage === AppModel.Stage.Idle
    readonly property string versionLine: model.aresVersion !== undefined && model.aresVersion !== null
                                          ? UiTexts.aresVersionLine(model.aresVersion)
                                          : model.usingExternalAres ? UiTexts.usingExistingAres
                                                                    : ""
    signal aboutRequested()

    spacing: Theme.controlSpacing

    Toggle {
        objectName: "fullscreenToggle"
        width: Math.ceil(implicitWidth)
        x: Math.round((parent.width - width) / 2)
        text: UiTexts.fullscreen
        checked: root.model.fullscreen
        onToggled: root.model.fullscreen = checked
    }

    // Each link takes clicks over 24 px, more than its line of text; the row overlaps its
    // neighbours' gaps by the difference, so the links sit where their text alone would.
    Item {
        x: Math.round((parent.width - width) / 2)
        width: links.width
        height: links.height - 2 * links.slack

        Row {
            id: links
            readonly property real slack: (height - showInFinder.contentItem.implicitHeight) / 2
            y: -slack
            spacing: Theme.linkSpacing

            LinkButton {
                id: showInFinder
                objectName: "showInFinder"
                text: UiTexts.showSupportFolder
                pixelSize: Theme.captionSize
                hitHeight: Theme.linkHitHeight
                announcedRole: Accessible.Button
                width: Math.ceil(implicitWidth)
                onClicked: root.desktop.showSupportFolder()
            }
            LinkButton {
                objectName: "checkForUpdate"
                text: UiTexts.checkForUpdate
                pixelSize: Theme.captionSize
                hitHeight: Theme.linkHitHeight
                announcedRole: Accessible.Button
                width: Math.ceil(implicitWidth)
                enabled: root.idle
                onClicked: root.model.checkForUpdate()
            }
            LinkButton {
                objectName: "reset"
                text: UiTexts.resetLink
                pixelSize: Theme.captionSize
                hitHeight: Theme.linkHitHeight
                announcedRole: Accessible.Button
                width: Math.ceil(implicitWidth)
                enabled: root.idle
                onClicked: root.model.confirmReset = true
            }
            LinkButton {
                objectName: "about"
                text: UiTexts.aboutLink
                pixelSize: Theme.captionSize
                hitHeight: Theme.linkHitHeight
                announcedRole: Accessible.Button
                width: Math.ceil(implicitWidth)
                onClicked: root.aboutRequested()
            }
        }
    }

    Text {
        objectName: "versionLine"
        x: Math.round((parent.width - width) / 2)
        visible: root.versionLine !== ""
        text: root.versionLine
        font.pixelSize: Theme.caption2Size
        color: Theme.versionText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
