"""What a screen reader hears of the window: the window (over the stand-in controller, driven by
cartwheel-a11y-window) is read through the desktop's accessibility bus with pyatspi, as Orca
reads it. Run by atspi-test.sh on a private X server and D-Bus.

Usage: atspi_check.py HARNESS
Exit status: 0 all checks passed, 1 a check failed, 77 AT-SPI could not start (skipped).
"""

import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_tree import PATIENCE, SKIP, actions, nodes, press, pyatspi, states  # noqa: E402

try:
    from gi.repository import GLib
except ImportError as error:  # the system's Python without GLib's bindings
    print("GLib is missing:", error)
    sys.exit(SKIP)


class Harness:
    """The window's program: commands on its standard input, answers on its standard output."""

    def __init__(self, program):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        env=env, text=True, bufsize=1)
        self.lines = []
        self.expect("ready")

    def pump(self, timeout=0.0):
        """Reads what the window said and delivers bus events, for up to `timeout` seconds."""
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        if ready:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the window's program ended")
            self.lines.append(line.strip())
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def expect(self, answer):
        """Waits until the window says `answer`, and takes it off the list."""
        deadline = time.monotonic() + PATIENCE
        while answer not in self.lines:
            if time.monotonic() > deadline:
                raise RuntimeError("the window never said %r (it said %r)" % (answer, self.lines))
            self.pump(0.05)
        self.lines.remove(answer)

    def send(self, command, answer):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        self.expect(answer)

    def show(self, state):
        self.send("show " + state, "shown " + state)

    def set(self, field, json):
        self.send("set %s %s" % (field, json), "set " + field)

    def until(self, condition, what):
        """Waits, delivering events, until `condition()` holds."""
        deadline = time.monotonic() + PATIENCE
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("never: " + what)
            self.pump(0.05)

    def close(self):
        self.process.terminate()
        self.process.wait()


def application(name):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.05)
    return None


