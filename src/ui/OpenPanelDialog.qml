import QtQuick
import QtQuick.Dialogs
import Cartwheel.Ui

// OpenPanel's dialog: one existing file, over the window that asked.
FileDialog {
    // Called with the chosen file's path: a function, for which QML has no property type.
    property var answered: null

    fileMode: FileDialog.OpenFile
    modality: Qt.ApplicationModal

    onAccepted: {
        const answer = answered
        answered = null
        const path = OpenPanelOptions.localPath(selectedFile)
        if (answer && path.length > 0)
            answer(path)
    }
    onRejected: answered = null
}
