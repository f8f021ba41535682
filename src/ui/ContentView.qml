import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Templates as T
import Cartwheel.Ui

// The window's view: the backdrop, the scrolling stack of everything, the About sheet and the
// three questions the controller raises. It shows the model's fields and calls its commands;
// its only state is whether the About sheet is open.
Item {
    id: root

    // The controller, the desktop actions and the open panel (OpenPanel), or the tests' stand-ins
    // for them, written in QML: no type admits the real one and the stand-in alike, so they are
    // `var`, which the linter does not look into (tst_fakemodel holds the controller's stand-in
    // to the controller's members instead).
    required property var model
    property var desktop: DesktopActions
    // Asks the player for a file.
    required property var openPanel
    property bool showAbout: false

    // For tests and screenshots.
    readonly property alias scrollView: scroll
    readonly property alias stack: stack
    // The sheet and the questions are made when first wanted, so they are null until then.
    readonly property T.Dialog externalOfferDialog: externalOffer.item as T.Dialog
    readonly property T.Dialog updateOfferDialog: updateOffer.item as T.Dialog
    readonly property T.Dialog resetDialog: resetQuestion.item as T.Dialog
    readonly property T.Popup aboutSheet: aboutLoader.item as T.Popup

    function isSet(value) { return value !== undefined && value !== null }
    // The progress while a fetch or a start runs; the current error or notice.
    readonly property bool showsProgress: model.stage === AppModel.Stage.GettingAres
                                          || model.stage === AppModel.Stage.GettingGame
                                          || model.stage === AppModel.Stage.Starting
    readonly property bool showsMessage: isSet(model.errorMessage) || isSet(model.notice)

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.backdrop
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: stack.implicitHeight + 2 * Theme.pageMargin
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        // Shown for as long as part of the page (more than its bottom padding) is out of sight,
        // so the player can tell there is more.
        ScrollBar.vertical.policy: contentHeight - Theme.pageMargin > height ? ScrollBar.AlwaysOn
                                                               : ScrollBar.AsNeeded

        // A plain column: each part is as wide as the page or centred in it on whole pixels,
        // which needs no layout's rounds of measuring.
        Column {
            id: stack
            x: Theme.pageMargin
            y: Theme.pageMargin
            width: scroll.availableWidth - 2 * Theme.pageMargin
            spacing: Theme.pageSpacing

            RobotIcon {
                objectName: "robotIcon"
                x: Math.round((parent.width - width) / 2)
            }

            Text {
                objectName: "title"
                x: Math.round((parent.width - width) / 2)
                text: UiTexts.gameTitle
                font.family: Theme.roundedFamily
                font.pixelSize: Theme.gameTitleSize
                font.weight: Theme.roundedHeavyWeight
                color: Theme.white
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                objectName: "description"
                width: parent.width
                text: UiTexts.gameDescription
                font.pixelSize: Theme.calloutSize
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            MainButton {
                id: mainButtonArea
                objectName: "mainButtonArea"
                width: parent.width
                model: root.model
            }

            // Both are hidden at an idle start, so they are made when first shown.
            OnDemand {
                id: statusArea
                objectName: "statusArea"
                width: parent.width
                visible: root.showsProgress
                wanted: root.showsProgress
                file: Qt.resolvedUrl("StatusArea.qml")
                initialProperties: ({ model: root.model })
            }

            OnDemand {
                id: messages
                objectName: "messagesPanel"
                width: parent.width
                visible: root.showsMessage
                wanted: root.showsMessage
                file: Qt.resolvedUrl("MessagesPanel.qml")
                initialProperties: ({ model: root.model, desktop: root.desktop,
                                      openPanel: root.openPanel })
            }

            PushButton {
                objectName: "openRom"
                // Whole pixels, as a layout would give it, so its title is drawn on them.
                width: Math.ceil(implicitWidth)
                x: Math.round((parent.width - width) / 2)
                text: UiTexts.openRom
                enabled: root.model.stage === AppModel.Stage.Idle
                onClicked: if (root.model.stage === AppModel.Stage.Idle)
                               root.openPanel.chooseROM(path => root.model.openROMFile(path))
            }

            ControlsCard {
                objectName: "controlsCard"
                width: parent.width
            }

            Footer {
                objectName: "footer"
                width: parent.width
                model: root.model
                desktop: root.desktop
                onAboutRequested: root.showAbout = true
            }
        }
    }

    // The page scrolls by keyboard too: PageUp and PageDown by a page, Ctrl+Home and Ctrl+End
    // to either end, and Home and End alike where no text has the focus (a text keeps them for
    // its cursor). A control the focus is on may scroll out of sight; Tab brings it back.
    focus: true
    Keys.onPressed: (event) => root.scrollByKey(event)
    function scrollByKey(event) {
        const flick = scroll.contentItem as Flickable
        const end = Math.max(0, flick.contentHeight - flick.height)
        const page = Math.max(flick.height - 40, 20)
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        let y
        if (event.key === Qt.Key_PageDown)
            y = flick.contentY + page
        else if (event.key === Qt.Key_PageUp)
            y = flick.contentY - page
        else if (event.key === Qt.Key_Home)
            y = 0
        else if (event.key === Qt.Key_End)
            y = end
        else
            return
        // Ctrl goes with Home and End only.
        if (ctrl && event.key !== Qt.Key_Home && event.key !== Qt.Key_End)
            return
        event.accepted = true
        flick.contentY = Math.min(Math.max(0, y), end)
    }

    // The keyboard focus is always on a named control the player can see: the main button when
    // the window opens (Space presses it; no ring until the keyboard moves), and whenever the
    // control that had it goes away or is disabled (Play, Cancel, a question's answer) the one
    // that now stands for the window's work: Cancel while it shows, else the main button, else
    // the first control that is enabled. The page's keys reach the view from any of them.
    readonly property Item mainButton: mainButtonArea.button
    // The status area is made from its file (see above), so its type is not known here.
    readonly property Item cancelButton: statusArea.item ? statusArea.item.cancelButton : null // qmllint disable type
    Component.onCompleted: mainButton.forceActiveFocus()
    function focusTarget() {
        if (cancelButton && cancelButton.visible && statusArea.visible)
            return cancelButton
        if (mainButton.enabled)
            return mainButton
        return mainButton.nextItemInFocusChain(true)
    }
    function within(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }
    // Where the focus was put for want of a better place, while the main button was disabled.
    property Item parkedOn: null
    function placeFocus() {
        const window = root.Window.window
        if (!window)
            return
        const current = window.activeFocusItem
        // No control of the page has it: the view, what holds it, or an item of the page that
        // Tab never stops at (a loader or a column that kept it for a hidden control).
        const lost = !current || within(root, current)
                     || (within(current, root) && !(current.activeFocusOnTab && current.visible))
        if (!lost && current !== parkedOn)
            return
        const target = focusTarget()
        if (!target || target === current)
            return
        target.forceActiveFocus(InputModality.keyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
        parkedOn = target === mainButton || target.objectName === "cancelButton" ? null : target
    }
    Connections {
        target: root.Window.window
        // Qt 6.4's linter takes Qt.callLater for a property (and so below).
        function onActiveFocusItemChanged() { Qt.callLater(root.placeFocus) } // qmllint disable type
    }
    Connections {
        target: root.model
        function onStageChanged() { Qt.callLater(root.placeFocus) } // qmllint disable type
    }

    // The focus goes back to the control in the stack that last had it when the sheet or a
    // question closes, or, when that control can no longer take it, to the view, which hands it
    // on as above; a control that Tab moves to is kept in sight.
    FocusMemory {
        id: focusMemory
        scope: stack
        fallback: root
        onMovedByKeyboard: (item) => root.reveal(item)
    }
    Keys.onTabPressed: (event) => focusMemory.noteTab(event)
    Keys.onBacktabPressed: (event) => focusMemory.noteTab(event)
    // Keeps the control that Tab moved to in sight.
    function reveal(item) {
        const flick = scroll.contentItem as Flickable
        const top = item.mapToItem(flick.contentItem, 0, 0).y - 8
        const bottom = top + item.height + 16
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height)
    }

    onShowAboutChanged: {
        if (aboutSheet)
            showAbout ? aboutSheet.open() : aboutSheet.close()
    }

    // The sheet and the questions: each made when first wanted, then kept.
    OnDemand {
        id: aboutLoader
        wanted: root.showAbout
        file: Qt.resolvedUrl("AboutSheet.qml")
        initialProperties: ({ desktop: root.desktop })
        onLoaded: if (root.showAbout) root.aboutSheet.open()
    }
    Connections {
        target: aboutLoader.item
        function onClosed() {
            root.showAbout = false
            focusMemory.restore()
        }
    }

    // "Show in File Manager" that nothing could carry out says where the folder is.
    Connections {
        target: root.desktop
        function onSupportFolderNotShown() { root.model.supportFolderNotShown() }
    }

    Connections {
        target: messages.item
        function onPageKeyPressed(event) { root.scrollByKey(event) }
    }

    // Each question gives the focus back when it closes.
    Connections { target: externalOffer.item; function onClosed() { focusMemory.restore() } }
    Connections { target: updateOffer.item; function onClosed() { focusMemory.restore() } }
    Connections { target: resetQuestion.item; function onClosed() { focusMemory.restore() } }

    OnDemand {
        id: externalOffer
        wanted: root.isSet(root.model.offerExternal)
        file: Qt.resolvedUrl("ExternalOfferDialog.qml")
        initialProperties: ({ objectName: "externalOfferDialog", model: root.model })
    }

    OnDemand {
        id: updateOffer
        wanted: root.isSet(root.model.updateOffer)
        file: Qt.resolvedUrl("UpdateOfferDialog.qml")
        initialProperties: ({ objectName: "updateOfferDialog", model: root.model })
    }

    OnDemand {
        id: resetQuestion
        wanted: root.model.confirmReset
        file: Qt.resolvedUrl("ResetDialog.qml")
        initialProperties: ({ objectName: "resetDialog", model: root.model })
    }
}
