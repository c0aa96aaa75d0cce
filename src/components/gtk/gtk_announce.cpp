// Announcements: what changed on a window without the focus moving, told to screen readers.
// ATK of this toolkit has no call for it; a notification that shows is what readers speak at
// once, whatever has the focus. Each announcement is a fresh notification object hung beneath
// the window's accessible object without being one of its children, so that flat review and Tab
// never meet it and a reader's cache never holds an old text for it.
#include <atk/atk.h>

#include "components/gtk/gtk_backend.h"

namespace frac {

namespace {

constexpr const char* kRecentKey = "frac-announcements";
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

}  // namespace

void GtkBackend::announce(Form& f, const std::string& text) {
  GtkWidget* window = windowOf(f);
  if (!window) return;
  AtkObject* parent = gtk_widget_get_accessible(window);
  // No accessibility module: nobody listens.
  if (!GTK_IS_ACCESSIBLE(parent) || G_OBJECT_TYPE(parent) == GTK_TYPE_ACCESSIBLE) return;
  auto* recent = static_cast<GQueue*>(g_object_get_data(G_OBJECT(window), kRecentKey));
  if (!recent) {
    recent = g_queue_new();
    g_object_set_data_full(G_OBJECT(window), kRecentKey, recent, freeRecent);
  }
  auto* o = ATK_OBJECT(g_object_new(frac_announcement_get_type(), nullptr));
  atk_object_set_role(o, ATK_ROLE_NOTIFICATION);
  atk_object_set_name(o, displayText(text).c_str());
  atk_object_set_parent(o, parent);
  g_queue_push_tail(recent, o);
  while (g_queue_get_length(recent) > kKept) g_object_unref(g_queue_pop_head(recent));
  atk_object_notify_state_change(o, ATK_STATE_SHOWING, TRUE);
}

}  // namespace frac
