/*
 * Checks a name proposed for a player against a fixed sequence of rules and turns the first broken
 * rule into a NameProblem with a detail (the name or entry it clashes with). newNameRefusal and
 * renameRefusal turn that result into French text: a full instruction for the pupil typing a name,
 * or one sentence for a rename. nameKey gives the NFC form that names are compared by. elidesDe
 * tells whether French "de" elides before a name.
 */
#include "players/names.h"

#include <glib.h>

#include <memory>

#include "components/i18n.h"
#include "players/class_folder.h"
#include "players/extra_time.h"
#include "players/glib_owned.h"
#include "players/playerfile.h"

namespace frac {

namespace {

// The text the name field shows before anything is typed. checkNewName refuses it both as written
// here and as translated, since either may reach it.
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

// Invalid UTF-8 is returned unchanged, because g_utf8_normalize needs valid input. Otherwise, e
// followed by a combining acute (U+0065 U+0301) and the precomposed U+00E9 both give U+00E9, so
// the two spellings of "é" compare equal.
std::string nameKey(std::string_view name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    return std::string(name);
  GOwned nfc(
      g_utf8_normalize(name.data(), static_cast<gssize>(name.size()), G_NORMALIZE_DEFAULT_COMPOSE));
  // When normalization gives null, the raw name serves as its own key.
  return nfc ? std::string(nfc.get()) : std::string(name);
}

namespace {

// The folder's own entries, each with what it is, for the teacher who wanted it as a name.
struct ReservedName {
  std::string_view name;
  const char* what;  // N_(), translated where shown
};
// reservedAs matches entries case-folded, so "Réglages" and "RÉGLAGES" hit the same entry.
constexpr ReservedName kReservedNames[] = {
    {kArchiveFolderName, N_("c'est le dossier où sont rangés les joueurs retirés et les années "
                            "passées")},
    {kSettingsFolderName, N_("c'est le dossier des réglages de la classe")},
    // Archived beside the players' files it belongs to, so no player may take its name.
    {kExtraTimeFile, N_("c'est le nom du fichier des temps supplémentaires, rangé avec les "
                        "fichiers des joueurs dans les archives")},
    {kMarkerName, N_("c'est la marque qui fait reconnaître le dossier de la classe")},
    {kRosterPrompt, N_("c'est le texte que montre la liste des joueurs")},
};

// NFC first, then case folding, so that neither accent encoding nor letter case separates two
// names.
std::string folded(std::string_view s) {
  const std::string key = nameKey(s);
  GOwned f(g_utf8_casefold(key.c_str(), static_cast<gssize>(key.size())));
  return f.get();
}

// The reserved entry name stands for, or null. The prompts count as shown (translated) too.
const ReservedName* reservedAs(std::string_view name) {
  // The name is folded once; each entry is folded again on every call.
  const std::string key = folded(name);
  for (const ReservedName& r : kReservedNames) {
    if (key == folded(r.name)) return &r;
    // The roster prompt is also refused in its translated form, as the roster shows it.
    if (r.name == kRosterPrompt && key == folded(_(kRosterPrompt))) return &r;
  }
  return nullptr;
}

}  // namespace

// The checks run in a fixed order, and the first one that fails decides the result. Emptiness and
// UTF-8 validity come first because the GLib character walks below assume a non-empty, valid
// string.
NameCheck checkNewName(std::string_view dossier, std::string_view name,
                       const std::vector<std::string>& roster) {
  using enum NameProblem;
  // The prompt is refused as it shows in the field, translated, and as it is written here.
  if (name.empty() || name == kNamePrompt || name == _(kNamePrompt.data()) ||
      name.find_first_not_of(' ') == std::string_view::npos)
    return {Empty, {}};
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    return {NotUtf8, {}};
  const gunichar first = g_utf8_get_char(name.data());
  // g_utf8_find_prev_char from the end finds where the last character starts. For example, in
  // "Zoé" it steps back the two bytes of "é".
  const gunichar last =
      g_utf8_get_char(g_utf8_find_prev_char(name.data(), name.data() + name.size()));
  // Both the GLib space test and the space-separator category are checked, at each end of the
  // name.
  if (g_unichar_isspace(first) || g_unichar_isspace(last) ||
      g_unichar_type(first) == G_UNICODE_SPACE_SEPARATOR ||
      g_unichar_type(last) == G_UNICODE_SPACE_SEPARATOR)
    return {EdgeSpace, {}};
  // The loop walks code points, not bytes. One invisible character anywhere refuses the whole
  // name.
  for (const char* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p)) {
    if (invisible(g_utf8_get_char(p))) return {Invisible, {}};
  }
  if (name.find('/') != std::string_view::npos) return {Slash, {}};
  // These two names designate directories, not files.
  if (name == "." || name == "..") return {Dots, {}};
  if (isTemporaryName(name)) return {Temporary, {}};
  // Earlier versions of the program, which may still share the folder, take that word for "no
  // player chosen" and never record such a player.
  if (name == "null") return {Null, {}};
  // The detail is the table entry's own name. renameRefusal looks it up again to give the entry's
  // explanation.
  if (const ReservedName* r = reservedAs(name)) return {Reserved, std::string(r->name)};
  // The folder's path plus its separating slash must fit within kMaxPlayerPath before any name can
  // be added.
  if (dossier.size() + 1 > kMaxPlayerPath) return {FolderTooLong, {}};
  // Any other name that, with this folder, fails designatesPlayerFile is reported as too long.
  if (!designatesPlayerFile(dossier, name)) return {TooLong, {}};
  // A file already under exactly this name: the detail is the name itself.
  if (playerFileExists(dossier, name)) return {Taken, std::string(name)};
  const std::string key = nameKey(name);
  // A roster entry with the same NFC key is reported under the roster's own spelling.
  for (const std::string& other : roster) {
    if (nameKey(other) == key) return {WrittenSame, other};
  }
  // A file under the NFC spelling, when that spelling differs from what was typed, also counts as
  // Taken. renameRefusal tells this case apart because the detail then differs from the name.
  if (key != name && playerFileExists(dossier, key)) return {Taken, key};
  return {};
}

// Returns an empty string when the name is accepted; otherwise returns the message shown to the
// pupil.
std::string newNameRefusal(std::string_view dossier, std::string_view name,
                           const std::vector<std::string>& roster) {
  // A null-terminated copy, because formatText takes C strings and a string_view need not end in a
  // terminator.
  const std::string named(name);
  const NameCheck c = checkNewName(dossier, name, roster);
  switch (c.problem) {
    case NameProblem::None:
      return {};
    case NameProblem::Empty:
      return _("Écris d'abord ton nom dans la case, puis clique sur « Inscrire ».");
    case NameProblem::NotUtf8:
      return _(
          "Ton nom contient des caractères que le programme ne sait pas lire : efface-le et "
          "écris-le à nouveau.");
    case NameProblem::EdgeSpace:
      return _(
          "Ton nom ne doit ni commencer ni finir par une espace : efface-la et clique à "
          "nouveau sur « Inscrire ».");
    case NameProblem::Invisible:
      return _(
          "Ton nom contient un caractère qui ne se voit pas : efface le nom et écris-le à "
          "nouveau.");
    case NameProblem::Slash:
      return _("Un nom de joueur ne peut pas contenir « / ».");
    case NameProblem::Dots:
      return formatText(_("« %s » ne peut pas être un nom de joueur."), named.c_str());
    case NameProblem::Temporary:
      return formatText(_("Un nom de joueur ne peut pas commencer par « %s »."),
                        std::string(kTemporaryPrefix).c_str());
    case NameProblem::Null:
      return _("« null » ne peut pas être un nom de joueur : choisis-en un autre.");
    case NameProblem::Reserved:
      return formatText(_("« %s » ne peut pas être un nom de joueur : le programme s'en sert déjà "
                          "dans le dossier de la classe. Choisis-en un autre."),
                        named.c_str());
    case NameProblem::FolderTooLong:
      return _(
          "Le chemin du dossier des joueurs est trop long : aucun joueur ne peut y être "
          "inscrit. Demande à l'enseignant de choisir un dossier au chemin plus court.");
    case NameProblem::TooLong:
      return _("Ce nom est trop long pour le dossier des joueurs : choisis un nom plus court.");
    case NameProblem::Taken:
      return formatText(_("« %s » est déjà inscrit : choisis ce nom dans la liste des joueurs."),
                        c.detail.c_str());
    case NameProblem::WrittenSame:
      return formatText(_("Un joueur au nom qui s'écrit de la même façon est déjà inscrit : "
                          "« %s ». Choisis-le dans la liste ou écris un autre nom."),
                        c.detail.c_str());
  }
  // Reached only by a value that none of the cases lists.
  return {};
}

// Builds one sentence, « name » ne peut pas être le nouveau nom : reason. The reason is a
// lowercase clause, so it reads on after the colon.
std::string renameRefusal(std::string_view dossier, std::string_view name,
                          const std::vector<std::string>& roster) {
  const NameCheck c = checkNewName(dossier, name, roster);
  std::string why;
  switch (c.problem) {
    case NameProblem::None:
      return {};
    case NameProblem::Empty:
      why = _("nom vide");
      break;
    case NameProblem::NotUtf8:
      why = _("il contient des octets qui ne sont pas des caractères (UTF-8)");
      break;
    case NameProblem::EdgeSpace:
      why = _("une espace au début ou à la fin du nom");
      break;
    case NameProblem::Invisible:
      why = _("il contient un caractère qui ne se voit pas");
      break;
    case NameProblem::Slash:
      why = _("un nom de joueur ne peut pas contenir « / »");
      break;
    case NameProblem::Dots:
      why = _("« . » et « .. » désignent des dossiers, pas des fichiers");
      break;
    case NameProblem::Temporary:
      why = formatText(_("les noms qui commencent par « %s » sont ceux des fichiers temporaires"),
                       std::string(kTemporaryPrefix).c_str());
      break;
    case NameProblem::Null:
      why = _("les versions précédentes du programme lisent « null » comme « aucun joueur »");
      break;
    case NameProblem::Reserved:
      // Finds the entry that checkNewName named in detail and translates its explanation.
      for (const ReservedName& r : kReservedNames)
        if (r.name == c.detail) why = _(r.what);
      break;
    case NameProblem::FolderTooLong:
      why = _("le chemin du dossier des joueurs est trop long pour tout nom");
      break;
    case NameProblem::TooLong:
      why = _("nom trop long pour le dossier des joueurs");
      break;
    case NameProblem::Taken:
      // The detail equals the name when the file exists under exactly that spelling. Otherwise it
      // holds the NFC spelling found on disk.
      why = c.detail == name ? std::string(_("nom déjà pris dans le dossier de la classe"))
                             : formatText(_("il s'écrit de la même façon que « %s », déjà inscrit"),
                                          c.detail.c_str());
      break;
    case NameProblem::WrittenSame:
      why = formatText(_("il s'écrit de la même façon que « %s », déjà inscrit"), c.detail.c_str());
      break;
  }
  return formatText(_("« %s » ne peut pas être le nouveau nom : %s."), std::string(name).c_str(),
                    why.c_str());
}

// True when French writes d' rather than "de" before the name. That is so before a vowel, accented
// or not, and before æ or œ. Before y it is so only when a letter that is not a vowel follows:
// "Yves" gives true, while "Yann" and a lone "Y" give false. "Émile" gives true, since é
// decomposes to e.
bool elidesDe(std::string_view name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) || name.empty())
    return false;
  // The first letter without its accents: the decomposed form's first code point.
  auto base = [](const char* p) {
    // G_UNICHAR_MAX_DECOMPOSITION_LENGTH is GLib's upper bound for a full decomposition, so the
    // buffer always suffices.
    gunichar decomposed[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
    const gsize n = g_unichar_fully_decompose(g_unichar_tolower(g_utf8_get_char(p)), FALSE,
                                              decomposed, G_N_ELEMENTS(decomposed));
    // When no decomposition comes back, 0 results, which is neither a vowel nor y.
    return n > 0 ? decomposed[0] : 0;
  };
  auto vowel = [](gunichar c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 0xE6 /* æ */ ||
           c == 0x153 /* œ */;
  };
  const gunichar first = base(name.data());
  if (first == 'y') {
    const char* next = g_utf8_next_char(name.data());
    // A y at the very end of the name leaves no following character, so the answer is false.
    return next < name.data() + name.size() && !vowel(base(next)) && g_unichar_isalpha(base(next));
  }
  return vowel(first);
}

}  // namespace frac
