import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Cartwheel.Ui

// An alert: a title, a message and the answers in the footer's button box. Escape answers with
// the cancel role. Each answer closes the dialog itself after acting, so an answer always runs
// while the question's model field still holds what was asked.
Dialog {
    id: dialog

    property string message
    // The button that has the keyboard focus when the question opens.
    property Item initialButton

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(Theme.questionWidth, (parent ? parent.width : Theme.questionWidth) - Theme.questionRoom)
    padding: Theme.dialogPadding
    topPadding: Theme.questionTopPadding

    // A plain text: a Label would be announced as a label whatever its role says.
    header: Text {
        text: dialog.title
        font.pixelSize: Theme.headlineSize
        font.bold: true
        color: Theme.label
        wrapMode: Text.Wrap
        leftPadding: Theme.dialogPadding
        rightPadding: Theme.dialogPadding
        topPadding: Theme.dialogPadding
        bottomPadding: Theme.questionTopPadding
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    contentItem: Label {
        objectName: "message"
        text: dialog.message
        font.pixelSize: Theme.bodySize
        color: Theme.label
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    T.Overlay.modal: Rectangle { color: Theme.modalDim }

    background: Rectangle {
        color: dialog.palette.window
        border.color: Theme.hairline
        radius: Theme.cardRadius
    }

    // A screen reader names the dialog by its title and reads its message as its
    // description. Qt 6.4 leaves the popup's own frame (which holds the title, the message and
    // the buttons) out of the tree unless it is given a role.
    Component.onCompleted: {
        const frame = contentItem.parent
        frame.Accessible.role = Accessible.Dialog
        frame.Accessible.name = Qt.binding(() => dialog.title)
        frame.Accessible.description = Qt.binding(() => dialog.message)
    }

    // The ring shows where Return goes each time the question opens: the button may still hold
    // the focus from the last time, for the reason it had then.
    onOpened: {
        if (!initialButton)
            return
        initialButton.forceActiveFocus(Qt.TabFocusReason)
        initialButton.focusReason = Qt.TabFocusReason
    }
}
