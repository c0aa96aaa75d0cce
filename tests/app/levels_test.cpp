// Applying the level table to the window, resetting the working screen, preparing a run.
#include "exercise/levels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "app/game.h"
#include "players/extra_time.h"

namespace frac {
namespace {

using testing::Game;
using testing::playerFile;

// The rules the ten rows follow: activity 1 then activity 2 over the same five ranges of the
// exercise table, each range widening from the easiest exercises (the last one leaving the
// twenty easiest out), the activity-2 level slower at each range, a level lasting 200 s to
// 500 s; the piece count from level 3 on, the erase tools with activity 2.
TEST(LevelTable, RowsFollowTheirRules) {
  EXPECT_FALSE(levelRow(0));
  EXPECT_FALSE(levelRow(11));
  const int last = static_cast<int>(tableFractions.size()) - 1;  // position 0 is unused
  const std::pair<int, int> ranges[] = {{1, 5}, {1, 20}, {1, 37}, {1, last}, {21, last}};
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const std::optional<LevelRow> row = levelRow(n);
    ASSERT_TRUE(row);
    const int step = (n - 1) % 5;
    EXPECT_EQ(row->activite, n <= 5 ? 1 : 2);
    EXPECT_EQ(std::make_pair(row->borneMin, row->borneMax), ranges[step]);
    EXPECT_EQ(row->showLBouts, n >= 3);
    EXPECT_EQ(row->eraseTools, row->activite == 2);
    // A level ends after 100 ticks of its clock.
    EXPECT_GE(100 * row->interval, 200'000);
    EXPECT_LE(100 * row->interval, 500'000);
    if (n > 1 && n != 6) {
      EXPECT_GE(row->interval, levelRow(n - 1)->interval) << "never faster";
    }
    if (n > 5) {
      EXPECT_GT(row->interval, levelRow(n - 5)->interval) << "activity 2 is slower";
    }
  }
  EXPECT_EQ(100 * levelRow(1)->interval, 200'000) << "the first level, the shortest";
  EXPECT_EQ(100 * levelRow(10)->interval, 500'000) << "the last level, the longest";
}

struct LevelCase {
  int stored;  // niveau before the table is applied
  int played;  // niveau afterwards
};

// Applied one after another on one window, in an order where every row follows one that
// shows what it must hide (or hides what it must show), so that nothing is left over.
constexpr LevelCase kLevels[] = {
    {6, 6},   {1, 1}, {7, 7},   {2, 2}, {8, 8},   {3, 3},
    {9, 9},   {4, 4}, {10, 10}, {5, 5}, {11, 10},  // a passed level 10
    {0, 1},                                        // from an edited file
    {12, 10},                                      //
    {-3, 1},                                       //
};

TEST(LevelTable, AppliedRowByRow) {
  Game g;
  TForm1& f = g.f;
  f.st.joueur = "Léa";
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE("stored level " + std::to_string(c.stored));
    const LevelRow row = *levelRow(c.played);
    // As a run lengthened by wrong answers leaves it.
    f.Timer2->setInterval(7777);
    f.st.niveau = c.stored;
    f.leniveau();
    EXPECT_EQ(f.st.niveau, c.played);
    EXPECT_EQ(f.st.activite, row.activite);
    EXPECT_EQ(f.Timer2->Interval(), row.interval);
    EXPECT_FALSE(f.Timer2->Enabled()) << "applying a level does not start the clock";
    EXPECT_EQ(f.st.borneMin, row.borneMin);
    EXPECT_EQ(f.st.borneMax, row.borneMax);
    EXPECT_EQ(f.LBouts->Visible(), row.showLBouts);
    if (row.eraseTools)
      EXPECT_TRUE(g.eraseToolsShown());
    else
      EXPECT_TRUE(g.eraseToolsHidden());
    EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau " +
                               std::to_string(c.played) + ".");
  }
}

TEST(LevelTable, TitleForLeaAtLevel3) {
  Game g;
  g.loadAt("Léa", 3);
  g.play();
  EXPECT_EQ(g.f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 3.");
}

TEST(LevelTable, StoredLevelBelowOneIsPlayedAsOne) {
  Game g;
  g.addPlayerFile("Zoé", playerFile("-3"));
  g.choose("Zoé");
  EXPECT_EQ(g.f.st.niveau, -3);
  g.play();
  g.begin();
  EXPECT_EQ(g.f.st.niveau, 1);
  EXPECT_EQ(g.f.st.borneMin, 1);
  EXPECT_EQ(g.f.st.borneMax, 5);
  // The first exercise comes from the first level's range.
  EXPECT_GE(g.f.st.ex.tirage, 1);
  EXPECT_LE(g.f.st.ex.tirage, 5);
  EXPECT_TRUE(g.f.Timer2->Enabled());
}

// Two wrong answers lengthen level 3 to 3500 ms; the next run is back to 3000 ms. The run
// ends with no points: the end panel says so and the file is left alone.
TEST(LevelTable, IntervalResetAfterARunLengthenedByWrongAnswers) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 3);
  const std::string before = g.fileOf("Léa");
  ASSERT_EQ(f.Timer2->Interval(), 3000);
  g.newBoard(1);  // an uncut strip: no exercise asks for one piece
  g.verify();
  g.verify();
  ASSERT_EQ(f.Timer2->Interval(), 3500);
  g.runOut();
  ASSERT_TRUE(f.Fini->Visible());
  EXPECT_EQ(f.Label4->Caption(), "Pas assez de points.\rTu restes au niveau 3.");
  EXPECT_EQ(f.Label4->Left(), (f.Fini->Width() - f.Label4->Width()) / 2);
  EXPECT_EQ(g.fileOf("Léa"), before);
  EXPECT_EQ(f.st.niveau, 3);
  f.BitBtn2->click();  // "Continuer"
  EXPECT_EQ(f.Timer2->Interval(), 3000);
  g.begin();
  EXPECT_EQ(f.Timer2->Interval(), 3000);
}

TEST(LevelTable, ReinitialiserResetsHistoryCountersAndGauge) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 6);
  f.st.ex.historique = {9, 8, 7, 6, 5, 4, 3, 2, 1, 57, 21};
  f.st.ex.posHistorique = 7;
  f.st.points = 5;
  f.st.tempsEcoule = 50;
  f.gaugeProgress(50);
  ASSERT_EQ(testing::pixelAt(*f.gauge, 60, 330), 0x00FF00u) << "the bar, half way up";
  f.setCaption("something else");
  f.effacerSelec();

