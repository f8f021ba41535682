import QtQuick
import Cartwheel.Ui

// The push buttons' one style, the check box's contrast, the title's face, the emblem's
// antenna, and the About sheet's licence and links.
Item {
    id: root
    width: 480
    height: 640

    ViewTestCase {
        name: "Look"
        host: root

        // WCAG contrast of two opaque colours.
        function luminance(c) {
            const lin = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
            return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
        }
        function contrast(a, b) {
            const la = luminance(a), lb = luminance(b)
            return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
        }
        function over(c, backdrop) {
            return Qt.rgba(c.r * c.a + backdrop.r * (1 - c.a), c.g * c.a + backdrop.g * (1 - c.a),
                           c.b * c.a + backdrop.b * (1 - c.a), 1)
        }

        function pushButtons() {
            model.stage = 1
            model.errorMessage = "The game could not be downloaded."
            model.gameDownloadFailed = true
            model.confirmReset = true
            tryVerify(() => view.resetDialog && view.resetDialog.opened)
            waitForRendering(view)
            return [child("openRom"), child("cancelButton"), child("openDownloadPage"),
                    child("haveFile"), child("delete", view.resetDialog.footer),
                    child("cancel", view.resetDialog.footer)]
        }

        function test_pushButtonsShareOneStyle() {
            for (const button of pushButtons()) {
                const name = button.objectName
                compare([button.leftPadding, button.rightPadding, button.topPadding,
                         button.bottomPadding],
                        [12, 12, Theme.buttonVerticalPadding, Theme.buttonVerticalPadding], name)
                const fill = child("fill", button.background)
                verify(fill.radius >= 6 && fill.radius <= 10, name + " radius " + fill.radius)
                verify(fill.border.width >= 1, name)
                verify(!Qt.colorEqual(fill.color, Theme.backdrop), name)
                verify(button.width >= 72, name + " width " + button.width)
            }
        }

        function test_pushButtonStates() {
            const button = child("openRom")
            const fill = child("fill", button.background)
            const ring = child("focusRing", button.background)
            const rest = String(fill.color)
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(() => button.hovered)
            const hover = String(fill.color)
            verify(hover !== rest, "hover look")
            mousePress(button)
            verify(String(fill.color) !== rest && String(fill.color) !== hover, "pressed look")
            mouseRelease(button)
            // A click leaves no ring; the keyboard does.
            verify(button.activeFocus && !ring.visible)
            child("mainButton").forceActiveFocus()
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(ring.visible)
            model.stage = 1
            verify(!button.enabled)
            verify(button.contentItem.color.a < 0.5, "disabled text")
        }

        function test_defaultAndDestructiveMarks() {
            model.confirmReset = true
            tryVerify(() => view.resetDialog && view.resetDialog.opened)
            const del = child("delete", view.resetDialog.footer)
            verify(Qt.colorEqual(del.contentItem.color, Theme.red))
            verify(!Qt.colorEqual(child("cancel", view.resetDialog.footer).contentItem.color, Theme.red))
            keyClick(Qt.Key_Escape)
            tryVerify(() => !view.resetDialog.visible)

            view.showAbout = true
            tryVerify(() => view.aboutSheet.opened)
            const close = child("closeButton", aboutView())
            // The default mark is the accent fill; the focus ring is a separate ring outside it.
            const fill = child("fill", close.background)
            const ring = child("focusRing", close.background)
            verify(Qt.colorEqual(fill.color, Theme.accent))
            verify(ring.width > fill.width && Qt.colorEqual(ring.color, "transparent"))
            const license = child("licenseText", aboutView())
            for (const reason of [Qt.TabFocusReason, Qt.MouseFocusReason]) {
                license.forceActiveFocus()
                close.forceActiveFocus(reason)
                compare(ring.visible, reason === Qt.TabFocusReason)
            }
        }

        function test_checkBoxReadsOnTheBackdrop() {
            const toggle = child("fullscreenToggle")
            const box = child("box", toggle)
            verify(contrast(over(box.border.color, Theme.backdrop), Theme.backdrop) >= 3,
                   "edge contrast")
            verify(box.border.width >= 1)
            verify(!child("tick", toggle).visible)
            model.fullscreen = true
            verify(toggle.checked)
            verify(Qt.colorEqual(box.color, Theme.accent))
            verify(child("tick", toggle).visible)
        }

        function test_titleFace() {
            const title = child("title")
            if (Qt.platform.os === "osx")
                skip("the system's rounded design")
            compare(title.font.family, "Comfortaa")
            compare(title.font.weight, Font.Bold)
            // Qt 6.4's linter knows no JavaScript array methods on a list of strings.
            verify(Qt.fontFamilies().indexOf("Comfortaa") >= 0, // qmllint disable type
                   "fonts-comfortaa is installed")
        }

        function test_antennaRunsFromTheBallIntoTheHead() {
            const stalk = child("antennaStalk")
            compare([stalk.width, stalk.height], [4, 20])
            // Centred in the 110 × 130 frame, then moved by (0, -49).
            compare(stalk.x, 53)
            compare(stalk.y, (130 - 20) / 2 - 49)
            const ballBottom = (130 - 10) / 2 - 60 + 10
            const headTop = (130 - 80) / 2
            verify(stalk.y < ballBottom && stalk.y + stalk.height > headTop)
        }

        function test_sheetAndQuestionsAreMadeWhenFirstWanted() {
            // Nor, at an idle start, the progress and the messages.
            compare(findChild(view, "progressBar"), null)
            compare(findChild(view, "errorBox"), null)
            compare(view.aboutSheet, null)
            compare(view.resetDialog, null)
            compare(view.updateOfferDialog, null)
            compare(view.externalOfferDialog, null)
            view.showAbout = true
            tryVerify(() => view.aboutSheet && view.aboutSheet.opened)
            compare(view.resetDialog, null)
        }

        Component { id: pasteTarget; TextEdit {} }

        function test_licenceReflowsButCopiesAsHeld() {
            view.showAbout = true
            tryVerify(() => view.aboutSheet.opened)
            const about = aboutView()
            const shown = child("licenseText", about)
            const held = about.isc
            compare(held, UiTexts.aresLicense)
            compare(held.length, 743)
            // Paragraphs stay apart; the lines inside one are joined.
            compare(shown.text.split("\n\n").length, held.split("\n\n").length)
            verify(!/[^\n]\n[^\n]/.test(shown.text), "no hard breaks inside a paragraph")
            // Only line breaks became spaces, so positions in both are the same.
            compare(shown.text.replace(/\n/g, " "), held.replace(/\n/g, " "))

            shown.forceActiveFocus(Qt.TabFocusReason)
            verify(child("licenseScroll", about).background.visible, "focus is shown")
            shown.selectAll()
            keySequence(StandardKey.Copy)
            const target = createTemporaryObject(pasteTarget, root)
            target.paste()
            compare(target.text, held)
        }

        function test_hostNameNeverBreaks() {
            view.showAbout = true
            tryVerify(() => view.aboutSheet.opened)
            const text = child("aboutAres", aboutView())
            verify(text.text.indexOf("ares-\u2060emu.net") >= 0, text.text)
            compare(text.text.replace(/\u2060/g, ""), text.Accessible.name)
        }
    }
}
