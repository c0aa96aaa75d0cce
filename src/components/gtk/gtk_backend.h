#pragma once
// The GTK+ 2 backend: every windowed control is a real widget (so captions and texts reach
// assistive technology), labels are real labels drawn over their parent's painted surface,
// shapes and custom drawing are painted on the parent's window with cairo.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/application.h"
#include "components/components.h"

namespace frac {

// Timers on GLib's main loop.
class GlibClock : public Clock {
 public:
  ~GlibClock() override;
  std::uint64_t start(int intervalMs, std::function<void()> tick) override;
  void stop(std::uint64_t handle) override;
  std::int64_t now() const override;

 private:
  std::unordered_map<std::uint64_t, guint> sources_;
  std::uint64_t next_ = 1;
};

class Table;
// The peer of a table control and its outer widget, a scrolled window (gtk_table.cpp).
std::unique_ptr<Peer> makeTablePeer(class GtkBackend& be, Table& t, GtkWidget*& outer);
// The tree view inside a table's outer widget, or null.
GtkWidget* tableViewOf(GtkWidget* outer);

class GtkBackend : public Backend {
 public:
  // gtk_init must have run.
  GtkBackend();
  ~GtkBackend() override;
  void showForm(Form& f) override;
  void hideForm(Form& f) override;
  void controlAdded(Control& c) override;
  void formChanged(Form& f) override;
  void showMessage(const std::string& text) override;
  bool showError(const std::string& text) override;
  bool waitFor(const std::function<bool()>& ready, int boundMs) override;
  void run() override;
  void quit() override;
  Size screenSize() const override;
  std::optional<SaveChoice> chooseSaveFile(const SaveRequest& request) override;
  bool confirm(const std::string& text) override;
  std::optional<std::string> askText(const std::string& title, const std::string& prompt,
                                     const std::string& initial) override;
  bool print(const PrintJob& job) override;
  // Where print() sends its pages instead of a printer, without a dialog: a PDF file (tests).
  std::string printToFile;
  PangoContext* textContext() override;
  bool measureOnDemand() const override { return true; }
  // A notification object that shows (gtk_announce.cpp); news waits for the keys to rest.
  void announce(Form& f, const std::string& text, bool news) override;

  // The widget showing a control (for tests and the window's own wiring), or null. A control
  // whose widget waits to be built (see buildHidden) gets it now.
  GtkWidget* widgetOf(const Control& c) const;
  // The toplevel window of a shown form, or null.
  GtkWidget* windowOf(const Form& f) const;
  // The application icon, as PNG bytes (set before the first form is shown).
  void setIcon(std::string_view png);
  // A picture's pixels from its PNG bytes (caller unrefs), the icon's decoded only once.
  GdkPixbuf* pixbufOf(std::string_view png);
  // Called once, after the first form's first frame has been drawn.
  std::function<void()> onFirstFrame;
  // The message boxes now open, innermost last.
  const std::vector<GtkWidget*>& openDialogs() const { return dialogs_; }

  // For peers.
  void registerWidget(const Control& c, GtkWidget* w) { widgets_[&c] = w; }
  void forgetWidget(const Control& c) { widgets_.erase(&c); }
  void firstFrameDrawn();
  void buildTree(Control& c, GtkWidget* parentFixed);
  void buildTable(Table& t, GtkWidget* parentFixed);  // gtk_table.cpp
  // The order Tab takes through a container's windowed children, from their tab orders.
  void updateFocusChain(Container& c);
  // Controls of the first form that nothing shows at start (hidden, or under a panel above
  // them) get their widgets once the first frame is drawn, or as soon as anything on the form
  // is shown or hidden, whichever comes first: out of start-up, yet before any use.
  void buildHidden();
  bool waitingForWidgets() const { return !hidden_.empty(); }
  // A form is going: nothing of it is to be built any more.
  void formGone(const Form& f);

 private:
  std::unordered_map<const Control*, GtkWidget*> widgets_;
  std::unordered_map<const Form*, GtkWidget*> windows_;
  std::vector<GtkWidget*> dialogs_;
  bool inMain_ = false;
  bool quitting_ = false;
  bool firstFrame_ = false;
  PangoContext* textContext_ = nullptr;
  GdkPixbuf* icon_ = nullptr;
  std::string iconPng_;
  // Waiting for their widgets, in the form's order.
  mutable std::vector<Control*> hidden_;
  Form* hiddenForm_ = nullptr;
  bool showingForm_ = false;
  guint hiddenIdle_ = 0;
  void finishForm(Form& f);
  GtkWidget* topWindow() const;
};

}  // namespace frac
