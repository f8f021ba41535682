import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// A check box that reads on the dark backdrop: unchecked is an empty square with a light edge,
// checked is filled with the accent colour and carries a white tick.
T.CheckBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    focusPolicy: Qt.StrongFocus
    padding: 4
    topPadding: Theme.toggleVerticalPadding
    bottomPadding: Theme.toggleVerticalPadding
    spacing: 6
    font.pixelSize: Theme.bodySize
    Accessible.name: text

    // Well over 3:1 against the backdrop, so the empty box is plain to see.
    readonly property color edge: Theme.whiteAt(0.6)

    indicator: Rectangle {
        objectName: "box"
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 4
        color: control.checked ? (control.down ? Theme.defaultButtonPressed : Theme.accent)
                               : (control.down ? Theme.whiteAt(0.12) : "transparent")
        border.width: control.checked ? 0 : 1.5
        border.color: control.edge
        opacity: control.enabled ? 1 : 0.4

        PaintedPath {
            objectName: "tick"
            anchors.fill: parent
            visible: control.checked
            strokeColor: Theme.white
            strokeWidth: 2
            path: "M 4 8.5 L 7 11.5 L 12.5 5"
        }

        // Keyboard focus only.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 6
            color: "transparent"
            border.color: Theme.link
            border.width: 2
            visible: control.visualFocus
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? Theme.label : Theme.disabledLabel
        verticalAlignment: Text.AlignVCenter
    }
}
