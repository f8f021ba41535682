import QtQuick
import Cartwheel.Ui

// The game's buttons, and how to give the emulator keyboard keys.
Item {
    id: card
    implicitHeight: stack.implicitHeight + 24
    implicitWidth: stack.implicitWidth + 24

    // One line of the list; written out rather than repeated from a model, which would load
    // Qt's model machinery for five fixed lines.
    component ControlLine: Text {
        width: parent.width
        font.pixelSize: Theme.captionSize
        lineHeightMode: Theme.captionLineMode
        lineHeight: Theme.captionLineHeight
        color: Theme.label
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ContinuousRect {
        objectName: "controlsFill"
        anchors.fill: parent
        radius: 10
        color: Theme.whiteAt(0.06)
    }

    Column {
        id: stack
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6

        Text {
            objectName: "controlsTitle"
            text: "Controls"
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ControlLine { objectName: "controlLine0"; text: "A: jump. Press A against a wall to wall jump." }
        ControlLine { objectName: "controlLine1"; text: "C-Up / C-Down: change camera distance." }
        ControlLine { objectName: "controlLine2"; text: "Torso: hold A for double and triple jumps." }
        ControlLine { objectName: "controlLine3"; text: "Arms: B spin attack; spin in the air to hover." }
        ControlLine { objectName: "controlLine4"; text: "Fullbody: Z crouch; Z + C-Left kick." }

        Rectangle {
            width: parent.width
            implicitHeight: 1
            color: Theme.whiteAt(0.15)
        }

        Text {
            objectName: "controlsAdvice"
            width: parent.width
            text: "Ares does not come with preset keyboard keys. In Ares, open Settings, then Input, to assign keys to the N64 buttons once. A USB or Bluetooth game controller works too: map it in the same place."
            font.pixelSize: Theme.captionSize
            lineHeightMode: Theme.captionLineMode
            lineHeight: Theme.captionLineHeight
            color: Theme.whiteAt(0.7)
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
