// Feeds arbitrary bytes through the player-file reader and the rewrite, as if they were a
// player file found in the data directory, and checks what loading and rewriting promise,
// in memory and then on disk: the file is written into a data directory of its own under one
// of a few names, read back, listed, rewritten under the lock and shown.
// Input: the file's bytes followed by bytes read from the end for the results line (date,
// level, activity, points) and the choice of name.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "components/strtoint.h"
#include "players/playerfile.h"

namespace {

// A broken promise: name it and abort, so that libFuzzer keeps the input.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// What the lines joined with LF must be: every CR LF and lone CR read as LF, and an LF added
// after a last line that had none.
std::string normalised(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      out += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      out += bytes[i];
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// The fuzzer's own data directory, made once per process in TMPDIR (tools/fuzz.sh gives a
// folder it removes afterwards, on tmpfs when there is one, so that the rewrite's flushes cost
// little).
const std::string& dataDirectory() {
  static const std::string dossier = [] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = tmp && *tmp ? tmp : "/tmp";
    pattern += "/frac-fuzz-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    return pattern + "/";
  }();
  return dossier;
}

const std::string kNames[] = {
    "Léa", ".cache", " ", "null", std::string(200, 'n'), "a\xff\xfe", ".fractions-tmp-Ab12Cd"};

// The file on disk through the roster, the reader, the rewrite and the display.
void onDisk(const std::string& name, const std::string& file, const std::string& result) {
  const std::string& dossier = dataDirectory();
  const std::string path = dossier + name;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  const frac::DirectoryListing listing = frac::listDataDirectory(dossier);
  if (frac::isTemporaryName(name)) {
    check(listing.players.empty(), "temporary file listed");
    check(frac::removeStaleTemporaries(dossier) == 1, "stale temporary file kept");
    return;
  }
  check(listing.players == std::vector<std::string>{name}, "listing lost or changed the name");
  check(frac::readFile(path) == file, "file read back differs");

  const std::vector<std::string> lines = frac::splitLines(file);
  const std::vector<std::string> shown = frac::shownLines(lines);
  check(shown.size() == std::min(lines.size(), frac::kShownLines), "shown line count");
  for (const std::string& line : shown) check(line.size() <= 4 * 300 + 3, "shown line too long");

  bool readable = lines.size() >= 2;
  std::int32_t level = 0;
  if (readable) {
    try {
      level = frac::parseLevel(lines[1]);
    } catch (const frac::InvalidInteger&) {
      readable = false;
    }
  }
  try {
    const std::string written =
        frac::updatePlayerFile(dossier, name, [&](const std::string* current) {
          return frac::recordedContent(current, level, level, false, result);
        });
    check(readable, "rewrote a file whose level line cannot be read");
    check(written == frac::rewrittenContent(level, lines, result), "rewrite on disk differs");
    check(frac::readFile(path) == written, "rewritten file differs");
  } catch (const frac::IoError&) {
    check(!readable, "readable file refused");
    check(frac::readFile(path) == file, "refused file changed");
  }
  std::ofstream(path, std::ios::trunc).close();
  check(unlink(path.c_str()) == 0, "unlink");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  frac::Date date{input.ConsumeIntegralInRange<int>(1, 31),
                  input.ConsumeIntegralInRange<int>(1, 12),
                  input.ConsumeIntegralInRange<int>(1990, 2099)};
  std::int32_t niveau = input.ConsumeIntegral<std::int32_t>();
  std::int32_t activite = input.ConsumeBool() ? 2 : 1;
  std::int32_t points = input.ConsumeIntegral<std::int32_t>();
  const std::string& name =
      kNames[input.ConsumeIntegralInRange<std::size_t>(0, sizeof kNames / sizeof kNames[0] - 1)];
  const std::string file = input.ConsumeRemainingBytesAsString();

  // Reading: lines hold no line ends, keep every other byte, and join back to the LF form.
  const std::vector<std::string> lines = frac::splitLines(file);
  for (const std::string& line : lines) {
    check(line.find_first_of("\r\n") == std::string::npos, "line end inside a line");
  }
  check(frac::joinLines(lines) == normalised(file), "lines differ from the file");
  check(frac::splitLines(frac::joinLines(lines)) == lines, "join/split round trip");

  // The level line: a value that reads back the same, or the exact invalid-integer message.
  if (lines.size() >= 2) {
    try {
      std::int32_t level = frac::parseLevel(lines[1]);
      check(frac::parseLevel(std::to_string(level)) == level, "level round trip");
    } catch (const frac::InvalidInteger& e) {
      // what() is a C string: a NUL in the line ends the message there.
      std::string message = "\"" + lines[1] + "\" is an invalid integer";
      check(std::string(e.what()) == message.c_str(), "invalid-integer message");
    }
  }

  // The results line is one line of its own.
  const std::string result = frac::resultLine(date, niveau, activite, points);
  check(frac::splitLines(result) == std::vector<std::string>{result}, "results line splits");
  check(result.size() > 10 && result.compare(result.size() - 10, 10, " point(s).") == 0,
        "results line suffix");

  // The rewrite: heading, new level, items[2..] byte for byte, then the results line.
  const std::string rewritten = frac::rewrittenContent(niveau, lines, result);
  std::vector<std::string> expected{"Ton niveau :", std::to_string(niveau)};
  if (lines.size() > 2) expected.insert(expected.end(), lines.begin() + 2, lines.end());
  expected.push_back(result);
  check(rewritten.find('\r') == std::string::npos, "CR written");
  check(frac::splitLines(rewritten) == expected, "rewrite lost or changed a line");
  check(frac::joinLines(expected) == rewritten, "rewrite is not LF after every line");

  // The roster order of the lines as names: a permutation, and sorting again changes nothing.
  std::vector<std::string> roster = lines;
  frac::sortRoster(roster);
  std::vector<std::string> byBytes = roster, linesByBytes = lines;
  std::sort(byBytes.begin(), byBytes.end());
  std::sort(linesByBytes.begin(), linesByBytes.end());
  check(byBytes == linesByBytes, "roster sort lost or changed a name");
  std::vector<std::string> again = roster;
  frac::sortRoster(again);
  check(again == roster, "roster sort not stable");

  onDisk(name, file, result);
  return 0;
}
