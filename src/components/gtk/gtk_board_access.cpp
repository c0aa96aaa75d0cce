#include "components/gtk/gtk_board_access.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace frac {

namespace {

constexpr const char* kContainerKey = "frac-container";
constexpr const char* kAccessibleKey = "frac-surface-accessible";
constexpr const char* kStateKey = "frac-surface-state";
// More additions than this are told as one change of the visible data, not child by child.
constexpr std::size_t kChildEventsMax = 200;

Container* containerOfWidget(GtkWidget* w) {
  return w ? static_cast<Container*>(g_object_get_data(G_OBJECT(w), kContainerKey)) : nullptr;
}

// ---- one item: a child accessible object

struct ItemData {
  SurfaceItem item;
  AtkObject* surface = nullptr;  // not owned; null once the item has left the surface
  bool focused = false;
};

struct FracItemAccessible {
  AtkObject parent;
  ItemData* data;
};
struct FracItemAccessibleClass {
  AtkObjectClass parent;
};

void itemComponentInit(AtkComponentIface* iface);
void itemActionInit(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(FracItemAccessible, frac_item_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, itemComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, itemActionInit))

ItemData& dataOf(gpointer o) {
  return *reinterpret_cast<FracItemAccessible*>(o)->data;
}

void frac_item_accessible_init(FracItemAccessible* self) {
  self->data = new ItemData();
}

void itemFinalize(GObject* o) {
  delete reinterpret_cast<FracItemAccessible*>(o)->data;
  G_OBJECT_CLASS(frac_item_accessible_parent_class)->finalize(o);
}

const gchar* itemName(AtkObject* o) {
  return dataOf(o).item.name.c_str();
}
const gchar* itemDescription(AtkObject* o) {
  return dataOf(o).item.description.c_str();
}
AtkObject* itemParent(AtkObject* o) {
  return dataOf(o).surface;
}
gint itemIndex(AtkObject* o);
AtkStateSet* itemStates(AtkObject* o) {
  AtkStateSet* set = atk_state_set_new();
  const ItemData& d = dataOf(o);
  if (!d.surface) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
                         ATK_STATE_SELECTABLE, ATK_STATE_FOCUSABLE})
    atk_state_set_add_state(set, s);
  if (!d.item.box.empty()) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  if (d.item.selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
  if (d.focused) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  return set;
}

void frac_item_accessible_class_init(FracItemAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = itemFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = itemName;
  atk->get_description = itemDescription;
  atk->get_parent = itemParent;
  atk->get_index_in_parent = itemIndex;
  atk->ref_state_set = itemStates;
}

GtkWidget* surfaceWidget(AtkObject* surface) {
  return surface ? GTK_ACCESSIBLE(surface)->widget : nullptr;
}

void itemExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  *x = *y = *w = *h = 0;
  const ItemData& d = dataOf(c);
  GtkWidget* widget = surfaceWidget(d.surface);
  if (!widget || !widget->window) return;
  gint ox = 0, oy = 0;
  gdk_window_get_origin(widget->window, &ox, &oy);
  if (coords == ATK_XY_WINDOW) {
    gint tx = 0, ty = 0;
    gdk_window_get_origin(gtk_widget_get_toplevel(widget)->window, &tx, &ty);
    ox -= tx;
    oy -= ty;
  }
  *x = ox + d.item.box.left;
  *y = oy + d.item.box.top;
  *w = d.item.box.width;
  *h = d.item.box.height;
}

void itemComponentInit(AtkComponentIface* iface) {
  iface->get_extents = itemExtents;
}

gboolean itemDoAction(AtkAction* a, gint i) {
  const ItemData& d = dataOf(a);
  Container* c = containerOfWidget(surfaceWidget(d.surface));
  if (i != 0 || !c || !c->Items()) return FALSE;
  c->Items()->activate(d.item.key);
  return TRUE;
}
gint itemActionCount(AtkAction*) {
  return 1;
}
const gchar* itemActionName(AtkAction*, gint i) {
  return i == 0 ? "click" : nullptr;
}

