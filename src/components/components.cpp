/*
 * Implements the controls, menus, timers and forms of the toolkit. Each setter changes the
 * control's own state and reports the change through notify. Windowless controls, such as labels
 * and shapes, are drawn by their container's paint on the container's surface, and their redraw
 * requests pass up through the parent, shifted by their position. Most input entry points check
 * that the control is showing and enabled, then run the user's handler through
 * Application::dispatch, so that exceptions reach the error box. A form owns every component
 * adopted into it, finds components by name regardless of case, starts timers only once it is
 * shown, and destroys a container's children along with the container.
 */
#include "components/components.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "components/application.h"

namespace frac {

namespace {
// Lowers byte by byte, so the case-blind match of names works on single bytes only.
std::string lowered(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}
// Counts characters, not bytes: "é" is two bytes and one character.
std::size_t utf8Length(std::string_view s) {
  return static_cast<std::size_t>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
}
// The first n characters of s (whole UTF-8 sequences).
std::string utf8Prefix(std::string_view s, std::size_t n) {
  const char* p = s.data();
  const char* end = s.data() + s.size();
  // Stops after n characters or at the end; the min guards a cut-off final sequence. For "héllo"
  // with n = 2, the result is "hé", which is 3 bytes.
  for (std::size_t i = 0; i < n && p < end; ++i) p = g_utf8_next_char(p);
  return std::string(s.data(), static_cast<std::size_t>(std::min(p, end) - s.data()));
}
}  // namespace

// ---- Component / Control

Component::Component(Form* owner, std::string name) : owner_(owner), name_(std::move(name)) {}
Component::~Component() = default;

Control::Control(Form* owner, std::string name, Container* parent)
    : Component(owner, std::move(name)), parent_(parent) {
  // The control joins its parent's list as it is built and leaves it in the destructor, so the
  // list holds only live controls.
  if (parent_) parent_->addChild(this);
}

Control::~Control() {
  // The widget goes before the control leaves its parent.
  peer_.reset();
  if (parent_) parent_->removeChild(this);
}

void Control::setBounds(const Rect& r) {
  sizeStale_ = false;  // a box given whole is the size, until the next caption
  if (r == bounds_) return;
  Rect old = bounds_;
  // Called while bounds_ still holds the old box.
  boundsWillChange();
  bounds_ = r;
  // A windowless control repaints the old area on its parent, to erase it, and then the new area.
  if (!windowed() && parent_) {
    parent_->invalidate(old);
    parent_->invalidate(bounds_);
  }
  notify(Change::Bounds);
}
void Control::setLeft(int v) {
  // Each side setter keeps the other three sides: setWidth(80) on {10, 20, 50, 30} gives {10, 20,
  // 80, 30}.
  const Rect& b = bounds();
  setBounds({v, b.top, b.width, b.height});
}
void Control::setTop(int v) {
  const Rect& b = bounds();
  setBounds({b.left, v, b.width, b.height});
}
void Control::setWidth(int v) {
  const Rect& b = bounds();
  setBounds({b.left, b.top, v, b.height});
}
void Control::setHeight(int v) {
  const Rect& b = bounds();
  setBounds({b.left, b.top, b.width, v});
}

void Control::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (!windowed() && parent_) parent_->invalidate(bounds_);
  // Focus is dropped when the focused control is this one, or when the focused control no longer
  // shows, for instance because it sits inside this control.
  if (!v && owner_ && owner_->focused() &&
      (owner_->focused() == this || !owner_->focused()->Showing()))
    owner_->setFocused(nullptr);
  notify(Change::Visible);
}

void Control::setEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  notify(Change::Enabled);
}

