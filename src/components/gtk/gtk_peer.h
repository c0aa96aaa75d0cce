#pragma once
// What the GTK+ 2 peers share, inside the backend only: the base peer, the colour, font and
// cover rules every family uses, and one factory per family of controls, each in a file of its
// own (surfaces, labels, buttons, fields, lists).
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "components/components.h"
#include "components/gtk/gtk_backend.h"

namespace frac {

GdkColor gdkColor(TColor c);
// The colour a button takes under the pointer: a third of the way to white.
TColor lighter(TColor c);
void applyFont(GtkWidget* w, const Font& f);
// The text colour in every state a control shows it in.
void applyFg(GtkWidget* w, TColor c);
// GTK draws a button on its parent's window (its own window only takes input), like the drawn
// controls: a sibling with a window of its own lies above it whatever their order.
bool drawnOnParent(const Control& c);
// A visible coloured panel, which has a window of its own, covering the whole box.
bool coveredBy(const Control& panelCandidate, const Rect& box);
// Out of sight: a visible coloured panel above the control covers its whole box (the entry panel
// over the working area, the end panel over cut buttons).
bool beneathPanel(const Container& parent, const Control& c);
// Mirrors the items in a one-column store (a combo box's list, a list box).
void mirrorItems(GtkListStore* store, const std::vector<std::string>& items);

// Base of every peer: the control, its outer widget, and the widget that takes the
// control's size and place in the parent's fixed container.
class GtkPeer : public Peer {
 public:
  GtkPeer(GtkBackend& be, Control& c, GtkWidget* outer);
  ~GtkPeer() override;
  void changed(Change what) override {
    if (!outer_) return;
    ++pushing_;
    apply(what);
    --pushing_;
  }
  void pushAll();
  void setFocus() override {
    if (outer_ && focusWidget()) gtk_widget_grab_focus(focusWidget());
  }
  GtkWidget* outer() const { return outer_; }
  bool pushing() const { return pushing_ > 0; }
  Control& control() const { return c_; }

 protected:
  virtual GtkWidget* focusWidget() const { return outer_; }
  virtual void apply(Change what);
  // A panel that shows, hides or comes to the front changes what its siblings' focus chain
  // passes by.
  void coverChanged();
  GtkBackend& be_;
  Control& c_;
  GtkWidget* outer_;
  int pushing_ = 0;
};

// Each family's peer with its widget made (gtk_surface.cpp, gtk_labels.cpp, gtk_buttons.cpp,
// gtk_fields.cpp, gtk_lists.cpp).
std::unique_ptr<GtkPeer> makeSurfacePeer(GtkBackend& be, Container& c);
// The form's client area: the fixed inside the window, below the menu bar.
std::unique_ptr<GtkPeer> makeFormPeer(GtkBackend& be, Form& f, GtkWidget* client,
                                      GtkWidget* window);
std::unique_ptr<GtkPeer> makeLabelPeer(GtkBackend& be, Label& l);
std::unique_ptr<GtkPeer> makeButtonPeer(GtkBackend& be, Button& b);
std::unique_ptr<GtkPeer> makeEditPeer(GtkBackend& be, Edit& e);
std::unique_ptr<GtkPeer> makeComboPeer(GtkBackend& be, ComboBox& c);
std::unique_ptr<GtkPeer> makeListPeer(GtkBackend& be, ListBox& l);
std::unique_ptr<GtkPeer> makeMemoPeer(GtkBackend& be, Memo& m);

}  // namespace frac
