import QtQuick
import QtQuick.Controls.Fusion
import Cartwheel.Ui

// Offers a newer emulator release. Open exactly while `model.updateOffer` holds one; closing it
// clears that field.
QuestionDialog {
    id: dialog

    // The controller, or the tests' stand-in: see ContentView.
    required property var model
    // The release as it was when the question opened; "Update" installs this one. It is the
    // model's value as it stands, for which QML has no type name (a test's is a plain object).
    property var presentedRelease
    readonly property string presentedTag: presentedRelease ? presentedRelease.tag : ""
    property bool presentedKeepsCurrentCopy: false

    title: UiTexts.updateOfferTitle
    message: UiTexts.updateOfferMessage(presentedTag, presentedKeepsCurrentCopy)
    initialButton: updateButton

    function sync() {
        const offer = model.updateOffer
        const set = offer !== undefined && offer !== null
        if (set && !visible) {
            presentedRelease = offer
            presentedKeepsCurrentCopy = model.updateKeepsCurrentCopy
            open()
        } else if (!set && visible) {
            close()
        }
    }

    Connections {
        target: dialog.model
        function onUpdateOfferChanged() { dialog.sync() }
    }
    Component.onCompleted: sync()

    onClosed: model.updateOffer = undefined

    // Each answer's role: Qt 6.4's type information leaves out the roles that DialogButtonBox
    // takes from QPlatformDialogHelper, so the linter, which cannot find them, skips those lines.
    footer: DialogButtonBox {
        // The dialog's own rounded background shows through.
        background: null
        PushButton {
            id: updateButton
            objectName: "update"
            text: UiTexts.updateAnswer
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole // qmllint disable type
            onClicked: { dialog.model.installUpdate(dialog.presentedRelease); dialog.close() }
        }
        PushButton {
            objectName: "notNow"
            text: UiTexts.notNow
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            onClicked: dialog.close()
        }
    }
}
