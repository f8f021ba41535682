import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// The title row of a disclosure group: a triangle that turns down while open, and a label.
T.AbstractButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    checkable: true
    focusPolicy: Qt.StrongFocus
    padding: Theme.disclosurePadding
    spacing: Theme.smallSpacing
    font.pixelSize: Theme.bodySize
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Keys.onReturnPressed: (event) => { event.accepted = true; control.toggle(); control.toggled() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.toggle(); control.toggled() }

    contentItem: Row {
        spacing: control.spacing

        PaintedPath {
            width: 9
            height: 9
            anchors.verticalCenter: parent.verticalCenter
            rotation: control.checked ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 120 } }
            fillColor: Theme.disclosureMark
            path: "M 2 0 L 8 4.5 L 2 9 Z"
        }
        Text {
            text: control.text
            font: control.font
            color: Theme.label
        }
    }

    background: Rectangle {
        color: Theme.transparent
        border.color: Theme.accent
        border.width: control.visualFocus ? Theme.thinRingWidth : 0
        radius: Theme.thinRingRadius
    }
}
