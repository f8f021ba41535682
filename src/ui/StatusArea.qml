import QtQuick
import QtQuick.Layouts
import Cartwheel.Ui

// Progress of the running fetch or start: bar, stage, sizes and speed, and Cancel while the
// work can be cancelled. The view shows it while that work runs.
ColumnLayout {
    id: root

    // The controller, or the tests' stand-in: see ContentView.
    required property var model
    readonly property alias cancelButton: cancelButton
    readonly property bool fractionKnown: model.fraction !== undefined && model.fraction !== null

    spacing: Theme.smallSpacing

    SlimProgressBar {
        objectName: "progressBar"
        Layout.fillWidth: true
        indeterminate: !root.fractionKnown
        value: root.fractionKnown ? root.model.fraction : 0
        Accessible.name: root.model.stageLabel
        Accessible.description: root.spokenProgress
    }

    // The bar's level is its value; its description says it in words, with the sizes and speed,
    // and changes at most once a second, so that a screen reader is not kept talking by the
    // reports that come several times a second.
    readonly property string progressText:
        [fractionKnown ? Math.floor(model.fraction * 100) + "%" : "", model.detailLine]
        .filter(part => part !== "").join(", ")
    property string spokenProgress
    Component.onCompleted: spokenProgress = progressText
    onProgressTextChanged: {
        if (speakLater.running)
            return
        spokenProgress = progressText
        speakLater.start()
    }
    Timer {
        id: speakLater
        interval: 1000
        onTriggered: {
            if (root.spokenProgress === root.progressText)
                return
            root.spokenProgress = root.progressText
            start()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.controlSpacing

        Text {
            objectName: "stageText"
            text: root.model.stageLabel
            font.pixelSize: Theme.captionSize
            font.bold: true
            color: Theme.label
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "detailText"
            text: root.model.detailLine
            font.pixelSize: Theme.captionSize
            color: Theme.captionText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    PushButton {
        id: cancelButton
        objectName: "cancelButton"
        Layout.alignment: Qt.AlignHCenter
        visible: root.model.canCancel
        text: UiTexts.cancel
        onClicked: root.model.cancelTask()
    }
}
