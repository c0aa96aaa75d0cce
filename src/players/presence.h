#pragma once
// Who is playing now: each running copy of the child's program keeps a small file of its own in
// the folder's marker (presences/, one file per copy) saying the machine, the player and since
// when, written again every kPresenceBeatSeconds while it runs and removed when it quits. The
// teacher's view reads them. A copy killed or frozen leaves its file behind: the file's time
// (the folder's server's clock at the last write) then falls behind and the presence is judged
// stale. Times are seconds since 1970; every function takes the time it works at, so that the
// same calls give the same answers whatever the machine's clock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frac {

inline constexpr std::int64_t kPresenceBeatSeconds = 30;
// A presence not written again for this long (a few beats missed) is a copy that is gone.
inline constexpr std::int64_t kPresenceStaleSeconds = 120;
// A stale presence older than this is removed by the next copy that starts writing its own.
inline constexpr std::int64_t kPresenceForgottenSeconds = 24 * 3600;

// dossier + the marker + "/presences/".
std::string presenceFolder(const std::string& dossier);

// A copy's file name: its machine (characters a file name may not safely hold made "_"), its
// process and a token of its own, so that two copies on one machine, or two machines of one
// name, never share a file.
std::string presenceFileName(std::string_view machine, long pid, std::string_view token);

struct Presence {
  std::string file;  // the file's name in presenceFolder
  std::string machine;
  std::string player;
  std::int64_t since = 0;  // when the copy started playing as player, by its machine's clock
  std::int64_t beat = 0;   // the file's last write, by the folder's clock
  bool stale = false;
};

// Whether a presence last written at beat is stale at now: written more than
// kPresenceStaleSeconds ago, or dated that far ahead (written under a clock set back since: its
// age says nothing, and a live copy would have written it again at the clock's present time).
bool presenceStale(std::int64_t beat, std::int64_t now);

// Writes (or writes again) this copy's presence file in the folder's marker; a folder without
// its marker is left alone (it is not the class's folder, or not there). The file is replaced
// whole, never seen half-written. Throws IoError.
void writePresence(const std::string& dossier, const std::string& file, const std::string& machine,
                   const std::string& player, std::int64_t since);

// Removes this copy's presence file; never throws (a file left behind turns stale).
void removePresence(const std::string& dossier, const std::string& file);

// Every presence of the folder, judged at now (by the folder's clock); files that do not read as
// presences are passed over. Never throws: a folder that cannot be read has no presences.
std::vector<Presence> readPresences(const std::string& dossier, std::int64_t now);

// Removes the presences judged stale for more than kPresenceForgottenSeconds at now: what killed
// copies left. Returns how many were removed.
int removeForgottenPresences(const std::string& dossier, std::int64_t now);

// The folder's clock now: the time a file just made in the presences' folder gets from the
// server, or this machine's clock where no file can be made there. Machines of a class often
// disagree by minutes, the server's clock is the one every presence was dated by.
std::int64_t presenceClock(const std::string& dossier);

}  // namespace frac