  f.reinitialiser();
  EXPECT_EQ(f.st.ex.historique, (std::array<std::int32_t, 11>{}));
  EXPECT_EQ(f.st.ex.posHistorique, 1);
  EXPECT_EQ(f.st.points, 0);
  EXPECT_EQ(f.st.tempsEcoule, 0);
  EXPECT_EQ(testing::pixelAt(*f.gauge, 60, 330), 0xAA10AAu) << "an empty gauge";
  EXPECT_EQ(f.Caption(), " Activités sur les fractions. Tu es Léa et tu joues au niveau 6.");
  EXPECT_TRUE(g.eraseToolsShown()) << "activity 2 shows the erase tools";
  EXPECT_TRUE(f.LBouts->Visible());
}

TEST(LevelTable, JouerPreparesARun) {
  Game g;
  TForm1& f = g.f;
  g.startRun("Léa", 2);
  ASSERT_TRUE(f.Timer2->Enabled());
  f.st.dejaEnregistre = 1;
  f.BitBtn1->setEnabled(true);
  f.Entree->setVisible(true);
  f.st.niveau = 7;

  f.jouer();
  EXPECT_FALSE(f.Timer2->Enabled());
  EXPECT_EQ(f.Timer2->Interval(), 3500);
  EXPECT_EQ(f.st.activite, 2);
  EXPECT_TRUE(f.commence->Visible());
  EXPECT_FALSE(f.Entree->Visible());
  EXPECT_FALSE(f.BitBtn1->Enabled());
  EXPECT_EQ(f.st.dejaEnregistre, 0);
  // The clock stays stopped: no tick in a whole level's time.
  g.clock.advance(400000);
  EXPECT_EQ(f.st.tempsEcoule, 0);
}

// "Jouer" hides the erase tools of an activity-2 level until "Commencer"; "Continuer" shows
// them at once.
TEST(LevelTable, EraseToolsOfAnActivity2LevelAfterJouerAndAfterContinuer) {
  Game g;
  TForm1& f = g.f;
  g.loadAt("Léa", 6);
  g.play();
  EXPECT_TRUE(g.eraseToolsHidden());
  EXPECT_TRUE(f.LBouts->Visible());
  g.begin();
  EXPECT_TRUE(g.eraseToolsShown());
  g.runOut();
  EXPECT_TRUE(g.eraseToolsHidden());
  f.BitBtn2->click();
  EXPECT_TRUE(g.eraseToolsShown());
}

}  // namespace
}  // namespace frac

namespace frac {
namespace {

// A child entitled to extra time: the level clock's interval multiplied by the factor the
// teacher set in the data folder's settings, read each time a level starts; without the file,
// or for another child, as before.
TEST(LevelTable, ExtraTimeSlowsTheLevelClock) {
  testing::Game g;
  TForm1& f = g.f;
  f.st.joueur = "Léa";
  f.st.niveau = 7;
  f.leniveau();
  EXPECT_EQ(f.Timer2->Interval(), 3500);
  setExtraTime(f.environment().dossier, "Léa", 1.33);
  setExtraTime(f.environment().dossier, "Zoé", 2.0);
  struct Case {
    const char* joueur;
    int niveau, interval;
  };
  for (const Case& c :
       {Case{"Léa", 7, 4655}, Case{"Léa", 1, 2660}, Case{"Zoé", 2, 5000}, Case{"Tom", 7, 3500}}) {
    f.st.joueur = c.joueur;
    f.st.niveau = c.niveau;
    f.leniveau();
    EXPECT_EQ(f.Timer2->Interval(), c.interval) << c.joueur << " " << c.niveau;
  }
  setExtraTime(f.environment().dossier, "Zoé", 1.0);
  f.st.joueur = "Zoé";
  f.st.niveau = 2;
  f.leniveau();
  EXPECT_EQ(f.Timer2->Interval(), 2500);
}

}  // namespace
}  // namespace frac
