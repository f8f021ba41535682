import QtQuick
import Cartwheel.Ui

// The window's frame and stack, the artwork's sizes, and the About sheet.
Item {
    id: root
    width: 480
    height: 640

    Component { id: windowComponent; CartwheelWindow { visible: false } }
    Component { id: otherWindowComponent; Window { width: 100; height: 100; visible: true } }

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

        // A change made elsewhere (another window, a command) shows once the window is active.
        function test_activationRefreshesTheState() {
            const window = createTemporaryObject(windowComponent, null,
                                                 { model: model, desktop: desktop, visible: true })
            const other = createTemporaryObject(otherWindowComponent, null)
            other.requestActivate()
            tryVerify(() => other.active && !window.active)
            model.calls = []
            window.requestActivate()
            tryVerify(() => window.active)
            compare(model.callNames(), ["refreshState"])
        }

        // Ctrl+Q quits and Ctrl+W closes the window, as elsewhere on a Linux desktop.
        function test_quitAndCloseKeys() {
            if (Qt.platform.os === "osx")
                skip("macOS gives Cmd+Q itself")
            let quits = 0
            const window = createTemporaryObject(windowComponent, null,
                                                 { model: model, desktop: desktop, visible: true,
                                                   quitApplication: () => { ++quits } })
            window.requestActivate()
            tryVerify(() => window.active)
            keySequence("Ctrl+Q")
            compare(quits, 1)
            verify(window.visible)
            keySequence("Ctrl+W")
            tryVerify(() => !window.visible)
            compare(quits, 1)
        }

        function test_windowIsDark() {
            const window = createTemporaryObject(windowComponent, null, { model: model, desktop: desktop })
            const backdrop = Qt.rgba(0.09, 0.10, 0.12, 1)
            verify(Qt.colorEqual(window.color, backdrop), "window " + window.color)
            verify(Qt.colorEqual(findChild(window.contentView, "backdrop").color, backdrop))
            const palette = window.palette
            for (const role of ["window", "base", "button"])
                verify(palette[role].hslLightness < 0.3, role + " " + palette[role])
            for (const role of ["windowText", "text", "buttonText"])
                verify(palette[role].hslLightness > 0.7, role + " " + palette[role])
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
            compare((view.scrollView.contentItem as Flickable).contentHeight, stack.implicitHeight + 48)

            model.stage = 1
            model.errorMessage = "Ares could not be downloaded."
            waitForRendering(view)
            const order = ["robotIcon", "title", "description", "mainButtonArea", "statusArea", "messagesPanel",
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

        // The texts as the player reads them; `state` puts the model where the item shows.
        function test_fixedTexts_data() {
            const status = { stage: 1 }
            const error = { errorMessage: "Ares could not be downloaded.", errorDetails: "HTTP 503" }
            return [
                { tag: "emblem", name: "robotIcon", text: "Robot emblem", accessible: true },
                { tag: "title", name: "title", text: "Rivvet!64" },
                { tag: "description", name: "description",
                  text: "A free 3D platformer for the Nintendo 64, made for the 2025 Quillon Game Jam. Plays in the Ares emulator." },
                { tag: "hint", name: "hint",
                  text: "Downloads the Ares emulator (about 80 MB) and the game (about 16 MB). Once only." },
                { tag: "open a ROM", name: "openRom", text: "Open a ROM file (.z64 / .v64)..." },
                { tag: "cancel", name: "cancelButton", text: "Cancel", state: status },
                { tag: "show details", name: "showDetails", text: "Show Details", state: error },
                { tag: "about title", name: "aboutTitle", text: "About Cartwheel", about: true },
                { tag: "about the game", name: "aboutGame", about: true,
                  text: "Rivvet!64 belongs to its authors (Larkfield, made for the Quillon Game Jam). This app does not contain the game. It only downloads it from their official page, and you can get it there yourself:" },
                // Shown with the host name held together; read out as written.
                { tag: "about ares", name: "aboutAres", about: true, accessible: true,
                  text: "Ares is an open source emulator (ISC license) from ares-emu.net. "
                        + (Qt.platform.os === "osx"
                           ? "It is downloaded from its official GitHub releases page."
                           : "On this computer it is downloaded from a community AppImage build published on GitHub.") },
                { tag: "license title", name: "licenseTitle", text: "Ares license", about: true },
                { tag: "close", name: "closeButton", text: "Close", about: true },
                { tag: "controls title", name: "controlsTitle", text: "Controls" },
                { tag: "controls 1", name: "controlLine0", text: "A: jump. Press A against a wall to wall jump." },
                { tag: "controls 2", name: "controlLine1", text: "C-Up / C-Down: change camera distance." },
                { tag: "controls 3", name: "controlLine2", text: "Torso: hold A for double and triple jumps." },
                { tag: "controls 4", name: "controlLine3", text: "Arms: B spin attack; spin in the air to hover." },
                { tag: "controls 5", name: "controlLine4", text: "Fullbody: Z crouch; Z + C-Left kick." },
                { tag: "advice", name: "controlsAdvice",
                  text: "Ares does not come with preset keyboard keys. In Ares, open Settings, then Input, to assign keys to the N64 buttons once. A USB or Bluetooth game controller works too: map it in the same place." },
                { tag: "fullscreen", name: "fullscreenToggle", text: "Fullscreen" },
                { tag: "show in finder", name: "showInFinder", text: UiTexts.showSupportFolder },
                { tag: "check for update", name: "checkForUpdate", text: "Check for a newer Ares" },
                { tag: "reset", name: "reset", text: "Reset" },
                { tag: "about", name: "about", text: "About" },
            ]
        }
        function test_fixedTexts(data) {
            for (const field in data.state || {})
                model[field] = data.state[field]
            let scope = view
            if (data.about) {
                view.showAbout = true
                tryVerify(() => view.aboutSheet.opened)
                scope = aboutView()
            }
            const item = child(data.name, scope)
            verify(item.visible, data.name + " is shown")
            compare(data.accessible ? item.Accessible.name : item.text, data.text)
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
            showFooter()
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
            showFooter()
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
            const about = aboutView()
            verify(!child("gamePageLink", about).visible)
            verify(child("aresSiteLink", about).visible)
            keyClick(Qt.Key_Return)
            tryVerify(() => !view.aboutSheet.visible)
            verify(!view.showAbout)
        }
    }
}
