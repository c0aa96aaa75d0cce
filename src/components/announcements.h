#pragma once
// News for a screen reader (the points, the time left, the next instruction) held while keys
// come in: a screen reader cuts what it is saying at each key, so news told between two keys
// of a busy hand is lost. Held news is told once the keys have rested a moment, or once it has
// waited long enough whatever the keys do; news that comes together is told as one sentence,
// so that the second never cuts the first. The answer to a key itself (the piece under the
// cursor) is not news: it is told at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frac {

class AnnouncementQueue {
 public:
  // Keys at rest this long: the news is told.
  static constexpr std::int64_t kQuietMs = 600;
  // News is held no longer than this, keys or not.
  static constexpr std::int64_t kLongestMs = 3000;

  // now: milliseconds on any steady clock; keys before the queue was made count as one now.
  explicit AnnouncementQueue(std::int64_t now) : lastKey_(now) {}

  void key(std::int64_t now) { lastKey_ = now; }
  void add(std::string text, std::int64_t now);
  bool empty() const { return held_.empty(); }
  // The news held, as one text in the order it came, when it is due at now; the queue is then
  // empty. Nothing when nothing is held or it must wait.
  std::optional<std::string> due(std::int64_t now);

 private:
  std::int64_t lastKey_;
  std::int64_t since_ = 0;
  std::vector<std::string> held_;
};

}  // namespace frac
