// For a child who does not see the screen or reads with difficulty: where the keyboard focus
// goes after each command, what screen readers are told, and read-aloud mode.
#include "app/form1.h"
#include "exercise/levels.h"
#include "exercise/spoken.h"

namespace frac {

void TForm1::arriveOn(Screen s) {
  switch (s) {
    case Screen::Entry:
      // Out of the entry panel nothing may keep the focus: Space would act under it.
      ComboBox1->SetFocus();
      announce("Qui joue ?");
      break;
    case Screen::Level:
      commence->SetFocus();
      announce(spokenLine(levelTitle(st.joueur, st.niveau)));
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
        env_.speaker->say(verdict + " " + BitBtn2->Caption() + ", " + BitBtn3->Caption() + " ou " +
                          BitBtn4->Caption() + " ?");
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
  const std::string words = on ? "Lecture à voix haute." : "Fin de la lecture à voix haute.";
  Announce(words);
  if (env_.speaker) env_.speaker->say(words);
}

void TForm1::MenuVoixClick(Component*) {
  setReadAloud(!readAloud_);
}

void TForm1::gaugeWords() {
  gauge->setAccessibleName(pointsWords(st.points) + ". " + timeLeftWords(st.tempsEcoule));
  gauge->setAccessibleDescription("Les points et le temps qui reste.");
}

void TForm1::timeStep() {
  if (auto words = timeStepWords(st.tempsEcoule)) announce(*words);
}

void TForm1::registrationTold(const std::string& nom) {
  // A refusal is a message box, which screen readers read as it opens.
  announce(nom + " est inscrit.");
}

}  // namespace frac
