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
    padding: Theme.togglePadding
    topPadding: Theme.toggleVerticalPadding
    bottomPadding: Theme.toggleVerticalPadding
    spacing: Theme.smallSpacing
    font.pixelSize: Theme.bodySize
    Accessible.name: text

    readonly property color edge: Theme.toggleEdge

    indicator: Rectangle {
        objectName: "box"
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: Theme.smallRadius
        color: control.checked ? (control.down ? Theme.defaultButtonPressed : Theme.accent)
                               : (control.down ? Theme.togglePressed : Theme.transparent)
        border.width: control.checked ? 0 : Theme.toggleEdgeWidth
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
            anchors.margins: -Theme.focusRingGap
            radius: Theme.toggleRingRadius
            color: Theme.transparent
            border.color: Theme.link
            border.width: Theme.focusRingWidth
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
