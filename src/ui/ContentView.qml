import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cartwheel.Ui

// The window's view: the backdrop, the scrolling stack of everything, the About sheet and the
// three questions the controller raises. It shows the model's fields and calls its commands;
// its only state is whether the About sheet is open.
Item {
    id: root

    required property var model
    property var desktop: DesktopActions
    property bool showAbout: false

    // For tests and screenshots.
    readonly property alias scrollView: scroll
    readonly property alias stack: stack
    readonly property alias externalOfferDialog: externalOffer
    readonly property alias updateOfferDialog: updateOffer
    readonly property alias resetDialog: resetQuestion
    readonly property alias aboutSheet: aboutSheet

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.backdrop
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: stack.implicitHeight + 48
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            id: stack
            x: 24
            y: 24
            width: scroll.availableWidth - 48
            spacing: 14

            RobotIcon {
                objectName: "robotIcon"
                Layout.alignment: Qt.AlignHCenter
            }

            Text {
                objectName: "title"
                Layout.alignment: Qt.AlignHCenter
                text: "Rivvet!64"
                font.family: Theme.roundedFamily
                font.pixelSize: 30
                font.weight: Font.ExtraBold
                color: Theme.white
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "description"
                Layout.fillWidth: true
                text: "A free 3D platformer for the Nintendo 64, made for the 2025 Quillon Game Jam. Plays in the Ares emulator."
                font.pixelSize: Theme.calloutSize
                color: Theme.whiteAt(0.7)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            MainButton {
                objectName: "mainButtonArea"
                Layout.fillWidth: true
                model: root.model
            }

            StatusArea {
                objectName: "statusArea"
                Layout.fillWidth: true
                model: root.model
            }

            MessagesPanel {
                objectName: "messagesPanel"
                Layout.fillWidth: true
                model: root.model
                desktop: root.desktop
            }

            PushButton {
                objectName: "openRom"
                Layout.alignment: Qt.AlignHCenter
                text: "Open a ROM file (.z64 / .v64)..."
                enabled: root.model.stage === Stage.Idle
                onClicked: root.model.openROM()
            }

            ControlsCard {
                objectName: "controlsCard"
                Layout.fillWidth: true
            }

            Footer {
                objectName: "footer"
                Layout.fillWidth: true
                // A nested layout is no wider than its children allow unless told otherwise.
                Layout.maximumWidth: Infinity
                model: root.model
                desktop: root.desktop
                onAboutRequested: root.showAbout = true
            }
        }
    }

    // Keeps the control that Tab moved to in sight.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.revealFocus() }
    }
    function revealFocus() {
        const item = root.Window.window ? root.Window.window.activeFocusItem : null
        let inStack = false
        for (let p = item; p && !inStack; p = p.parent)
            inStack = p === stack
        if (!inStack)
            return
        const flick = scroll.contentItem
        const top = item.mapToItem(flick.contentItem, 0, 0).y - 8
        const bottom = top + item.height + 16
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height)
    }

    onShowAboutChanged: showAbout ? aboutSheet.open() : aboutSheet.close()

    Popup {
        id: aboutSheet
        objectName: "aboutSheet"
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 460
        padding: 0
        onClosed: root.showAbout = false

        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

        background: Rectangle {
            color: aboutSheet.palette.window
            border.color: Theme.whiteAt(0.15)
            radius: 10
        }

        // A new view each time the sheet opens.
        contentItem: Loader {
            focus: true
            active: aboutSheet.visible
            sourceComponent: AboutView {
                focus: true
                desktop: root.desktop
                onDismiss: root.aboutSheet.close()
            }
        }
    }

    ExternalOfferDialog {
        id: externalOffer
        objectName: "externalOfferDialog"
        model: root.model
    }

    UpdateOfferDialog {
        id: updateOffer
        objectName: "updateOfferDialog"
        model: root.model
    }

    ResetDialog {
        id: resetQuestion
        objectName: "resetDialog"
        model: root.model
    }
}
