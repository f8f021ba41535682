import QtQuick
import Cartwheel.Ui

// Legibility: the contrast (WCAG 2) of the drawn text on what is drawn behind it, text that
// fits the 480-pixel window uncut, and link buttons large enough to hit.
Item {
    id: root
    width: 480
    height: 640

    ViewTestCase {
        name: "Legibility"
        host: root

        function channel(c) { return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4) }
        function luminance(c) {
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
        }
        // `c` drawn over the opaque `under`.
        function over(c, under) {
            return Qt.rgba(c.r * c.a + under.r * (1 - c.a), c.g * c.a + under.g * (1 - c.a),
                           c.b * c.a + under.b * (1 - c.a), 1)
        }
        function ratio(text, under) {
            const a = luminance(over(text, under))
            const b = luminance(under)
            return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
        }
        function expectContrast(what, text, under, least) {
            const measured = ratio(text, under)
            verify(measured >= least, what + ": " + measured.toFixed(2) + ":1, needs " + least)
        }

        // Large text (the 22 px bold title) needs 3:1, all other text 4.5:1.
        function test_contrast_data() {
            return [
                { tag: "main button", setup: {}, text: "mainButton", on: "panel", least: 3 },
                { tag: "description", setup: {}, text: "description", least: 4.5 },
                { tag: "hint (caption)", setup: {}, text: "hint", least: 4.5 },
                { tag: "stage (caption)", setup: { stage: 1, detailLine: "3 MB of 80 MB" },
                  text: "stageText", least: 4.5 },
                { tag: "detail line (caption)", setup: { stage: 1, detailLine: "3 MB of 80 MB" },
                  text: "detailText", least: 4.5 },
                { tag: "controls (caption)", setup: {}, text: "controlLine0", on: "controlsFill",
                  least: 4.5 },
                { tag: "keyboard advice (caption)", setup: {}, text: "controlsAdvice",
                  on: "controlsFill", least: 4.5 },
                { tag: "error", setup: { errorMessage: "Ares could not be downloaded." },
                  text: "errorText", on: "errorFill", least: 4.5 },
                { tag: "notice", setup: { notice: "Ares v146 is the newest version." },
                  text: "noticeText", least: 4.5 },
                { tag: "link", setup: {}, text: "about", least: 4.5 },
            ]
        }
        function test_contrast(data) {
            // Colours follow the fields at once; nothing needs drawing first.
            for (const key in data.setup)
                model[key] = data.setup[key]
            const item = child(data.text)
            const color = item.contentItem ? item.contentItem.color : item.color
            let under = child("backdrop").color
            if (data.on)
                under = over(child(data.on).color, under)
            expectContrast(data.tag, color, under, data.least)
        }

        // The title stays readable while the button is held down (its green is darker then).
        function test_mainButtonHeldDown() {
            const button = child("mainButton")
            mousePress(button)
            const under = over(child("panel").color, child("backdrop").color)
            expectContrast("held main button", button.contentItem.color, under, 3)
            mouseRelease(button)
        }

        // "Delete" in red on its button, as it is and under the pointer.
        function test_deleteButton() {
            model.confirmReset = true
            tryVerify(() => view.resetDialog && view.resetDialog.opened)
            const button = child("delete", view.resetDialog.footer)
            const fill = child("fill", button)
            expectContrast("Delete", button.contentItem.color, over(fill.color, Theme.sheet), 4.5)
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.hovered)
            expectContrast("Delete, hovered", button.contentItem.color,
                           over(fill.color, Theme.sheet), 4.5)
            view.resetDialog.close()
        }

        function test_aboutSheet() {
            view.showAbout = true
            tryVerify(() => view.aboutSheet && view.aboutSheet.opened)
            waitForRendering(view)
            expectContrast("About text", child("aboutGame", view.aboutSheet.contentItem).color,
                           Theme.sheet, 4.5)
            const link = child("gamePageLink", view.aboutSheet.contentItem)
            expectContrast("About link", link.contentItem.color, Theme.sheet, 4.5)
            view.showAbout = false
        }

        function shownTexts(item, found) {
            if (!item.visible || item.opacity === 0)
                return found
            if (item.truncated !== undefined && item.text !== undefined && item.text !== "")
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                shownTexts(item.children[i], found)
            return found
        }

        // At the window's narrowest every text is whole and inside the window.
        function test_everyTextFits_data() {
            return [
                { tag: "fresh", setup: {} },
                { tag: "downloading", setup: { stage: 1, fraction: 0.42,
                                               detailLine: "33.6 MB of 80 MB \u00B7 4.2 MB/s" } },
                { tag: "error", setup: { errorMessage: "The server took too long to answer. Try again in a moment.",
                                         errorDetails: "NSURLErrorDomain -1001",
                                         gameDownloadFailed: true, aresVersion: "v146" } },
                { tag: "own copy", setup: { setupDone: true, usingExternalAres: true,
                                            notice: "You are using your own copy of Ares, so update it yourself." } },
            ]
        }
        function test_everyTextFits(data) {
            for (const key in data.setup)
                model[key] = data.setup[key]
            // The fresh view was laid out before the test began; any change is laid out anew.
            if (Object.keys(data.setup).length > 0)
                waitForRendering(view)
            const texts = shownTexts(view.stack, [])
            verify(texts.length > 10)
            for (const text of texts) {
                const where = (text.objectName || text.parent.objectName) + " \"" + text.text + "\""
                verify(!text.truncated, "cut: " + where)
                const left = text.mapToItem(root, 0, 0).x
                verify(left >= 0 && left + text.width <= root.width, "outside: " + where)
                verify(text.contentWidth <= text.width + 0.5, "wider than its box: " + where)
            }
        }

        // Caption text on Linux is drawn no smaller than 11 px.
        function test_captionSize() {
            if (Qt.platform.os === "osx")
                skip("macOS draws the caption styles at its own sizes")
            for (const name of ["hint", "controlLine0", "controlsAdvice"])
                verify(child(name).font.pixelSize >= 11, name)
            model.aresVersion = "v146"
            verify(child("versionLine").font.pixelSize >= 11)
        }

        // The footer's links take clicks over 24 px, and their text stays where it was.
        function test_footerLinksAreLargeEnoughToHit() {
            model.aresVersion = "v146"
            waitForRendering(view) // the version line appears
            const toggle = child("fullscreenToggle")
            const version = child("versionLine")
            for (const name of ["showInFinder", "checkForUpdate", "reset", "about"]) {
                const link = child(name)
                verify(link.height >= 24, name + " is " + link.height + " px tall")
                const top = link.mapToItem(view, 0, 0).y
                // Between the toggle and the version line, overlapping neither.
                verify(top >= toggle.mapToItem(view, 0, toggle.height).y, name)
                verify(top + link.height <= version.mapToItem(view, 0, 0).y, name)
            }
            // A click near the edge of the 24 px still lands.
            const about = child("about")
            mouseClick(about, about.width / 2, 1)
            verify(view.showAbout)
        }
    }
}
