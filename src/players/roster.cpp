// The roster of registered players and the registration of a new one.
#include <stdexcept>

#include "app/form1.h"

namespace frac {

void TForm1::Toutdebut() {
  makeDataDirectory(st.dossier);
  // Left by a copy of the program that was killed while writing; never listed anyway.
  removeStaleTemporaries(st.dossier);
  ComboBox1->ItemsClear();
  ComboBox1->setText("Qui joue ?");
  DirectoryListing listing = listDataDirectory(st.dossier);
  for (const std::string& d : listing.directories) ListBox2->ItemsAdd(d);
  for (const std::string& p : listing.players) ComboBox1->ItemsAdd(p);
  ComboBox1->sortItems(sortRoster);
}

void TForm1::Button5Click(Component*) {
  const std::string nom = Edit2->Text();
  if (!acceptableNewName(st.dossier, nom)) {
    registrationTold(nom, false);
    return;
  }
  inscrit(nom, "1", st.dossier);
  Toutdebut();
  registrationTold(nom, true);
}

void TForm1::inscrit(const std::string& nom, const std::string& niv, const std::string& dir) {
  try {
    createNewFile(dir + nom, newPlayerContent(niv));
  } catch (const IoError& e) {
    throw std::runtime_error(nom + " n'a pas pu être inscrit : " + e.cause() +
                             ".\nFichier : " + e.path());
  }
}

}  // namespace frac
