import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// The main button's look: a bold white title on a green rounded panel that darkens while
// pressed. It stretches to the width it is given.
T.Button {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    focusPolicy: Qt.StrongFocus
    leftPadding: 0
    rightPadding: 0
    topPadding: Theme.mainButtonVerticalPadding
    bottomPadding: Theme.mainButtonVerticalPadding
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
    font.pixelSize: Theme.mainButtonTitleSize
    font.bold: true
    Accessible.name: text
    // Qt Quick 6.4 gives a push button no press action of its own.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: (event) => { event.accepted = true; control.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.clicked() }

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.white
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        implicitWidth: 0
        implicitHeight: 0

        ContinuousRect {
            objectName: "panel"
            anchors.fill: parent
            radius: Theme.mainButtonRadius
            color: control.down ? Theme.mainButtonPressed : Theme.mainButtonFill
        }
        // Keyboard focus only; a click leaves no ring.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -Theme.focusRingGap
            radius: Theme.mainButtonRadius + Theme.focusRingGap
            color: Theme.transparent
            border.color: Theme.accent
            border.width: Theme.focusRingWidth
            visible: control.visualFocus
        }
    }
}
