#pragma once

#include <QString>

// What a typed answer to one of the command line's questions means. Only whole words count: a
// reply that merely starts like one ("yolo", "useless") is not an answer, so it is asked again.
namespace Answers {

enum class YesNo { Yes, No, Unknown };
// "y" or "yes", "n" or "no", in any case; an empty reply is `empty`, the prompt's default.
YesNo yesNo(const QString& typed, YesNo empty);

enum class Offer { UseExisting, Download, Cancel, Unknown };
// "u", "use" or the button's title, "d", "download" or its title, "c" or "cancel", in any
// case; an empty reply is `empty`.
Offer offer(const QString& typed, Offer empty);

} // namespace Answers
