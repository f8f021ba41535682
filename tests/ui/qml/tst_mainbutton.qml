import QtQuick

// The main button, its hint, the status area and the ROM button, by stage.
Item {
    id: root
    width: 480
    height: 640

    ViewTestCase {
        name: "MainButton"
        host: root

        function test_byStage_data() {
            return [
                { tag: "idle, fresh", stage: 0, setupDone: false, title: "Set up and Play",
                  enabled: true, hint: true, status: false, cancel: false },
                { tag: "idle, set up", stage: 0, setupDone: true, title: "Play",
                  enabled: true, hint: false, status: false, cancel: false },
                { tag: "getting ares", stage: 1, setupDone: false, title: "Getting Ares",
                  enabled: false, hint: false, status: true, cancel: true },
                { tag: "getting game", stage: 2, setupDone: true, title: "Getting the game",
                  enabled: false, hint: false, status: true, cancel: true },
                { tag: "starting", stage: 3, setupDone: false, title: "Starting",
                  enabled: false, hint: false, status: true, cancel: false },
                { tag: "playing", stage: 4, setupDone: true, title: "Playing...",
                  enabled: false, hint: false, status: false, cancel: false },
            ]
        }
        function test_byStage(data) {
            model.stage = data.stage
            model.setupDone = data.setupDone
            const button = child("mainButton")
            compare(button.text, data.title)
            compare(button.enabled, data.enabled)
            compare(child("hint").visible, data.hint)
            compare(child("statusArea").visible, data.status)
            compare(isShown("cancelButton"), data.cancel)
            compare(child("openRom").enabled, data.stage === 0)
            if (data.status)
                compare(child("stageText").text, data.title)
        }

        function test_buttonsCallTheModelOnlyWhenIdle() {
            mouseClick(child("mainButton"))
            mouseClick(child("openRom"))
            compare(openPanel.asked, ["chooseROM"])
            compare(model.callNames(), ["play"])
            openPanel.pick("/home/me/Downloads/game.z64")
            compare(model.callNames(), ["play", "openROMFile"])
            compare(model.calls[1].args, ["/home/me/Downloads/game.z64"])

            model.stage = 2
            mouseClick(child("mainButton"))
            mouseClick(child("openRom"))
            mouseClick(child("cancelButton"))
            compare(openPanel.asked, ["chooseROM"])
            compare(model.callNames(), ["play", "openROMFile", "cancelTask"])
        }

        function test_keyboardPressesTheFocusedButton() {
            const button = child("mainButton")
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.activeFocus)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(model.callNames(), ["play", "play"])
            // Tab moves on to the next control that takes focus.
            keyClick(Qt.Key_Tab)
            verify(!button.activeFocus)
        }

        function test_progressBar() {
            model.stage = 1
            const bar = child("progressBar")
            verify(bar.indeterminate)
            model.fraction = 0.25
            verify(!bar.indeterminate)
            compare(bar.position, 0.25)
            model.fraction = undefined
            verify(bar.indeterminate)
        }

        function test_detailLine() {
            model.stage = 2
            model.detailLine = "4 MB of 16 MB, 2.1 MB/s"
            compare(child("detailText").text, "4 MB of 16 MB, 2.1 MB/s")
            verify(child("detailText").x > child("stageText").x + child("stageText").width)
            model.detailLine = ""
            compare(child("stageText").text, "Getting the game")
            compare(child("stageText").x, 0)
        }

        function test_pressedGreenIsDarker() {
            const button = child("mainButton")
            const panel = findChild(button.background, "panel")
            fuzzyCompare(panel.color.a, 0.85, 0.01)
            mousePress(button)
            fuzzyCompare(panel.color.a, 0.6, 0.01)
            mouseRelease(button)
            fuzzyCompare(panel.color.a, 0.85, 0.01)
        }
    }
}
