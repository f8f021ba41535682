import QtQuick
import QtQuick.Controls
import Cartwheel.Ui

// The three questions: when they open, what they say, what each answer calls, and that closing
// each one clears its model field.
Item {
    id: root
    width: 480
    height: 640

    ViewTestCase {
        name: "Dialogs"
        host: root

        function button(dialog, name) {
            return child(name, dialog.footer)
        }
        function messageOf(dialog) {
            return child("message", dialog.contentItem.parent).text
        }
        // The questions are made when first asked, so each is looked up once it opens.
        function openWith(name, field, value) {
            verify(!view[name] || !view[name].visible)
            model[field] = value
            tryVerify(() => view[name] && view[name].opened)
            waitForRendering(view)
            return view[name]
        }

        function test_externalOfferText_data() {
            return [
                { tag: "plain path", value: "/Applications/ares.app", path: "/Applications/ares.app" },
                { tag: "spaces stay spaces", value: "/Users/me/My Apps/ares.app",
                  path: "/Users/me/My Apps/ares.app" },
                { tag: "file URL", value: "file:///Applications/My%20Apps/ares.app",
                  path: "/Applications/My Apps/ares.app" },
            ]
        }
        function test_externalOfferText(data) {
            const dialog = openWith("externalOfferDialog", "offerExternal", data.value)
            compare(dialog.title, UiTexts.externalOfferTitle)
            compare(messageOf(dialog), "Found " + data.path + ". Use it instead of downloading about 80 MB?")
            // The answer hands on the same plain path.
            mouseClick(button(dialog, "useThatOne"))
            compare(model.calls[0].args, [data.path])
        }

        function test_externalOfferAnswers_data() {
            return [
                { tag: "use that one", answer: "useThatOne", calls: ["useExistingAres"] },
                { tag: "download ares", answer: "downloadAres", calls: ["downloadInsteadOfExternal"] },
                { tag: "cancel", answer: "cancel", calls: ["dismissExternalOffer"] },
                { tag: "escape", answer: "", calls: ["dismissExternalOffer"] },
            ]
        }
        function test_externalOfferAnswers(data) {
            const dialog = openWith("externalOfferDialog", "offerExternal", "/Applications/ares.app")
            if (data.answer)
                mouseClick(button(dialog, data.answer))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(model.callNames(), data.calls)
            compare(model.offerExternal, undefined)
            if (data.answer === "useThatOne")
                compare(model.calls[0].args, ["/Applications/ares.app"])
        }

        function test_externalOfferButtons() {
            const dialog = openWith("externalOfferDialog", "offerExternal", "/Applications/ares.app")
            const use = button(dialog, "useThatOne")
            const download = button(dialog, "downloadAres")
            const cancel = button(dialog, "cancel")
            compare([use.text, download.text, cancel.text], ["Use that one", "Download Ares", "Cancel"])
            verify(use.x < download.x)
            compare(cancel.DialogButtonBox.buttonRole, DialogButtonBox.RejectRole)
            verify(use.DialogButtonBox.buttonRole !== DialogButtonBox.RejectRole)
            verify(download.DialogButtonBox.buttonRole !== DialogButtonBox.RejectRole)
            // Return answers with the focused first button.
            verify(use.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(model.callNames(), ["useExistingAres"])
        }

        // The box places the answers by role; they must come out left to right as listed.
        function test_buttonOrder_data() {
            return [
                { tag: "emulator offer", dialog: "externalOfferDialog", field: "offerExternal",
                  value: "/Applications/ares.app", texts: ["Use that one", "Download Ares", "Cancel"] },
                { tag: "update offer", dialog: "updateOfferDialog", field: "updateOffer",
                  value: { tag: "v147" }, texts: ["Update", "Not now"] },
                { tag: "reset", dialog: "resetDialog", field: "confirmReset", value: true,
                  texts: ["Delete", "Cancel"] },
            ]
        }
        function test_buttonOrder(data) {
            const dialog = openWith(data.dialog, data.field, data.value)
            const buttons = []
            for (let n = 0; n < dialog.footer.contentChildren.length; ++n)
                buttons.push(dialog.footer.contentChildren[n])
            compare(buttons.map(button => button.text), data.texts)
            const onScreen = buttons.slice().sort((left, right) => left.x - right.x)
            compare(onScreen.map(button => button.text), data.texts)
        }

        function test_externalOfferKeepsThePresentedPath() {
            const dialog = openWith("externalOfferDialog", "offerExternal", "/Applications/ares.app")
            // The answer uses what was asked, even if the field moved on meanwhile.
            model.offerExternal = "/Users/me/Applications/ares.app"
            verify(dialog.visible)
            mouseClick(button(dialog, "useThatOne"))
            compare(model.calls[0].args, ["/Applications/ares.app"])
        }

        function test_clearingTheFieldClosesTheDialog() {
            const dialog = openWith("externalOfferDialog", "offerExternal", "/Applications/ares.app")
            model.offerExternal = undefined
            tryVerify(() => !dialog.visible)
            openWith("updateOfferDialog", "updateOffer", { tag: "v147" })
            model.updateOffer = undefined
            tryVerify(() => !view.updateOfferDialog.visible)
            openWith("resetDialog", "confirmReset", true)
            model.confirmReset = false
            tryVerify(() => !view.resetDialog.visible)
            // Closed from outside is no answer: in particular not the offer's Cancel.
            compare(model.callNames(), [])
        }

        // The model decides whether there is a current copy to keep; the question only shows it.
        function test_updateOfferText_data() {
            return [
                { tag: "a copy to keep", keeps: true,
                  text: "Version v147 can be downloaded. Your current copy is kept until the new one works." },
                { tag: "nothing installed", keeps: false, text: "Version v147 can be downloaded." },
            ]
        }
        function test_updateOfferText(data) {
            model.updateKeepsCurrentCopy = data.keeps
            const dialog = openWith("updateOfferDialog", "updateOffer", { tag: "v147" })
            compare(messageOf(dialog), data.text)
            // Shown as it was when the question opened.
            model.updateKeepsCurrentCopy = !data.keeps
            compare(messageOf(dialog), data.text)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
        }

        function test_updateOffer_data() {
            return [
                { tag: "update", answer: "update", calls: ["installUpdate"] },
                { tag: "not now", answer: "notNow", calls: [] },
                { tag: "escape", answer: "", calls: [] },
            ]
        }
        function test_updateOffer(data) {
            const dialog = openWith("updateOfferDialog", "updateOffer", { tag: "v147" })
            compare(dialog.title, "A newer Ares is available")
            const update = button(dialog, "update")
            const notNow = button(dialog, "notNow")
            compare([update.text, notNow.text], ["Update", "Not now"])
            compare(notNow.DialogButtonBox.buttonRole, DialogButtonBox.RejectRole)

            // A later check replaces the offer while the question is open.
            model.updateOffer = { tag: "v148" }
            if (data.answer)
                mouseClick(button(dialog, data.answer))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(model.callNames(), data.calls)
            // "Update" installs the release the question showed, even if a later check replaced
            // the offer while it was open.
            if (data.answer === "update")
                compare(model.calls[0].args[0].tag, "v147")
            compare(model.updateOffer, undefined)
        }

        function test_reset_data() {
            return [
                { tag: "delete", answer: "delete", calls: ["reset"] },
                { tag: "cancel", answer: "cancel", calls: [] },
                { tag: "escape", answer: "", calls: [] },
                // The focused answer is Cancel, so Return alone deletes nothing.
                { tag: "return", answer: "return", calls: [] },
            ]
        }
        function test_reset(data) {
            const dialog = openWith("resetDialog", "confirmReset", true)
            compare(dialog.title, "Reset everything?")
            compare(messageOf(dialog),
                    "This deletes the downloaded Ares emulator and the game. The next click downloads them again.")
            const del = button(dialog, "delete")
            const cancel = button(dialog, "cancel")
            compare([del.text, cancel.text], ["Delete", "Cancel"])
            compare(del.DialogButtonBox.buttonRole, DialogButtonBox.DestructiveRole)
            compare(cancel.DialogButtonBox.buttonRole, DialogButtonBox.RejectRole)

            if (data.answer === "return")
                keyClick(Qt.Key_Return)
            else if (data.answer)
                mouseClick(button(dialog, data.answer))
            else
                keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(model.callNames(), data.calls)
            verify(!model.confirmReset)
        }
    }
}
