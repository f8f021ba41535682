import QtQuick

// The messages panel: error box or notice, the details disclosure, the ways out of a failed
// game download.
Item {
    id: root
    width: 480
    height: 640

    ViewTestCase {
        name: "Messages"
        host: root

        function test_whichPanelShows_data() {
            return [
                { tag: "nothing", error: undefined, notice: undefined, box: false, line: false },
                { tag: "notice only", error: undefined, notice: "Cancelled. Nothing was changed.",
                  box: false, line: true },
                { tag: "error only", error: "Ares could not be downloaded.", notice: undefined,
                  box: true, line: false },
                { tag: "error wins over notice", error: "Ares could not be downloaded.",
                  notice: "Cancelled. Nothing was changed.", box: true, line: false },
            ]
        }
        function test_whichPanelShows(data) {
            model.errorMessage = data.error
            model.notice = data.notice
            const panel = child("messagesPanel")
            compare(panel.visible, data.box || data.line)
            compare(isShown("errorBox"), data.box)
            compare(isShown("noticeText"), data.line)
            if (data.box)
                compare(child("errorText").text, data.error)
            if (data.line)
                compare(child("noticeText").text, data.notice)
        }

        function test_absentPanelTakesNoSpace() {
            const button = child("mainButtonArea")
            const rom = child("openRom")
            // Neither the status area nor the panel is there: one gap, not three.
            compare(rom.y, button.y + button.height + 14)
            model.notice = "Game file added. Press the button to play."
            waitForRendering(view)
            verify(rom.y > button.y + button.height + 14 + 14)
        }

        function test_detailsDisclosure() {
            model.errorMessage = "Ares could not be downloaded."
            const disclosure = child("showDetails")
            verify(!disclosure.visible, "no details, no disclosure")

            let details = "Getting Ares"
            for (let i = 1; i <= 40; ++i)
                details += "\nline " + i
            model.errorDetails = details
            verify(disclosure.visible)
            verify(!disclosure.checked)
            verify(!child("detailsScroll").visible)

            mouseClick(disclosure)
            const scroll = child("detailsScroll")
            verify(scroll.visible)
            waitForRendering(view)
            verify(scroll.height > 0 && scroll.height <= 100, "height " + scroll.height)

            const text = child("detailsText")
            verify(text.readOnly && text.selectByMouse)
            text.selectAll()
            compare(text.selectedText, details)

            // A new error starts folded again.
            model.errorMessage = "The game could not be downloaded."
            verify(!disclosure.checked)
            verify(!child("detailsScroll").visible)
        }

        function test_shortDetailsTakeTheirOwnHeight() {
            model.errorMessage = "Ares could not be downloaded."
            model.errorDetails = "Getting Ares\nHTTP 503"
            mouseClick(child("showDetails"))
            waitForRendering(view)
            const scroll = child("detailsScroll")
            verify(scroll.height < 60, "height " + scroll.height)
        }

        function test_gameDownloadButtons() {
            model.gameDownloadFailed = true
            model.notice = "Cancelled. Nothing was changed."
            // They live in the error box: without an error they are not there.
            verify(!child("gameDownloadButtons").visible)
            verify(child("noticeText").visible)

            model.errorMessage = "The game could not be downloaded."
            const row = child("gameDownloadButtons")
            verify(row.visible)
            const open = child("openDownloadPage")
            const have = child("haveFile")
            compare(open.text, "Open the download page")
            compare(have.text, "I already have the file")
            verify(open.x < have.x)
            verify(open.enabled && have.enabled)

            mouseClick(open)
            mouseClick(have)
            compare(desktop.calls, ["openGamePage"])
            compare(openPanel.asked, ["chooseGameFile"])
            compare(model.callNames(), [])
            openPanel.pick("/home/me/Downloads/Rivvet64 (1).z64")
            compare(model.callNames(), ["addGameFile"])
            compare(model.calls[0].args, ["/home/me/Downloads/Rivvet64 (1).z64"])

            // Never while a task runs.
            model.stage = 1
            mouseClick(have)
            compare(openPanel.asked, ["chooseGameFile"])
            model.stage = 0

            model.gameDownloadFailed = false
            verify(!row.visible)
        }

        function test_longErrorWraps() {
            model.errorMessage = "This is a very long error sentence that keeps going well past the width of the window so that it has to wrap onto more lines."
            waitForRendering(view)
            const text = child("errorText")
            verify(text.lineCount > 1)
            verify(text.width <= view.width - 48 - 20)
            compare((view.scrollView.contentItem as Flickable).contentWidth, view.width)
        }
    }
}
