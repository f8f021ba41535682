import QtQuick
import QtQuick.Controls

// Where the keyboard focus goes when the sheet and the questions close, which focus changes
// scroll the page, where the wheel goes over the error details, and that the page shows when
// part of it is out of sight.
Item {
    id: root
    width: 480
    height: 640

    // The update the player chose starts at once, as the controller's does.
    Connections {
        id: startsTask
        // The stand-in watched, by its own type: the linter sees its members.
        property FakeModel fake: null
        target: fake
        function onCallsChanged() {
            if (fake.callNames().includes("installUpdate"))
                fake.stage = 1
        }
    }

    ViewTestCase {
        name: "Focus"
        host: root

        function flick() { return view.scrollView.contentItem }
        function cleanup() {
            root.height = 640
            startsTask.fake = null
        }

        function test_focusReturnsToTheAboutLink() {
            showFooter()
            const about = child("about")
            mouseClick(about)
            tryVerify(() => view.aboutSheet && view.aboutSheet.opened)
            verify(!about.activeFocus)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !view.aboutSheet.visible)
            verify(about.activeFocus, "focus on " + view.Window.window.activeFocusItem)
            // The keyboard goes on from there, not from the top of the page.
            keyClick(Qt.Key_Backtab)
            verify(child("reset").activeFocus)
        }

        // Each question hands the focus back to the control that raised it, however it closes.
        function test_focusReturnsAfterEachQuestion_data() {
            return [
                { tag: "reset, cancel", opener: "reset", dialog: "resetDialog", answer: "cancel" },
                { tag: "reset, escape", opener: "reset", dialog: "resetDialog", answer: "" },
                { tag: "update offer", opener: "checkForUpdate", dialog: "updateOfferDialog",
                  field: "updateOffer", value: { tag: "v147" }, answer: "notNow" },
                { tag: "emulator offer", opener: "mainButton", dialog: "externalOfferDialog",
                  field: "offerExternal", value: "/Applications/ares.app", answer: "" },
            ]
        }
        function test_focusReturnsAfterEachQuestion(data) {
            showFooter()
            const opener = child(data.opener)
            mouseClick(opener)
            // The footer's Reset asks at once; the other questions come from the controller later.
            if (data.field) {
                verify(opener.activeFocus)
                model[data.field] = data.value
            }
            tryVerify(() => view[data.dialog] && view[data.dialog].opened)
            verify(!opener.activeFocus)
            if (data.answer)
                mouseClick(child(data.answer, view[data.dialog].footer))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !view[data.dialog].visible)
            verify(opener.activeFocus, "focus on " + view.Window.window.activeFocusItem)
        }

        // When the control that raised a question can no longer take the focus back (the answer
        // started a task that disables it, or it is gone), or none had it, the focus goes to the
        // control that now stands for the window's work: Cancel while a task runs, else the main
        // button. The page's keys still scroll from there.
        function test_focusFallsToTheWindowsWork_data() {
            return [
                { tag: "opener disabled by the answer", opener: "checkForUpdate",
                  dialog: "updateOfferDialog", field: "updateOffer", value: { tag: "v147" },
                  answer: "update", busy: true, lands: "cancelButton" },
                { tag: "opener hidden", opener: "reset", dialog: "resetDialog", answer: "",
                  hide: true, lands: "mainButton" },
                { tag: "nothing had the focus", dialog: "externalOfferDialog",
                  field: "offerExternal", value: "/Applications/ares.app", answer: "",
                  lands: "mainButton" },
            ]
        }
        function test_focusFallsToTheWindowsWork(data) {
            root.height = 400
            waitForRendering(view)
            const opener = data.opener ? child(data.opener) : null
            if (opener) {
                showFooter()
                mouseClick(opener)
            }
            if (data.field) {
                verify(!opener || opener.activeFocus)
                model[data.field] = data.value
            }
            tryVerify(() => view[data.dialog] && view[data.dialog].opened)
            if (data.hide)
                opener.visible = false
            if (data.answer) {
                startsTask.fake = data.busy ? model : null
                mouseClick(child(data.answer, view[data.dialog].footer))
            } else {
                keyClick(Qt.Key_Escape)
            }
            tryVerify(() => !view[data.dialog].visible)
            tryVerify(() => child(data.lands).activeFocus,
                      0, "focus on " + view.Window.window.activeFocusItem)
            const f = flick()
            f.contentY = 0
            keyClick(Qt.Key_PageDown)
            verify(f.contentY > 0, "the page scrolled")
        }

        // The main button has the focus when the window opens, without a ring: Space presses it.
        // Then the focus follows the work: Cancel while it can cancel, the first enabled control
        // while the game plays, and the main button again when the window is idle.
        function test_focusFollowsTheWork() {
            const button = child("mainButton")
            verify(button.activeFocus, "focus on " + view.Window.window.activeFocusItem)
            verify(!button.visualFocus)
            keyClick(Qt.Key_Space)
            compare(model.callNames(), ["play"])
            model.stage = 1 // getting Ares
            tryVerify(() => child("cancelButton").activeFocus, 0,
                      "focus on " + view.Window.window.activeFocusItem)
            // Pressed by keyboard, so the ring shows where the focus went.
            verify(child("cancelButton").visualFocus)
            keyClick(Qt.Key_Space)
            compare(model.callNames(), ["play", "cancelTask"])
            model.stage = 0
            tryVerify(() => button.activeFocus, 0, "focus on " + view.Window.window.activeFocusItem)
            model.stage = 4 // playing: nothing above the controls card takes the focus
            tryVerify(() => child("fullscreenToggle").activeFocus, 0,
                      "focus on " + view.Window.window.activeFocusItem)
            model.stage = 0
            tryVerify(() => button.activeFocus, 0, "focus on " + view.Window.window.activeFocusItem)
        }

        // Each time a question opens, its first button shows the ring, however the last one
        // closed and whether the mouse or the keyboard opened it.
        function test_ringEachTimeAQuestionOpens_data() {
            return [
                { tag: "reset by keys", opener: "reset", dialog: "resetDialog", keys: true,
                  button: "cancel" },
                { tag: "reset by clicks", opener: "reset", dialog: "resetDialog", keys: false,
                  button: "cancel" },
                { tag: "emulator offer", dialog: "externalOfferDialog", field: "offerExternal",
                  value: "/Applications/ares.app", button: "useThatOne" },
            ]
        }
        function test_ringEachTimeAQuestionOpens(data) {
            showFooter()
            for (let round = 0; round < 3; ++round) {
                if (data.field) {
                    model[data.field] = data.value
                } else if (data.keys) {
                    child(data.opener).forceActiveFocus(Qt.TabFocusReason)
                    keyClick(Qt.Key_Space)
                } else {
                    mouseClick(child(data.opener))
                }
                tryVerify(() => view[data.dialog] && view[data.dialog].opened)
                const button = child(data.button, view[data.dialog].footer)
                verify(button.activeFocus, "round " + round)
                verify(button.visualFocus, "round " + round)
                keyClick(Qt.Key_Escape)
                tryVerify(() => !view[data.dialog].visible)
                // Return on the control the focus came back to asks again.
                if (round === 0 && data.keys) {
                    keyClick(Qt.Key_Return)
                    tryVerify(() => view[data.dialog].opened)
                    const again = child(data.button, view[data.dialog].footer)
                    verify(again.visualFocus, "opened again by Return")
                    keyClick(Qt.Key_Escape)
                    tryVerify(() => !view[data.dialog].visible)
                }
            }
        }

        // The ring shows on the control the focus comes back to whenever the keyboard is in
        // use: it opened the popup, or closed it.
        function test_ringAfterAPopupCloses_data() {
            return [
                { tag: "sheet, keys, Escape", opener: "about", popup: "aboutSheet", keys: true,
                  close: "", ring: true },
                { tag: "sheet, click, Escape", opener: "about", popup: "aboutSheet", keys: false,
                  close: "", ring: true },
                { tag: "sheet, click, Close", opener: "about", popup: "aboutSheet", keys: false,
                  close: "closeButton", ring: false },
                { tag: "reset, keys, Escape", opener: "reset", popup: "resetDialog", keys: true,
                  close: "", ring: true },
                { tag: "reset, click, Escape", opener: "reset", popup: "resetDialog", keys: false,
                  close: "", ring: true },
                { tag: "reset, click, Cancel", opener: "reset", popup: "resetDialog", keys: false,
                  close: "cancel", ring: false },
            ]
        }
        function test_ringAfterAPopupCloses(data) {
            showFooter()
            const opener = child(data.opener)
            if (data.keys) {
                opener.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Space)
            } else {
                mouseClick(opener)
            }
            tryVerify(() => view[data.popup] && view[data.popup].opened)
            const popup = view[data.popup]
            if (data.close)
                mouseClick(child(data.close, data.popup === "aboutSheet" ? popup.contentItem
                                                                          : popup.footer))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            verify(opener.activeFocus)
            compare(opener.visualFocus, data.ring)
        }

        // PageUp and PageDown, Ctrl+Home and Ctrl+End, and Home and End where no text has the
        // focus, scroll the page; the version line at its end is reached without a mouse.
        function test_keyboardScrolling_data() {
            return [
                { tag: "PageDown, nothing focused", focus: "", from: "start", key: Qt.Key_PageDown,
                  to: "a page down" },
                { tag: "PageDown on a button", focus: "openRom", from: "start", key: Qt.Key_PageDown,
                  to: "a page down" },
                { tag: "PageUp", focus: "", from: "end", key: Qt.Key_PageUp, to: "a page up" },
                { tag: "End", focus: "mainButton", from: "start", key: Qt.Key_End, to: "end" },
                { tag: "Home", focus: "mainButton", from: "end", key: Qt.Key_Home, to: "start" },
                { tag: "Ctrl+End", focus: "", from: "start", key: Qt.Key_End,
                  modifiers: Qt.ControlModifier, to: "end" },
                { tag: "Ctrl+Home", focus: "", from: "end", key: Qt.Key_Home,
                  modifiers: Qt.ControlModifier, to: "start" },
                { tag: "End in the details", focus: "detailsText", from: "start", key: Qt.Key_End,
                  to: "start" },
                { tag: "Ctrl+End in the details", focus: "detailsText", from: "start",
                  key: Qt.Key_End, modifiers: Qt.ControlModifier, to: "end" },
                { tag: "PageDown in the details", focus: "detailsText", from: "start",
                  key: Qt.Key_PageDown, to: "a page down" },
                { tag: "Ctrl+PageDown", focus: "", from: "start", key: Qt.Key_PageDown,
                  modifiers: Qt.ControlModifier, to: "start" },
            ]
        }
        function test_keyboardScrolling(data) {
            root.height = 400
            model.aresVersion = "v146"
            model.errorMessage = "Ares could not be downloaded."
            model.errorDetails = "HTTP 503"
            waitForRendering(view)
            if (data.focus === "detailsText") {
                // In sight first: in a window this low it is below the fold.
                view.reveal(child("showDetails"))
                waitForRendering(view)
                mouseClick(child("showDetails"))
                waitForRendering(view)
                verify(child("detailsText").visible)
            }
            const f = flick()
            const end = f.contentHeight - f.height
            verify(end > 300, "room to scroll: " + end)
            f.contentY = data.from === "end" ? end : 0
            const before = f.contentY
            if (data.focus)
                child(data.focus).forceActiveFocus(Qt.TabFocusReason)
            f.contentY = before // the focus may have scrolled to show its control
            keyClick(data.key, data.modifiers || Qt.NoModifier)
            const page = f.height - 40
            const expected = { "start": 0, "end": end, "a page down": Math.min(end, page),
                               "a page up": end - page }[data.to]
            fuzzyCompare(f.contentY, expected, 0.5)
            if (data.to === "end") {
                const line = child("versionLine")
                const bottom = line.mapToItem(view, 0, line.height).y
                verify(bottom <= view.height, "the version line ends at " + bottom)
            }
        }

        function test_clickOnALinkDoesNotScroll() {
            model.errorMessage = "Ares could not be downloaded."
            model.aresVersion = "v146"
            waitForRendering(view)
            // The link just inside the bottom edge, closer to it than the Tab margin.
            const link = child("showInFinder")
            const f = flick()
            const linkBottom = link.mapToItem(f.contentItem, 0, link.height).y
            f.contentY = linkBottom - f.height + 2
            const before = f.contentY
            verify(before > 0)
            mouseClick(link)
            verify(link.activeFocus)
            compare(desktop.calls, ["showSupportFolder"])
            compare(f.contentY, before)
            // Tab still brings the next one fully into sight.
            keyClick(Qt.Key_Tab)
            verify(child("checkForUpdate").activeFocus)
            verify(f.contentY > before)
        }

        function test_wheelOverShortDetailsScrollsThePage() {
            model.errorMessage = "Ares could not be downloaded."
            model.errorDetails = "Getting Ares\nHTTP 503"
            mouseClick(child("showDetails"))
            waitForRendering(view)
            const details = child("detailsScroll")
            verify(details.visible)
            verify(flick().contentHeight > flick().height, "the page can scroll")
            compare(flick().contentY, 0)
            mouseWheel(details, details.width / 2, details.height / 2, 0, -120)
            tryVerify(() => flick().contentY > 0, 2000, "the page scrolled")
        }

        function test_longDetailsStillScrollUnderTheWheel() {
            model.errorMessage = "Ares could not be downloaded."
            let lines = "Getting Ares"
            for (let i = 1; i <= 40; ++i)
                lines += "\nline " + i
            model.errorDetails = lines
            mouseClick(child("showDetails"))
            waitForRendering(view)
            const scroll = child("detailsScroll")
            const details = scroll.contentItem
            mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, -120)
            tryVerify(() => details.contentY > 0, 2000, "the details scrolled")
            compare(flick().contentY, 0)
            // At their end the wheel goes on to the page; back up, it is theirs again.
            details.contentY = details.contentHeight - details.height
            verify(details.atYEnd)
            mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, -120)
            tryVerify(() => flick().contentY > 0, 2000, "the page scrolled")
            const end = details.contentY
            mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, 120)
            tryVerify(() => details.contentY < end, 2000, "the details scrolled back")
        }

        function test_footerFitsAtTheOpeningSize_data() {
            return [
                // With Linux's 11 px captions too: their lines are set closer there.
                { tag: "first start", state: {}, fits: true },
                { tag: "set up, with version line", state: { setupDone: true, aresVersion: "v146" },
                  fits: true },
            ]
        }
        function test_footerFitsAtTheOpeningSize(data) {
            for (const field in data.state)
                model[field] = data.state[field]
            waitForRendering(view)
            // The last line of text: the version line, or the links' titles (their hit areas
            // reach a little beyond).
            const last = data.state.aresVersion ? child("versionLine") : child("about").contentItem
            const bottom = last.mapToItem(view, 0, last.height).y
            verify(bottom <= view.height || !data.fits, "footer ends at " + bottom)
            compare(view.scrollView.ScrollBar.vertical.policy,
                    data.fits ? ScrollBar.AsNeeded : ScrollBar.AlwaysOn)
        }

        function test_scrollBarShowsWhileContentIsHidden() {
            model.errorMessage = "Ares could not be downloaded."
            model.notice = "x"
            root.height = 600
            waitForRendering(view)
            verify(flick().contentHeight > flick().height)
            const bar = view.scrollView.ScrollBar.vertical
            compare(bar.policy, ScrollBar.AlwaysOn)
            verify(bar.visible && bar.size < 1)
            root.height = 2000
            waitForRendering(view)
            compare(bar.policy, ScrollBar.AsNeeded)
        }

        function test_textAreasShowTheirFocus() {
            model.errorMessage = "Ares could not be downloaded."
            model.errorDetails = "Getting Ares\nHTTP 503"
            mouseClick(child("showDetails"))
            const details = child("detailsText")
            const frame = child("detailsScroll").background
            verify(!frame.visible)
            keyClick(Qt.Key_Tab)
            verify(details.activeFocus)
            verify(frame.visible && frame.border.width >= 1)
        }
    }
}
