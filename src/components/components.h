#pragma once
// The component layer: forms and controls as plain C++ objects holding the properties the
// program uses. A setter stores the value and, if the control has a live widget (a peer),
// tells it; creating the peer pushes every stored value at once. Without a peer (the
// display-less backend) the component's state is the whole truth, and tests read it.
//
// Naming: a property is read by its name (`Visible()`) and written by set + name
// (`setVisible(true)`); events are std::function members named as the property (`OnClick`).
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "components/text.h"
#include "components/types.h"

namespace frac {

class Application;
class Component;
class Container;
class Form;

using NotifyEvent = std::function<void(Component* sender)>;
// Key as a character (8 backspace, 13 carriage return); set to 0 to discard it.
using KeyPressEvent = std::function<void(Component* sender, char32_t& key)>;

enum class MouseButton : std::uint8_t { Left, Right, Middle };

// Keys a drawn surface answers when it has the keyboard focus.
enum class Key : std::uint8_t { Left, Right, Up, Down, Home, End, Space, Return };

// One item drawn on a surface (a piece of the board), as assistive technology shows it.
struct SurfaceItem {
  std::uint32_t key = 0;  // stable while the item exists (the piece's index)
  Rect box;               // in the surface's coordinates
  std::string name;
  std::string description;
  bool selected = false;
};

// The items a surface draws, for keyboard users and screen readers: the surface's owner
// answers from its own model, the backend mirrors it.
class SurfaceItems {
 public:
  virtual ~SurfaceItems() = default;
  virtual std::string surfaceName() const = 0;
  // The items in reading order (strip by strip, left to right).
  virtual std::vector<SurfaceItem> items() const = 0;
  // The key of the item under the keyboard focus mark, if any.
  virtual std::optional<std::uint32_t> focusedItem() const = 0;
  // The item activated from assistive technology, as a press on it.
  virtual void activate(std::uint32_t key) = 0;
};

// What changed, for the peer to mirror.
enum class Change : std::uint8_t {
  Bounds,
  Visible,
  Enabled,
  Text,
  Color,
  Font,
  Items,
  Hint,
  ZOrder,
  Focusable,     // a surface takes the keyboard focus, or no longer does
  SurfaceItems,  // what a surface draws may have changed (its items, their states, the focus)
  Accessible,    // the name or description assistive technology gives the control
  Other
};

// A live widget mirroring one control; made by the GTK backend.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void changed(Change what) = 0;
  // Repaint part of a drawn surface (container or label), in the control's coordinates.
  virtual void invalidate(const Rect& r) { (void)r; }
  virtual void setFocus() {}
};

class Component {
 public:
  Component(Form* owner, std::string name);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& Name() const { return name_; }
  Form* Owner() const { return owner_; }
  std::int32_t Tag() const { return tag_; }
  void setTag(std::int32_t t) { tag_ = t; }

 protected:
  Form* owner_;
  std::string name_;
  std::int32_t tag_ = 0;
};

class Control : public Component {
 public:
  Control(Form* owner, std::string name, Container* parent);
  ~Control() override;

  Container* Parent() const { return parent_; }
  // Windowed controls (panels, buttons, fields, lists) lie above the drawn ones (labels,
  // shapes) of the same parent.
  virtual bool windowed() const { return true; }

  int Left() const { return bounds().left; }
  int Top() const { return bounds().top; }
  int Width() const { return bounds().width; }
  int Height() const { return bounds().height; }
  const Rect& BoundsRect() const { return bounds(); }
  // The box as last set, without measuring a label that waits to be measured (its place is
  // right, its size the one it had before).
  const Rect& boundsAsSet() const { return bounds_; }
  // False for a label whose size waits for its first use (see Backend::measureOnDemand).
  bool measured() const { return !sizeStale_; }
  void setLeft(int v);
  void setTop(int v);
  void setWidth(int v);
  void setHeight(int v);
  void setBounds(const Rect& r);