bool Control::Showing() const {
  // A hidden ancestor hides the control even when its own flag is set.
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool Control::EffectivelyEnabled() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void Control::setCaption(std::string_view c) {
  if (c == caption_) return;
  caption_ = std::string(c);
  if (!windowed()) invalidate();
  notify(Change::Text);
}

void Control::setColor(std::optional<TColor> c) {
  if (c == color_) return;
  color_ = c;
  if (!windowed() && parent_) parent_->invalidate(bounds_);
  notify(Change::Color);
}

void Control::setFont(const frac::Font& f) {
  if (f == font_) return;
  font_ = f;
  notify(Change::Font);
}

void Control::setHint(std::string_view h) {
  hint_ = std::string(h);
  notify(Change::Hint);
}
void Control::setShowHint(bool v) {
  showHint_ = v;
  notify(Change::Hint);
}

void Control::setAccessibleName(std::string_view n) {
  if (n == accessibleName_) return;
  accessibleName_ = std::string(n);
  notify(Change::Accessible);
}
void Control::setAccessibleDescription(std::string_view d) {
  if (d == accessibleDescription_) return;
  accessibleDescription_ = std::string(d);
  notify(Change::Accessible);
}

void Control::attachPeer(std::unique_ptr<Peer> p) {
  peer_ = std::move(p);
}

void Control::invalidate(const Rect& r) {
  if (!windowed()) {
    // Drawn on the parent's surface.
    if (parent_)
      parent_->invalidate({bounds_.left + r.left, bounds_.top + r.top, r.width, r.height});
    return;
  }
  if (peer_) peer_->invalidate(r);
}

void Control::SetFocus() {
  // The form records the focus first, which runs the exit and focus-change handlers, and then the
  // widget takes it.
  if (owner_) owner_->setFocused(this);
  if (peer_) peer_->setFocus();
}

void Control::click() {
  if (!Showing() || !EffectivelyEnabled() || !OnClick || !owner_) return;
  owner_->app().dispatch([&] { OnClick(this); });
}

// ---- Container

void Control::BringToFront() {
  if (parent_) {
    // Appending the control again puts it last in the list, so paint draws it over its siblings.
    parent_->removeChild(this);
    parent_->addChild(this);
  }
  notify(Change::ZOrder);
}

void Container::removeChild(Control* c) {
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

void Container::paint(cairo_t* cr, const Rect& r) {
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, r.width, r.height);
  // Only the damaged area is painted; the save at the start and the restore at the end undo the
  // clip.
  cairo_clip(cr);
  if (color_) {
    setSource(cr, *color_);
    cairo_paint(cr);
  }
  // The bevel draws white lines on the top and left edges and grey lines on the bottom and right,
  // at half-pixel offsets with antialiasing off, so that each line fills exactly one pixel.
  if (bevel && Width() > 1 && Height() > 1) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    setSource(cr, clWhite);
    cairo_move_to(cr, 0.5, Height() - 0.5);
    cairo_line_to(cr, 0.5, 0.5);
    cairo_line_to(cr, Width() - 0.5, 0.5);
    cairo_stroke(cr);
    setSource(cr, rgb(0x80, 0x80, 0x80));
    cairo_move_to(cr, Width() - 0.5, 0.5);
    cairo_line_to(cr, Width() - 0.5, Height() - 0.5);
    cairo_line_to(cr, 0.5, Height() - 0.5);
    cairo_stroke(cr);
  }
  for (Control* c : children_) {
    // A label not yet measured has no widget yet either: nothing shows it (see
    // Backend::measureOnDemand), and its widget draws it once made.
    if (c->windowed() || !c->Visible() || !c->measured() || intersect(c->BoundsRect(), r).empty())
      continue;
    cairo_save(cr);
    cairo_translate(cr, c->Left(), c->Top());
    // Only labels and shapes are drawn here; other windowless kinds draw nothing.
    if (auto* l = dynamic_cast<Label*>(c)) l->paint(cr);
    if (auto* s = dynamic_cast<Shape*>(c)) s->paint(cr);
    cairo_restore(cr);
  }
  // OnPaint runs after the children are drawn, so it draws over them.
  if (OnPaint) OnPaint(cr, r);
  cairo_restore(cr);
}

void Container::mouseDown(MouseButton b, int x, int y) {
  if (!Showing() || !EffectivelyEnabled() || !OnMouseDown || !owner_) return;
  owner_->app().dispatch([&] { OnMouseDown(this, b, x, y); });
}

