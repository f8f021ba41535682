import QtQuick
import QtQuick.Controls.Fusion
import Cartwheel.Ui

// Asks whether to use the emulator already in an Applications folder instead of downloading.
// Open exactly while `model.offerExternal` holds a location; closing it clears that field.
QuestionDialog {
    id: dialog

    // The controller, or the tests' stand-in: see ContentView.
    required property var model
    // The location as it was when the question opened; the answers use this one.
    property string presentedPath
    property bool answered: false

    title: UiTexts.externalOfferTitle
    message: UiTexts.externalOfferMessage(presentedPath)
    initialButton: useButton

    function sync() {
        const offer = model.offerExternal
        const set = offer !== undefined && offer !== null
        if (set && !visible) {
            presentedPath = UiTexts.plainPath(offer)
            answered = false
            open()
        } else if (!set && visible) {
            // Cleared elsewhere: that is no answer, so pendingROM stays.
            answered = true
            close()
        }
    }
    function answer(action) {
        answered = true
        action()
        close()
    }

    Connections {
        target: dialog.model
        function onOfferExternalChanged() { dialog.sync() }
    }
    Component.onCompleted: sync()

    onClosed: {
        // Escape is the cancel answer.
        if (!answered)
            model.dismissExternalOffer()
        model.offerExternal = undefined
    }

    // Each answer's role: Qt 6.4's type information leaves out the roles that DialogButtonBox
    // takes from QPlatformDialogHelper, so the linter, which cannot find them, skips those lines.
    footer: DialogButtonBox {
        // The dialog's own rounded background shows through.
        background: null
        PushButton {
            id: useButton
            objectName: "useThatOne"
            text: UiTexts.useThatOne
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole // qmllint disable type
            onClicked: dialog.answer(() => dialog.model.useExistingAres(dialog.presentedPath))
        }
        PushButton {
            objectName: "downloadAres"
            text: UiTexts.downloadAres
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole // qmllint disable type
            onClicked: dialog.answer(() => dialog.model.downloadInsteadOfExternal())
        }
        PushButton {
            objectName: "cancel"
            text: UiTexts.cancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            // Closing unanswered is the cancel answer, the same as Escape.
            onClicked: dialog.close()
        }
    }
}
