#pragma once

#include <QString>
#include <optional>

// Which game the saves beside the stored game belong to, told by the cartridge header of a .z64
// image: its title (bytes 0x20-0x33) and game code (0x3B-0x3E). Kept in
// "Saves backup/owner.txt", so it outlives the game file (a reset, a damaged game).
namespace SaveOwner {

struct Header {
    QString title;
    QString code;
    bool operator==(const Header&) const = default;
    // A blank title or game code names no game in particular.
    bool blank() const { return title.isEmpty() || code.isEmpty(); }
};

inline const QString recordName = QStringLiteral("owner.txt");

// The header of the .z64 image at `rom`; nothing when it cannot be read or is too short.
std::optional<Header> header(const QString& rom);
// Whether a game with header `next` is the one the saves belong to: both known and not blank.
bool sameGame(const std::optional<Header>& owner, const std::optional<Header>& next);

// The recorded owner; nothing when there is no readable record.
std::optional<Header> recorded();
// The same read from another file in that form (a moved backup's "moved-from.txt").
std::optional<Header> readFrom(const QString& path);
// Records `owner`, replacing the record in one rename; throws PlatformError. `pending`: while
// a change of game moves files beside the game, the owner's moment that belongs there if the
// work is cut short.
void record(const Header& owner, const QString& pending = {});
// That moment; empty when no change of game was cut short.
QString pendingMoment();
// Forgets the owner: no save files are left that belong to it.
void forget();

} // namespace SaveOwner
