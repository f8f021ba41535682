import QtQuick
import QtTest
import Cartwheel.Ui

// The window's frame and stack, the artwork's sizes, and the About sheet.
Item {
    id: root
    width: 480
    height: 640

    Component { id: windowComponent; CartwheelWindow { visible: false } }

    ViewTestCase {
        name: "Window"
        host: root

        function test_windowFrame() {
            const window = createTemporaryObject(windowComponent, null, { model: model, desktop: desktop })
            verify(window)
            compare(window.title, "Cartwheel")
            compare(window.width, 480)
            compare(window.height, 640)
            compare(window.minimumWidth, 480)
            compare(window.minimumHeight, 600)
            // No maximum: it can grow in both directions.
            verify(window.maximumWidth > 10000 && window.maximumHeight > 10000)
        }

        function test_disabledControlsLookDisabled() {
            const window = createTemporaryObject(windowComponent, null, { model: model, desktop: desktop })
            const rom = findChild(window.contentView, "openRom")
            const enabledAlpha = rom.palette.buttonText.a
            compare(enabledAlpha, 1)
            model.stage = 1
            verify(!rom.enabled)
            verify(rom.palette.buttonText.a < 0.5, "disabled text " + rom.palette.buttonText)
        }

        function test_stackOrderAndSpacing() {
            const stack = view.stack
            compare(stack.x, 24)
            compare(stack.y, 24)
            compare(stack.width, view.width - 48)
            compare(stack.spacing, 14)
            compare(view.scrollView.contentItem.contentHeight, stack.implicitHeight + 48)

            model.stage = 1
            model.errorMessage = "Ares could not be downloaded."
            waitForRendering(view)
            const order = ["title", "description", "mainButtonArea", "statusArea", "messagesPanel",
                           "openRom", "controlsCard", "footer"]
            let last = null
            for (const name of order) {
                const item = child(name)
                verify(item.visible, name)
                if (last)
                    compare(item.y, last.y + last.height + 14, name)
                last = item
            }
            compare(child("controlsCard").width, stack.width)
            compare(child("mainButton").width, stack.width)
        }

        function test_artworkSizes() {
            const icon = child("robotIcon")
            compare(icon.width, 110)
            compare(icon.height, 130)
            compare(icon.x, (view.stack.width - 110) / 2)
            view.width = 900
            waitForRendering(view)
            compare(icon.width, 110)
            compare(icon.x, (view.stack.width - 110) / 2)

            const button = child("mainButton")
            compare(button.height, button.contentItem.implicitHeight + 32)
            compare(button.font.pixelSize, 22)
            verify(button.font.bold)
            compare(child("title").font.pixelSize, 30)
        }

        function test_tabOrderReachesEveryControlAndScrollsToIt() {
            // Tall enough that the footer starts out of sight.
            model.errorMessage = "Ares could not be downloaded."
            waitForRendering(view)
            verify(child("about").mapToItem(view, 0, 0).y > view.height)
            child("mainButton").forceActiveFocus(Qt.TabFocusReason)
            const expected = ["openRom", "fullscreenToggle", "showInFinder", "checkForUpdate",
                              "reset", "about"]
            const flick = view.scrollView.contentItem
            for (const name of expected) {
                keyClick(Qt.Key_Tab)
                const item = child(name)
                verify(item.activeFocus, name + " should have the focus")
                compare(item.Accessible.name, item.text)
                // The focused control is scrolled into sight.
                const top = item.mapToItem(flick, 0, 0).y
                verify(top >= 0 && top + item.height <= flick.height, name + " at " + top)
            }
            keyClick(Qt.Key_Space)
            verify(view.showAbout)
        }

        function test_everyControlHasAnAccessibleName() {
            model.stage = 1
            model.errorMessage = "Ares could not be downloaded."
            model.errorDetails = "Getting Ares\nHTTP 503"
            model.gameDownloadFailed = true
            waitForRendering(view)
            const names = ["robotIcon", "mainButton", "progressBar", "cancelButton", "showDetails",
                           "detailsText", "openDownloadPage", "haveFile", "openRom",
                           "fullscreenToggle", "showInFinder", "checkForUpdate", "reset", "about"]
            for (const name of names)
                verify(child(name).Accessible.name !== "", name)
        }

        function test_about() {
            mouseClick(child("about"))
            const sheet = view.aboutSheet
            tryVerify(() => sheet.opened)
            compare(sheet.width, 460)
            const about = sheet.contentItem.item
            compare(about.width, 460)
            compare(child("licenseScroll", about).height, 170)
            const license = child("licenseText", about)
            compare(license.text.length, 743)
            verify(license.text.startsWith("Copyright (c)"))
            verify(license.readOnly && license.selectByMouse)
            compare(child("gamePageLink", about).text, "larkfield.gamestall.io/rivvet64")
            compare(child("aresSiteLink", about).text, "ares-emu.net")

            mouseClick(child("gamePageLink", about))
            mouseClick(child("aresSiteLink", about))
            compare(desktop.calls, ["openGamePage", "openAresSite"])

            // The focus is on the link clicked last; Return still means Close.
            keyClick(Qt.Key_Return)
            tryVerify(() => !sheet.visible)
            verify(!view.showAbout)

            // It opens again, and Close closes it as well.
            mouseClick(child("about"))
            tryVerify(() => sheet.opened)
            mouseClick(child("closeButton", sheet.contentItem.item))
            tryVerify(() => !sheet.visible)
            verify(!view.showAbout)
        }

        function test_aboutWithoutAValidGamePage() {
            desktop.gamePageLabel = ""
            view.showAbout = true
            tryVerify(() => view.aboutSheet.opened)
            const about = view.aboutSheet.contentItem.item
            verify(!child("gamePageLink", about).visible)
            verify(child("aresSiteLink", about).visible)
            keyClick(Qt.Key_Return)
            tryVerify(() => !view.aboutSheet.visible)
            verify(!view.showAbout)
        }
    }
}
