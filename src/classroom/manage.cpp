#include "classroom/manage.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

#include "classroom/classroom.h"
#include "players/playerfile.h"

namespace frac {

std::string withLevel(const std::string* current, std::int32_t niveau) {
  if (!current) throw IoError("", "le fichier du joueur n'existe plus", ENOENT);
  std::vector<std::string> lines = splitLines(*current);
  if (lines.size() < 3) {
    std::vector<std::string> head = splitLines(newPlayerContent(""));
    for (std::size_t i = lines.size(); i < 3; ++i) lines.push_back(head[i]);
  }
  lines[1] = std::to_string(niveau);
  return joinLines(lines);
}

void setLevel(const std::string& dossier, const std::string& name, std::int32_t niveau) {
  try {
    updatePlayerFile(dossier, name,
                     [niveau](const std::string* current) { return withLevel(current, niveau); });
  } catch (const IoError& e) {
    throw std::runtime_error("Le niveau de " + name + " n'a pas pu être changé : " + e.cause() +
                             ".");
  }
}

std::optional<std::int32_t> typedLevel(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = text.find_last_not_of(" \t");
  std::int32_t v = 0;
  const char* b = text.data() + first;
  const char* e = text.data() + last + 1;
  auto [end, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || end != e || v < kFirstLevel || v > kLevelCount) return std::nullopt;
  return v;
}

}  // namespace frac
