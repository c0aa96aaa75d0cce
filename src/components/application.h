#pragma once
// The application object: the backend the components live on, the clock their timers tick
// from, event dispatch with the error box, message boxes, the random generator and the
// screen size.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "components/types.h"

typedef struct _PangoContext PangoContext;
typedef struct _cairo cairo_t;

namespace frac {

class Control;
class Form;

// Where timers tick from: GLib's main loop in the program, a virtual clock in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  // Calls tick every intervalMs from now on, until stopped; returns a non-zero handle.
  virtual std::uint64_t start(int intervalMs, std::function<void()> tick) = 0;
  virtual void stop(std::uint64_t handle) = 0;
  // Milliseconds since an arbitrary origin.
  virtual std::int64_t now() const = 0;
};

// A clock that only moves when told: timers due within the advance tick in order.
class VirtualClock : public Clock {
 public:
  std::uint64_t start(int intervalMs, std::function<void()> tick) override;
  void stop(std::uint64_t handle) override;
  std::int64_t now() const override { return now_; }
  // Moves time forward by ms, ticking every timer that falls due on the way. May be called
  // from inside a tick (as a nested message loop would).
  void advance(std::int64_t ms);
  // Moves to the next due tick and fires it; false when no timer runs.
  bool advanceToNext();
  bool anyRunning() const { return !timers_.empty(); }

 private:
  struct Entry {
    std::uint64_t id;
    int interval;
    std::int64_t due;
    std::function<void()> tick;
  };
  std::int64_t now_ = 0;
  std::uint64_t nextId_ = 1;
  std::vector<Entry> timers_;
};

struct SaveRequest {
  std::string title;
  std::string suggestedName;
  std::string folder;              // where the dialog opens
  std::vector<std::string> kinds;  // the kinds of file offered, by name; may be empty
};
struct SaveChoice {
  std::string path;
  std::size_t kind = 0;  // index in SaveRequest::kinds
};
struct PrintJob {
  std::string name;
  int pages = 1;
  std::function<void(cairo_t*, int page, double width, double height)> draw;
};

// What the program's windows are shown with: real widgets, or nothing at all.
class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the widgets of a form and of every control on it.
  virtual void showForm(Form& f) = 0;
  virtual void hideForm(Form& f) = 0;
  // A control made after its form was shown gets its widget.
  virtual void controlAdded(Control& c) = 0;
  virtual void formChanged(Form& f) = 0;  // caption, place, size
  // A modal box with one OK button; runs a nested loop in which timers keep ticking.
  virtual void showMessage(const std::string& text) = 0;
  // The error box: false only for its Cancel button (end the program); OK, Escape and closing
  // the box carry on.
  virtual bool showError(const std::string& text) = 0;
  virtual void run() = 0;
  virtual void quit() = 0;
  virtual Size screenSize() const = 0;
  // Asks where to save a file (the toolkit's own dialog). The dialog opens in folder, offers
  // the kinds of file in kinds (the first chosen at first), and answers the chosen path and
  // kind, or nothing when the user cancels. A backend without dialogs cancels.
  virtual std::optional<SaveChoice> chooseSaveFile(const SaveRequest& request) {
    (void)request;
    return std::nullopt;
  }
  // A question with "OK" and "Annuler": true for OK. A backend without dialogs answers no.
  virtual bool confirm(const std::string& text) {
    (void)text;
    return false;
  }
  // Asks for a line of text, shown with initial: the text, or nothing when cancelled.
  virtual std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                             const std::string& initial) {
    (void)title;
    (void)prompt;
    (void)initial;
    return std::nullopt;
  }
  // The toolkit's print dialog for pages drawn by draw (page index, cairo context, page width
  // and height in points). False when the user cancelled; throws std::runtime_error when
  // printing failed. A backend without dialogs prints nothing.
  virtual bool print(const PrintJob& job) {
    (void)job;
    return false;
  }
  // The Pango context that labels are measured with: the one the widgets draw with, so that
  // fonts are looked up once for both. Null: measured at 96 pixels per inch without a screen.
  virtual PangoContext* textContext() { return nullptr; }
  // Labels without a widget yet are measured when first needed rather than at each caption:
  // those nothing shows at start cost nothing until then.
  virtual bool measureOnDemand() const { return false; }
  // Waits until ready() gives true or boundMs have passed, and says which: the windows keep
  // drawing and answering meanwhile, timers keep ticking, and input to the windows is refused
  // (dropped, never kept to be replayed afterwards). Without a display it waits in real time.
  virtual bool waitFor(const std::function<bool()>& ready, int boundMs);
  // Something a screen reader is to say of the form (see Form::Announce); news is held while
  // keys come in (AnnouncementQueue), an answer to the key just pressed is told at once.
  virtual void announce(Form& f, const std::string& text, bool news) {
    (void)f;
    (void)text;
    (void)news;
  }
};

class Application {
 public:
  Application(Backend& backend, Clock& clock);
  Backend& backend() const { return backend_; }
  Clock& clock() const { return clock_; }

  // Runs an event handler: an exception that leaves it is shown in the error box; OK
  // carries on, Cancel runs OnEnding and ends the program. Nothing runs once the program is
  // ending.
  void dispatch(const std::function<void()>& handler);
  // Run once when the error box's Cancel ends the program, before it ends.
  std::function<void()> OnEnding;

  void ShowMessage(const std::string& text);
  // Told of every message box as it opens (read aloud, for instance).
  std::function<void(const std::string&)> OnMessage;
  // The error box for a failure a handler has dealt with and goes on after: OK carries on,
  // Cancel runs OnEnding and ends the program. False when the program is ending.
  bool ReportError(const std::string& text);
  // The main window is the first form shown through Run.
  void Run(Form& mainForm);
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Seeds the generator from the clock, once at start-up; tests seed it themselves.
  void Randomize();
  void seed(std::uint64_t s) { rng_.seed(s); }
  // Uniform over 0 .. n - 1 (0 when n < 1).
  int Random(int n);

  Size Screen() const { return backend_.screenSize(); }

 private:
  Backend& backend_;
  Clock& clock_;
  bool terminated_ = false;
  std::mt19937_64 rng_{0};
};

}  // namespace frac
