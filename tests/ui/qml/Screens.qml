import QtQuick
import Cartwheel.Ui

// The window over a stand-in controller, put into each state worth a screenshot.
CartwheelWindow {
    id: window

    model: FakeModel { id: fake }
    desktop: FakeDesktop {}

    readonly property var screenNames: Object.keys(states)

    readonly property string longDetails:
        "Getting the game\n"
        + "NSURLErrorDomain -1001: The request timed out.\n"
        + "URL: https://larkfield.gamestall.io/rivvet64/file/4711\n"
        + "Received 5242880 of 16777216 bytes after 60 s without data.\n"
        + "Proxy: none\nAttempt: 1 of 1\nServer: gamestall-edge-3\nTLS: 1.3, certificate verified"

    readonly property var states: ({
        "01-fresh": {},
        "02-downloading": { stage: 1, fraction: 0.42, detailLine: "33.6 MB of 80 MB, 4.2 MB/s" },
        "03-downloading-unknown-size": { stage: 2, detailLine: "3.1 MB, 1.2 MB/s" },
        "04-starting": { stage: 3, setupDone: true, aresVersion: "v146" },
        "05-playing": { stage: 4, setupDone: true, aresVersion: "v146", fullscreen: true,
                        scrollToEnd: true },
        "06-error-details-open": {
            errorMessage: "The game could not be downloaded because the connection timed out. Check your internet connection and try again.",
            errorDetails: longDetails, showDetails: true },
        "07-game-download-failed": {
            errorMessage: "The game's page did not offer a download. The store may have changed.",
            errorDetails: "Getting the game\nNo upload id on the page.",
            gameDownloadFailed: true, aresVersion: "v146" },
        "08-notice": { notice: "Game file added. Press the button to play.", setupDone: true,
                       aresVersion: "v146" },
        "09-external-ares": { setupDone: true, usingExternalAres: true,
                              notice: "You are using your own copy of Ares, so update it yourself." },
        "10-dialog-external-offer": { offerExternal: "/Applications/ares.app" },
        "11-dialog-update-offer": { setupDone: true, aresVersion: "v146", updateOffer: { tag: "v147" } },
        "12-dialog-reset": { setupDone: true, aresVersion: "v146", confirmReset: true },
        "13-about": { setupDone: true, aresVersion: "v146", showAbout: true },
        "14-footer-scrolled": { setupDone: true, aresVersion: "v146", scrollToEnd: true },
    })

    function reset() {
        contentView.showAbout = false
        fake.offerExternal = undefined
        fake.updateOffer = undefined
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
