import QtQuick
import QtQuick.Templates as T
import Cartwheel.Ui

// Remembers the control inside `scope` that last had the keyboard focus, and how it got it, so
// that restore() can hand the focus back there when a popup closes. The view passes on its Tab
// and Backtab presses (noteTab): a control does not always know its own focus reason.
Item {
    id: memory

    // The controls to remember are the ones inside this item.
    required property Item scope

    // Takes the focus when the remembered control cannot (it is gone, hidden or disabled) or
    // none was remembered. Without one, the focus stays where the popup left it: on the
    // window's root, where no key reaches the view.
    property Item fallback: null

    // The control that last had the focus, and how it got it.
    property Item lastFocused: null
    property int lastFocusReason: Qt.OtherFocusReason
    // True from a Tab or Backtab press until the focus change it causes has been handled.
    property bool tabbing: false

    // Tab or Backtab moved the focus to `item`, which may be out of sight.
    signal movedByKeyboard(Item item)

    function noteTab(event) {
        event.accepted = false
        tabbing = true
        Qt.callLater(() => memory.tabbing = false)
    }

    function inScope(item) {
        for (let p = item; p; p = p.parent) {
            if (p === scope)
                return true
        }
        return false
    }

    Connections {
        target: memory.Window.window
        function onActiveFocusItemChanged() { memory.focusMoved() }
    }
    function focusMoved() {
        const item = memory.Window.window ? memory.Window.window.activeFocusItem : null
        if (!item || !inScope(item))
            return
        // A control of Qt Quick Controls keeps how it got the focus; a plain item (the error
        // details' text) does not.
        const control = item as T.Control
        const reason = control ? control.focusReason
                     : tabbing ? Qt.TabFocusReason : Qt.OtherFocusReason
        // A popup that closes hands the focus back on its own: that says nothing about how the
        // control got it in the first place.
        const fromInput = reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason
                       || reason === Qt.MouseFocusReason || reason === Qt.ShortcutFocusReason
        if (item !== lastFocused || fromInput)
            lastFocusReason = reason
        lastFocused = item
        // Only a move by the keyboard may need scrolling: a click lands on what is in sight.
        if (tabbing || reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason)
            movedByKeyboard(item)
    }

    // Back to the remembered control, if it can still take the focus, else to the fallback.
    // The control's ring shows when the keyboard closed the popup (Escape, Return) or had
    // brought the focus there.
    function restore() {
        if (!lastFocused || !lastFocused.visible || !lastFocused.enabled) {
            if (fallback)
                fallback.forceActiveFocus()
            return
        }
        const reason = InputModality.keyboard ? Qt.TabFocusReason : lastFocusReason
        lastFocused.forceActiveFocus(reason)
        // The popup may have given the focus back already, for a reason of its own.
        const control = lastFocused as T.Control
        if (control)
            control.focusReason = reason
    }
}
