#include "players/names.h"

#include <glib.h>

#include <memory>

#include "components/i18n.h"
#include "players/glib_owned.h"
#include "players/playerfile.h"

namespace frac {

namespace {

constexpr std::string_view kNamePrompt = "Inscrire nouveau joueur ici.";  // as in the layout

// Characters that show nothing, or nothing by themselves: controls, format characters
// (zero-width spaces and joiners, direction marks and embeddings, the byte order mark, the
// soft hyphen), line and paragraph separators, and code points with no character.
bool invisible(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_PRIVATE_USE:
      return true;
    default:
      // Variation selectors and the combining grapheme joiner change nothing one can see.
      return (c >= 0xFE00 && c <= 0xFE0F) || c == 0x034F || (c >= 0xE0100 && c <= 0xE01EF);
  }
}

}  // namespace

std::string nameKey(std::string_view name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    return std::string(name);
  GOwned nfc(
      g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_DEFAULT_COMPOSE));
  return nfc ? std::string(nfc.get()) : std::string(name);
}

std::string newNameRefusal(std::string_view dossier, std::string_view name,
                           const std::vector<std::string>& roster) {
  const std::string named(name);
  // The prompt is refused as it shows in the field, translated, and as it is written here.
  if (name.empty() || name == kNamePrompt || name == _(kNamePrompt.data()) ||
      name.find_first_not_of(' ') == std::string_view::npos)
    return _("Écris d'abord ton nom dans la case, puis clique sur « Inscrire ».");
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    return _(
        "Ton nom contient des caractères que le programme ne sait pas lire : efface-le et "
        "écris-le à nouveau.");
  const gunichar first = g_utf8_get_char(name.data());
  const gunichar last =
      g_utf8_get_char(g_utf8_find_prev_char(name.data(), name.data() + name.size()));
  if (g_unichar_isspace(first) || g_unichar_isspace(last) ||
      g_unichar_type(first) == G_UNICODE_SPACE_SEPARATOR ||
      g_unichar_type(last) == G_UNICODE_SPACE_SEPARATOR)
    return _(
        "Ton nom ne doit ni commencer ni finir par une espace : efface-la et clique à "
        "nouveau sur « Inscrire ».");
  for (const char* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p)) {
    if (invisible(g_utf8_get_char(p)))
      return _(
          "Ton nom contient un caractère qui ne se voit pas : efface le nom et écris-le à "
          "nouveau.");
  }
  if (name.find('/') != std::string_view::npos)
    return _("Un nom de joueur ne peut pas contenir « / ».");
  if (name == "." || name == "..")
    return formatText(_("« %s » ne peut pas être un nom de joueur."), named.c_str());
  if (isTemporaryName(name))
    return formatText(_("Un nom de joueur ne peut pas commencer par « %s »."),
                      std::string(kTemporaryPrefix).c_str());
  // Earlier versions of the program, which may still share the folder, take that word for "no
  // player chosen" and never record such a player.
  if (name == "null") return _("« null » ne peut pas être un nom de joueur : choisis-en un autre.");
  if (dossier.size() + 1 > kMaxPlayerPath)
    return _(
        "Le chemin du dossier des joueurs est trop long : aucun joueur ne peut y être "
        "inscrit. Demande à l'enseignant de choisir un dossier au chemin plus court.");
  if (!designatesPlayerFile(dossier, name))
    return _("Ce nom est trop long pour le dossier des joueurs : choisis un nom plus court.");
  if (playerFileExists(dossier, name))
    return formatText(_("« %s » est déjà inscrit : choisis ce nom dans la liste des joueurs."),
                      named.c_str());
  const std::string key = nameKey(name);
  for (const std::string& other : roster) {
    if (nameKey(other) == key)
      return formatText(_("Un joueur au nom qui s'écrit de la même façon est déjà inscrit : "
                          "« %s ». Choisis-le dans la liste ou écris un autre nom."),
                        other.c_str());
  }
  if (key != name && playerFileExists(dossier, key))
    return formatText(_("« %s » est déjà inscrit : choisis ce nom dans la liste des joueurs."),
                      key.c_str());
  return {};
}

}  // namespace frac
