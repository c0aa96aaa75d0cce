// For a child who does not see the screen or reads with difficulty: where the keyboard focus
// goes after each command, what screen readers are told, and read-aloud mode.
#include "app/form1.h"
#include "components/i18n.h"
#include "exercise/levels.h"
#include "exercise/spoken.h"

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
      announce(spokenLine(levelTitle(st.joueur.value_or(""), st.niveau)));
      break;
    case Screen::Run:
      // Where the work starts; the instruction is told as it is proposed.
      BitBtn6->SetFocus();
      break;
    case Screen::Learning:
      BitBtn6->SetFocus();
      announce(spokenLine(Label1->Caption()));
      break;
    case Screen::End: {
      BitBtn2->SetFocus();
      const std::string verdict = spokenLine(Label4->Caption());
      announce(verdict);
      if (readAloud_ && env_.speaker)
        // TRANSLATORS: read aloud at a level's end: the verdict, then the end panel's three
        // buttons ("Continuer", "Autre joueur", "Quitter") as a question.
        env_.speaker->say(formatText(_("%s %s, %s ou %s ?"), verdict.c_str(),
                                     BitBtn2->Caption().c_str(), BitBtn3->Caption().c_str(),
                                     BitBtn4->Caption().c_str()));
      break;
    }
  }
}

void TForm1::announce(std::string_view text, bool aloud) {
  const std::string words = spokenLine(text);
  if (words.empty()) return;
  Announce(words);
  if (aloud && readAloud_ && env_.speaker) env_.speaker->say(words);
}

void TForm1::setReadAloud(bool on) {
  readAloud_ = on;
  const std::string words = on ? _("Lecture à voix haute.") : _("Fin de la lecture à voix haute.");
  Announce(words);
  if (env_.speaker) env_.speaker->say(words);
}

void TForm1::MenuVoixClick(Component*) {
  setReadAloud(!readAloud_);
}

void TForm1::gaugeWords() {
  gauge->setAccessibleName(pointsWords(st.points) + ". " + timeLeftWords(st.tempsEcoule));
  gauge->setAccessibleDescription(_("Les points et le temps qui reste."));
}

void TForm1::timeStep() {
  if (auto words = timeStepWords(st.tempsEcoule)) announce(*words);
}

void TForm1::registrationTold(const std::string& nom) {
  // A refusal is a message box, which screen readers read as it opens.
  announce(formatText(_("%s est inscrit."), nom.c_str()));
}

}  // namespace frac
