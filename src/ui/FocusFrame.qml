import QtQuick
import Cartwheel.Ui

// The keyboard-focus ring of a text area: drawn round its box while `shown`.
Rectangle {
    property bool shown: false

    color: "transparent"
    radius: 4
    border.color: Theme.link
    border.width: 2
    visible: shown
}
