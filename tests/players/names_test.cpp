// The names the program keeps for itself in the data folder: refused at registration with a
// text of their own, whatever their letter case, while names close to them are accepted; and
// the same rules in the teacher's words, one reason each.
#include "players/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "players/class_folder.h"
#include "players/extra_time.h"
#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;

class Names : public ::testing::Test {
 protected:
  Names() {
    // A folder as the program leaves it: its settings, its archives and its marker exist.
    fs::create_directories(dossier + kArchiveFolderName + "/Retirés");
    fs::create_directories(settingsFolder(dossier));
    testing::writeBytes(settingsFolder(dossier) + kExtraTimeFile, "");
    fs::create_directories(dossier + std::string(kMarkerName));
    testing::writeBytes(dossier + "Zoé", "Ton niveau :\n1\nTes résultats :\n");
  }
  testing::TempDir dir;
  std::string dossier = dir.path() + "/";
};

TEST_F(Names, TheFoldersOwnEntriesAreReservedInAnyCase) {
  // The names are the ones the program uses.
  EXPECT_EQ(settingsFolder(dossier), dossier + kSettingsFolderName + "/");
  struct Case {
    std::string name, reserved;
  };
  const Case cases[] = {
      {"Archives", "Archives"},     {"archives", "Archives"},
      {"ARCHIVES", "Archives"},     {"Reglages", "Reglages"},
      {"reglages", "Reglages"},     {"temps.ini", "temps.ini"},
      {"Temps.INI", "temps.ini"},   {".fractions-dossier", ".fractions-dossier"},
      {"Qui joue ?", "Qui joue ?"}, {"qui joue ?", "Qui joue ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NameCheck check = checkNewName(dossier, c.name, {"Zoé"});
    EXPECT_EQ(check.problem, NameProblem::Reserved);
    EXPECT_EQ(check.detail, c.reserved);
    EXPECT_EQ(newNameRefusal(dossier, c.name, {"Zoé"}),
              "« " + c.name +
                  " » ne peut pas être un nom de joueur : le programme s'en sert déjà dans le "
                  "dossier de la classe. Choisis-en un autre.");
  }
  // Names close to them are names like any other.
  for (const char* name : {"Archive", "Archives 2", "Réglages", "temps", "temps.txt", "Qui joue",
                           "fractions-dossier"}) {
    EXPECT_EQ(checkNewName(dossier, name, {"Zoé"}).problem, NameProblem::None) << name;
    EXPECT_EQ(renameRefusal(dossier, name, {"Zoé"}), "") << name;
  }
}

// Each rule in the teacher's words, after the new name: one reason each, where the old message
// said "nom vide, impossible ou déjà pris" for all of them.
TEST_F(Names, RenameRefusalsSayTheirOwnReason) {
  struct Case {
    std::string name;
    NameProblem problem;
    std::string reason;
  };
  const Case cases[] = {
      {"", NameProblem::Empty, "nom vide"},
      {"  ", NameProblem::Empty, "nom vide"},
      {"L\xe9o", NameProblem::NotUtf8,
       "il contient des octets qui ne sont pas des caractères (UTF-8)"},
      {" Léo", NameProblem::EdgeSpace, "une espace au début ou à la fin du nom"},
      {"Lé\u200bo", NameProblem::Invisible, "il contient un caractère qui ne se voit pas"},
      {"a/b", NameProblem::Slash, "un nom de joueur ne peut pas contenir « / »"},
      {"..", NameProblem::Dots, "« . » et « .. » désignent des dossiers, pas des fichiers"},
      {".fractions-tmp-x", NameProblem::Temporary,
       "les noms qui commencent par « .fractions-tmp- » sont ceux des fichiers temporaires"},
      {"null", NameProblem::Null,
       "les versions précédentes du programme lisent « null » comme « aucun joueur »"},
      {"Archives", NameProblem::Reserved,
       "c'est le dossier où sont rangés les joueurs retirés et les années passées"},
      {"Reglages", NameProblem::Reserved, "c'est le dossier des réglages de la classe"},
      {"temps.ini", NameProblem::Reserved,
       "c'est le nom du fichier des temps supplémentaires, rangé avec les fichiers des joueurs "
       "dans les archives"},
      {".fractions-dossier", NameProblem::Reserved,
       "c'est la marque qui fait reconnaître le dossier de la classe"},
      {"Qui joue ?", NameProblem::Reserved, "c'est le texte que montre la liste des joueurs"},
      {std::string(300, 'A'), NameProblem::TooLong, "nom trop long pour le dossier des joueurs"},
      {"Zoé", NameProblem::Taken, "nom déjà pris dans le dossier de la classe"},
      {"Zoe\u0301", NameProblem::WrittenSame,
       "il s'écrit de la même façon que « Zoé », déjà inscrit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkNewName(dossier, c.name, {"Zoé"}).problem, c.problem);
    EXPECT_EQ(renameRefusal(dossier, c.name, {"Zoé"}),
              "« " + c.name + " » ne peut pas être le nouveau nom : " + c.reason + ".");
  }
  // A folder whose path leaves no room: said of the folder, not of the name.
  const std::string deep = dossier + std::string(255 - dossier.size(), 'd') + "/";
  EXPECT_EQ(checkNewName(deep, "Léo", {}).problem, NameProblem::FolderTooLong);
}

}  // namespace
}  // namespace frac
