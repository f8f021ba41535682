import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Cartwheel.Ui

// The current error in an orange box (details behind a disclosure, and the ways out of a failed
// game download), or else the calm notice line. The view shows it while there is either.
ColumnLayout {
    id: root

    // The controller, the desktop actions and the open panel, or the tests' stand-ins: see
    // ContentView.
    required property var model
    required property var desktop
    required property var openPanel
    readonly property bool hasError: model.errorMessage !== undefined && model.errorMessage !== null
    readonly property bool hasNotice: model.notice !== undefined && model.notice !== null

    spacing: 0

    // A key for the whole page, pressed while the details have the focus: a KeyEvent, which Qt
    // 6.4 takes as no signal's parameter type.
    signal pageKeyPressed(var event)

    // Each error shown anew starts with its details folded away.
    Connections {
        target: root.model
        function onErrorMessageChanged() { disclosure.checked = false }
    }

    Item {
        objectName: "errorBox"
        Layout.fillWidth: true
        visible: root.hasError
        implicitHeight: errorStack.implicitHeight + 2 * Theme.errorBoxPadding

        ContinuousRect {
            objectName: "errorFill"
            anchors.fill: parent
            radius: Theme.cardRadius
            color: Theme.errorFill
        }

        ColumnLayout {
            id: errorStack
            x: Theme.errorBoxPadding
            y: Theme.errorBoxPadding
            width: parent.width - 2 * Theme.errorBoxPadding
            spacing: Theme.controlSpacing

            Text {
                objectName: "errorText"
                Layout.fillWidth: true
                text: root.hasError ? root.model.errorMessage : ""
                font.pixelSize: Theme.bodySize
                color: Theme.orange
                wrapMode: Text.Wrap
                // An alert: a screen reader tells it when it appears.
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            DisclosureButton {
                id: disclosure
                objectName: "showDetails"
                visible: root.model.errorDetails !== ""
                text: UiTexts.showDetails
            }

            ScrollView {
                id: detailsScroll
                objectName: "detailsScroll"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Theme.detailsMaxHeight, detailsText.implicitHeight)
                visible: disclosure.visible && disclosure.checked
                contentWidth: availableWidth
                clip: true
                ScrollBar.vertical.policy: detailsText.implicitHeight > Theme.detailsMaxHeight ? ScrollBar.AlwaysOn
                                                                             : ScrollBar.AsNeeded
                background: FocusFrame { shown: detailsText.activeFocus }
                // Set for one wheel event that the details cannot use.
                property bool passWheel: false
                // Details that fit leave the wheel to the page.
                wheelEnabled: !passWheel && detailsText.implicitHeight > availableHeight + 0.5

                TextEdit {
                    id: detailsText
                    objectName: "detailsText"
                    // Leaves room for the scroll bar, which is always shown for long details.
                    width: detailsScroll.availableWidth - Theme.scrollBarRoom
                    text: root.model.errorDetails
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    persistentSelection: true
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    font.family: Theme.monoFamily
                    font.pixelSize: Theme.monoSize
                    color: Theme.label
                    selectionColor: Theme.accent
                    selectedTextColor: Theme.white
                    activeFocusOnTab: true
                    // The page's keys go to the page: the details keep Home and End (and the
                    // arrows) for their cursor.
                    Keys.priority: Keys.BeforeItem
                    Keys.onPressed: (event) => {
                        const pageKey = event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown
                        const endKey = (event.key === Qt.Key_Home || event.key === Qt.Key_End)
                                       && (event.modifiers & Qt.ControlModifier)
                        event.accepted = false
                        if (pageKey || endKey)
                            root.pageKeyPressed(event)
                    }
                    Accessible.role: Accessible.EditableText
                    Accessible.readOnly: true
                    Accessible.multiLine: true
                    Accessible.name: UiTexts.errorDetails
                }
            }

            RowLayout {
                objectName: "gameDownloadButtons"
                visible: root.model.gameDownloadFailed
                spacing: Theme.controlSpacing

                PushButton {
                    objectName: "openDownloadPage"
                    text: UiTexts.openDownloadPage
                    onClicked: root.desktop.openGamePage()
                }
                PushButton {
                    objectName: "haveFile"
                    text: UiTexts.haveGameFile
                    onClicked: if (root.model.stage === AppModel.Stage.Idle)
                                   root.openPanel.chooseGameFile(path => root.model.addGameFile(path))
                }
            }
        }

        // Over the details the wheel scrolls them while they can move that way; at their end
        // (or when they fit) it goes on to the page. Clicks pass through to the text.
        MouseArea {
            x: errorStack.x + detailsScroll.x
            y: errorStack.y + detailsScroll.y
            width: detailsScroll.width
            height: detailsScroll.height
            visible: detailsScroll.visible
            acceptedButtons: Qt.NoButton
            onWheel: (wheel) => {
                const flick = detailsScroll.contentItem
                const dy = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y
                const blocked = dy > 0 ? flick.atYBeginning : dy < 0 ? flick.atYEnd : false
                if (blocked && !detailsScroll.passWheel) {
                    detailsScroll.passWheel = true
                    Qt.callLater(() => detailsScroll.passWheel = false)
                }
                wheel.accepted = false
            }
        }
    }

    Text {
        objectName: "noticeText"
        Layout.fillWidth: true
        visible: !root.hasError && root.hasNotice
        text: root.hasNotice ? root.model.notice : ""
        font.pixelSize: Theme.calloutSize
        color: Theme.noticeText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        // Told when it appears, like the error, but as a calm notification.
        Accessible.role: Accessible.Notification
        Accessible.name: text
    }
}