  bool Visible() const { return visible_; }
  void setVisible(bool v);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v);
  // Visible itself and all its parents up to the form.
  bool Showing() const;
  // Enabled itself and all its parents.
  bool EffectivelyEnabled() const;

  const std::string& Caption() const { return caption_; }
  virtual void setCaption(std::string_view c);
  const std::string& Text() const { return caption_; }
  void setText(std::string_view t) { setCaption(t); }

  // No colour: the toolkit's default (for labels: the parent's background, transparent).
  std::optional<TColor> Color() const { return color_; }
  void setColor(std::optional<TColor> c);
  const frac::Font& Font() const { return font_; }
  void setFont(const frac::Font& f);

  const std::string& Hint() const { return hint_; }
  void setHint(std::string_view h);
  bool ShowHint() const { return showHint_; }
  void setShowHint(bool v);
  int TabOrder() const { return tabOrder_; }
  void setTabOrder(int t) { tabOrder_ = t; }

  // What a screen reader calls the control and says of it, for a control whose caption says
  // nothing (the painted gauge); empty: the toolkit's own (the caption). Never drawn.
  const std::string& AccessibleName() const { return accessibleName_; }
  void setAccessibleName(std::string_view n);
  const std::string& AccessibleDescription() const { return accessibleDescription_; }
  void setAccessibleDescription(std::string_view d);

  Peer* peer() const { return peer_.get(); }
  void attachPeer(std::unique_ptr<Peer> p);
  void detachPeer() { peer_.reset(); }
  void invalidate(const Rect& r);
  void invalidate() {
    // A label waiting to be measured was never drawn: nothing to redraw.
    if (!sizeStale_) invalidate({0, 0, Width(), Height()});
  }

  // Gives the control the keyboard focus: the control that had it is told it leaves.
  void SetFocus();
  // Puts the control above its siblings (last in its parent's paint order).
  void BringToFront();

  NotifyEvent OnClick;
  // A click as the user makes it: only on a showing, enabled control.
  void click();

 protected:
  void notify(Change c) {
    if (peer_) peer_->changed(c);
  }
  virtual void boundsWillChange() {}
  const Rect& bounds() const {
    if (sizeStale_) measureNow();
    return bounds_;
  }
  virtual void measureNow() const {}
  mutable bool sizeStale_ = false;
  Container* parent_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  std::optional<TColor> color_;
  frac::Font font_;
  std::string hint_;
  bool showHint_ = false;
  int tabOrder_ = -1;
  std::string accessibleName_;
  std::string accessibleDescription_;
  std::unique_ptr<Peer> peer_;
};

// A control with children: the form's client area and panels. It paints its background,
// its drawn children in creation order, then its custom painting; windowed children lie above.
class Container : public Control {
 public:
  using Control::Control;
  const std::vector<Control*>& Controls() const { return children_; }
  void addChild(Control* c) { children_.push_back(c); }
  void removeChild(Control* c);

  // Custom drawing on the container's own surface, given the rectangle to repaint; called
  // after the background and drawn children.
  std::function<void(cairo_t*, const Rect&)> OnPaint;
  // A press on the container's own surface (not on a windowed child).
  std::function<void(Component*, MouseButton, int x, int y)> OnMouseDown;
  // The tooltip at a point of the surface, if any.
  std::function<std::optional<std::string>(int x, int y)> OnTooltip;
  // A key while the surface has the keyboard focus; true when it was used.
  std::function<bool(Component*, Key)> OnKeyDown;
  // The surface gains or loses the keyboard focus.
  NotifyEvent OnFocusChange;

  // A surface that takes the keyboard focus, at its place in its parent's tab order.
  bool Focusable() const { return focusable_; }
  void setFocusable(bool v);
  bool Focused() const;
  // A key as the user presses it while the surface has the focus; true when used.
  bool keyDown(Key k);
  // Its drawn items for assistive technology (not owned); null for none.
  SurfaceItems* Items() const { return items_; }
  void setItems(SurfaceItems* items);
  // The drawn items changed: assistive technology is told.
  void itemsChanged() { notify(Change::SurfaceItems); }
  void focusChanged();

  // Paints the area r of this container (background, drawn children, custom drawing).
  void paint(cairo_t* cr, const Rect& r);
  // A press at (x, y) on the surface, as the user makes it.
  void mouseDown(MouseButton b, int x, int y);

  bool bevel = false;  // raised outer bevel (panels)

 private:
  std::vector<Control*> children_;
  bool focusable_ = false;
  SurfaceItems* items_ = nullptr;
};

