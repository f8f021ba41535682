import QtQuick
import Cartwheel.Ui

// The game's buttons, and how to give the emulator keyboard keys.
Item {
    id: card
    implicitHeight: stack.implicitHeight + 2 * Theme.controlsCardPadding
    implicitWidth: stack.implicitWidth + 2 * Theme.controlsCardPadding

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
        radius: Theme.cardRadius
        color: Theme.cardFill
    }

    Column {
        id: stack
        x: Theme.controlsCardPadding
        y: Theme.controlsCardPadding
        width: card.width - 2 * Theme.controlsCardPadding
        spacing: Theme.smallSpacing

        Text {
            objectName: "controlsTitle"
            text: UiTexts.controlsTitle
            font.pixelSize: Theme.headlineSize
            font.weight: Font.DemiBold
            color: Theme.label
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        ControlLine { objectName: "controlLine0"; text: UiTexts.controlLines[0] }
        ControlLine { objectName: "controlLine1"; text: UiTexts.controlLines[1] }
        ControlLine { objectName: "controlLine2"; text: UiTexts.controlLines[2] }
        ControlLine { objectName: "controlLine3"; text: UiTexts.controlLines[3] }
        ControlLine { objectName: "controlLine4"; text: UiTexts.controlLines[4] }

        Rectangle {
            width: parent.width
            implicitHeight: Theme.hairlineWidth
            color: Theme.hairline
        }

        Text {
            objectName: "controlsAdvice"
            width: parent.width
            text: UiTexts.controlsAdvice
            font.pixelSize: Theme.captionSize
            lineHeightMode: Theme.captionLineMode
            lineHeight: Theme.captionLineHeight
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
