// Surfaces: a fixed container with a window of its own, painted by its component (panels, the
// board, the form's client area), taking the pointer, the board's keys and the focus.
#include <gdk/gdkkeysyms.h>

#include <optional>

#include "components/gtk/gtk_board_access.h"
#include "components/gtk/gtk_peer.h"
#include "components/text.h"

namespace frac {

namespace {

gboolean onContainerExpose(GtkWidget* w, GdkEventExpose* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  // Exposes of child windows are ignored. Drawing is clipped to the exposed region, while the
  // control is told the region's bounding rectangle.
  if (ev->window != w->window) return FALSE;
  cairo_t* cr = gdk_cairo_create(w->window);
  gdk_cairo_region(cr, ev->region);
  cairo_clip(cr);
  cont->paint(cr, {ev->area.x, ev->area.y, ev->area.width, ev->area.height});
  cairo_destroy(cr);
  return FALSE;  // the children draw next, above
}

gboolean onContainerPress(GtkWidget* w, GdkEventButton* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  // Only single presses on the surface's own window are passed on. The extra double- and
  // triple-press events are not.
  if (ev->window != w->window || ev->type != GDK_BUTTON_PRESS) return FALSE;
  // Button 3 is Right and 2 is Middle. Every other number, 1 included, is Left.
  MouseButton b = ev->button == 3   ? MouseButton::Right
                  : ev->button == 2 ? MouseButton::Middle
                                    : MouseButton::Left;
  cont->mouseDown(b, static_cast<int>(ev->x), static_cast<int>(ev->y));
  // The press is consumed only when a mouse-down handler is set.
  return cont->OnMouseDown != nullptr;
}

gboolean onContainerTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tip, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  // FALSE with no handler or no text shows no tooltip at this point.
  if (!cont->OnTooltip) return FALSE;
  std::optional<std::string> text = cont->OnTooltip(x, y);
  if (!text) return FALSE;
  gtk_tooltip_set_text(tip, displayText(*text).c_str());
  return TRUE;
}

// Main and keypad keys map to the same Key. Any other key gives nullopt and is left to GTK.
std::optional<Key> surfaceKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return Key::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return Key::Right;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return Key::Up;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return Key::Down;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return Key::Home;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return Key::End;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return Key::Space;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return Key::Return;
    default:
      return std::nullopt;
  }
}

