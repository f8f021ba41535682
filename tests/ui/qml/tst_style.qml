import QtQuick
import Cartwheel.Ui

// The look's numbers: gaps between children, paddings, corner radii, fills and text opacities,
// measured on the laid-out items; and what the shapes paint.
Item {
    id: root
    width: 480
    height: 640

    Component {
        id: paintedComponent
        Item {
            width: 60
            height: 60
            ContinuousRect {
                objectName: "solid"
                width: 40; height: 40
                radius: 12
                color: "#ff0000"
            }
            ContinuousRect {
                objectName: "shaded"
                x: 0; y: 0; width: 40; height: 40
                visible: false
                radius: 12
                color: "#ffffff"
                fillBottomColor: "#000000"
            }
            PaintedPath {
                objectName: "line"
                x: 0; y: 0; width: 40; height: 40
                visible: false
                strokeColor: "#00ff00"
                strokeWidth: 4
                path: "M 0 20 L 40 20"
            }
        }
    }

    ViewTestCase {
        name: "Style"
        host: root

        readonly property var error: ({ errorMessage: "Ares could not be downloaded.",
                                        errorDetails: "HTTP 503" })

        // Applies a row's model fields and opens the About sheet if the row needs it.
        function prepare(data) {
            for (const field in data.state || {})
                model[field] = data.state[field]
            if (data.about) {
                view.showAbout = true
                tryVerify(() => view.aboutSheet.opened)
            }
            // A row that changes nothing has the view as init() laid it out: no frame would come.
            if (data.state || data.about)
                waitForRendering(view)
        }
        function item(name) {
            if (name === "aboutView")
                return aboutView()
            if (name === "stackContent")
                return view.scrollView.contentItem.contentItem
            const scope = view.aboutSheet && view.aboutSheet.visible ? aboutView() : view
            return child(name, scope)
        }
        function sceneY(it) { return it.mapToItem(null, 0, 0).y }

        function test_gaps_data() {
            return [
                { tag: "main button", upper: "mainButton", lower: "hint", gap: 6 },
                { tag: "status area", upper: "progressBar", lower: "stageText", gap: 6,
                  state: { stage: 1 } },
                { tag: "status area, cancel", upper: "stageText", lower: "cancelButton", gap: 6,
                  state: { stage: 1 } },
                { tag: "controls card", upper: "controlsTitle", lower: "controlLine0", gap: 6 },
                { tag: "error box", upper: "errorText", lower: "showDetails", gap: 8, state: error },
                // Between the texts: the link's clicks reach a little into the gap.
                { tag: "footer", upper: "fullscreenToggle", lower: "showInFinderText", gap: 8 },
                { tag: "about", upper: "aboutTitle", lower: "aboutGame", gap: 10, about: true },
            ]
        }
        function test_gaps(data) {
            prepare(data)
            const upper = item(data.upper), lower = item(data.lower)
            verify(upper.visible && lower.visible)
            fuzzyCompare(sceneY(lower) - (sceneY(upper) + upper.height), data.gap, 0.01)
        }

        // `first` starts the box, `last` ends it, `wide` spans it between the side paddings.
        function test_paddings_data() {
            return [
                { tag: "error box", box: "errorBox", first: "errorText", last: "showDetails",
                  wide: "errorText", pad: 10, state: error },
                { tag: "controls card", box: "controlsCard", first: "controlsTitle",
                  last: "controlsAdvice", wide: "controlsAdvice", pad: 12 },
                { tag: "about", box: "aboutView", first: "aboutTitle", last: "closeButton",
                  wide: "aboutTitle", pad: 20, about: true },
                { tag: "window stack", box: "stackContent", first: "robotIcon", last: "footer",
                  wide: "controlsCard", pad: 24 },
            ]
        }
        function test_paddings(data) {
            prepare(data)
            const box = item(data.box), first = item(data.first), last = item(data.last)
            const wide = item(data.wide)
            fuzzyCompare(first.mapToItem(box, 0, 0).y, data.pad, 0.01)
            fuzzyCompare(box.height - last.mapToItem(box, 0, last.height).y, data.pad, 0.01)
            fuzzyCompare(wide.mapToItem(box, 0, 0).x, data.pad, 0.01)
            fuzzyCompare(wide.width, box.width - 2 * data.pad, 0.01)
        }

        function test_fills_data() {
            return [
                { tag: "main button", name: "panel", radius: 14, color: Theme.green, alpha: 0.85 },
                { tag: "error box", name: "errorFill", radius: 10, color: Theme.orange,
                  alpha: 0.12, state: error },
                { tag: "controls card", name: "controlsFill", radius: 10, color: "white",
                  alpha: 0.06 },
            ]
        }
        function test_fills(data) {
            prepare(data)
            const fill = item(data.name)
            compare(fill.radius, data.radius)
            verify(fill.visible)
            const expected = Qt.color(data.color)
            verify(Qt.colorEqual(Qt.rgba(fill.color.r, fill.color.g, fill.color.b, 1), expected),
                   "colour " + fill.color)
            fuzzyCompare(fill.color.a, data.alpha, 0.005)
        }

        function test_textOpacity_data() {
            return [
                { tag: "description", name: "description", alpha: 0.7 },
                { tag: "hint", name: "hint", alpha: 0.6 },
                { tag: "detail line", name: "detailText", alpha: 0.6,
                  state: { stage: 1, detailLine: "4 MB of 16 MB" } },
                { tag: "notice", name: "noticeText", alpha: 0.75,
                  state: { notice: "Cancelled. Nothing was changed." } },
                { tag: "version line", name: "versionLine", alpha: 0.4, state: { aresVersion: "v146" } },
                { tag: "advice", name: "controlsAdvice", alpha: 0.7 },
            ]
        }
        function test_textOpacity(data) {
            prepare(data)
            const text = item(data.name)
            verify(text.visible)
            verify(Qt.colorEqual(Qt.rgba(text.color.r, text.color.g, text.color.b, 1), "white"),
                   "colour " + text.color)
            fuzzyCompare(text.color.a, data.alpha, 0.005)
        }

        // What the shapes paint: the fill inside the outline and nothing beyond its corners, a
        // fill that runs from its colour at the top to the bottom colour, a stroke along its line,
        // and the outline following a change of size and radius.
        function test_paintedShapes() {
            const host = createTemporaryObject(paintedComponent, root)
            const only = name => {
                for (const n of ["solid", "shaded", "line"])
                    findChild(host, n).visible = (n === name)
                waitForRendering(host)
                return grabImage(host)
            }
            // What lies beneath, where nothing is drawn.
            const bare = image => image.pixel(55, 55)
            let image = only("solid")
            verify(!Qt.colorEqual(bare(image), "#ff0000"))
            verify(Qt.colorEqual(image.pixel(20, 20), "#ff0000"), String(image.pixel(20, 20)))
            verify(Qt.colorEqual(image.pixel(20, 1), "#ff0000"), "top edge " + image.pixel(20, 1))
            verify(Qt.colorEqual(image.pixel(0, 0), bare(image)), "corner " + image.pixel(0, 0))
            verify(Qt.colorEqual(image.pixel(39, 39), bare(image)), "corner " + image.pixel(39, 39))

            image = only("shaded")
            const top = image.pixel(20, 1), bottom = image.pixel(20, 38)
            verify(top.r > 0.9 && bottom.r < 0.1, "top " + top + ", bottom " + bottom)
            fuzzyCompare(image.pixel(20, 20).r, 0.5, 0.06)

            image = only("line")
            verify(Qt.colorEqual(image.pixel(20, 20), "#00ff00"), String(image.pixel(20, 20)))
            verify(Qt.colorEqual(image.pixel(20, 10), bare(image)), "off the line")

            // A new size, then a new radius, redraw the outline to fit.
            const solid = findChild(host, "solid")
            solid.width = 20
            image = only("solid")
            verify(Qt.colorEqual(image.pixel(10, 20), "#ff0000"), String(image.pixel(10, 20)))
            verify(Qt.colorEqual(image.pixel(25, 20), bare(image)), "beyond " + image.pixel(25, 20))
            verify(Qt.colorEqual(image.pixel(19, 39), bare(image)), "corner " + image.pixel(19, 39))
            solid.radius = 0
            image = only("solid")
            verify(Qt.colorEqual(image.pixel(0, 0), "#ff0000"), "corner " + image.pixel(0, 0))
            verify(Qt.colorEqual(image.pixel(19, 39), "#ff0000"), "corner " + image.pixel(19, 39))
        }
    }
}
