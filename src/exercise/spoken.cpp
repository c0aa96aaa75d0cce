#include "exercise/spoken.h"

namespace frac {

std::string pointsWords(std::int32_t points) {
  return std::to_string(points) + (points > 1 ? " points" : " point");
}

std::string timeLeftWords(std::int32_t elapsed) {
  if (elapsed >= 100) return "Le temps est écoulé.";
  if (elapsed >= 90) return "Il reste très peu de temps.";
  if (elapsed >= 75) return "Il reste moins d'un quart du temps.";
  if (elapsed >= 50) return "Il reste moins de la moitié du temps.";
  return "Il reste plus de la moitié du temps.";
}

std::optional<std::string> timeStepWords(std::int32_t elapsed) {
  switch (elapsed) {
    case 50:
      return "Il reste la moitié du temps.";
    case 75:
      return "Il reste un quart du temps.";
    case 90:
      return "Il reste très peu de temps.";
    default:
      return std::nullopt;
  }
}

std::string spokenLine(std::string_view shown) {
  std::string out;
  for (char c : shown) out += (c == '\r' || c == '\n') ? ' ' : c;
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

}  // namespace frac
