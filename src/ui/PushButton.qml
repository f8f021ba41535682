import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// The push button: a rounded fill with a hairline edge, lighter under the pointer and darker
// while pressed. `highlighted` marks the default button with the accent fill; `destructive`
// draws the title in red. Keyboard focus is a ring outside the button, apart from both marks.
// Return and Enter press it when it has the focus, as Space does.
T.Button {
    id: control

    property bool destructive: false

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    leftPadding: Theme.buttonHorizontalPadding
    rightPadding: Theme.buttonHorizontalPadding
    topPadding: Theme.buttonVerticalPadding
    bottomPadding: Theme.buttonVerticalPadding
    leftInset: 0
    rightInset: 0
    topInset: 0
    bottomInset: 0
    font.pixelSize: Theme.bodySize
    implicitWidth: Math.max(Theme.buttonMinimumWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: text
    // Qt Quick 6.4 gives a push button no press action of its own.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: (event) => { event.accepted = true; control.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.clicked() }

    contentItem: Text {
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: !control.enabled ? Theme.disabledButtonText
             : control.destructive ? Theme.red
             : Theme.white
    }

    background: Item {
        implicitHeight: Theme.buttonHeight

        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            radius: Theme.buttonRadius
            color: {
                if (!control.enabled)
                    return Theme.disabledButtonFill
                if (control.highlighted)
                    return control.down ? Theme.defaultButtonPressed : Theme.accent
                return control.down ? Theme.buttonPressed
                     : control.hovered ? Theme.buttonHover : Theme.buttonFill
            }
            border.width: Theme.hairlineWidth
            border.color: control.highlighted && control.enabled ? Theme.defaultButtonEdge
                                                                 : Theme.buttonEdge
        }
        // Keyboard focus only, outside the edge so it never reads as the default mark.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -Theme.focusRingGap
            radius: Theme.buttonRadius + Theme.focusRingGap
            color: Theme.transparent
            border.color: Theme.link
            border.width: Theme.focusRingWidth
            visible: control.visualFocus
        }
    }
}
