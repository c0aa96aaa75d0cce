// Announcements: what changed on a window without the focus moving, told to screen readers.
// ATK of this toolkit has no call for it; a notification that shows is what readers speak at
// once, whatever has the focus. Each announcement is a fresh notification object hung beneath
// the window's accessible object without being one of its children, so that flat review and Tab
// never meet it and a reader's cache never holds an old text for it. News waits beside the
// window for the keys to rest (AnnouncementQueue).
#include <atk/atk.h>

#include "components/announcements.h"
#include "components/gtk/gtk_backend.h"

namespace frac {

namespace {

constexpr const char* kRecentKey = "frac-announcements";
constexpr const char* kHeldKey = "frac-held-news";
// How often held news looks at the keys.
constexpr guint kLookMs = 100;
// Kept alive a while after they are told: a reader asks the object for its name and role once
// the event reaches it.
constexpr guint kKept = 8;

struct FracAnnouncement {
  AtkObject parent;
};
struct FracAnnouncementClass {
  AtkObjectClass parent;
};

G_DEFINE_TYPE(FracAnnouncement, frac_announcement, ATK_TYPE_OBJECT)

void frac_announcement_init(FracAnnouncement*) {}

AtkStateSet* announcementStates(AtkObject*) {
  AtkStateSet* set = atk_state_set_new();
  atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  atk_state_set_add_state(set, ATK_STATE_SHOWING);
  return set;
}

void frac_announcement_class_init(FracAnnouncementClass* klass) {
  ATK_OBJECT_CLASS(klass)->ref_state_set = announcementStates;
}

void freeRecent(gpointer q) {
  g_queue_free_full(static_cast<GQueue*>(q), g_object_unref);
}

std::int64_t nowMs() {
  return g_get_monotonic_time() / 1000;
}

// Tells text at once: a fresh notification that shows.
void tell(GtkWidget* window, const std::string& text) {
  AtkObject* parent = gtk_widget_get_accessible(window);
  auto* recent = static_cast<GQueue*>(g_object_get_data(G_OBJECT(window), kRecentKey));
  if (!recent) {
    recent = g_queue_new();
    g_object_set_data_full(G_OBJECT(window), kRecentKey, recent, freeRecent);
  }
  auto* o = ATK_OBJECT(g_object_new(frac_announcement_get_type(), nullptr));
  atk_object_set_role(o, ATK_ROLE_NOTIFICATION);
  atk_object_set_name(o, text.c_str());
  atk_object_set_parent(o, parent);
  g_queue_push_tail(recent, o);
  while (g_queue_get_length(recent) > kKept) g_object_unref(g_queue_pop_head(recent));
  atk_object_notify_state_change(o, ATK_STATE_SHOWING, TRUE);
}

// The window's held news; freed with the window, its look stopped then.
struct HeldNews {
  explicit HeldNews(GtkWidget* w) : window(w), queue(nowMs()) {}
  ~HeldNews() {
    if (look != 0) g_source_remove(look);
  }
  GtkWidget* window;
  AnnouncementQueue queue;
  guint look = 0;
};

gboolean keyCame(GtkWidget*, GdkEventKey*, gpointer held) {
  static_cast<HeldNews*>(held)->queue.key(nowMs());
  return FALSE;
}

gboolean lookAtHeld(gpointer p) {
  auto* held = static_cast<HeldNews*>(p);
  if (auto text = held->queue.due(nowMs())) tell(held->window, *text);
  if (!held->queue.empty()) return TRUE;
  held->look = 0;
  return FALSE;
}

HeldNews& heldNews(GtkWidget* window) {
  auto* held = static_cast<HeldNews*>(g_object_get_data(G_OBJECT(window), kHeldKey));
  if (!held) {
    held = new HeldNews(window);
    g_object_set_data_full(G_OBJECT(window), kHeldKey, held,
                           [](gpointer h) { delete static_cast<HeldNews*>(h); });
    // Before the window hands the key on: every key the window gets counts.
    g_signal_connect(window, "key-press-event", G_CALLBACK(keyCame), held);
  }
  return *held;
}

}  // namespace

void GtkBackend::announce(Form& f, const std::string& text, bool news) {
  GtkWidget* window = windowOf(f);
  if (!window) return;
  AtkObject* parent = gtk_widget_get_accessible(window);
  // No accessibility module: nobody listens.
  if (!GTK_IS_ACCESSIBLE(parent) || G_OBJECT_TYPE(parent) == GTK_TYPE_ACCESSIBLE) return;
  if (!news) {
    tell(window, displayText(text));
    return;
  }
  HeldNews& held = heldNews(window);
  held.queue.add(displayText(text), nowMs());
  if (held.look == 0) held.look = g_timeout_add(kLookMs, lookAtHeld, &held);
}

}  // namespace frac