void Container::setFocusable(bool v) {
  if (v == focusable_) return;
  focusable_ = v;
  notify(Change::Focusable);
}

bool Container::Focused() const {
  return owner_ && owner_->focused() == this;
}

bool Container::keyDown(Key k) {
  if (!Focused() || !Showing() || !EffectivelyEnabled() || !OnKeyDown) return false;
  bool used = false;
  // used is true only when the handler returns true; an exception leaves it false.
  owner_->app().dispatch([&] { used = OnKeyDown(this, k); });
  return used;
}

void Container::setItems(SurfaceItems* items) {
  items_ = items;
  notify(Change::SurfaceItems);
}

void Container::focusChanged() {
  if (OnFocusChange && owner_) owner_->app().dispatch([&] { OnFocusChange(this); });
  // notify is called whether or not there is a handler.
  notify(Change::SurfaceItems);
}

// ---- Label

Label::Label(Form* owner, std::string name, Container* parent)
    : Control(owner, std::move(name), parent) {}

Label::~Label() {
  if (pictureCr_) cairo_destroy(pictureCr_);
  if (picture_) cairo_surface_destroy(picture_);
}

void Label::setCaption(std::string_view c) {
  Control::setCaption(c);
  resize();
}

void Label::setAutoSize(bool v) {
  autoSize_ = v;
  resize();
}

void Label::resize() {
  if (!autoSize_) {
    sizeStale_ = false;
    return;
  }
  // Without a widget, and with a backend that measures on demand, the label is only marked stale;
  // measureNow sizes it later.
  if (!peer_ && owner_->app().backend().measureOnDemand()) {
    sizeStale_ = true;
    return;
  }
  sizeStale_ = false;
  Size s = measureText(owner_->app().backend().textContext(), font_, caption_);
  setBounds({bounds_.left, bounds_.top, s.width, s.height});
}

void Label::measureNow() const {
  // Called from const code paths, yet it sets the bounds.
  auto* self = const_cast<Label*>(this);
  self->sizeStale_ = false;
  Size s = measureText(owner_->app().backend().textContext(), font_, caption_);
  self->setBounds({bounds_.left, bounds_.top, s.width, s.height});
}

Canvas Label::canvas() {
  // A label with no size still gets a 1x1 picture.
  int w = std::max(1, Width()), h = std::max(1, Height());
  // The picture is made again only when the size has changed. The old drawing is then lost, and
  // the new picture starts filled with the colour, or with white when there is none.
  if (!picture_ || cairo_image_surface_get_width(picture_) != w ||
      cairo_image_surface_get_height(picture_) != h) {
    if (pictureCr_) cairo_destroy(pictureCr_);
    if (picture_) cairo_surface_destroy(picture_);
    picture_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    pictureCr_ = cairo_create(picture_);
    setSource(pictureCr_, color_.value_or(clWhite));
    cairo_paint(pictureCr_);
  }
  // The whole label is marked for redraw, since the caller is about to draw on the canvas.
  invalidate();
  return Canvas(pictureCr_);
}

void Label::paint(cairo_t* cr) const {
  if (!transparent && color_) {
    setSource(cr, *color_);
    cairo_rectangle(cr, 0, 0, Width(), Height());
    cairo_fill(cr);
  }
  if (picture_) {
    cairo_surface_flush(picture_);
    cairo_set_source_surface(cr, picture_, 0, 0);
    cairo_rectangle(cr, 0, 0, Width(), Height());
    cairo_fill(cr);
  }
  // The caption itself is drawn by the live widget when there is one (so that it reaches
  // assistive technology); without one, it is drawn here.
  if (peer_ || caption_.empty()) return;
  drawText(cr, font_, 0, 0, caption_, centred ? Width() : -1);
}

// ---- Shape

