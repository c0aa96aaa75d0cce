// Feeds arbitrary bytes through the player-file reader and the rewrite, as if they were a
// player file found in the data directory, and checks what loading and rewriting promise.
// Input: the file's bytes followed by 12 bytes read from the end for the results line (date,
// level, activity, points). Touches no file.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  frac::Date date{input.ConsumeIntegralInRange<int>(1, 31),
                  input.ConsumeIntegralInRange<int>(1, 12),
                  input.ConsumeIntegralInRange<int>(1990, 2099)};
  std::int32_t niveau = input.ConsumeIntegral<std::int32_t>();
  std::int32_t activite = input.ConsumeBool() ? 2 : 1;
  std::int32_t points = input.ConsumeIntegral<std::int32_t>();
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
  return 0;
}
