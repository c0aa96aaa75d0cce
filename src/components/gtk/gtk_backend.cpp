// The backend's core: the clock, the toolkit's settings, the widget of each control, building a
// control's tree of peers, the focus chain, and the main loop. The peer families, the window and
// the dialogs have files of their own.
#include "components/gtk/gtk_backend.h"

#include <algorithm>
#include <memory>

#include "components/gtk/gtk_peer.h"
#include "components/table.h"

namespace frac {

namespace {

GdkPixbuf* pixbufFromPng(std::string_view png) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pb) g_object_ref(pb);
  g_object_unref(loader);
  return pb;
}

struct TickData {
  std::function<void()> tick;
};

}  // namespace

// ---- GlibClock

GlibClock::~GlibClock() {
  for (auto& [id, src] : sources_) g_source_remove(src);
}

std::uint64_t GlibClock::start(int intervalMs, std::function<void()> tick) {
  auto* data = new TickData{std::move(tick)};
  guint src = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max(1, intervalMs)),
      [](gpointer d) -> gboolean {
        // Copy: the tick may stop (and so free) its own timer.
        std::function<void()> t = static_cast<TickData*>(d)->tick;
        t();
        return TRUE;
      },
      data, [](gpointer d) { delete static_cast<TickData*>(d); });
  std::uint64_t id = next_++;
  sources_[id] = src;
  return id;
}

void GlibClock::stop(std::uint64_t handle) {
  auto it = sources_.find(handle);
  if (it == sources_.end()) return;
  g_source_remove(it->second);
  sources_.erase(it);
}

std::int64_t GlibClock::now() const {
  return g_get_monotonic_time() / 1000;
}

// ---- GtkBackend

GtkBackend::GtkBackend() {
  GtkSettings* settings = gtk_settings_get_default();
  // Mnemonic underlines appear while Alt is held, not on every caption.
  g_object_set(settings, "gtk-auto-mnemonics", TRUE, nullptr);
  // The toolkit's own font (menus, boxes) named by the face its default family resolves to, as
  // the controls' fonts are: the same face, looked up once rather than under both names.
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  if (name) {
    PangoFontDescription* d = pango_font_description_from_string(name);
    const char* family = pango_font_description_get_family(d);
    if (family && g_ascii_strcasecmp(family, kDefaultFamily) == 0) {
      pango_font_description_set_family(d, defaultFamilyFace().c_str());
      gchar* resolved = pango_font_description_to_string(d);
      g_object_set(settings, "gtk-font-name", resolved, nullptr);
      g_free(resolved);
    }
    pango_font_description_free(d);
    g_free(name);
  }
}

GtkBackend::~GtkBackend() {
  // The toplevels are the backend's own; their handlers point at forms that are gone by now.
  for (auto& [form, window] : windows_) gtk_widget_destroy(window);
  if (textContext_) g_object_unref(textContext_);
  if (hiddenIdle_) g_source_remove(hiddenIdle_);
  if (icon_) g_object_unref(icon_);
}

PangoContext* GtkBackend::textContext() {
  // The screen's resolution, font options and the widgets' language: a label measured here
  // finds in the font map the fonts that its widget then draws with, instead of resolving
  // each of them again for a context of its own.
  if (!textContext_) {
    // The toolkit's settings give the screen its resolution and font options when first asked
    // for; before that a context would get neither, and fonts be resolved for it apart.
    GdkScreen* screen = gdk_screen_get_default();
    gtk_settings_get_for_screen(screen);
    textContext_ = gdk_pango_context_get_for_screen(screen);
    pango_cairo_context_set_resolution(textContext_, gdk_screen_get_resolution(screen));
    // The font map looks each font up again at its own resolution (96 unless told): told the
    // screen's, the two look-ups are one.
    if (gdk_screen_get_resolution(screen) > 0)
      pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(pango_cairo_font_map_get_default()),
                                          gdk_screen_get_resolution(screen));
    pango_context_set_language(textContext_, gtk_get_default_language());
  }
  return textContext_;
}

GtkWidget* GtkBackend::widgetOf(const Control& c) const {
  auto it = widgets_.find(&c);
  if (it != widgets_.end()) return it->second;
  if (hidden_.empty()) return nullptr;
  const_cast<GtkBackend*>(this)->buildHidden();
  it = widgets_.find(&c);
  return it == widgets_.end() ? nullptr : it->second;
}

GtkWidget* GtkBackend::windowOf(const Form& f) const {
  auto it = windows_.find(&f);
  return it == windows_.end() ? nullptr : it->second;
}

void GtkBackend::setIcon(std::string_view png) {
  if (GdkPixbuf* pb = pixbufFromPng(png)) {
    gtk_window_set_default_icon(pb);
    if (icon_) g_object_unref(icon_);
    icon_ = pb;
    iconPng_ = png;
  }
}

