#pragma once
// The program's texts through gettext, domain "fractions". The French texts are the message
// ids: in the C locale and in any French locale every text is the literal in the code.
//   _("...")            a text shown where it is written
//   N_("...")           a text kept in a table, translated with _() where it is shown
//   C_("ctx", "...")    a text whose word alone is ambiguous for a translator
//   CT_("ctx", "...")   the same kept in a table with its context, translated with _ctx()
//   countForm("one", "many", n)   a text with a number in it, in the form for n
// Only what a person reads is translated; what the program writes to a player's file or
// reads back from one stays French whatever the language.
#ifndef GETTEXT_PACKAGE
#define GETTEXT_PACKAGE "fractions"
#endif
#include <glib.h>
#include <glib/gi18n-lib.h>

#include <string>

namespace frac {

// A text and its context, kept in a table (marked with CT_) and translated where it is shown.
struct ContextText {
  const char* context;
  const char* text;
};
#define CT_(Context, String) (::frac::ContextText{Context, String})
inline const char* _ctx(const ContextText& t) {
  return g_dpgettext2(GETTEXT_PACKAGE, t.context, t.text);
}

// Binds the domain to its catalogues: the folder named by FRACTIONS_LOCALEDIR when it is set
// (the build tree's locale/ for tests and `make run`), else the installed one; texts in UTF-8.
// The language itself follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as gettext reads them.
void initTranslations();

// One language on screen: when the user asked for a language that has no catalogue of ours
// (Dutch, say), the program speaks French, and the toolkit's own texts (the file chooser, its
// buttons, the print dialog) are put in French too rather than left in the language asked for.
// Sets LANGUAGE=fr for the process, and so for what it starts, which then reads as this program
// does; nothing when a catalogue answers, when French is asked for, or in a C locale.
// Changes the environment: call once, before the toolkit is opened and any thread is started.
void settleToolkitLanguage();

// The language of the catalogue in use: "fr" when none is (the texts in the code), else the
// code each catalogue gives as the translation of its own entry.
std::string uiLanguage();

// printf into a std::string, for translated texts with a value in them.
std::string formatText(const char* format, ...) G_GNUC_PRINTF(1, 2);

// The form of a text with a count n in it: the catalogue's plural form for n; untranslated,
// French's rule (0 and 1 singular), which gettext's own fallback (1 alone) does not follow.
const char* countForm(const char* singular, const char* plural, unsigned long n);

}  // namespace frac
