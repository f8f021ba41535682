#pragma once

// What Qt Quick 6.4 tells a screen reader about a control, made true where it is not: a
// disabled button or check box is announced as enabled (Qt Quick never reports the disabled
// state), a read-only text as editable, a progress bar has no value, and a control can carry
// the role it is announced with in `announcedRole` (an Accessible role) where Qt Quick Controls
// put back their own (links and button boxes).
namespace AccessibleControls {

// Call once Qt Quick has loaded (after the first QML file): a later factory is asked first.
void install();

} // namespace AccessibleControls
