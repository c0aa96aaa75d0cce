// News for a screen reader held while keys come in, told once they rest or it waited long
// enough, and told as one sentence when several came together.
#include "components/announcements.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace frac {
namespace {

constexpr std::int64_t kQuiet = AnnouncementQueue::kQuietMs;
constexpr std::int64_t kLongest = AnnouncementQueue::kLongestMs;

// One step of a timeline: a key at t, news at t, or a look at t that expects what is told.
struct Step {
  enum Kind { Key, News, Look } kind;
  std::int64_t t;
  std::string text;  // the news, or what the look expects told ("" : nothing yet)
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

TEST(AnnouncementQueue, NewsWaitsForTheKeysToRest) {
  const std::vector<Case> cases = {
      {"news long after the last key is told at the next look",
       {{Step::News, 5000, "2 points."}, {Step::Look, 5000, "2 points."}}},
      {"news right after a key waits until the keys rest",
       {{Step::Key, 1000, ""},
        {Step::News, 1010, "2 points."},
        {Step::Look, 1000 + kQuiet - 1, ""},
        {Step::Look, 1000 + kQuiet, "2 points."}}},
      {"each key puts it off again",
       {{Step::Key, 1000, ""},
        {Step::News, 1000, "Il reste la moitié du temps."},
        {Step::Key, 1400, ""},
        {Step::Look, 1000 + kQuiet, ""},
        {Step::Key, 1800, ""},
        {Step::Look, 1800 + kQuiet - 1, ""},
        {Step::Look, 1800 + kQuiet, "Il reste la moitié du temps."}}},
      {"a busy hand holds it no longer than the longest wait",
       {{Step::News, 1000, "Il reste un quart du temps."},
        {Step::Key, 1300, ""},
        {Step::Key, 1900, ""},
        {Step::Key, 2500, ""},
        {Step::Key, 3100, ""},
        {Step::Key, 3700, ""},
        {Step::Look, 1000 + kLongest - 1, ""},
        {Step::Look, 1000 + kLongest, "Il reste un quart du temps."}}},
      {"news that came together is one sentence, in order, stops added where missing",
       {{Step::Key, 1000, ""},
        {Step::News, 1000, "2 points."},
        {Step::News, 1500, "Représente un tiers de la bande unité"},
        {Step::News, 1500, "Tu joues au niveau 2 !"},
        {Step::Look, 1000 + kQuiet,
         "2 points. Représente un tiers de la bande unité. Tu joues au niveau 2 !"},
        {Step::Look, 1000 + kQuiet + 1, ""}}},
      {"the longest wait counts from the oldest news still held",
       {{Step::News, 0, "Un."},
        {Step::Key, 0, ""},
        {Step::Look, kQuiet, "Un."},
        {Step::Key, kQuiet + 10, ""},
        {Step::News, kLongest - 10, "Deux."},
        {Step::Key, kLongest, ""},
        {Step::Look, kLongest + 10, ""},
        {Step::Look, kLongest + kQuiet, "Deux."}}},
      {"empty news is nothing", {{Step::News, 5000, ""}, {Step::Look, 9000, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnnouncementQueue q(0);
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Key:
          q.key(s.t);
          break;
        case Step::News:
          q.add(s.text, s.t);
          break;
        case Step::Look: {
          const std::optional<std::string> told = q.due(s.t);
          EXPECT_EQ(told.value_or(""), s.text) << "at " << s.t;
          if (!s.text.empty()) {
            EXPECT_TRUE(q.empty());
          }
          break;
        }
      }
    }
  }
}

// The keys before the queue was made count as one at its making: news made by a key is never
// told under that key's echo.
TEST(AnnouncementQueue, AFreshQueueTakesItsMakingForALastKey) {
  AnnouncementQueue q(7000);
  q.add("Tu joues au niveau 1.", 7000);
  EXPECT_FALSE(q.due(7000 + kQuiet - 1));
  EXPECT_EQ(q.due(7000 + kQuiet).value_or(""), "Tu joues au niveau 1.");
}

}  // namespace
}  // namespace frac