void itemActionInit(AtkActionIface* iface) {
  iface->do_action = itemDoAction;
  iface->get_n_actions = itemActionCount;
  iface->get_name = itemActionName;
}

// ---- the surface: derived at run time from the accessible type the toolkit gives a fixed
// container (so that it keeps its place, extents and states), or from GtkAccessible when no
// accessibility module is loaded.

// What the surface last told assistive technology.
struct SurfaceState {
  std::vector<SurfaceItem> items;
  std::unordered_map<std::uint32_t, gint> position;       // key -> index among the children
  std::unordered_map<std::uint32_t, AtkObject*> objects;  // children asked for (owned)
  std::optional<std::uint32_t> focus;                     // announced focus
  bool synced = false;
  guint idle = 0;

  ~SurfaceState() {
    if (idle) g_source_remove(idle);
    for (auto& [key, o] : objects) {
      dataOf(o).surface = nullptr;
      g_object_unref(o);
    }
  }
};

AtkObjectClass* surfaceParentClass = nullptr;  // set once by the type's class_init

SurfaceState& stateOf(AtkObject* o) {
  auto* s = static_cast<SurfaceState*>(g_object_get_data(G_OBJECT(o), kStateKey));
  if (!s) {
    s = new SurfaceState();
    g_object_set_data_full(G_OBJECT(o), kStateKey, s,
                           [](gpointer p) { delete static_cast<SurfaceState*>(p); });
  }
  return *s;
}

Container* containerOf(AtkObject* surface) {
  Container* c = containerOfWidget(surfaceWidget(surface));
  return c && c->Items() ? c : nullptr;
}

AtkObject* childFor(AtkObject* surface, SurfaceState& s, const SurfaceItem& item) {
  auto it = s.objects.find(item.key);
  if (it != s.objects.end()) return it->second;
  auto* o = ATK_OBJECT(g_object_new(frac_item_accessible_get_type(), nullptr));
  ItemData& d = dataOf(o);
  d.item = item;
  d.surface = surface;
  atk_object_set_role(o, ATK_ROLE_LIST_ITEM);
  s.objects.emplace(item.key, o);
  return o;
}

// Compares the container's items with what was last told, and tells the difference.
void sync(AtkObject* surface, bool announce) {
  SurfaceState& s = stateOf(surface);
  Container* c = containerOf(surface);
  std::vector<SurfaceItem> now = c ? c->Items()->items() : std::vector<SurfaceItem>{};
  std::optional<std::uint32_t> focus;
  if (c && c->Focused()) focus = c->Items()->focusedItem();
  announce = announce && s.synced;

  std::unordered_map<std::uint32_t, gint> position;
  position.reserve(now.size());
  for (std::size_t i = 0; i < now.size(); ++i) position.emplace(now[i].key, static_cast<gint>(i));

  bool changed = now.size() != s.items.size();
  // Items gone: their objects are left defunct.
  for (auto it = s.objects.begin(); it != s.objects.end();) {
    if (position.count(it->first)) {
      ++it;
      continue;
    }
    AtkObject* o = it->second;
    gint old = s.position.count(it->first) ? s.position[it->first] : -1;
    dataOf(o).surface = nullptr;
    if (announce) {
      atk_object_notify_state_change(o, ATK_STATE_DEFUNCT, TRUE);
      g_signal_emit_by_name(surface, "children-changed::remove", old, o);
    }
    g_object_unref(o);
    it = s.objects.erase(it);
    changed = true;
  }
  // New items, told one by one while there are few.
  std::vector<std::size_t> fresh;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!s.position.count(now[i].key)) fresh.push_back(i);
  if (!fresh.empty()) changed = true;
  // States of the items a reader holds.
  for (auto& [key, o] : s.objects) {
    ItemData& d = dataOf(o);
    const SurfaceItem& item = now[static_cast<std::size_t>(position[key])];
    bool wasSelected = d.item.selected;
    d.item = item;
    if (announce && wasSelected != item.selected) {
      atk_object_notify_state_change(o, ATK_STATE_SELECTED, item.selected);
      changed = true;
    }
  }
  s.items = std::move(now);
  s.position = std::move(position);
  if (announce && fresh.size() <= kChildEventsMax)
    for (std::size_t i : fresh)
      g_signal_emit_by_name(surface, "children-changed::add", static_cast<gint>(i),
                            childFor(surface, s, s.items[i]));
  if (announce && changed) g_signal_emit_by_name(surface, "visible-data-changed");

  // The focus mark: the old item loses the focus, the new one gains it and is announced.
  if (focus != s.focus) {
    if (s.focus) {
      auto it = s.objects.find(*s.focus);
      if (it != s.objects.end()) {
        dataOf(it->second).focused = false;
        if (announce) atk_object_notify_state_change(it->second, ATK_STATE_FOCUSED, FALSE);
      }
    }
    s.focus = focus;
    if (focus && s.position.count(*focus)) {
      AtkObject* o = childFor(surface, s, s.items[static_cast<std::size_t>(s.position[*focus])]);
      dataOf(o).focused = true;
      if (s.synced) {
        g_signal_emit_by_name(surface, "active-descendant-changed", o);
        atk_object_notify_state_change(o, ATK_STATE_FOCUSED, TRUE);
        g_signal_emit_by_name(o, "focus-event", TRUE);
      }
    }
  }
  s.synced = true;
}

