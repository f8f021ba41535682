import QtQuick
import Cartwheel.Ui

// The robot emblem, drawn from shapes so it stays sharp at any scale. Each layer is centred in
// the 110 × 130 frame and then moved by its offset.
Item {
    id: icon
    implicitWidth: 110
    implicitHeight: 130
    width: 110
    height: 130

    Accessible.role: Accessible.Graphic
    Accessible.name: UiTexts.robotEmblem

    component Layer: Item {
        property real dx: 0
        property real dy: 0
        x: (parent.width - width) / 2 + dx
        y: (parent.height - height) / 2 + dy
    }

    // Antenna stalk: from inside the ball down into the head.
    Layer {
        objectName: "antennaStalk"
        width: 4; height: 20; dy: -49
        Rectangle { anchors.fill: parent; color: Theme.gray; antialiasing: true }
    }
    // Antenna ball.
    Layer {
        width: 10; height: 10; dy: -60
        Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.yellow; antialiasing: true }
    }
    // Head.
    Layer {
        width: 90; height: 80
        ContinuousRect {
            anchors.fill: parent
            radius: 22
            // Top to bottom.
            color: Theme.robotHeadTop
            fillBottomColor: Theme.robotHeadBottom
        }
    }
    // Face plate.
    Layer {
        width: 70; height: 36; dy: -6
        ContinuousRect { anchors.fill: parent; radius: 14; color: Theme.robotFace }
    }
    // Eyes: two circles 18 apart, the row centred.
    Layer {
        width: 14 + 18 + 14; height: 14; dy: -6
        Rectangle { x: 0; width: 14; height: 14; radius: 7; color: Theme.green; antialiasing: true }
        Rectangle { x: 32; width: 14; height: 14; radius: 7; color: Theme.green; antialiasing: true }
    }
    // Chest bolt: a filled lightning bolt the size of a 14-point symbol.
    Layer {
        width: 11; height: 15; dy: 25
        PaintedPath {
            anchors.fill: parent
            fillColor: Theme.yellow
            path: "M 7.2 0 L 0.4 8.6 L 4.9 8.6 L 3.6 15 L 10.6 6.1 L 6.1 6.1 L 7.2 0 Z"
        }
    }
}
