// Loading the chosen player's file, and rewriting it with a new results line.
#include <stdexcept>

#include "app/form1.h"
#include "exercise/levels.h"

namespace frac {

namespace {

// Shows the player's lines, level and title from the file's bytes; throws InvalidInteger for
// a level line that is not a number.
void showPlayer(TForm1& f, const std::string& bytes) {
  std::vector<std::string> lines = splitLines(bytes);
  const std::int32_t niveau = parseLevel(lines.size() > 1 ? lines[1] : std::string());
  f.st.niveau = niveau;
  f.st.niveauLu = niveau;
  f.ListBox1->ItemsClear();
  for (const std::string& line : shownLines(lines)) f.ListBox1->ItemsAdd(line);
  f.BitBtn1->setEnabled(true);
  f.setCaption(levelTitle(f.st.joueur, f.st.niveau));
}

// Loads the player named nom: its lines into ListBox1, its level, "Jouer" and the title. A
// file that cannot be loaded leaves no player chosen, so that no run can write another
// player's level into it.
void loadPlayer(TForm1& f, const std::string& nom) {
  f.ListBox1->ItemsClear();
  f.st.joueur = nom;
  if (!playerFileExists(f.st.dossier, nom)) return;
  try {
    showPlayer(f, readPlayerFile(f.st.dossier, nom));
  } catch (const IoError& e) {
    f.st.joueur = "null";
    f.BitBtn1->setEnabled(false);
    throw std::runtime_error("Le fichier de " + nom + " n'a pas pu être lu : " + e.cause() +
                             ".\nFichier : " + e.path());
  } catch (...) {
    f.st.joueur = "null";
    f.BitBtn1->setEnabled(false);
    throw;
  }
}

}  // namespace

void TForm1::chargeinfos() {
  loadPlayer(*this, ComboBox1->Text());
}

void TForm1::enregistrer(const std::string& nom, const std::string& ligne) {
  if (st.points != 0 && st.joueur != "null" && st.dejaEnregistre != 1) {
    const bool passed = st.points > 9;
    std::string written;
    try {
      // Under the file's lock, from what the file holds now: lines another copy of the
      // program recorded since this one loaded it are kept. A file removed during the run is
      // made anew.
      written = updatePlayerFile(st.dossier, nom, [&](const std::string* current) {
        return recordedContent(current, st.niveauLu, st.niveau, passed, ligne);
      });
    } catch (const IoError& e) {
      throw std::runtime_error("Le résultat de " + nom + " n'a pas pu être enregistré :\n" + ligne +
                               "\nCause : " + e.cause() + ".\nFichier : " + e.path());
    }
    // Show what was just written (the roster's text may have moved on since).
    ListBox1->ItemsClear();
    st.joueur = nom;
    showPlayer(*this, written);
  }
  st.dejaEnregistre = 1;
}

}  // namespace frac
