// Labels: a real label over the painted background of their parent.
#include "components/gtk/gtk_peer.h"
#include "components/text.h"

namespace frac {

namespace {

class LabelPeer : public GtkPeer {
 public:
  LabelPeer(GtkBackend& be, Label& l, GtkWidget* w) : GtkPeer(be, l, w) {}

 protected:
  void apply(Change what) override {
    auto& l = static_cast<Label&>(control());
    switch (what) {
      case Change::Text:
        gtk_label_set_text(GTK_LABEL(outer_), displayText(l.Caption()).c_str());
        if (fontWaiting_ && !l.Caption().empty()) {
          applyFont(outer_, l.Font());
          fontWaiting_ = false;
        }
        break;
      case Change::Font:
        // A label without text shows nothing of its font (the gauge): it gets the font with its
        // first text, and no face is looked up that nothing draws.
        fontWaiting_ = l.Caption().empty();
        if (!fontWaiting_) applyFont(outer_, l.Font());
        applyFg(outer_, l.Font().color);
        gtk_label_set_justify(GTK_LABEL(outer_), l.centred ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_LEFT);
        gtk_misc_set_alignment(GTK_MISC(outer_), l.centred ? 0.5f : 0.0f, 0.0f);
        break;
      case Change::Visible:
      case Change::Bounds:
        GtkPeer::apply(what);
        if (l.Parent()) l.Parent()->invalidate(l.BoundsRect());
        break;
      case Change::Color:
        if (l.Parent()) l.Parent()->invalidate(l.BoundsRect());
        break;
      default:
        GtkPeer::apply(what);
    }
  }
  bool fontWaiting_ = false;
};

}  // namespace

std::unique_ptr<GtkPeer> makeLabelPeer(GtkBackend& be, Label& l) {
  return std::make_unique<LabelPeer>(be, l, gtk_label_new(""));
}

}  // namespace frac
