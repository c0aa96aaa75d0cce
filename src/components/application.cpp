/*
 * Implements the clock that tests move by hand, the backend's default wait, and the application's
 * handler dispatch with its error box, ending path and random generator. VirtualClock keeps its
 * timers in a vector and, at each step, fires the one due earliest, with ties going to the lower
 * id, which is the timer started first; advance repeats that until the next due time lies past its
 * target. Every exception that leaves a handler in dispatch goes to ReportError. The error box's
 * Cancel there runs OnEnding once and then Terminate, after which dispatch and ReportError do
 * nothing.
 */
#include "components/application.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "components/components.h"
#include "components/i18n.h"
#include "components/text.h"

namespace frac {

std::uint64_t VirtualClock::start(int intervalMs, std::function<void()> tick) {
  std::uint64_t id = nextId_++;
  // The interval is at least 1 ms, so a zero interval cannot keep a timer due at now_ forever:
  // start(0, f) at now 100 is due at 101.
  timers_.push_back({id, std::max(1, intervalMs), now_ + std::max(1, intervalMs), std::move(tick)});
  return id;
}

void VirtualClock::stop(std::uint64_t handle) {
  std::erase_if(timers_, [handle](const Entry& e) { return e.id == handle; });
}

bool VirtualClock::advanceToNext() {
  if (timers_.empty()) return false;
  auto it = std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
    return a.due < b.due || (a.due == b.due && a.id < b.id);
  });
  // A nested advance inside a tick can move time past a timer that is due; time never goes
  // backwards.
  now_ = std::max(now_, it->due);
  // The next due time is set before the tick runs, so a tick that advances the clock sees this
  // timer rescheduled rather than still due.
  it->due += it->interval;
  std::function<void()> tick = it->tick;  // the tick may stop or restart its own timer
  tick();
  return true;
}

void VirtualClock::advance(std::int64_t ms) {
  const std::int64_t target = now_ + ms;
  for (;;) {
    auto it = std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
      return a.due < b.due || (a.due == b.due && a.id < b.id);
    });
    // A tick due exactly at target fires: from now 0, a 100 ms timer fires once for advance(100)
    // and twice, at 100 and 200, for advance(250).
    if (it == timers_.end() || it->due > target) break;
    advanceToNext();
  }
  now_ = std::max(now_, target);
}

bool Backend::waitFor(const std::function<bool()>& ready, int boundMs) {
  // With boundMs 0, ready is still checked once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // This default only polls once a millisecond; it runs no events while waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Application::Application(Backend& backend, Clock& clock) : backend_(backend), clock_(clock) {
  ensureFontAliases();
}

void Application::dispatch(const std::function<void()>& handler) {
  // Once the program is ending, handlers are dropped silently.
  if (terminated_) return;
  std::string error;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    // A throw of something other than a std::exception carries no message, so a fixed text is
    // shown.
    error = _("Erreur inconnue : le programme a rencontré un problème qu'il ne sait pas nommer.");
  }
  ReportError(error);
}

bool Application::ReportError(const std::string& text) {
  if (terminated_) return false;
  if (backend_.showError(text)) return true;
  // "Annuler": the program ends, but what the user was doing is kept first where it can be;
  // it is tried once, and an error it throws is not shown again.
  if (OnEnding) {
    // Moved out and cleared before the call, so an ending that reports another error finds
    // OnEnding empty and cannot run twice.
    std::function<void()> ending = std::move(OnEnding);
    OnEnding = nullptr;
    try {
      ending();
    } catch (...) {
    }
  }
  Terminate();
  return false;
}

void Application::ShowMessage(const std::string& text) {
  // The listener hears the text before the modal box opens and blocks.
  if (OnMessage) OnMessage(text);
  backend_.showMessage(text);
}

void Application::Run(Form& mainForm) {
  mainForm.Show();
  // If the program ended during Show, the main loop is never entered.
  if (!terminated_) backend_.run();
}

void Application::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  backend_.quit();
}

void Application::Randomize() {
  rng_.seed(static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int Application::Random(int n) {
  if (n < 1) return 0;
  // Both bounds are inclusive: Random(6) gives 0 to 5.
  return std::uniform_int_distribution<int>(0, n - 1)(rng_);
}

}  // namespace frac
