// For a child who does not see the screen or reads with difficulty: where the keyboard focus
// goes after each command, what screen readers are told, and read-aloud mode.
#include <algorithm>

#include "app/form1.h"
#include "board/pieces.h"
#include "board/strips.h"
#include "board/words.h"
#include "components/i18n.h"
#include "exercise/levels.h"
#include "exercise/spoken.h"
#include "exercise/summary.h"

namespace frac {

void TForm1::arriveOn(Screen s) {
  switch (s) {
    case Screen::Entry:
      // Out of the entry panel nothing may keep the focus: Space would act under it.
      ComboBox1->SetFocus();
      announce(_("Qui joue ?"));
      break;
    case Screen::Level:
      commence->SetFocus();
      announce(levelTitle(st.joueur.value_or(""), st.niveau), true);
      break;
    case Screen::Run:
      // Where the work starts; the instruction is told as it is proposed.
      BitBtn6->SetFocus();
      break;
    case Screen::Learning:
      BitBtn6->SetFocus();
      announce(Label1->Caption(), true);
      break;
    case Screen::End: {
      BitBtn2->SetFocus();
      const std::string verdict = forTheEar(Label4->Caption());
      announce(verdict);
      // TRANSLATORS: read aloud at a level's end: the verdict, then the end panel's three
      // buttons ("Continuer", "Autre joueur", "Quitter") as a question.
      speak(formatText(_("%s %s, %s ou %s ?"), verdict.c_str(), BitBtn2->Caption().c_str(),
                       BitBtn3->Caption().c_str(), BitBtn4->Caption().c_str()));
      break;
    }
  }
}

std::string TForm1::forTheEar(std::string_view shown) {
  return spokenFractions(spokenLine(shown), uiLanguage());
}

void TForm1::announce(std::string_view text, bool aloud) {
  const std::string words = forTheEar(text);
  if (words.empty()) return;
  Announce(words);
  if (aloud) speak(words);
}

void TForm1::answer(std::string_view text) {
  Announce(forTheEar(text), false);
}

void TForm1::speak(std::string_view text) {
  if (readAloud_) voice(forTheEar(text));
}

void TForm1::voice(const std::string& words) {
  if (words.empty()) return;
  if (!env_.speaker) {
    if (!speechProblemTold_) {
      speechProblemTold_ = true;
      app().ShowMessage(_("La lecture à voix haute ne marche pas : ce programme n'a pas de voix."));
    }
    return;
  }
  env_.speaker->say(words);
  if (speechProblemTold_ || speechCheck_ != 0) return;
  // The service answers on a thread of its own: whether it took the text is looked at a moment
  // later, on the window's clock, and a failure is told once.
  speechCheck_ = app().clock().start(kSpeechCheckMs, [this] {
    app().clock().stop(speechCheck_);
    speechCheck_ = 0;
    if (!readAloud_ || !env_.speaker || speechProblemTold_) return;
    if (auto why = env_.speaker->problem()) {
      speechProblemTold_ = true;
      app().ShowMessage(formatText(_("La lecture à voix haute ne marche pas : le service de "
                                     "parole de cet ordinateur ne répond pas (%s)."),
                                   why->c_str()));
    }
  });
}

void TForm1::setReadAloud(bool on) {
  // Turned off, the voice stops at once, mid-sentence if need be.
  if (!on && env_.speaker) env_.speaker->stop();
  const std::string words = on ? _("Lecture à voix haute.") : _("Fin de la lecture à voix haute.");
  Announce(words, false);
  readAloud_ = on;
  voice(words);
  MenuVoix->setChecked(on);
}

void TForm1::MenuTableauClick(Component*) {
  tellBoard();
}

void TForm1::MenuVoixClick(Component*) {
  setReadAloud(!readAloud_);
}

void TForm1::gaugeWords() {
  gauge->setAccessibleName(pointsWords(st.points) + ". " + timeLeftWords(st.tempsEcoule));
  gauge->setAccessibleDescription(_("Les points et le temps qui reste."));
}

void TForm1::timeStep() {
  if (auto words = timeStepWords(st.tempsEcoule)) announce(*words, true);
}

void TForm1::registrationTold(const std::string& nom) {
  // A refusal is a message box, which screen readers read as it opens.
  announce(formatText(_("%s est inscrit."), nom.c_str()), true);
}

std::string TForm1::boardWords() {
  if (!Dpanel || st.nbUnites <= 0) return _("Il n'y a pas de bande sur le tableau.");
  return boardWordsOf(summarize(visibleRuns(pieces, static_cast<std::uint32_t>(st.nbShapes))));
}

std::string TForm1::boardWordsOf(const Summary& s) const {
  const auto strips = static_cast<unsigned long>(std::max(st.nbUnites, 0));
  std::string words =
      formatText(countForm("%lu bande unité.", "%lu bandes unité.", strips), strips);
  if (s.nbMorceaux == 0) return words + " " + _("Il ne reste aucun morceau.");
  const auto left = static_cast<unsigned long>(s.nbMorceaux);
  const std::string made = fractionWords(s.s / s.g, s.p / s.g, uiLanguage());
  if (left == 1) return words + " " + formatText(_("Il reste un morceau : %s."), made.c_str());
  const char* alike = s.nbSortes == 1
                          ? countForm("Il reste %lu morceau, tous identiques.",
                                      "Il reste %lu morceaux, tous identiques.", left)
                          : countForm("Il reste %lu morceau, pas tous identiques.",
                                      "Il reste %lu morceaux, pas tous identiques.", left);
  return words + " " + formatText(alike, left) + " " +
         formatText(_("Ensemble, ils font %s."), made.c_str());
}

void TForm1::leftTold() {
  if (st.nbMorceaux == 0) {
    announce(_("Il ne reste aucun morceau."), true);
    return;
  }
  const std::string left =
      fractionWords(Integer(Ldivid->Caption()), Integer(Ldiviz->Caption()), uiLanguage());
  announce(formatText(_("Il reste %s."), left.c_str()), true);
}

void TForm1::tellBoard() {
  announce(boardWords(), true);
}

}  // namespace frac
