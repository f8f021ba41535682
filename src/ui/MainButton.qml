import QtQuick
import Cartwheel.Ui

// The big button and, before the first set-up, the hint of what it downloads.
Column {
    id: root

    // The controller, or the tests' stand-in: see ContentView.
    required property var model
    readonly property bool idle: model.stage === AppModel.Stage.Idle
    readonly property string title: idle ? (model.setupDone ? UiTexts.play : UiTexts.setUpAndPlay)
                                         : model.stageLabel
    property alias button: button

    spacing: Theme.smallSpacing

    BigGreenButtonStyle {
        id: button
        objectName: "mainButton"
        width: parent.width
        text: root.title
        enabled: root.idle
        onClicked: root.model.play()
    }

    Text {
        objectName: "hint"
        width: parent.width
        visible: !root.model.setupDone && root.idle
        text: UiTexts.setUpHint
        font.pixelSize: Theme.captionSize
        lineHeightMode: Theme.captionLineMode
        lineHeight: Theme.captionLineHeight
        color: Theme.captionText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
