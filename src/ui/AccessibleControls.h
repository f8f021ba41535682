#pragma once

// What Qt Quick 6.4 tells a screen reader about a control, made true where it is not: a
// disabled button or check box is announced as enabled (Qt Quick never reports the disabled
// state), a read-only text as editable, a progress bar has no value, a dialog's row of answers
// is announced as a page tab list, and a control can carry the role it is announced with in
// `announcedRole` (an Accessible role) where Qt Quick Controls put back their own (links).
namespace AccessibleControls {

// Call before the first QML file loads: it registers Qt Quick first, whose factory must be
// installed before this one, since the later factory is asked first.
void install();

} // namespace AccessibleControls
