import QtQuick
import QtQuick.Controls

// The default push button; Return and Enter press it when it has the focus, as Space does.
Button {
    id: control
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: (event) => { event.accepted = true; control.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.clicked() }
}