class Panel : public Container {
 public:
  using Container::Container;
};

// Drawn on the parent's surface. Sizes itself to its caption unless AutoSize is off.
class Label : public Control {
 public:
  Label(Form* owner, std::string name, Container* parent);
  bool windowed() const override { return false; }
  void setCaption(std::string_view c) override;
  bool AutoSize() const { return autoSize_; }
  void setAutoSize(bool v);
  bool centred = false;  // text centred in its box
  // Opaque labels paint their colour; transparent ones show the parent.
  bool transparent = true;

  // A canvas over the label's own picture (made on first use, the label's size); what is
  // drawn shows at the next repaint. Used as a drawing surface by the gauge.
  Canvas canvas();
  cairo_surface_t* picture() const { return picture_; }
  ~Label() override;

  void paint(cairo_t* cr) const;

 private:
  void resize();
  void measureNow() const override;
  bool autoSize_ = true;
  cairo_surface_t* picture_ = nullptr;
  cairo_t* pictureCr_ = nullptr;
};

enum class ShapeKind : std::uint8_t { Rectangle, RoundRect };

class Shape : public Control {
 public:
  using Control::Control;
  bool windowed() const override { return false; }
  ShapeKind kind = ShapeKind::Rectangle;
  Brush brush;
  Pen pen;
  void paint(cairo_t* cr) const;
};

class Button : public Control {
 public:
  using Control::Control;
  bool isDefault = false;  // Return in the window presses it
  // Alt + this character of the caption presses it (0: none). Its underline shows only while
  // Alt is held, so the caption looks the same to everyone else.
  char mnemonic = 0;
};

class Edit : public Control {
 public:
  using Control::Control;
  int MaxLength = 0;  // characters; 0 for no limit
  bool centred = false;
  KeyPressEvent OnKeyPress;
  NotifyEvent OnExit;
  NotifyEvent OnDblClick;
  NotifyEvent OnChange;
  // A typed key as the user makes it: the key filter first, then the key applied at the end
  // of the text (backspace removes the last character, carriage return adds nothing).
  void typeKey(char32_t key);
  void type(std::string_view utf8);
  // Text pasted at the end, bypassing the key filter; MaxLength still holds.
  void paste(std::string_view utf8);
  void doubleClick();
  void leave();  // the focus leaves the field
  // The widget's text changed under the user's hand (from the GTK backend).
  void textFromUser(std::string_view t);
};

class ListBox : public Control {
 public:
  using Control::Control;
  const std::vector<std::string>& Items() const { return items_; }
  void ItemsAdd(std::string_view s);
  void ItemsClear();
  std::size_t Count() const { return items_.size(); }

 protected:
  std::vector<std::string> items_;
};

class ComboBox : public ListBox {
 public:
  using ListBox::ListBox;
  NotifyEvent OnChange;
  // Sort the items once, alphabetically without regard to letter case.
  void sortItems(const std::function<void(std::vector<std::string>&)>& sorter);
  // The program's own setting of the text is a change like the user's: OnChange follows when
  // the text differs, so that what the program loaded follows what the box shows. It runs
  // inside the handler that set the text, whose error it then is.
  void setCaption(std::string_view c) override;
  // The text as the user sets it (typing or choosing an item): OnChange follows.
  void userSetText(std::string_view t);
  // The user picks an item of the list: OnChange follows even when the text is already the
  // item's.
  void choose(std::size_t index);

 private:
  // The text set, then OnChange.
  void changeText(std::string_view t);
};

class Memo : public Control {
 public:
  Memo(Form* owner, std::string name, Container* parent);
  const std::vector<std::string>& Lines() const { return lines_; }
  // Replace line k, adding empty lines up to it if the memo is shorter.
  void setLine(std::size_t k, std::string_view text);

 private:
  std::vector<std::string> lines_;
};

class Image : public Control {
 public:
  using Control::Control;
  bool windowed() const override { return false; }
  // PNG bytes of the picture.
  std::string png;
};

