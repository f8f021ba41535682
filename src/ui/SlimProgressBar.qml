import QtQuick
import QtQuick.Controls.Fusion
import Cartwheel.Ui

// A thin linear bar: filled to its value, or a sweeping segment while indeterminate.
ProgressBar {
    id: control

    from: 0
    to: 1
    padding: 0

    background: Rectangle {
        implicitWidth: Theme.progressBarWidth
        implicitHeight: Theme.progressBarHeight
        radius: Theme.progressBarHeight / 2
        color: Theme.progressTrack
    }

    contentItem: Item {
        implicitWidth: Theme.progressBarWidth
        implicitHeight: Theme.progressBarHeight
        clip: true

        Rectangle {
            visible: !control.indeterminate
            width: control.visualPosition * parent.width
            height: parent.height
            radius: Theme.progressBarHeight / 2
            color: Theme.accent
        }

        Rectangle {
            visible: control.indeterminate
            width: control.availableWidth * 0.3
            height: parent.height
            radius: Theme.progressBarHeight / 2
            color: Theme.accent
            NumberAnimation on x {
                running: control.indeterminate && control.visible
                from: -control.availableWidth * 0.3
                to: control.width
                duration: 1200
                loops: Animation.Infinite
                easing.type: Easing.InOutQuad
            }
        }
    }
}