GdkPixbuf* GtkBackend::pixbufOf(std::string_view png) {
  // The logo is both the icon and a picture: decoded once.
  if (icon_ && png == iconPng_) return GDK_PIXBUF(g_object_ref(icon_));
  return pixbufFromPng(png);
}

void GtkBackend::buildTree(Control& c, GtkWidget* parentFixed) {
  std::unique_ptr<GtkPeer> peer;
  if (auto* cont = dynamic_cast<Container*>(&c)) {
    peer = makeSurfacePeer(*this, *cont);
  } else if (auto* l = dynamic_cast<Label*>(&c)) {
    peer = makeLabelPeer(*this, *l);
  } else if (auto* b = dynamic_cast<Button*>(&c)) {
    peer = makeButtonPeer(*this, *b);
  } else if (auto* e = dynamic_cast<Edit*>(&c)) {
    peer = makeEditPeer(*this, *e);
  } else if (auto* cb = dynamic_cast<ComboBox*>(&c)) {
    peer = makeComboPeer(*this, *cb);
  } else if (auto* lb = dynamic_cast<ListBox*>(&c)) {
    peer = makeListPeer(*this, *lb);
  } else if (auto* m = dynamic_cast<Memo*>(&c)) {
    peer = makeMemoPeer(*this, *m);
  } else if (auto* im = dynamic_cast<Image*>(&c)) {
    GtkWidget* w = gtk_image_new();
    if (GdkPixbuf* pb = pixbufOf(im->png)) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(w), pb);
      g_object_unref(pb);
    }
    // A picture has nothing of its own to follow: the base peer's size, place and visibility.
    peer = std::make_unique<GtkPeer>(*this, *im, w);
  } else if (auto* t = dynamic_cast<Table*>(&c)) {
    buildTable(*t, parentFixed);
    return;
  } else {
    return;  // shapes: painted by the parent
  }
  GtkWidget* w = peer->outer();
  gtk_fixed_put(GTK_FIXED(parentFixed), w, c.Left(), c.Top());
  GtkPeer* raw = peer.get();
  c.attachPeer(std::move(peer));
  raw->pushAll();
  if (auto* cont = dynamic_cast<Container*>(&c)) {
    for (Control* child : cont->Controls()) buildTree(*child, w);
    updateFocusChain(*cont);
  }
}

void GtkBackend::updateFocusChain(Container& cont) {
  GtkWidget* w = widgetOf(cont);
  if (!w || !GTK_IS_CONTAINER(w)) return;
  // Keyboard focus follows the tab order of the windowed children; equal orders keep the
  // order of creation.
  // What a panel hides is passed by, as it is out of the pointer's reach.
  std::vector<Control*> tabbed;
  bool any = false;
  for (Control* child : cont.Controls())
    if (child->windowed() && child->TabOrder() >= 0 && widgetOf(*child)) {
      any = true;
      if (!beneathPanel(cont, *child)) tabbed.push_back(child);
    }
  if (!any) return;
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](Control* a, Control* b) { return a->TabOrder() < b->TabOrder(); });
  GList* chain = nullptr;
  for (Control* t : tabbed) chain = g_list_append(chain, widgetOf(*t));
  gtk_container_set_focus_chain(GTK_CONTAINER(w), chain);
  g_list_free(chain);
}

void GtkBackend::controlAdded(Control& c) {
  Container* parent = c.Parent();
  if (!parent) return;
  GtkWidget* parentWidget = widgetOf(*parent);
  if (!parentWidget || !GTK_IS_FIXED(parentWidget)) return;
  buildTree(c, parentWidget);
  if (GtkWidget* w = widgetOf(c)) {
    gtk_widget_show_all(w);
    for (Component* comp : c.Owner()->components())
      if (auto* ctl = dynamic_cast<Control*>(comp); ctl && ctl->peer()) {
        for (Control* p = ctl; p; p = p->Parent())
          if (p == &c) {
            ctl->peer()->changed(Change::Visible);
            break;
          }
      }
  }
}

void GtkBackend::run() {
  if (quitting_) return;
  inMain_ = true;
  gtk_main();
  inMain_ = false;
}

void GtkBackend::quit() {
  quitting_ = true;
  // Close the open boxes so that their nested loops unwind, then leave the main loop.
  for (GtkWidget* d : dialogs_) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  if (inMain_) gtk_main_quit();
}

Size GtkBackend::screenSize() const {
  GdkScreen* s = gdk_screen_get_default();
  return {gdk_screen_get_width(s), gdk_screen_get_height(s)};
}

}  // namespace frac