class MenuItem : public Component {
 public:
  MenuItem(Form* owner, std::string name, std::string caption, MenuItem* parent);
  const std::string& Caption() const { return caption_; }
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v);
  NotifyEvent OnClick;
  const std::vector<MenuItem*>& Items() const { return items_; }
  MenuItem* parentItem() const { return parent_; }
  // Chosen by the user: only when it and its parents are enabled.
  void click();
  // An entry that is on or off shows a check mark; set once, before the menu is shown.
  bool Checkable() const { return checkable_; }
  void setCheckable(bool v) { checkable_ = v; }
  bool Checked() const { return checked_; }
  void setChecked(bool v);
  // The key that does the same, shown beside the caption ("F8"; a GDK key name).
  const std::string& Shortcut() const { return shortcut_; }
  void setShortcut(std::string key) { shortcut_ = std::move(key); }
  std::function<void()> peerChanged;

 private:
  std::string caption_;
  bool enabled_ = true;
  bool checkable_ = false;
  bool checked_ = false;
  std::string shortcut_;
  MenuItem* parent_;
  std::vector<MenuItem*> items_;
};

class Timer : public Component {
 public:
  Timer(Form* owner, std::string name);
  ~Timer() override;
  bool Enabled() const { return enabled_; }
  // Changing Enabled or Interval restarts the period.
  void setEnabled(bool v);
  int Interval() const { return interval_; }
  void setInterval(int ms);
  NotifyEvent OnTimer;
  void tick();  // from the clock

 private:
  void restart();
  bool enabled_ = true;
  int interval_ = 1000;
  std::uint64_t handle_ = 0;
};

enum class CloseAction : std::uint8_t { None, Hide, Free, Minimize };

// A window. It owns its components, finds them by name without regard to letter case, and
// holds its client area as a container.
class Form : public Container {
 public:
  Form(Application& app, std::string name);
  ~Form() override;
  Application& app() const { return app_; }

  // Components are made through the form, which owns them.
  template <class T, class... Args>
  T* make(std::string name, Args&&... args) {
    auto p = std::make_unique<T>(this, std::move(name), std::forward<Args>(args)...);
    T* raw = p.get();
    adopt(std::move(p));
    return raw;
  }
  // Destroys a component (and detaches it from its parent); others keep their place.
  void destroy(Component* c);
  // The component of that name, any letter case; nothing when absent. Constant time.
  Component* FindComponent(std::string_view name) const;
  template <class T>
  T* find(std::string_view name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }
  const std::vector<Component*>& components() const { return order_; }

  std::vector<MenuItem*> menu;  // the menu bar's entries, in order
  bool borderless = true;
  bool centred = true;
  bool disabledWindow = false;  // the whole window disabled
  bool keptOnTop = true;        // fsStayOnTop-like; "Déplaçable" makes it normal
  // The user may resize the window, down to minimumSize; OnResize follows each new size, the
  // form's width and height already the new ones.
  bool resizable = false;
  Size minimumSize{0, 0};
  NotifyEvent OnResize;
  // The window was resized by the user (from the backend), to a client area of w by h.
  void userResized(int w, int h);

  NotifyEvent OnCreate;
  std::function<void(Component*, CloseAction&)> OnClose;

  // Show the window (creating its widgets on a live backend).
  void Show();
  void ShowOnTop();
  bool shown() const { return shown_; }
  // The window system closes the window: OnClose runs, then the program ends.
  void close();
  Control* focused() const { return focused_; }
  void setFocused(Control* c);
  // Return pressed in the window: the default button, if any can be pressed.
  void pressReturn();
  // A key pressed in the window, by its key name ("F5"); handled is set to true by a handler
  // that takes the key, which then goes no further.
  std::function<void(Component*, const std::string& key, bool& handled)> OnKeyDown;
  // A key as the user presses it; true when OnKeyDown took it.
  bool keyDown(const std::string& key);
  // Tells assistive technology something that changed on the window without the focus moving
  // (a new instruction, the time left): spoken by a screen reader, never drawn. News waits
  // until the keys rest; the answer to the key just pressed (news false) is told at once.
  void Announce(std::string_view text, bool news = true);

 private:
  void adopt(std::unique_ptr<Component> c);
  Application& app_;
  std::vector<std::unique_ptr<Component>> owned_;
  std::vector<Component*> order_;
  std::unordered_map<std::string, Component*> byName_;
  bool shown_ = false;
  Control* focused_ = nullptr;
};

}  // namespace frac