void ensureSynced(AtkObject* surface) {
  SurfaceState& s = stateOf(surface);
  if (!s.synced) sync(surface, false);
}

gint itemIndex(AtkObject* o) {
  const ItemData& d = dataOf(o);
  if (!d.surface) return -1;
  SurfaceState& s = stateOf(d.surface);
  auto it = s.position.find(d.item.key);
  return it == s.position.end() ? -1 : it->second;
}

gint surfaceChildCount(AtkObject* o) {
  if (!containerOf(o))
    return surfaceParentClass->get_n_children ? surfaceParentClass->get_n_children(o) : 0;
  ensureSynced(o);
  return static_cast<gint>(stateOf(o).items.size());
}

AtkObject* surfaceChild(AtkObject* o, gint i) {
  if (!containerOf(o))
    return surfaceParentClass->ref_child ? surfaceParentClass->ref_child(o, i) : nullptr;
  ensureSynced(o);
  SurfaceState& s = stateOf(o);
  if (i < 0 || static_cast<std::size_t>(i) >= s.items.size()) return nullptr;
  const SurfaceItem& item = s.items[static_cast<std::size_t>(i)];
  AtkObject* child = childFor(o, s, item);
  dataOf(child).focused = s.focus == item.key;
  return ATK_OBJECT(g_object_ref(child));
}

const gchar* surfaceName(AtkObject* o) {
  if (Container* c = containerOf(o)) {
    // Kept on the object: the text must outlive this call.
    g_object_set_data_full(G_OBJECT(o), "frac-surface-name",
                           g_strdup(c->Items()->surfaceName().c_str()), g_free);
    return static_cast<const gchar*>(g_object_get_data(G_OBJECT(o), "frac-surface-name"));
  }
  return surfaceParentClass->get_name ? surfaceParentClass->get_name(o) : nullptr;
}

AtkRole surfaceRole(AtkObject* o) {
  if (containerOf(o)) return ATK_ROLE_LIST;
  return surfaceParentClass->get_role ? surfaceParentClass->get_role(o) : o->role;
}

AtkStateSet* surfaceStates(AtkObject* o) {
  AtkStateSet* set = surfaceParentClass->ref_state_set ? surfaceParentClass->ref_state_set(o)
                                                       : atk_state_set_new();
  GtkWidget* w = surfaceWidget(o);
  Container* c = containerOf(o);
  if (!w || !c) return set;
  if (gtk_widget_get_visible(w)) atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  if (gtk_widget_get_mapped(w)) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  if (gtk_widget_is_sensitive(w)) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  if (c->Focusable()) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (gtk_widget_has_focus(w)) atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  atk_state_set_add_state(set, ATK_STATE_MULTISELECTABLE);
  atk_state_set_add_state(set, ATK_STATE_MANAGES_DESCENDANTS);
  return set;
}