void Shape::paint(cairo_t* cr) const {
  double w = Width(), h = Height();
  if (w <= 0 || h <= 0) return;
  // An inset of half the pen width keeps the stroke inside the bounds: with pen 2 on 20x10, the
  // path is at (1, 1) and measures 18x8.
  double inset = pen.width / 2.0;
  auto path = [&] {
    double x = inset, y = inset, ww = w - 2 * inset, hh = h - 2 * inset;
    if (kind == ShapeKind::RoundRect) {
      // The corner radius is a quarter of the shorter side: 8 / 4 = 2 for the 18x8 path.
      double r = std::min({ww, hh}) / 4.0;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + ww - r, y + r, r, -G_PI / 2, 0);
      cairo_arc(cr, x + ww - r, y + hh - r, r, 0, G_PI / 2);
      cairo_arc(cr, x + r, y + hh - r, r, G_PI / 2, G_PI);
      cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
      cairo_close_path(cr);
    } else {
      cairo_rectangle(cr, x, y, ww, hh);
    }
  };
  // The fill comes before the stroke, so the outline lies on top.
  if (brush.style == BrushStyle::Solid) {
    path();
    setSource(cr, brush.color);
    cairo_fill(cr);
  }
  if (pen.width > 0) {
    path();
    setSource(cr, pen.color);
    cairo_set_line_width(cr, pen.width);
    cairo_stroke(cr);
  }
}

// ---- Edit

void Edit::typeKey(char32_t key) {
  if (!Showing() || !EffectivelyEnabled() || !owner_) return;
  bool applied = true;
  owner_->app().dispatch([&] {
    if (OnKeyPress) OnKeyPress(this, key);
    // A handler that sets key to 0 swallows the key.
    applied = key != 0;
  });
  // Nothing is typed once the error box has ended the program.
  if (!applied || key == 0 || owner_->app().Terminated()) return;
  std::string t = caption_;
  // Backspace (8) removes the last whole UTF-8 character.
  if (key == 8) {
    if (!t.empty()) {
      const char* start = t.c_str();
      const char* prev = g_utf8_find_prev_char(start, start + t.size());
      t.resize(prev ? static_cast<std::size_t>(prev - start) : 0);
    }
  } else if (key >= 32) {
    // MaxLength counts characters; at the limit, the key is refused. A value of 0 or below means
    // no limit.
    if (MaxLength > 0 && utf8Length(t) >= static_cast<std::size_t>(MaxLength)) return;
    char buf[8] = {};
    int n = g_unichar_to_utf8(static_cast<gunichar>(key), buf);
    t.append(buf, static_cast<std::size_t>(n));
  } else {
    // Other control codes, such as 13, are not inserted.
    return;
  }
  textFromUser(t);
}

void Edit::type(std::string_view utf8) {
  // Each character goes through typeKey, so OnKeyPress sees each one and MaxLength holds.
  for (const char* p = utf8.data(); p < utf8.data() + utf8.size(); p = g_utf8_next_char(p))
    typeKey(g_utf8_get_char(p));
}

void Edit::paste(std::string_view utf8) {
  // Pasting skips OnKeyPress and cuts the whole text to MaxLength characters: with a limit of 5,
  // "abc" plus "defg" gives "abcde".
  std::string t = caption_ + std::string(utf8);
  if (MaxLength > 0) t = utf8Prefix(t, static_cast<std::size_t>(MaxLength));
  textFromUser(t);
}

void Edit::doubleClick() {
  if (!Showing() || !EffectivelyEnabled() || !OnDblClick || !owner_) return;
  owner_->app().dispatch([&] { OnDblClick(this); });
}

void Edit::leave() {
  // Clears the focus only when this edit holds it; setFocused then runs OnExit.
  if (owner_ && owner_->focused() == this) owner_->setFocused(nullptr);
}

void Edit::textFromUser(std::string_view t) {
  // For unchanged text, there is neither notify nor OnChange.
  if (t == caption_) return;
  caption_ = std::string(t);
  notify(Change::Text);
  if (OnChange && owner_) owner_->app().dispatch([&] { OnChange(this); });
}

// ---- Lists

void ListBox::ItemsAdd(std::string_view s) {
  items_.emplace_back(s);
  notify(Change::Items);
}
void ListBox::ItemsClear() {
  items_.clear();
  notify(Change::Items);
}

