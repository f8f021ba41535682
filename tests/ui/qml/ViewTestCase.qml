import QtQuick
import QtTest
import Cartwheel.Ui

// A test case with a fresh window view over a fresh stand-in controller for every test.
TestCase {
    id: testCase
    when: windowShown

    // The item the view fills; the test file's root.
    required property Item host
    property FakeModel model
    property FakeDesktop desktop
    property FakeOpenPanel openPanel
    property ContentView view

    Component { id: modelComponent; FakeModel {} }
    Component { id: desktopComponent; FakeDesktop {} }
    Component { id: openPanelComponent; FakeOpenPanel {} }
    Component { id: viewComponent; ContentView { anchors.fill: parent } }

    function init() {
        // Parentless, so they outlive the view that uses them.
        model = modelComponent.createObject(null)
        desktop = desktopComponent.createObject(null)
        openPanel = openPanelComponent.createObject(null)
        view = createTemporaryObject(viewComponent, host,
                                     { model: model, desktop: desktop, openPanel: openPanel })
        waitForRendering(view)
    }

    // Waits for what the test expects for the tests' patience (support/Patience.h, which
    // tst_ui.cpp hands over as testPatienceMs), then fails saying what it waited for. (The
    // TestCase default gives up after five seconds.)
    function tryVerify(expressionFunction, timeout, message) {
        const start = Date.now()
        while (!expressionFunction()) {
            if (Date.now() - start >= testPatienceMs)
                fail("gave up after " + testPatienceMs / 1000 + " s waiting for "
                     + (message || expressionFunction.toString())
                     + " (CARTWHEEL_TEST_PATIENCE=SECONDS waits longer)")
            wait(50)
        }
    }

    // Scrolls to the end of the page, as a player does to reach the footer when the page is
    // taller than the window (at the first start on Linux, with its larger captions).
    function showFooter() {
        const flick = view.scrollView.contentItem as Flickable
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        if (flick.contentY > 0)
            waitForRendering(view)
    }

    // The About sheet's view, while the sheet is open.
    function aboutView(): AboutView {
        return (view.aboutSheet.contentItem as Loader).item as AboutView
    }

    function child(name, parent) {
        const item = findChild(parent || view, name)
        verify(item, "no item named " + name)
        return item
    }
    // Whether an item of that name is on the page and visible: what the view makes only when
    // first shown is absent until then.
    function isShown(name) {
        const item = findChild(view, name)
        return item !== null && item.visible
    }
}
