import QtQuick
import QtQuick.Controls
import Cartwheel.Ui

// Offers a newer emulator release. Open exactly while `model.updateOffer` holds one; closing it
// clears that field.
QuestionDialog {
    id: dialog

    required property var model
    property string presentedTag

    title: UiTexts.updateOfferTitle
    message: UiTexts.updateOfferMessage(presentedTag)
    initialButton: updateButton

    function sync() {
        const offer = model.updateOffer
        const set = offer !== undefined && offer !== null
        if (set && !visible) {
            presentedTag = offer.tag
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

    footer: DialogButtonBox {
        PushButton {
            id: updateButton
            objectName: "update"
            text: "Update"
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            // Installs the offer the model holds, so it runs before closing clears it.
            onClicked: { dialog.model.installOfferedUpdate(); dialog.close() }
        }
        PushButton {
            objectName: "notNow"
            text: "Not now"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
    }
}
