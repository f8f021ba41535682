import QtQuick
import QtQuick.Controls.Fusion
import Cartwheel.Ui

// Asks before deleting everything. Open exactly while `model.confirmReset` is true; closing it
// sets the field back to false.
QuestionDialog {
    id: dialog

    // The controller, or the tests' stand-in: see ContentView.
    required property var model

    title: UiTexts.resetTitle
    message: UiTexts.resetMessage
    // Return on its own must not delete anything.
    initialButton: cancelButton

    function sync() {
        if (model.confirmReset && !visible)
            open()
        else if (!model.confirmReset && visible)
            close()
    }

    Connections {
        target: dialog.model
        function onConfirmResetChanged() { dialog.sync() }
    }
    Component.onCompleted: sync()

    onClosed: model.confirmReset = false

    // Each answer's role: Qt 6.4's type information leaves out the roles that DialogButtonBox
    // takes from QPlatformDialogHelper, so the linter, which cannot find them, skips those lines.
    footer: DialogButtonBox {
        // The dialog's own rounded background shows through.
        background: null
        PushButton {
            objectName: "delete"
            text: UiTexts.deleteEverything
            destructive: true
            DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable type
            onClicked: { dialog.model.reset(); dialog.close() }
        }
        PushButton {
            id: cancelButton
            objectName: "cancel"
            text: UiTexts.cancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            onClicked: dialog.close()
        }
    }
}
