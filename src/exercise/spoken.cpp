#include "exercise/spoken.h"

#include "components/i18n.h"

namespace frac {

std::string pointsWords(std::int32_t points) {
  return formatText(countForm("%d point", "%d points", points < 0 ? 0 : points), points);
}

std::string timeLeftWords(std::int32_t elapsed) {
  if (elapsed >= 100) return _("Le temps est écoulé.");
  if (elapsed >= 90) return _("Il reste très peu de temps.");
  if (elapsed >= 75) return _("Il reste moins d'un quart du temps.");
  if (elapsed >= 50) return _("Il reste moins de la moitié du temps.");
  return _("Il reste plus de la moitié du temps.");
}

std::optional<std::string> timeStepWords(std::int32_t elapsed) {
  switch (elapsed) {
    case 50:
      return _("Il reste la moitié du temps.");
    case 75:
      return _("Il reste un quart du temps.");
    case 90:
      return _("Il reste très peu de temps.");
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
