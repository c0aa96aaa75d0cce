#include "players/foldercheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace frac {
namespace {

namespace fs = std::filesystem;

TEST(FolderCheck, LocalFolderWorksAndIsLeftEmpty) {
  testing::TempDir tmp;
  const std::string dossier = tmp.path() + "/classe/";
  const FolderCheckReport r = checkFolder(dossier);
  EXPECT_TRUE(r.usable);
  ASSERT_GE(r.items.size(), 8u);
  for (const FolderCheckItem& item : r.items) {
    EXPECT_FALSE(item.what.empty());
    EXPECT_FALSE(item.meaning.empty()) << item.what;
    // A local disk does everything but the direct read on tmpfs.
    if (item.what.find("O_DIRECT") == std::string::npos) {
      EXPECT_TRUE(item.works) << item.what;
    }
  }
  EXPECT_TRUE(fs::is_empty(dossier)) << "the check leaves no file behind";
  const std::string text = formatFolderReport(r);
  EXPECT_NE(text.find("[oui] lien entre deux noms (link)"), std::string::npos) << text;
  EXPECT_NE(text.find("Conclusion : ce dossier convient"), std::string::npos) << text;
  EXPECT_EQ(text.find("[non]"), text.find("[non] relire")) << text;
}

TEST(FolderCheck, FolderThatCannotBeWrittenIsSaidUnfit) {
  testing::TempDir tmp;
  testing::writeBytes(tmp.path() + "/fichier", "x");
  // A folder inside a file can never be made, whatever the account.
  const FolderCheckReport r = checkFolder(tmp.path() + "/fichier/classe");
  EXPECT_FALSE(r.usable);
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_FALSE(r.items[0].works);
  EXPECT_FALSE(r.items[0].detail.empty());
  const std::string text = formatFolderReport(r);
  EXPECT_NE(text.find("[non] créer un fichier"), std::string::npos) << text;
  EXPECT_NE(text.find("ne convient pas"), std::string::npos) << text;
  EXPECT_EQ(text.find("n°"), std::string::npos) << "no error number: " << text;
}

}  // namespace
}  // namespace frac
