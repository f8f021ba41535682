"""The window's program without any home folder, as a screen reader finds it: its window says
SENTENCE as text, pressing its Quit button ends the program with status 1, and what the program
wrote to standard error is the sentence alone. Run by homeless-window.sh on a private X server
and D-Bus, as an account without a home.

Usage: homeless_window.py SENTENCE WORKDIR PROGRAM [ARGUMENT...]
Exit status: 0 all checks passed, 1 a check failed, 77 AT-SPI could not start (skipped).
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_tree import PATIENCE, nodes, press, pyatspi, states  # noqa: E402


def until(condition, what):
    deadline = time.monotonic() + PATIENCE
    while True:
        found = condition()
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError("never: " + what)
        time.sleep(0.05)


def main():
    sentence, workdir, program = sys.argv[1:4]
    env = {name: value for name, value in os.environ.items()
           if name != "HOME" and not name.startswith("XDG_")}
    env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([program] + sys.argv[4:], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    failures = []

    def check(ok, what):
        print(("ok      " if ok else "FAILED  ") + what)
        if not ok:
            failures.append(what)

    def window():
        if process.poll() is not None:
            raise AssertionError("the program ended first (status %d), saying %r"
                                 % (process.returncode, process.stderr.read()))
        for app in pyatspi.Registry.getDesktop(0):
            if app is None:
                continue
            for node in app:
                if node is not None and node.name == "Cartwheel" and "showing" in states(node):
                    return node
        return None

    try:
        frame = until(window, "the window shows on the accessibility bus")
        texts = [n for n in nodes(frame) if n.getRoleName() in ("static", "label")]
        check([n.name for n in texts] == [sentence],
              "the window's one text is the sentence (%r)" % [n.name for n in texts])
        buttons = [n for n in nodes(frame) if n.getRoleName() == "push button"]
        check([b.name for b in buttons] == ["Quit"] and "focusable" in states(buttons[0]),
              "its one button is Quit, and it takes the focus")
        if buttons:
            press(buttons[0])
        out, err = process.communicate(timeout=PATIENCE)
        check(process.returncode == 1, "pressing Quit ends it with status 1 (%d)"
              % process.returncode)
        lines = [line for line in err.splitlines() if line]
        check(lines == [sentence], "standard error holds the sentence alone (%r)" % lines)
        check(out == "", "nothing on standard output (%r)" % out)
    except (AssertionError, RuntimeError, subprocess.TimeoutExpired) as error:
        check(False, str(error))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