gboolean onSurfaceKey(GtkWidget*, GdkEventKey* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  // Ctrl and Alt combinations are left to GTK. A mapped key is consumed only if keyDown returns
  // true.
  if (ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
  std::optional<Key> k = surfaceKey(ev->keyval);
  return k && cont->keyDown(*k);
}

gboolean onSurfaceFocus(GtkWidget*, GdkEventFocus* ev, gpointer data) {
  auto* cont = static_cast<Container*>(data);
  // A surface that is not focusable leaves the owner's focus alone. One handler serves both in and
  // out, told apart by ev->in.
  if (!cont->Focusable()) return FALSE;
  if (ev->in)
    cont->Owner()->setFocused(cont);
  else if (cont->Owner()->focused() == cont)
    cont->Owner()->setFocused(nullptr);
  return FALSE;
}

class ContainerPeer : public GtkPeer {
 public:
  ContainerPeer(GtkBackend& be, Container& c, GtkWidget* fixed) : GtkPeer(be, c, fixed) {
    // The fixed gets a GdkWindow of its own, set here before it is realized. The event masks let
    // that window receive presses, exposes, keys and focus changes.
    gtk_fixed_set_has_window(GTK_FIXED(fixed), TRUE);
    gtk_widget_add_events(fixed, GDK_BUTTON_PRESS_MASK | GDK_EXPOSURE_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_FOCUS_CHANGE_MASK);
    g_signal_connect(fixed, "key-press-event", G_CALLBACK(onSurfaceKey), &c);
    g_signal_connect(fixed, "focus-in-event", G_CALLBACK(onSurfaceFocus), &c);
    g_signal_connect(fixed, "focus-out-event", G_CALLBACK(onSurfaceFocus), &c);
    g_signal_connect(fixed, "expose-event", G_CALLBACK(onContainerExpose), &c);
    g_signal_connect(fixed, "button-press-event", G_CALLBACK(onContainerPress), &c);
    // Asked at every hover: the tooltip handler may be set after the widget exists (the board
    // panel gets it once made), and a surface without one simply shows none.
    gtk_widget_set_has_tooltip(fixed, TRUE);
    g_signal_connect(fixed, "query-tooltip", G_CALLBACK(onContainerTooltip), &c);
  }
  ~ContainerPeer() override {
    // The container is already gone when its widget is destroyed: a focus-out sent then (the
    // board destroyed while it has the focus), or a reader asking the board's accessible
    // object, must not reach it.
    if (outer_) surfaceGone(outer_);
    // Handlers whose data is the control are disconnected before the base destructor destroys the
    // widget, so no signal sent during destruction reaches the control.
    if (outer_)
      g_signal_handlers_disconnect_matched(outer_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                           &control());
  }
  void invalidate(const Rect& r) override {
    // Nothing is invalidated before the widget has a window, or for an empty rectangle. FALSE
    // leaves child windows out of the invalidation.
    if (outer_ && outer_->window && !r.empty()) {
      GdkRectangle g{r.left, r.top, r.width, r.height};
      gdk_window_invalidate_rect(outer_->window, &g, FALSE);
    }
  }

 protected:
  void apply(Change what) override {
    // The background is set only when a colour exists, but the whole surface is repainted either
    // way.
    if (what == Change::Color) {
      auto color = control().Color();
      if (color) {
        GdkColor g = gdkColor(*color);
        gtk_widget_modify_bg(outer_, GTK_STATE_NORMAL, &g);
      }
      invalidate({0, 0, control().Width(), control().Height()});
      return;
    }
    // Tooltips are queried through query-tooltip, so a hint has nothing to set here.
    if (what == Change::Hint) return;
    if (what == Change::Focusable) {
      auto& cont = static_cast<Container&>(control());
      gtk_widget_set_can_focus(outer_, cont.Focusable());
      // The parent's focus chain is rebuilt because whether this surface takes focus changes what
      // the chain passes through.
      if (cont.Parent()) be_.updateFocusChain(*cont.Parent());
      return;
    }
    if (what == Change::SurfaceItems) {
      surfaceItemsChanged(outer_);
      return;
    }
    GtkPeer::apply(what);
  }
};

class FormPeer : public ContainerPeer {
 public:
  // fixed is the client area given to the base peer. window_ is the toplevel window that takes the
  // title, sensitivity and accessible name.
  FormPeer(GtkBackend& be, Form& f, GtkWidget* fixed, GtkWidget* window)
      : ContainerPeer(be, f, fixed), window_(window) {}
  // Its controls waiting for widgets go with it.
  ~FormPeer() override { be_.formGone(static_cast<Form&>(control())); }

 protected:
  void apply(Change what) override {
    Form& f = static_cast<Form&>(control());
    switch (what) {
      case Change::Text:
        gtk_window_set_title(GTK_WINDOW(window_), displayText(f.Caption()).c_str());
        break;
      // A form's bounds are handled by the backend rather than by moving the fixed.
      case Change::Bounds:
        be_.formChanged(f);
        break;
      case Change::Visible:
      case Change::Hint:
        break;
      case Change::Enabled:
        gtk_widget_set_sensitive(window_, f.Enabled());
        break;
      case Change::Accessible:
        // The window's own name for screen readers, which otherwise take its title.
        if (!f.AccessibleName().empty())
          atk_object_set_name(gtk_widget_get_accessible(window_),
                              displayText(f.AccessibleName()).c_str());
        break;
      default:
        ContainerPeer::apply(what);
    }
  }
  GtkWidget* window_;
};

}  // namespace

std::unique_ptr<GtkPeer> makeSurfacePeer(GtkBackend& be, Container& c) {
  // newSurfaceWidget makes the widget for this container, and the peer registers it and later
  // destroys it.
  return std::make_unique<ContainerPeer>(be, c, newSurfaceWidget(c));
}

std::unique_ptr<GtkPeer> makeFormPeer(GtkBackend& be, Form& f, GtkWidget* client,
                                      GtkWidget* window) {
  return std::make_unique<FormPeer>(be, f, client, window);
}

}  // namespace frac