void ComboBox::sortItems(const std::function<void(std::vector<std::string>&)>& sorter) {
  sorter(items_);
  notify(Change::Items);
}

void ComboBox::setCaption(std::string_view c) {
  if (c == caption_) return;
  Control::setCaption(c);
  // Text set by the program calls OnChange directly, not through dispatch, so an exception it
  // throws reaches the caller.
  if (OnChange && owner_ && !owner_->app().Terminated()) OnChange(this);
}

void ComboBox::userSetText(std::string_view t) {
  if (t != caption_) changeText(t);
}

void ComboBox::choose(std::size_t index) {
  // items_.at throws std::out_of_range for an index past the end.
  changeText(items_.at(index));
}

void ComboBox::changeText(std::string_view t) {
  caption_ = std::string(t);
  notify(Change::Text);
  if (OnChange && owner_) owner_->app().dispatch([&] { OnChange(this); });
}

Memo::Memo(Form* owner, std::string name, Container* parent)
    : Control(owner, std::move(name), parent) {}

void Memo::setLine(std::size_t k, std::string_view text) {
  // Missing lines up to k are added empty.
  if (lines_.size() <= k) lines_.resize(k + 1);
  lines_[k] = std::string(text);
  notify(Change::Items);
}

// ---- Menu

MenuItem::MenuItem(Form* owner, std::string name, std::string caption, MenuItem* parent)
    : Component(owner, std::move(name)), caption_(std::move(caption)), parent_(parent) {
  if (parent_) parent_->items_.push_back(this);
}

void MenuItem::setEnabled(bool v) {
  enabled_ = v;
  if (peerChanged) peerChanged();
}

void MenuItem::setChecked(bool v) {
  checked_ = v;
  if (peerChanged) peerChanged();
}

void MenuItem::click() {
  // A disabled ancestor menu blocks the click as well.
  for (MenuItem* m = this; m; m = m->parent_)
    if (!m->enabled_) return;
  if (OnClick && owner_) owner_->app().dispatch([&] { OnClick(this); });
}

// ---- Timer

Timer::Timer(Form* owner, std::string name) : Component(owner, std::move(name)) {}

Timer::~Timer() {
  // Stopped here so that the clock never calls tick on a destroyed timer.
  if (handle_ && owner_) owner_->app().clock().stop(handle_);
}

void Timer::setEnabled(bool v) {
  enabled_ = v;
  restart();
}

void Timer::setInterval(int ms) {
  interval_ = ms;
  restart();
}

void Timer::restart() {
  if (!owner_) return;
  Clock& clock = owner_->app().clock();
  // Every change stops the old timer and starts a new one, so the next tick comes one full
  // interval from now.
  if (handle_) clock.stop(handle_);
  handle_ = 0;
  // The timer runs only when enabled, with a positive interval and on a shown form; Show and adopt
  // call setEnabled again to start such timers.
  if (enabled_ && interval_ > 0 && owner_->shown())
    handle_ = clock.start(interval_, [this] { tick(); });
}

void Timer::tick() {
  // A tick that arrives after the timer was disabled is ignored.
  if (!enabled_ || !OnTimer || !owner_) return;
  owner_->app().dispatch([&] { OnTimer(this); });
}

// ---- Form

Form::Form(Application& app, std::string name)
    : Container(this, std::move(name), nullptr), app_(app) {}

Form::~Form() {
  // Controls detach from parents as they go: destroy children before parents.
  while (!owned_.empty()) owned_.pop_back();
}

void Form::adopt(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // A later component whose name matches with case ignored takes over the lookup; the form still
  // owns both.
  byName_[lowered(raw->Name())] = raw;
  order_.push_back(raw);
  owned_.push_back(std::move(c));
  // A component adopted after the form was shown gets its widget, or its running timer, at once.
  if (auto* ctl = dynamic_cast<Control*>(raw); ctl && shown_) app_.backend().controlAdded(*ctl);
  if (auto* t = dynamic_cast<Timer*>(raw); t && shown_) t->setEnabled(t->Enabled());
}

