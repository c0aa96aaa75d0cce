#include "components/announcements.h"

namespace frac {

namespace {

// Whether a text ends a sentence already (French and the other languages' stops, and the
// ellipsis).
bool endsSentence(const std::string& t) {
  for (const char* stop : {".", "!", "?", ":", "\xE2\x80\xA6"}) {
    const std::string s(stop);
    if (t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace

void AnnouncementQueue::add(std::string text, std::int64_t now) {
  if (text.empty()) return;
  if (held_.empty()) since_ = now;
  held_.push_back(std::move(text));
}

std::optional<std::string> AnnouncementQueue::due(std::int64_t now) {
  if (held_.empty()) return std::nullopt;
  if (now - lastKey_ < kQuietMs && now - since_ < kLongestMs) return std::nullopt;
  std::string all;
  for (const std::string& t : held_) {
    if (!all.empty()) all += endsSentence(all) ? " " : ". ";
    all += t;
  }
  held_.clear();
  return all;
}

}  // namespace frac