class Checks:
    def __init__(self, harness, app):
        self.harness = harness
        self.app = app
        self.failures = []

    def check(self, ok, what):
        print(("ok      " if ok else "FAILED  ") + what)
        if not ok:
            self.failures.append(what)

    def find(self, role, name, under=None):
        for node in nodes(under or self.app):
            if node.getRoleName() == role and node.name == name:
                return node
        return None

    def shown(self, role, name):
        """Waits for a node of that role and name that is showing on screen."""
        found = []

        def there():
            node = self.find(role, name)
            if node is not None and "showing" in states(node):
                found.append(node)
                return True
            return False

        self.harness.until(there, "%s %r shows" % (role, name))
        return found[0]

    # Enabled, sensitive and focusable follow the control: a disabled one is none of them.
    def enabledStates(self):
        busy = [("push button", "Getting Ares", False),
                ("push button", "Open a ROM file (.z64 / .v64)...", False),
                ("push button", "Check for a newer Ares", False),
                ("push button", "Reset", False),
                ("push button", "Cancel", True),
                ("push button", "Show in File Manager", True),
                ("push button", "About", True),
                ("check box", "Fullscreen", True)]
        for state, controls in (("02-downloading", busy),
                                ("05-playing", [("push button", "Playing...", False)]),
                                ("01-fresh", [("push button", "Set up and Play", True),
                                              ("push button", "Reset", True)])):
            self.harness.show(state)
            for role, name, enabled in controls:
                node = self.find(role, name)
                if node is None:
                    self.check(False, "%s: %s %r is in the tree" % (state, role, name))
                    continue
                have = states(node)
                want = {"enabled", "sensitive", "focusable"}
                self.check((have >= want) if enabled else not (have & want),
                           "%s: %r is %s (%s)" % (state, name,
                                                 "enabled" if enabled else "disabled",
                                                 ",".join(sorted(have & want)) or "none"))
        # The state follows a change: the main button is disabled while a download runs.
        self.harness.set("stage", "1")
        button = self.find("push button", "Getting Ares")
        self.harness.until(lambda: "enabled" not in states(button), "Getting Ares disabled")
        self.check(True, "a control disabled later is announced disabled")

    # Press works on every push button and link, and Toggle on the check box.
    def pressActions(self):
        self.harness.show("01-fresh")
        for name, answer in (("Set up and Play", "call play"),
                             ("Check for a newer Ares", "call checkForUpdate"),
                             ("Show in File Manager", "desktop showSupportFolder")):
            node = self.find("push button", name)
            self.check(node is not None and "Press" in actions(node), "%r can be pressed" % name)
            if node is not None:
                press(node)
                self.harness.expect(answer)
                self.check(True, "pressing %r %s" % (name, answer.replace(" ", "s ", 1)))
        press(self.find("push button", "Open a ROM file (.z64 / .v64)..."))
        self.harness.expect("panel open")
        self.check(True, "pressing 'Open a ROM file' opens the open panel")
        # The window's own panel: a named list and a file name field, the filter's words whole.
        panel = self.shown("dialog", "Choose a Nintendo 64 game")
        self.check(panel.description == "Pick a .z64 or .v64 ROM file.",
                   "the open panel says its filter whole (%r)" % panel.description)
        files = [n for n in nodes(panel) if n.getRoleName() == "list"]
        self.check(len(files) == 1 and files[0].name == "Files"
                   and "focusable" in states(files[0]), "the open panel's file list is named")
        self.check(any(n.getRoleName() == "text" and n.name == "File name" for n in nodes(panel)),
                   "the open panel has a file name field")
        self.harness.show("01-fresh")
        press(self.find("push button", "Reset"))
        self.shown("dialog", "Reset everything?")
        self.check(True, "pressing 'Reset' asks the reset question")
        self.harness.show("01-fresh")
        press(self.find("push button", "About"))
        sheet = self.shown("dialog", "About Cartwheel")
        self.check(True, "pressing 'About' opens the About sheet")
        for label, answer in (("larkfield.gamestall.io/rivvet64", "desktop openGamePage"),
                              ("ares-emu.net", "desktop openAresSite")):
            link = self.find("link", label, sheet)
            self.check(link is not None, "the About sheet's %r is a link" % label)
            if link is not None:
                press(link)
                self.harness.expect(answer)
                self.check(True, "pressing the link %r opens it" % label)
        press(self.find("push button", "Close", sheet))
        self.harness.until(lambda: self.find("dialog", "About Cartwheel") is None
                           or "showing" not in states(self.find("dialog", "About Cartwheel")),
                           "the About sheet closes")
        self.check(True, "pressing 'Close' closes the About sheet")
        # The footer's controls are buttons drawn as links.
        for name in ("Show in File Manager", "Check for a newer Ares", "Reset", "About"):
            self.check(self.find("push button", name) is not None,
                       "the footer's %r is a push button" % name)
        toggle = self.find("check box", "Fullscreen")
        before = "checked" in states(toggle)
        action = toggle.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Toggle"))
        self.harness.until(lambda: ("checked" in states(toggle)) != before, "Fullscreen toggles")
        self.check(True, "Toggle switches Fullscreen and its checked state follows")

    # Progress has a value; its description changes at most once a second.
    def progress(self):
        self.harness.show("02-downloading")
        bar = self.find("progress bar", "Getting Ares")
        try:
            value = bar.queryValue()
            numbers = (value.currentValue, value.minimumValue, value.maximumValue)
        except (NotImplementedError, AttributeError):
            numbers = None
        self.check(numbers is not None and abs(numbers[0] - 0.42) < 1e-6
                   and numbers[1] == 0 and numbers[2] == 1,
                   "the progress bar's value is 0.42 of 0 to 1 (%r)" % (numbers,))
        changes = []
        listener = lambda event: changes.append(event.source.description) \
            if event.source.getRoleName() == "progress bar" else None
        pyatspi.Registry.registerEventListener(listener,
                                               "object:property-change:accessible-description")
        self.harness.pump()
        changes.clear()
        started = time.monotonic()
        # Thirty reports as fast as the window takes them, the last one "41 MB of 80 MB".
        self.harness.send("progress 30", "progress done")
        final = "50%, 41 MB of 80 MB"
        self.harness.until(lambda: bar.description == final, "the description catches up")
        self.harness.until(lambda: final in changes, "the last description is announced")
        took = time.monotonic() - started
        pyatspi.Registry.deregisterEventListener(listener,
                                                 "object:property-change:accessible-description")
        # One at once, then at most one a second.
        allowed = 1 + int(took) + 1
        self.check(len(changes) <= allowed,
                   "30 reports in %.1f s changed the description %d times (at most %d)"
                   % (took, len(changes), allowed))

    # Button rows are groupings or nothing; dialog titles are headings of their dialog; texts
    # that cannot be changed are not editable.
    def structure(self):
        for state, title in (("10-dialog-external-offer", "Ares is already on this computer"),
                             ("11-dialog-update-offer", "A newer Ares is available"),
                             ("12-dialog-reset", "Reset everything?"),
                             ("13-about", "About Cartwheel")):
            self.harness.show(state)
            dialogs = [n for n in nodes(self.app) if n.getRoleName() == "dialog"
                       and "showing" in states(n)]
            self.check(len(dialogs) == 1, "%s: one dialog shows" % state)
            if not dialogs:
                continue
            dialog = dialogs[0]
            headings = [n for n in nodes(dialog) if n.getRoleName() == "heading"]
            self.check(bool(headings) and headings[0].name == dialog.name == title,
                       "%s: the dialog's first heading is its title %r" % (state, title))
            tabs = [n for n in nodes(self.app) if n.getRoleName() == "page tab list"]
            self.check(not tabs, "%s: nothing is announced as a page tab list" % state)
        for state, name in (("13-about", "Ares license"), ("06-error-details-open", "Error details")):
            self.harness.show(state)
            text = self.find("text", name)
            self.check(text is not None and "editable" not in states(text),
                       "%s: %r is text that is not editable" % (state, name))

    # After Play the focus is on Cancel, after Cancel on the main button: named controls.
    def focus(self):
        self.harness.show("01-fresh")
        self.harness.set("stage", "1")

        def focusedLeaf():
            focused = [n for n in nodes(self.app) if "focused" in states(n)]
            return focused[-1] if focused else None

        self.harness.until(lambda: focusedLeaf() is not None
                           and focusedLeaf().name == "Cancel", "the focus on Cancel")
        self.check(True, "while Ares downloads, the focus is on 'Cancel'")
        self.harness.set("stage", "0")
        self.harness.until(lambda: focusedLeaf() is not None
                           and focusedLeaf().name == "Set up and Play",
                           "the focus on the main button")
        self.check(True, "after the download, the focus is on 'Set up and Play'")


def main():
    harness = Harness(sys.argv[1])
    app = application(os.path.basename(sys.argv[1]))
    if app is None:
        harness.close()
        print("the window never appeared on the accessibility bus")
        return SKIP
    checks = Checks(harness, app)
    try:
        for check in (checks.enabledStates, checks.pressActions, checks.progress,
                      checks.structure, checks.focus):
            try:
                check()
            except (AssertionError, RuntimeError) as error:
                checks.check(False, "%s: %s" % (check.__name__, error))
    finally:
        harness.close()
    print("%d failed" % len(checks.failures))
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
