import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Cartwheel.Ui

// The About sheet: a modal frame over the window holding a fresh About view each time it opens.
Popup {
    id: aboutSheet

    // The desktop actions, or the tests' stand-in: see ContentView.
    required property var desktop

    objectName: "aboutSheet"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Theme.sheetWidth
    padding: 0
    // Named by the view's title and described by its first paragraph; like the questions'
    // frame, the sheet's own is in the tree only with a role.
    Component.onCompleted: {
        const frame = contentItem.parent
        const view = contentItem as Loader
        frame.Accessible.role = Accessible.Dialog
        frame.Accessible.name = Qt.binding(() => view.item ? (view.item as AboutView).title : "")
        frame.Accessible.description =
            Qt.binding(() => view.item ? (view.item as AboutView).summary : "")
    }

    T.Overlay.modal: Rectangle { color: Theme.modalDim }

    background: Rectangle {
        color: aboutSheet.palette.window
        border.color: Theme.hairline
        radius: Theme.cardRadius
    }

    // A new view each time the sheet opens. Qt 6.4's linter finds no id of the file from inside
    // a component, so it is told to pass the two lines that use one.
    contentItem: Loader {
        focus: true
        active: aboutSheet.visible
        sourceComponent: AboutView {
            focus: true
            desktop: aboutSheet.desktop // qmllint disable unqualified
            onDismiss: aboutSheet.close() // qmllint disable unqualified
        }
    }
}
