// The base peer and the rules the peer families share.
#include "components/gtk/gtk_peer.h"

#include <algorithm>

#include "components/text.h"

namespace frac {

GdkColor gdkColor(TColor c) {
  GdkColor g{};
  // 8-bit channels are scaled to GDK's 16-bit range by ×257: 255 becomes 65535 and 128 becomes
  // 32896.
  g.red = static_cast<guint16>(redOf(c) * 257);
  g.green = static_cast<guint16>(greenOf(c) * 257);
  g.blue = static_cast<guint16>(blueOf(c) * 257);
  return g;
}

TColor lighter(TColor c) {
  // Each channel moves a third of its gap to 255, using integer division: 0 becomes 85, 200
  // becomes 218 (55/3 = 18), and 255 stays 255.
  auto up = [](int v) { return std::min(255, v + (255 - v) / 3); };
  return rgb(up(redOf(c)), up(greenOf(c)), up(blueOf(c)));
}

void applyFont(GtkWidget* w, const Font& f) {
  PangoFontDescription* d = newFontDescription(f);
  gtk_widget_modify_font(w, d);
  // The description is freed here once it has been applied.
  pango_font_description_free(d);
}

void applyFg(GtkWidget* w, TColor c) {
  GdkColor g = gdkColor(c);
  // The insensitive state keeps its own colour.
  for (GtkStateType s :
       {GTK_STATE_NORMAL, GTK_STATE_PRELIGHT, GTK_STATE_ACTIVE, GTK_STATE_SELECTED})
    gtk_widget_modify_fg(w, s, &g);
}

bool coveredBy(const Control& panelCandidate, const Rect& box) {
  const auto* panel = dynamic_cast<const Panel*>(&panelCandidate);
  // The box lies inside the panel exactly when their union is the panel. For example, a panel
  // {0,0,100,100} with a box {10,10,20,20} gives a union equal to the panel. A panel without a
  // colour never covers.
  return panel && panel->Visible() && panel->Color() &&
         unite(panel->BoundsRect(), box) == panel->BoundsRect();
}

bool drawnOnParent(const Control& c) {
  return !c.windowed() || dynamic_cast<const Button*>(&c) != nullptr;
}

bool beneathPanel(const Container& parent, const Control& c) {
  const std::vector<Control*>& cs = parent.Controls();
  const auto at = std::find(cs.begin(), cs.end(), &c);
  const bool onParent = drawnOnParent(c);
  // A windowed control other than a button is covered only by panels after it in Controls(). A
  // control drawn on its parent is covered by any sibling panel, since a windowed panel lies above
  // it whatever their order. If c is not in the list, at is end, so a windowed c counts as
  // uncovered.
  for (auto it = cs.begin(); it != cs.end(); ++it)
    if (*it != &c && (onParent || it > at) && coveredBy(**it, c.BoundsRect())) return true;
  return false;
}

GtkPeer::GtkPeer(GtkBackend& be, Control& c, GtkWidget* outer) : be_(be), c_(c), outer_(outer) {
  // The weak pointer sets outer_ to null if the widget is destroyed elsewhere. changed, setFocus
  // and the destructor check for that.
  g_object_add_weak_pointer(G_OBJECT(outer_), reinterpret_cast<gpointer*>(&outer_));
  be_.registerWidget(c_, outer_);
}

GtkPeer::~GtkPeer() {
  be_.forgetWidget(c_);
  // A widget already destroyed is neither unhooked nor destroyed again.
  if (outer_) {
    g_object_remove_weak_pointer(G_OBJECT(outer_), reinterpret_cast<gpointer*>(&outer_));
    gtk_widget_destroy(outer_);
  }
}

void GtkPeer::pushAll() {
  // Every change goes through changed(), so pushing_ is raised for each one. ZOrder, Focusable and
  // SurfaceItems are not part of this replay.
  for (Change c : {Change::Bounds, Change::Font, Change::Color, Change::Text, Change::Items,
                   Change::Hint, Change::Enabled, Change::Visible, Change::Accessible})
    changed(c);
}

void GtkPeer::apply(Change what) {
  switch (what) {
    case Change::Bounds: {
      // Negative sizes are clamped to 0.
      gtk_widget_set_size_request(outer_, std::max(0, c_.Width()), std::max(0, c_.Height()));
      GtkWidget* parent = gtk_widget_get_parent(outer_);
      // Position is set only inside a GtkFixed parent. Elsewhere only the size request is set.
      if (parent && GTK_IS_FIXED(parent))
        gtk_fixed_move(GTK_FIXED(parent), outer_, static_cast<gint>(c_.Left()),
                       static_cast<gint>(c_.Top()));
      break;
    }
    case Change::Visible:
      // What this uncovers may be waiting for its widgets.
      be_.buildHidden();
      if (c_.Visible())
        gtk_widget_show(outer_);
      else
        gtk_widget_hide(outer_);
      coverChanged();
      break;
    case Change::Enabled:
      gtk_widget_set_sensitive(outer_, c_.Enabled());
      break;
    case Change::ZOrder:
      // Windowed widgets stack by their windows; one not realized yet is made on top anyway.
      if (gtk_widget_get_has_window(outer_) && outer_->window) gdk_window_raise(outer_->window);
      if (GtkWidget* parent = gtk_widget_get_parent(outer_)) gtk_widget_queue_draw(parent);
      coverChanged();
      break;
    case Change::Accessible: {
      // Only a control given words of its own gets them (its accessible object made now).
      if (c_.AccessibleName().empty() && c_.AccessibleDescription().empty()) break;
      AtkObject* a = gtk_widget_get_accessible(outer_);
      if (!c_.AccessibleName().empty())
        atk_object_set_name(a, displayText(c_.AccessibleName()).c_str());
      // The description is written even when it is empty, as long as a name was given.
      atk_object_set_description(a, displayText(c_.AccessibleDescription()).c_str());
      break;
    }
    case Change::Hint:
      if (c_.ShowHint() && !c_.Hint().empty())
        gtk_widget_set_tooltip_text(outer_, displayText(c_.Hint()).c_str());
      else
        gtk_widget_set_has_tooltip(outer_, FALSE);
      break;
    default:
      break;
  }
}

void GtkPeer::coverChanged() {
  // Only a panel's change refreshes its parent's focus chain.
  if (dynamic_cast<Panel*>(&c_) && c_.Parent()) be_.updateFocusChain(*c_.Parent());
}

}  // namespace frac
