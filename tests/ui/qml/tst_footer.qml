import QtQuick
import Cartwheel.Ui

// The footer: toggle, the four link buttons by stage, the version line.
Item {
    id: root
    width: 480
    height: 640

    ViewTestCase {
        name: "Footer"
        host: root

        // Qt 6.4's linter knows no JavaScript array methods on an array literal.
        function test_enabledByStage_data() {
            return [0, 1, 2, 3, 4].map(stage => ({ tag: "stage " + stage, stage: stage })) // qmllint disable type
        }
        function test_enabledByStage(data) {
            model.stage = data.stage
            const idle = data.stage === 0
            verify(child("fullscreenToggle").enabled)
            verify(child("showInFinder").enabled)
            compare(child("checkForUpdate").enabled, idle)
            compare(child("reset").enabled, idle)
            verify(child("about").enabled)
        }

        function test_linkButtonsInOrder() {
            const names = ["showInFinder", "checkForUpdate", "reset", "about"]
            const titles = [UiTexts.showSupportFolder, "Check for a newer Ares", "Reset", "About"]
            for (let i = 0; i < names.length; ++i) {
                compare(child(names[i]).text, titles[i])
                if (i > 0)
                    verify(child(names[i]).x > child(names[i - 1]).x)
            }
        }

        function test_actions() {
            showFooter()
            mouseClick(child("showInFinder"))
            mouseClick(child("checkForUpdate"))
            compare(desktop.calls, ["showSupportFolder"])
            compare(model.callNames(), ["checkForUpdate"])

            mouseClick(child("reset"))
            verify(model.confirmReset)
            // Only the question opens; nothing is deleted yet.
            tryVerify(() => view.resetDialog.opened)
            compare(model.callNames(), ["checkForUpdate"])
        }

        // A folder nothing could show becomes the controller's notice of where it is.
        function test_folderNotShownIsTold() {
            desktop.supportFolderNotShown()
            compare(model.callNames(), ["supportFolderNotShown"])
        }

        function test_disabledLinksDoNothing() {
            model.stage = 4
            showFooter()
            mouseClick(child("checkForUpdate"))
            mouseClick(child("reset"))
            verify(!model.confirmReset)
            compare(model.callNames(), [])
            // These still work while the emulator runs.
            mouseClick(child("showInFinder"))
            compare(desktop.calls, ["showSupportFolder"])
            mouseClick(child("about"))
            verify(view.showAbout)
        }

        function test_fullscreenToggleIsBoundBothWays() {
            const toggle = child("fullscreenToggle")
            compare(toggle.text, "Fullscreen")
            verify(!toggle.checked)
            mouseClick(toggle)
            verify(model.fullscreen)
            model.fullscreen = false
            verify(!toggle.checked)
            model.stage = 4
            mouseClick(toggle)
            verify(model.fullscreen)
        }

        function test_versionLine_data() {
            return [
                { tag: "own copy with version", version: "v146", external: false, text: "Ares v146" },
                // The default Linux repository's build tags read as "{version} (build of {date})".
                { tag: "a build tag", version: "v148@2026-08-16_1786894023", external: false,
                  text: Qt.platform.os === "osx" ? "Ares v148@2026-08-16_1786894023"
                                                 : "Ares v148 (build of 2026-08-16)" },
                { tag: "another tag", version: "v148@2026-08-16", external: false,
                  text: "Ares v148@2026-08-16" },
                { tag: "copy from Applications", version: undefined, external: true,
                  text: UiTexts.usingExistingAres },
                { tag: "nothing installed", version: undefined, external: false, text: "" },
                // A tag from the release list stays one line that reads in its own order.
                { tag: "line break in the tag", version: "v1\nEmulator: /x", external: false,
                  text: "Ares v1\uFFFDEmulator: /x" },
                { tag: "override in the tag", version: "v1\u202E\u2028x", external: false,
                  text: "Ares v1\uFFFD\uFFFDx" },
            ]
        }
        function test_versionLine(data) {
            model.aresVersion = data.version
            model.usingExternalAres = data.external
            const line = child("versionLine")
            compare(line.visible, data.text !== "")
            if (data.text !== "")
                compare(line.text, data.text)
        }
    }
}