void surfaceInitialize(AtkObject* o, gpointer data) {
  if (surfaceParentClass->initialize) surfaceParentClass->initialize(o, data);
  auto* widget = static_cast<GtkWidget*>(data);
  if (!GTK_ACCESSIBLE(o)->widget) {
    // No accessibility module: tie the object to its widget ourselves.
    GTK_ACCESSIBLE(o)->widget = widget;
    gtk_accessible_connect_widget_destroyed(GTK_ACCESSIBLE(o));
    if (GtkWidget* parent = gtk_widget_get_parent(widget))
      atk_object_set_parent(o, gtk_widget_get_accessible(parent));
    o->role = ATK_ROLE_PANEL;
  }
}

void surfaceClassInit(gpointer klass, gpointer) {
  surfaceParentClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = surfaceInitialize;
  atk->get_n_children = surfaceChildCount;
  atk->ref_child = surfaceChild;
  atk->get_name = surfaceName;
  atk->get_role = surfaceRole;
  atk->ref_state_set = surfaceStates;
}

GType surfaceAccessibleType() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    AtkObjectFactory* factory =
        atk_registry_get_factory(atk_get_default_registry(), GTK_TYPE_FIXED);
    GType parent = factory ? atk_object_factory_get_accessible_type(factory) : G_TYPE_INVALID;
    if (!g_type_is_a(parent, GTK_TYPE_ACCESSIBLE)) parent = GTK_TYPE_ACCESSIBLE;
    GTypeQuery q;
    g_type_query(parent, &q);
    GTypeInfo info{};
    info.class_size = static_cast<guint16>(q.class_size);
    info.class_init = surfaceClassInit;
    info.instance_size = static_cast<guint16>(q.instance_size);
    GType t = g_type_register_static(parent, "FracSurfaceAccessible", &info, GTypeFlags(0));
    g_once_init_leave(&type, t);
  }
  return static_cast<GType>(type);
}

// ---- the widget

struct FracSurface {
  GtkFixed parent;
};
struct FracSurfaceClass {
  GtkFixedClass parent;
};

G_DEFINE_TYPE(FracSurface, frac_surface, GTK_TYPE_FIXED)

void frac_surface_init(FracSurface*) {}

AtkObject* surfaceGetAccessible(GtkWidget* w) {
  auto* o = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(w), kAccessibleKey));
  if (o) return o;
  o = ATK_OBJECT(g_object_new(surfaceAccessibleType(), nullptr));
  atk_object_initialize(o, w);
  g_object_set_data_full(G_OBJECT(w), kAccessibleKey, o, g_object_unref);
  return o;
}

void frac_surface_class_init(FracSurfaceClass* klass) {
  GTK_WIDGET_CLASS(klass)->get_accessible = surfaceGetAccessible;
}

gboolean syncLater(gpointer data) {
  auto* o = static_cast<AtkObject*>(data);
  stateOf(o).idle = 0;
  sync(o, true);
  return FALSE;
}

}  // namespace

GtkWidget* newSurfaceWidget(Container& c) {
  GtkWidget* w = GTK_WIDGET(g_object_new(frac_surface_get_type(), nullptr));
  g_object_set_data(G_OBJECT(w), kContainerKey, &c);
  // Should the container go without telling (surfaceGone), the accessible object still shows
  // nothing from the widget's destruction on.
  g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget* self, gpointer) {
                     g_object_set_data(G_OBJECT(self), kContainerKey, nullptr);
                   }),
                   nullptr);
  return w;
}

void surfaceGone(GtkWidget* surface) {
  g_object_set_data(G_OBJECT(surface), kContainerKey, nullptr);
}

void surfaceItemsChanged(GtkWidget* surface) {
  auto* o = static_cast<AtkObject*>(g_object_get_data(G_OBJECT(surface), kAccessibleKey));
  if (!o) return;  // no reader has asked: nothing to tell
  SurfaceState& s = stateOf(o);
  if (!s.idle) s.idle = g_idle_add(syncLater, o);
}

}  // namespace frac
