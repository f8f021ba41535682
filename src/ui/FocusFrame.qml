import QtQuick
import Cartwheel.Ui

// The keyboard-focus ring of a text area: drawn round its box while `shown`.
Rectangle {
    property bool shown: false

    color: Theme.transparent
    radius: Theme.smallRadius
    border.color: Theme.link
    border.width: Theme.focusRingWidth
    visible: shown
}
