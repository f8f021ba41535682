"""What the accessibility checks share: their patience, the skip status, and reading pyatspi's
tree of a window. A check without pyatspi (not the system's Python) is skipped.
"""

import sys

PATIENCE = 60.0  # seconds for anything the window is waiting for; a busy machine is slow
SKIP = 77

try:
    import pyatspi
except ImportError as error:  # the system's Python without pyatspi
    print("pyatspi is missing:", error)
    sys.exit(SKIP)


def nodes(node):
    """The node and everything under it."""
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))
