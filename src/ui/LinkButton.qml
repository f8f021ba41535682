import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// A text-only button in the link colour, without a bezel.
T.AbstractButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    property int pixelSize: Theme.bodySize
    // Off where Return belongs to a default button instead (Space still presses the link).
    property bool pressesOnReturn: true
    // The height that takes clicks, at least; the text is centred in it and looks the same.
    property real hitHeight: 0

    focusPolicy: Qt.StrongFocus
    padding: 0
    topPadding: Math.max(0, (hitHeight - contentItem.implicitHeight) / 2)
    bottomPadding: topPadding
    font.pixelSize: pixelSize
    // A link, unless it is a button drawn as one (the footer's); Qt Quick Controls would
    // announce either as a push button.
    property int announcedRole: Accessible.Link
    Accessible.role: announcedRole
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: (event) => { event.accepted = pressesOnReturn; if (pressesOnReturn) control.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = pressesOnReturn; if (pressesOnReturn) control.clicked() }

    contentItem: Text {
        objectName: control.objectName !== "" ? control.objectName + "Text" : ""
        text: control.text
        font: control.font
        color: control.enabled ? Theme.link : Theme.disabledLabel
        opacity: control.down ? 0.7 : 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        // Only the keyboard focus is drawn: a thin ring around the text.
        color: Theme.transparent
        border.color: Theme.accent
        border.width: control.visualFocus ? Theme.thinRingWidth : 0
        radius: Theme.thinRingRadius
        x: -Theme.focusRingGap
        y: control.topPadding - Theme.thinRingWidth
        width: control.width + 2 * Theme.focusRingGap
        height: control.availableHeight + 2 * Theme.thinRingWidth
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
