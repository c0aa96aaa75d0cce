#include "components/i18n.h"

#include <cstdarg>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace frac {

void initTranslations() {
  const char* dir = std::getenv("FRACTIONS_LOCALEDIR");
  bindtextdomain(GETTEXT_PACKAGE, dir && *dir ? dir : FRAC_LOCALEDIR);
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
}

void settleToolkitLanguage() {
  if (uiLanguage() != "fr") return;
  // The languages asked for, as gettext reads them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
  const gchar* const* asked = g_get_language_names();
  const std::string first = asked && asked[0] ? asked[0] : "C";
  // The C locales (C.UTF-8 too) ask for no language: the toolkit's untranslated texts are left.
  if (first == "C" || first == "POSIX" || first.starts_with("C.") || first.starts_with("fr"))
    return;
  // Only the messages: LC_TIME and LC_NUMERIC stay the user's, since dates and decimals are
  // written as the region writes them whatever the words around them (players/locale_format.h),
  // and a French locale may not even be installed. LANGUAGE is read by gettext whenever the
  // messages' locale is not C; naming the domain again tells gettext that what it has looked up
  // so far may have changed, so that the toolkit's catalogues follow from their next text on.
  g_setenv("LANGUAGE", "fr", TRUE);
  textdomain(textdomain(nullptr));
}

std::string uiLanguage() {
  // TRANSLATORS: put here the code of your language ("en", "es", "de", "it", "pt"), with its
  // country where the words differ ("pt_BR"): the program asks it to choose the screen
  // reader's words and the read-aloud voice.
  const std::string code = C_("code de langue", "fr");
  // A catalogue whose entry was left as it is, or holds more than a code, says French. A code
  // is a language of two or three small letters, then perhaps "_" and a country's two capitals.
  const std::string_view language = std::string_view(code).substr(0, code.find('_'));
  const std::string_view country =
      language.size() < code.size() ? std::string_view(code).substr(language.size() + 1) : "";
  auto all = [](std::string_view s, char first, char last) {
    for (char c : s)
      if (c < first || c > last) return false;
    return true;
  };
  if (language.size() < 2 || language.size() > 3 || !all(language, 'a', 'z')) return "fr";
  if (language.size() < code.size() && (country.size() != 2 || !all(country, 'A', 'Z')))
    return "fr";
  return code;
}

std::string formatText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::unique_ptr<gchar, decltype(&g_free)> s(g_strdup_vprintf(format, args), g_free);
  va_end(args);
  return s.get();
}

const char* countForm(const char* singular, const char* plural, unsigned long n) {
  const char* t = g_dngettext(GETTEXT_PACKAGE, singular, plural, n);
  if (t == singular || t == plural) return n > 1 ? plural : singular;
  return t;
}

}  // namespace frac
