// The roster of registered players and the registration of a new one.
#include <stdexcept>

#include "app/form1.h"
#include "players/names.h"

namespace frac {

void TForm1::Toutdebut() {
  // Said at once, at start-up: not at the first registration, with a wrong cause.
  if (std::string why = makeDataDirectory(st.dossier); !why.empty()) {
    ComboBox1->ItemsClear();
    ComboBox1->setText("Qui joue ?");
    throw std::runtime_error(why);
  }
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
  const std::string typed = Edit2->Text();
  // Said to the child; the name stays typed in the box to be mended.
  if (std::string why = newNameRefusal(st.dossier, typed, ComboBox1->Items()); !why.empty()) {
    app().ShowMessage(why);
    return;
  }
  // Registered in the composed form, the one names are compared in.
  inscrit(nameKey(typed), "1", st.dossier);
  Toutdebut();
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