void Form::destroy(Component* c) {
  if (!c) return;
  // Cleared directly, so no exit or focus handlers run.
  if (focused_ == c) focused_ = nullptr;
  auto it = byName_.find(lowered(c->Name()));
  // The name is removed only when it still points to this component, since a later one may have
  // taken it.
  if (it != byName_.end() && it->second == c) byName_.erase(it);
  order_.erase(std::remove(order_.begin(), order_.end(), c), order_.end());
  auto ot = std::find_if(owned_.begin(), owned_.end(), [c](auto& p) { return p.get() == c; });
  // A component the form does not own leaves only the lookup and the order.
  if (ot == owned_.end()) return;
  if (auto* ctl = dynamic_cast<Control*>(c); ctl && ctl->Parent() && !ctl->windowed())
    ctl->Parent()->invalidate(ctl->BoundsRect());
  // Children of a destroyed container go with it.
  if (auto* cont = dynamic_cast<Container*>(c)) {
    // A copy, because destroying a child removes it from the container's list.
    std::vector<Control*> kids = cont->Controls();
    for (Control* k : kids) destroy(k);
  }
  // The component leaves owned_ before its destructor runs.
  std::unique_ptr<Component> doomed = std::move(*ot);
  owned_.erase(ot);
  doomed.reset();
}

Component* Form::FindComponent(std::string_view name) const {
  auto it = byName_.find(lowered(name));
  return it == byName_.end() ? nullptr : it->second;
}

void Form::Show() {
  visible_ = true;
  // The first Show makes the widgets and starts enabled timers; later calls only show the form
  // again.
  if (!shown_) {
    shown_ = true;
    app_.backend().showForm(*this);
    for (Component* c : order_)
      if (auto* t = dynamic_cast<Timer*>(c)) t->setEnabled(t->Enabled());
  } else {
    app_.backend().showForm(*this);
  }
}

void Form::ShowOnTop() {
  Show();
}

void Form::userResized(int w, int h) {
  if (w == bounds_.width && h == bounds_.height) return;
  // Stored without telling the peer: the window already has that size.
  bounds_.width = w;
  bounds_.height = h;
  if (OnResize) app_.dispatch([&] { OnResize(this); });
}

void Form::close() {
  // The action starts as Free. A handler that sets None keeps the program running; any other value
  // ends it.
  CloseAction action = CloseAction::Free;
  if (OnClose) app_.dispatch([&] { OnClose(this, action); });
  if (action != CloseAction::None) app_.Terminate();
}

void Form::setFocused(Control* c) {
  if (c == focused_) return;
  Control* old = focused_;
  focused_ = c;
  // OnExit runs after focused_ already names the new control; the old and then the new focusable
  // containers are told.
  if (auto* e = dynamic_cast<Edit*>(old); e && e->OnExit) app_.dispatch([&] { e->OnExit(e); });
  if (auto* s = dynamic_cast<Container*>(old); s && s->Focusable()) s->focusChanged();
  if (auto* s = dynamic_cast<Container*>(c); s && s->Focusable()) s->focusChanged();
}

bool Form::keyDown(const std::string& key) {
  bool handled = false;
  if (OnKeyDown) app_.dispatch([&] { OnKeyDown(this, key, handled); });
  return handled;
}

void Form::Announce(std::string_view text, bool news) {
  // Empty texts are not passed on.
  if (!text.empty()) app_.backend().announce(*this, std::string(text), news);
}

void Form::pressReturn() {
  if (auto* e = dynamic_cast<Edit*>(focused_); e && e->OnKeyPress) {
    // Return reaches the focused edit's OnKeyPress as 13, then every default button is clicked, in
    // adoption order.
    char32_t key = 13;
    app_.dispatch([&] { e->OnKeyPress(e, key); });
  }
  for (Component* c : order_)
    if (auto* b = dynamic_cast<Button*>(c); b && b->isDefault) b->click();
}

}  // namespace frac
