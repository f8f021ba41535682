import QtQuick
import Cartwheel.Ui

// The window over a stand-in controller, put into each state worth a screenshot.
CartwheelWindow {
    id: window

    model: FakeModel { id: fake }
    desktop: FakeDesktop {}

    readonly property var screenNames: Object.keys(states)

    // Words the program really shows: an emulator that failed at once, with its error output.
    readonly property string aresOutput:
        "dyld[4711]: Library not loaded: @rpath/libMoltenVK.dylib\n"
        + "  Referenced from: /Users/me/Library/Application Support/Rivvet64 Player/Ares/ares-v146/ares.app/Contents/MacOS/ares\n"
        + "  Reason: tried: '/usr/lib/libMoltenVK.dylib' (no such file)\n"
        + "\n"
        + "  (terminated at launch; ignore backtrace)\n"
        + "Abort trap: 6\n"
        + "ares: shutting down\n"
        + "ares: 0 frames rendered\n"
    readonly property string aresFailure:
        "Ares stopped right away (exit code 6).\n\n"
        + aresOutput.split("\n").filter(line => line.length > 0).slice(0, 5).join("\n")
        + "\n\nIf macOS blocked it, open System Settings, then Privacy and Security, and click Open Anyway next to ares."

    readonly property var states: ({
        "01-fresh": {},
        "02-downloading": { stage: 1, fraction: 0.42, detailLine: "33.6 MB of 80 MB \u00B7 4.2 MB/s" },
        "03-downloading-unknown-size": { stage: 2, detailLine: "3.1 MB \u00B7 1.2 MB/s" },
        "04-starting": { stage: 3, setupDone: true, aresVersion: "v146" },
        "05-playing": { stage: 4, setupDone: true, aresVersion: "v146", fullscreen: true,
                        scrollToEnd: true },
        "06-error-details-open": {
            errorMessage: aresFailure, errorDetails: aresOutput, showDetails: true,
            setupDone: true, aresVersion: "v146" },
        "07-game-download-failed": {
            errorMessage: "The server took too long to answer. Try again in a moment.",
            errorDetails: "Getting the game\nNSURLErrorDomain -1001\nThe request timed out.",
            gameDownloadFailed: true, aresVersion: "v146" },
        "08-notice": { notice: "Game file added. Press the button to play.", setupDone: true,
                       aresVersion: "v146" },
        "09-external-ares": { setupDone: true, usingExternalAres: true,
                              notice: "You are using your own copy of Ares, so update it yourself." },
        "10-dialog-external-offer": { offerExternal: "/Applications/ares.app" },
        "11-dialog-update-offer": { setupDone: true, aresVersion: "v146", updateKeepsCurrentCopy: true,
                                    updateOffer: { tag: "v147" } },
        "12-dialog-reset": { setupDone: true, aresVersion: "v146", confirmReset: true },
        "13-about": { setupDone: true, aresVersion: "v146", showAbout: true },
        "14-footer-scrolled": { setupDone: true, aresVersion: "v146", scrollToEnd: true },
    })

    function reset() {
        contentView.showAbout = false
        fake.offerExternal = undefined
        fake.updateOffer = undefined
        fake.updateKeepsCurrentCopy = false
        fake.confirmReset = false
        fake.stage = 0
        fake.fraction = undefined
        fake.detailLine = ""
        fake.errorMessage = undefined
        fake.errorDetails = ""
        fake.gameDownloadFailed = false
        fake.notice = undefined
        fake.setupDone = false
        fake.aresVersion = undefined
        fake.usingExternalAres = false
        fake.fullscreen = false
        contentView.scrollView.contentItem.contentY = 0
    }

    function show(name) {
        reset()
        const state = states[name]
        for (const key in state) {
            if (key === "showDetails" || key === "scrollToEnd")
                continue
            if (key === "showAbout")
                contentView.showAbout = true
            else
                fake[key] = state[key]
        }
        if (state.scrollToEnd) {
            const flick = contentView.scrollView.contentItem
            flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        }
        if (state.showDetails)
            findNamed(contentView, "showDetails").checked = true
    }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
