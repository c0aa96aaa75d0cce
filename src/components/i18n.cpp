#include "components/i18n.h"

#include <cstdarg>
#include <cstdlib>
#include <memory>

namespace frac {

void initTranslations() {
  const char* dir = std::getenv("FRACTIONS_LOCALEDIR");
  bindtextdomain(GETTEXT_PACKAGE, dir && *dir ? dir : FRAC_LOCALEDIR);
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
}

std::string uiLanguage() {
  // TRANSLATORS: put here the code of your language ("en", "es", "de", "it", "pt"): the
  // program asks it to choose the screen reader's words and the read-aloud voice.
  const std::string code = C_("code de langue", "fr");
  // A catalogue whose entry was left as it is, or holds more than a code, says French.
  if (code.size() < 2 || code.size() > 3) return "fr";
  for (char c : code)
    if (c < 'a' || c > 'z') return "fr";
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
