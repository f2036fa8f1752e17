// The inspector's component finder (a dialog that names a component by
// its device and name or by its handle), the desktop hot key that shows
// the component under the pointer, and the focus report of every dialog.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/textorigin.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/devices.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/attrcore.h"
#include "uikernel/arglist.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/images.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"
#include "uiresources/valtext.h"
#include "uistyles/images.h"
#include "uispy_internal.h"

namespace spy {
namespace {

// Lets a user pick a component by dragging a tool over the screen, by typing names or by typing a
// handle, and reports where the focus is. find_component keeps one Finder record on its stack and
// hands its address to the dialog's actions and the menu timer, so they all work on the same pick
// and must end before it returns. A drag runs from drag_started through pointer_moved to dropped;
// on the way update resolves the names under the pointer, fills the dialog and draws the outline.
// end_finder then decides whether the pick is kept.
constexpr const char* kFinder = "UI Spy Find Component";
constexpr const char* kFocus = "UI Spy Focus";
// A screen rectangle with this value as its x or y is treated as having no position; update then
// shows no rectangle.
constexpr int kUnset = -32768;
constexpr int kMaxFocusRows = 16;

// Two layouts sit in one tab, and find_component selects the one for its mode. update writes the
// fields of both by name, and drag_started and hide_inspector learn from the pressed component
// which of the twin tools or check buttons was used, so a name changed here has to change there.
constexpr const char kFinderText[] = R"RES((Dialog uispy_find_tool
 (Components (Tab tab layout text_layout) (PushButton ok) (PushButton cancel))
 (Resources (.Label "Find Component") (.DefaultButton "ok") (.AcceleratorCode 65536) (.SizeBox 1)
  (ok.Label "OK") (cancel.Label "Cancel") (.Layout (Grid (Rows 1) (Cols 1 0 0) tab ok cancel))))
(Layout layout (Components (TextArea Label1) (Label tool_label) (DrawingArea tool) (CheckButton hide)
  (Label device_label) (OptionMenu device) (Label component_label) (OptionMenu component)
  (Label handle_label) (InputPanel handle) (Label item_label) (InputPanel item) (Label caption_label)
  (Label caption) (Label class_label) (Label class) (Label rect_label) (Label rect))
 (Resources (.Label "Component Finder") (Label1.Editable 0) (Label1.Rows 2) (Label1.Columns 40)
  (Label1.Value "Drag the Finder Tool over a component to select it, then release the mouse button. Or enter a component handle (in hexadecimal).")
  (tool_label.Label "Finder Tool:") (tool.DrawingWidth 31) (tool.DrawingHeight 28) (hide.Label "Hi&de UI Spy") (device_label.Label "De&vice:") (device.Editable 1)
  (device.MaxLen 256) (device.VisibleRows 8) (component_label.Label "&Component:") (component.Editable 1)
  (component.MaxLen 256) (component.VisibleRows 8) (handle_label.Label "H&andle:") (handle.InputType 0)
  (handle.Value "000000000000") (handle.AutoHighlight 1) (item_label.Label "&Item:") (item.InputType 0)
  (item.MaxLen 1024) (item.Editable 0) (caption_label.Label "Caption:") (class_label.Label "Class:")
  (rect_label.Label "Rect:")
  (.Layout (Grid (Rows 0 0 0 0 0 0 0 0 0) (Cols 0 1) Label1 hide tool_label tool device_label device
   component_label component handle_label handle item_label item caption_label caption class_label class
   rect_label rect))))
(Layout text_layout (Components (TextArea Label7) (DrawingArea text_tool) (CheckButton text_hide)
  (InputPanel text_device) (InputPanel text_component) (InputPanel text_handle) (InputPanel text_item)
  (InputPanel text) (TextArea text_origin) (Label Label17) (InputPanel help_text) (TextArea help_text_origin)
  (Label text_class) (Label text_rect))
 (Resources (.Label "Text Finder") (Label7.Editable 0)
  (Label7.Value "Drag the Finder Tool over a piece of text to select it, then release the mouse button.")
  (text_tool.DrawingWidth 31) (text_tool.DrawingHeight 28)
  (text_hide.Label "Hi&de UI Spy") (text_device.InputType 0) (text_device.Editable 0) (text_component.InputType 0)
  (text_component.Editable 0) (text_handle.InputType 0) (text_handle.Editable 0) (text_item.InputType 0)
  (text_item.Editable 0) (text.InputType 1) (text.MaxLen 1024) (text_origin.MaxLen 16384) (text_origin.RichText 2)
  (Label17.Label "&HelpText:") (help_text.InputType 1) (help_text_origin.MaxLen 16384)
  (help_text_origin.RichText 2)
  (.Layout (Grid (Rows 0 0 0 0 0 0 0 0 0 0 0 0 0 0) (Cols 1) Label7 text_tool text_hide text_device text_component
   text_handle text_item text text_origin Label17 help_text help_text_origin text_class text_rect))))
)RES";

// The finder tool and the cursor drawn into it (and shown while dragging),
// as image texts.
constexpr const char kToolImageText[] = R"IMG((Image uispy_find_tool_image
 (Resources
  (.Width 31)
  (.Height 28)
  (.Depth 4)
  (.HotSpot 511)
 )
 (Data
  DD0FD90708000FD90708000FD90708000FD90708000FD90708000FCB070FCA07
  08000FC707C60FC60708000FC507CA0FC40708000FC407CC0FC30708000FC307
  CE0FC20708000FC307CE0FC20708000FC207D00FC10708000FC207D00FC10708
  000FC207D00FC10708000FC207D00FC10708000FC107D20FC00708000FC207D0
  0FC10708000FC207D00FC10708000FC207D00FC10708000FC207D00FC1070800
  0FC307CE0FC20708000FC307CE0FC20708000FC407CC0FC30708000FC507CA0F
  C40708000FC707C60FC60708000FDA08000FDB00
 )
)
)IMG";
constexpr const char kToolCursorText[] = R"IMG((Image uispy_find_tool_cursor
 (Resources
  (.Width 32)
  (.Height 32)
  (.Depth 4)
  (.HotSpot 495)
 )
 (Data
  CCC3FF00DCFF00DCFF00D8FFC600D2FFC100FFFF00FFFFC100CFFFC000C1FF00
  C1FFC000CDFF0000C3FF00C3FF0000CCFF0000C3FF00C3FF0000CBFF0000C4FF
  00C4FF0000CAFF0000C4FF00C4FF0000CAFF00C5FF00C5FF00CAFF00CEFF00C7
  FFC800FF00FFC800C7FF00CEFF00CAFF00C5FF00C5FF00CAFF0000C4FF00C4FF
  0000CAFF0000C4FF00C4FF0000CBFF0000C3FF00C3FF0000CCFF0000C3FF00C3
  FF0000CDFFC000C1FF00C1FFC000CFFFC100FFFF00FFFFC100D2FFC600D8FF00
  DCFF00DCFF00CDC4FF
 )
)
)IMG";
constexpr const char* kToolImage = "UI Spy Finder Tool Image";
constexpr const char* kToolCursor = "UI Spy Finder Tool Cursor";
constexpr const char* kShadow = "shadow";
constexpr int kMenuDelay = 500;

// Eight upper-case hex digits with leading zeros, such as 0x1A2B to "00001A2B"; handle_field reads
// this form back.
std::string hex(DBHandle key) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(key));
  return buffer;
}

bool device_exists(const char* name) {
  int exists = 0;
  ui_global_do_operation(UI_global_component_exist_Op, name, name, &exists);
  return exists != 0;
}

// Handles are kept across events in picked and opened, and the component may be destroyed
// meanwhile, so they are tested again at use.
bool live_key(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

// One call of the finder.
struct Finder {
  bool text_mode = false;
  std::string inspector;
  std::string finder;  // empty without the dialog
  // The names under the pointer or typed in; update empties them when a new pick leads to no
  // component it accepts.
  std::string device, component;
  DBHandle picked = DB_HANDLE_ERROR;
  std::string item;
  bool has_item = false;
  bool right = false;  // the drag started with the right button
  int x = 0, y = 0;
  // x, y, width and height. update starts from the rectangle of the text, or zeros in component
  // mode, and adds the component's screen position, so that it ends in screen coordinates.
  int outline[4] = {0, 0, 0, 0};
  ui_timer_t* timer = nullptr;
  // Menus the drag opened: the component acted on and the menu, last last.
  std::vector<std::pair<DBHandle, DBHandle>> opened;
};

// The item text returned by the operation is ours to free, found or not. out is written only when
// an item was found, so a caller's start value stands otherwise.
bool item_at_point(DBHandle c, int x, int y, std::string* out) {
  char* item = nullptr;
  const ui_arg_point point{x, y};
  const int got = _ui_krn_class_do_operation(c, UI_get_item_from_position_Op, &point, &item);
  const bool found = got == 0 && item != nullptr;
  if (found) *out = item;
  freemem(item);
  return found;
}

// The text shown at a point and its help text, with their rectangle.
struct PointedText {
  int rect[4] = {0, 0, 0, 0};
  std::u16string text, help;
};
PointedText text_at_point(DBHandle c, int x, int y) {
  PointedText s;
  char16_t* text = nullptr;
  char16_t* help = nullptr;
  const ui_arg_point point{x, y};
  const int got = _ui_krn_class_do_operation(c, UI_get_display_text_Op, &point, s.rect, &text, &help);
  if (got == 0) {
    s.text = text != nullptr ? text : u"";
    s.help = help != nullptr ? help : u"";
  }
  freemem(text);
  freemem(help);
  // A rectangle without any text isn't wanted: update takes a width or height of 0 as no text at
  // this point and blanks the fields.
  if (got != 0 || (s.text.empty() && s.help.empty())) s.rect[0] = s.rect[1] = s.rect[2] = s.rect[3] = 0;
  return s;
}

// Where each marked piece of a text came from, as rich text in an area.
void show_origins(const char* area, const std::u16string& text) {
  const char* d = kFinder;
  // Drawing is off while the area is emptied and refilled, so the loop skips unusable marks with
  // continue and doesn't return early.
  ui_modify(d, area, UI_redraw_Attr, 0, UI_value_Attr, u"", 0);
  bool first = true;
  // The search goes on two characters behind the start of the last mark, so the same mark isn't
  // found again.
  for (const WCHAR* p = text_origin_find_mark(text.c_str()); p != nullptr; p = text_origin_find_mark(p + 2)) {
    int index = TEXT_ORIGIN_NONE;
    const int kind = text_origin_decode(p, &index);
    const WCHAR* marked = nullptr;
    const void* origin1 = nullptr;
    const char* origin2 = nullptr;
    if (kind < 0 || text_origin_text(index, &marked) < 0 || text_origin_get(index, &origin1, &origin2) < 0) continue;
    const auto* name = static_cast<const char*>(origin1);
    char head[600];
    // An empty head stands for nothing to show: an unlisted kind or a missing name leaves it empty
    // and the mark gets no entry. A resource "r1" from file "f" gives the lines "ResFile: f" and
    // "ResID: r1" in bold; without a file there is just the second.
    head[0] = '\0';
    switch (kind) {
      case TEXT_ORIGIN_RESOURCE:
        if (name == nullptr || *name == '\0') break;
        if (origin2 != nullptr && *origin2 != '\0')
          std::snprintf(head, sizeof head, "<b>ResFile: %s\nResID: %s</b>\n", origin2, name);
        else
          std::snprintf(head, sizeof head, "<b>ResID: %s</b>\n", name);
        break;
      case TEXT_ORIGIN_KEY:
        if (name != nullptr) std::snprintf(head, sizeof head, "<b>Msg: %s</b>\n", name);
        break;
      case TEXT_ORIGIN_MSG_ID:
        if (origin1 != nullptr)
          std::snprintf(head, sizeof head, "<b>MsgId: 0x%xL</b>\n",
                        static_cast<unsigned>(reinterpret_cast<intptr_t>(origin1)));
        break;
      case TEXT_ORIGIN_OTHER_3:
        if (name != nullptr) std::snprintf(head, sizeof head, "<b>Menu: %s</b>\n", name);
        break;
      case TEXT_ORIGIN_OTHER_4:
        if (name != nullptr) std::snprintf(head, sizeof head, "<b>InternalMsg: %s</b>\n", name);
        break;
      default: break;
    }
    if (head[0] == '\0') continue;
    std::u16string entry = first ? u"" : u"\n";
    entry += widen(head) + escape_text(marked != nullptr ? marked : u"") + u"\n";
    first = false;
    ui_do_operation(d, area, UI_set_caret_position_Op, -1);
    ui_do_operation(d, area, UI_insert_rich_text_Op, entry.c_str());
  }
  ui_do_operation(d, area, UI_set_caret_position_Op, 0);
  ui_modify(d, area, UI_redraw_Attr, 1, 0);
}

// The desktop's shown outline drawn again over itself: taken away while it
// stays counted, or put back. With flushed, only the first call of a run.
void flush_desktop(bool* flushed) {
  // Two calls with null cancel out. With a flag, a run of closings takes the outline away once:
  // for three menus closed in a row the first call acts and the other two return, and the caller
  // puts the outline back with one last call with null.
  if (flushed != nullptr && *flushed) return;
  if (flushed != nullptr) *flushed = true;
  ui_do_operation(kDesktop, kDesktop, UI_fill_rects_Op, nullptr, -1);
}

// Resolves the named component (never one of the finder or of the
// inspector) and the item at the position, shows them in the dialog when
// there is one, and with outline marks the component (or the text) on the
// screen. With a copy of the record from before, an unchanged pick does
// nothing more.
void update(const Finder* before, Finder* f, bool outline) {
  // Asking a component about a point may make it paint itself again, over
  // the outline: the outline goes first and comes back once those paints
  // are done, so that it never ends up inverted into the fresh pixels.
  if (outline) flush_desktop(nullptr);
  DBHandle c = DB_HANDLE_ERROR;
  // Names in the finder's or the inspector's own device lead to no component, just like unknown
  // ones, so a drag across these two windows picks nothing.
  if (!f->device.empty() && f->device != f->finder && f->device != f->inspector && !f->component.empty())
    c = _ui_mgr_find_component(f->device.c_str(), f->component.c_str());
  f->picked = c;
  std::string item;
  bool has_item = false;
  PointedText shown;
  if (c != DB_HANDLE_ERROR) {
    has_item = item_at_point(c, f->x, f->y, &item);
    if (f->text_mode) shown = text_at_point(c, f->x, f->y);
  }
  if (before != nullptr && before->picked == c && before->item == item &&
      (!f->text_mode || std::equal(shown.rect, shown.rect + 4, f->outline))) {
    // The outline was taken away at the top, so this early way out has to put it back too.
    if (outline) flush_desktop(nullptr);
    return;
  }
  std::copy(shown.rect, shown.rect + 4, f->outline);
  std::string handle, caption, cls, rect;
  bool blank = false;
  if (c != DB_HANDLE_ERROR) {
    handle = hex(c);
    if (_ui_krn_appl_attr_exists(c, UI_label_Attr) != 0) {
      const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_label_Attr));
      if (label != nullptr) caption = narrow(escape_text(label).c_str());
    }
    const char* type = _ui_krn_get_type_name(c);
    cls = type != nullptr ? type : "";
    int at[4] = {0, 0, 0, 0};
    if (_ui_krn_class_do_operation(c, UI_get_comp_screen_rect_Op, at) == 0 && at[0] != kUnset && at[1] != kUnset) {
      if (!f->text_mode) {
        f->outline[2] = at[2];
        f->outline[3] = at[3];
      }
      const bool sized = f->outline[2] > 0 && f->outline[3] > 0;
      // In text mode a component without text at the point blanks all fields, but picked stays
      // set, so open_menus can still open its menu.
      if (f->text_mode && !sized) {
        blank = true;
      } else if (f->outline[2] >= 0 && f->outline[3] >= 0) {
        // Take a component at (100, 50) sized 80x20. In component mode the outline starts as 0, 0,
        // 80, 20 and becomes 100, 50, 80, 20, shown as "(100, 50)-(180, 70) 80x20". In text mode a
        // text at (5, 4) sized 30x10 inside it becomes 105, 54, 30, 10.
        f->outline[0] += at[0];
        f->outline[1] += at[1];
        char buffer[96];
        const int* o = f->outline;
        std::snprintf(buffer, sizeof buffer, "(%d, %d)-(%d, %d) %dx%d", o[0], o[1], o[0] + o[2], o[1] + o[3], o[2],
                      o[3]);
        rect = buffer;
      }
    } else if (f->text_mode) {
      blank = true;
    }
  } else {
    f->device.clear();
    f->component.clear();
  }
  if (blank) {
    handle.clear();
    caption.clear();
    cls.clear();
    rect.clear();
    item.clear();
    shown = PointedText{};
    f->outline[0] = f->outline[1] = f->outline[2] = f->outline[3] = 0;
  }
  // Both layouts are filled whatever the mode. When the finder name is empty, as for a preset
  // component, this is skipped and just the record is filled.
  if (!f->finder.empty()) {
    const char* d = f->finder.c_str();
    const std::string device = blank ? "" : f->device, component = blank ? "" : f->component;
    ui_modify(d, "device", UI_value_Attr, widen(device).c_str(), 0);
    ui_modify(d, "component", UI_value_Attr, widen(component).c_str(), 0);
    ui_modify(d, "handle", UI_string_Attr, handle.c_str(), 0);
    ui_modify(d, "item", UI_string_Attr, item.c_str(), 0);
    ui_modify(d, "caption", UI_label_Attr, widen(caption).c_str(), 0);
    ui_modify(d, "text", UI_wide_string_Attr, escape_text(text_origin_strip(shown.text.c_str())).c_str(), 0);
    ui_modify(d, "help_text", UI_wide_string_Attr, escape_text(text_origin_strip(shown.help.c_str())).c_str(), 0);
    ui_modify(d, "class", UI_label_Attr, widen(cls).c_str(), 0);
    ui_modify(d, "rect", UI_label_Attr, widen(rect).c_str(), 0);
    ui_modify(d, "text_device", UI_string_Attr, device.c_str(), 0);
    ui_modify(d, "text_component", UI_string_Attr, component.c_str(), 0);
    ui_modify(d, "text_handle", UI_string_Attr, handle.c_str(), 0);
    ui_modify(d, "text_item", UI_string_Attr, item.c_str(), 0);
    ui_modify(d, "text_class", UI_label_Attr, widen(cls).c_str(), 0);
    ui_modify(d, "text_rect", UI_label_Attr, widen(rect).c_str(), 0);
    if (f->text_mode) {
      show_origins("text_origin", shown.text);
      show_origins("help_text_origin", shown.help);
    }
  }
  // The old outline goes back on the screen first, so that the screen agrees with what the desktop
  // counts as shown when the drawing call replaces it. With nothing picked, a rectangle of zeros
  // is passed.
  if (outline) {
    flush_desktop(nullptr);
    const int* o = f->outline;
    ui_do_operation(kDesktop, kDesktop, UI_draw_rubber_band_Op, ui_arg_rect{o[0], o[1], o[2], o[3]}, 2);
  }
  f->item = item;
  f->has_item = has_item && !blank;
}

// ---- The drag ---------------------------------------------------------------------------

// Both images are made once and stay.
void make_images() {
  for (const auto& [name, text] : {std::pair{kToolImage, kToolImageText}, std::pair{kToolCursor, kToolCursorText}}) {
    // An image made by an earlier finder is reused. One that can't be parsed is passed over, and
    // the loop goes on to the next.
    if (_ui_krn_image_find(name) != DB_HANDLE_ERROR) continue;
    ui_image_desc_t desc{};
    const char* lines[] = {text, nullptr};
    if (ui_global_do_operation(UI_global_parse_image_Op, name, lines, &desc) != 0) continue;
    ui_global_do_operation(UI_global_make_image_Op, name, &desc, nullptr);
    freemem(desc.pixels);
  }
}

ui_image_desc_t image_info(const char* name) {
  ui_image_desc_t desc{};
  desc.flags = UI_IMG_WIDTH | UI_IMG_HEIGHT | UI_IMG_HOTSPOT;
  ui_global_do_operation(UI_global_get_image_info_Op, name, &desc, nullptr);
  return desc;
}

// The tool, with the cursor in it where their hot spots meet.
void draw_tool(const char* tool, bool with_cursor) {
  ui_do_operation(kFinder, tool, UI_draw_image_Op, kToolImage, ui_arg_point{0, 0}, 0);
  if (!with_cursor) return;
  const ui_image_desc_t t = image_info(kToolImage), c = image_info(kToolCursor);
  // The offset lays the two hot spots on each other: with the tool's at (20, 18) and the cursor's
  // at (16, 16), the cursor is drawn at (4, 2).
  ui_do_operation(kFinder, tool, UI_draw_image_Op, kToolCursor, ui_arg_point{t.hot_x - c.hot_x, t.hot_y - c.hot_y}, 0);
}

const char* mode_tool(const Finder& f) { return f.text_mode ? "text_tool" : "tool"; }

// A menu bar's open entry, by the public call as a click sets it.
void select_entries(DBHandle bar, const char* entry) {
  const DBHandle owner = _ui_krn_get_device(bar);
  const char* device = owner != DB_HANDLE_ERROR ? db_key_name(owner) : nullptr;
  const char* name = db_key_name(bar);
  if (device == nullptr || name == nullptr) return;
  const std::string d = device, n = name;
  const char* one[] = {entry};
  // A null entry gives a count of 0, which clears the selection and so closes the open menu; the
  // array's null element isn't counted.
  ui_modify(d.c_str(), n.c_str(), UI_selected_names_Attr, entry != nullptr ? 1 : 0, one, 0);
}

void close_menu(const std::pair<DBHandle, DBHandle>& m) {
  if (!live_key(m.first)) return;
  if (_ui_krn_get_class_id(m.first) == UI_MenuBar_Class) {
    select_entries(m.first, nullptr);
  } else {
    _ui_krn_class_do_operation(m.first, UI_menu_close_Op);
  }
}

// Opens the menu of the picked component (a cascade's, a menu bar entry's,
// an option menu's list in text mode, the popup menu for the right button)
// and closes those opened before that it does not lie in; without open,
// closes them all.
void open_menus(Finder* f, bool open) {
  // A pending timer holds the address of the Finder, which lives on the stack of find_component.
  // Stopping it here on every call is what lets the last call there, with open false, leave
  // nothing behind that would run later.
  if (f->timer != nullptr) {
    ui_kill_timer(f->timer);
    f->timer = nullptr;
  }
  const DBHandle c = f->picked;
  DBHandle target = DB_HANDLE_ERROR, anchor = DB_HANDLE_ERROR;
  if (open && live_key(c)) {
    if (f->right) {
      // With the right button the popup menu of the component is wanted, whatever its class;
      // otherwise the class decides, and a component with no menu leaves target at
      // DB_HANDLE_ERROR.
      target = _ui_krn_get_popup_menu(c);
    } else {
      switch (_ui_krn_get_class_id(c)) {
        case UI_CascadeButton_Class:
          if (db_value_by_name(c, UI_child_menu_id_Attr) != DB_HANDLE_ERROR)
            target = static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_child_menu_id_Attr));
          break;
        case UI_MenuBar_Class: {
          std::string entry;
          if (item_at_point(c, f->x, f->y, &entry)) target = _ui_krn_find_menu(c, entry.c_str());
          break;
        }
        case UI_OptionMenu_Class:
          if (f->text_mode) target = c;
          break;
        default: break;
      }
    }
    if (!live_key(target)) target = DB_HANDLE_ERROR;
    anchor = _ui_krn_get_popup_ancestor(c);
  }
  bool flushed = false;
  // Closes from the last opened backwards, so a submenu goes before the menu it hangs from. With
  // File and then Recent open and the pointer on an entry of File, anchor is File: Recent is
  // closed and File stays. When open is false, target and anchor are both DB_HANDLE_ERROR, which
  // no record holds as its menu, so the list is emptied.
  while (!f->opened.empty() && f->opened.back().second != target && f->opened.back().second != anchor) {
    flush_desktop(&flushed);
    close_menu(f->opened.back());
    f->opened.pop_back();
  }
  if (open && target != DB_HANDLE_ERROR && (f->opened.empty() || f->opened.back().second != target)) {
    flush_desktop(&flushed);
    // The popup menu is opened on itself, the others through the component they belong to. Both
    // handles go into the record: the first is what close_menu acts on, the second is what the
    // loop above compares.
    const DBHandle acted = f->right ? target : c;
    switch (_ui_krn_get_class_id(acted)) {
      case UI_CascadeButton_Class:
      case UI_MenuPane_Class: _ui_krn_class_do_operation(acted, UI_menu_popup_Op); break;
      case UI_MenuBar_Class: {
        const char* name = db_key_name(target);
        select_entries(acted, name != nullptr ? name : "");
        break;
      }
      case UI_OptionMenu_Class: _ui_krn_class_do_operation(acted, UI_show_drop_down_Op); break;
      default: break;
    }
    f->opened.emplace_back(acted, target);
  }
  // The outline comes back only when it was taken away: drawn again over
  // itself it would vanish while the desktop still counts it as shown, and
  // the next erase would leave it on the screen.
  if (flushed) flush_desktop(nullptr);
}

int menus_due(void* data, void*) {
  auto* f = static_cast<Finder*>(data);
  // This timer has just fired; clearing the pointer first keeps open_menus from killing it again.
  f->timer = nullptr;
  open_menus(f, true);
  return 0;
}

void pointer_moved(void* data, void*) {
  auto* f = static_cast<Finder*>(data);
  const Finder before = *f;
  // Each move throws the pending timer away and sets a new one at the end if something is picked,
  // so menus open when the pointer has rested for the delay and not while it passes over.
  if (f->timer != nullptr) {
    ui_kill_timer(f->timer);
    f->timer = nullptr;
  }
  // These names are only lent and are copied at once; the ones that end the move in dropped are
  // ours to free.
  const char* device = nullptr;
  const char* name = nullptr;
  int at[2] = {0, 0};
  if (ui_do_operation(kFinder, kShadow, UI_get_target_info_Op, &device, &name, at) == 0) {
    f->device = device != nullptr ? device : "";
    f->component = name != nullptr ? name : "";
    f->x = at[0];
    f->y = at[1];
  } else {
    f->device.clear();
    f->component.clear();
  }
  update(&before, f, true);
  if (f->picked != DB_HANDLE_ERROR) f->timer = ui_set_timer(kMenuDelay, menus_due, f, nullptr);
}

void dropped(void* data, void*) {
  auto* f = static_cast<Finder*>(data);
  const Finder before = *f;
  const DBHandle shadow = component_of(kFinder, kShadow);
  // The button release and the loss of the grab both lead here, perhaps for the same drag. The
  // first call deletes the shadow, so a second one finds none and leaves.
  if (shadow == DB_HANDLE_ERROR) return;
  char* device = nullptr;
  char* name = nullptr;
  // A grab taken away ends the move itself.
  if (db_value_by_name(shadow, UI_banding_Attr) != DB_HANDLE_ERROR && _ui_attr_retrieve_int(shadow, UI_banding_Attr) != 0) {
    int rect[4] = {0, 0, 0, 0}, offset[2] = {0, 0};
    ui_do_operation(kFinder, kShadow, UI_end_move_Op, &device, &name, rect, offset);
  }
  ui_modify(kFinder, kShadow, UI_component_Attr, "", 0);
  ui_do_operation(kFinder, kFinder, UI_delete_component_Op, kShadow);
  ui_do_operation(kDesktop, kDesktop, UI_clear_area_Op);
  // Menus opened by the drag are closed before the final names are taken, and the picked component
  // may be gone after that. So the names come from the handle if it is still live, and stay empty
  // if not.
  open_menus(f, false);
  if (!f->text_mode) update(&before, f, true);
  const char* d = nullptr;
  const char* n = nullptr;
  if (live_key(f->picked)) {
    const DBHandle owner = _ui_krn_get_device(f->picked);
    d = owner != DB_HANDLE_ERROR ? db_key_name(owner) : nullptr;
    n = db_key_name(f->picked);
  }
  f->device = d != nullptr ? d : "";
  f->component = n != nullptr ? n : "";
  freemem(device);
  freemem(name);
  draw_tool(mode_tool(*f), true);
}

void drag_started(void* data, void* right) {
  auto* f = static_cast<Finder*>(data);
  char* pressed = nullptr;
  ui_global_inquire(UI_action_component_Attr, &pressed, 0);
  // The name is copied because the inquired text is freed on the next line; when none is given,
  // the tool of the current mode is used.
  const std::string tool = pressed != nullptr ? pressed : mode_tool(*f);
  ui_free(UI_action_component_Attr, &pressed, 0);
  if (component_of(kFinder, kShadow) != DB_HANDLE_ERROR) return;  // one drag at a time
  draw_tool(tool.c_str(), false);
  f->device.clear();
  f->component.clear();
  // With the names just emptied, this resets the dialog's fields and the old outline.
  update(nullptr, f, true);
  f->right = right != nullptr;
  ui_do_operation(kFinder, kFinder, UI_add_component_Op, kShadow, "Shadow", UI_tracking_Attr, 0, UI_drag_cursor_Attr,
                  kToolCursor, UI_component_Attr, tool.c_str(), 0);
  // The handlers are registered before the move starts, so that no step is missed. The end is tied
  // to the button that began the drag; no handler is set for the other button's release.
  ui_add_action(kFinder, kShadow, UI_Move_Action, pointer_moved, f, nullptr);
  ui_add_action(kFinder, kShadow, f->right ? UI_RButtonDisarm_Action : UI_LButtonDisarm_Action, dropped, f, nullptr);
  ui_add_action(kFinder, kShadow, UI_GrabRemoved_Action, dropped, f, nullptr);
  ui_do_operation(kFinder, kShadow, UI_start_move_Op);
}

// The finder that runs, for the hot key pressed while it is open.
Finder* g_running = nullptr;

int strcasecmp_ascii(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With one text the start of the other, the shorter sorts first: "ab" and "ABC" agree over two
  // characters and give -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Case-insensitive first, exact for ties.
void sort_names(std::vector<std::string>* names) {
  std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
    const int c = strcasecmp_ascii(a, b);
    // Names that differ only in case, such as "Ok" and "ok", are told apart by a plain comparison,
    // which gives the list a fixed order.
    return c != 0 ? c < 0 : a < b;
  });
}

void set_choices(const char* field, const std::vector<std::string>& names) {
  std::vector<const char*> n;
  std::vector<std::u16string> wide;
  for (const std::string& name : names) wide.push_back(widen(name));
  std::vector<const char16_t*> l;
  // wide has to be complete before any pointer is taken. A vector that grows moves its strings,
  // and a short string usually keeps its characters inside the object, so an earlier c_str() could
  // point at freed memory.
  for (size_t i = 0; i < names.size(); ++i) {
    n.push_back(names[i].c_str());
    l.push_back(wide[i].c_str());
  }
  ui_modify(kFinder, field, UI_names_Attr, static_cast<int>(n.size()), n.data(), UI_labels_Attr,
            static_cast<int>(l.size()), l.data(), 0);
}

std::vector<std::string> child_names(const char* device, const char* component) {
  int count = 0;
  char** names = nullptr;
  std::vector<std::string> out;
  // The inquire frame owns the array and the names, so they are copied into out before the frame
  // is freed. The frame is closed on failure as well, which keeps push and free paired.
  ui_global_do_operation(UI_global_push_inquire_frame_Op);
  if (ui_retrieve(device, component, UI_child_names_Attr, &count, &names, 0) == 0) {
    for (int i = 0; names != nullptr && i < count; ++i) out.emplace_back(names[i] != nullptr ? names[i] : "");
  }
  ui_global_do_operation(UI_global_free_inquire_frame_Op);
  return out;
}

std::string option_text(const char* field);

// The open dialogs but the finder and the inspector.
void list_devices(void* data, void*) {
  const auto* f = static_cast<const Finder*>(data);
  std::vector<std::string> names;
  for (std::string& n : child_names(kDesktop, kDesktop)) {
    if (n != f->finder && n != f->inspector) names.push_back(std::move(n));
  }
  sort_names(&names);
  set_choices("device", names);
}

// The typed device and every component in it, depth first.
void list_components(void*, void*) {
  const std::string device = option_text("device");
  std::vector<std::string> names;
  // A device is also a component of its own name, which makes this the test for existence and the
  // root of the walk. An unknown device leaves the choices empty.
  if (!device.empty() && _ui_mgr_find_component(device.c_str(), device.c_str()) != DB_HANDLE_ERROR) {
    std::vector<std::string> stack{device};
    while (!stack.empty()) {
      const std::string name = stack.back();
      stack.pop_back();
      names.push_back(name);
      std::vector<std::string> children = child_names(device.c_str(), name.c_str());
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }
  sort_names(&names);
  set_choices("component", names);
}

void component_chosen(void* data, void*) {
  auto* f = static_cast<Finder*>(data);
  const Finder before = *f;
  f->device = option_text("device");
  f->component = option_text("component");
  update(&before, f, false);
  // update returns early when there was no pick before either, without clearing the names, so it
  // is done here as well.
  if (f->picked == DB_HANDLE_ERROR) {
    f->device.clear();
    f->component.clear();
  }
}

DBHandle handle_field() {
  char* text = nullptr;
  ui_inquire(kFinder, "handle", UI_string_Attr, &text, 0);
  unsigned value = 0;
  char rest = 0;
  // The %c catches leftovers: "1A2B" converts one item and is accepted, "1A2Bz" converts two and
  // "z" none, and both are refused. The number also has to be a valid key.
  const bool one = text != nullptr && std::sscanf(text, "%x%c", &value, &rest) == 1;
  ui_free(UI_string_Attr, &text, 0);
  const auto key = static_cast<DBHandle>(value);
  return one && db_key_is_valid(key) != 0 ? key : DB_HANDLE_ERROR;
}

std::string option_text(const char* field) {
  char16_t* text = nullptr;
  ui_inquire(kFinder, field, UI_value_Attr, &text, 0);
  std::string out = narrow(text);
  ui_free(UI_value_Attr, &text, 0);
  return out;
}

// Whether the field was typed in; an option menu does not answer it
// through the public calls.
int changed(const char* field) {
  const DBHandle c = component_of(kFinder, field);
  // A field without this value counts as untouched.
  if (c == DB_HANDLE_ERROR || db_value_by_name(c, UI_text_changed_Attr) == DB_HANDLE_ERROR) return 0;
  return _ui_attr_retrieve_int(c, UI_text_changed_Attr);
}

// The pick OK stands for: a typed handle first, then typed names.
DBHandle validate() {
  // A typed entry that leads nowhere isn't an error yet: a bad handle falls through to typed
  // names, and these to the handle field, which update fills when the pick changes. With nothing
  // typed, OK stands for whatever that field shows.
  if (changed("handle") != 0) {
    if (const DBHandle k = handle_field(); k != DB_HANDLE_ERROR) return k;
  }
  if (changed("device") != 0 || changed("component") != 0) {
    const std::string d = option_text("device"), c = option_text("component");
    const DBHandle k = _ui_mgr_find_component(d.c_str(), c.c_str());
    if (k != DB_HANDLE_ERROR) return k;
  }
  return handle_field();
}

void end_finder(void* data, void* ok) {
  auto* f = static_cast<Finder*>(data);
  int status = 0;
  // ok is non-null for the OK button in component mode alone, so Cancel, closing and text mode all
  // end with status 0, and find_component then drops the pick.
  if (ok != nullptr && !f->text_mode) {
    const DBHandle k = validate();
    if (k == DB_HANDLE_ERROR) {
      f->picked = DB_HANDLE_ERROR;
      ui_message_dialog(UI_MSGBOX_WARNING, u"UI Spy",
                        u"The specified component handle is not valid.\nPlease enter a valid handle or use the Finder "
                        u"Tool to select a component.",
                        nullptr, UI_MSGBOX_OK, UI_MSGBOX_OK);
      // Returning without ui_exit_device keeps the dialog open for another try.
      return;
    }
    f->picked = k;
    status = 1;
  }
  // The check button may have iconified the inspector, so it is restored on each way out of the
  // dialog.
  if (!f->inspector.empty()) ui_do_operation(f->inspector.c_str(), f->inspector.c_str(), UI_restore_dialog_Op);
  ui_exit_device(kFinder, status);
}

void hide_inspector(void* data, void*) {
  auto* f = static_cast<Finder*>(data);
  char* pressed = nullptr;
  ui_global_inquire(UI_action_component_Attr, &pressed, 0);
  int set = 0;
  if (pressed != nullptr) ui_inquire(kFinder, pressed, UI_set_Attr, &set, 0);
  ui_free(UI_action_component_Attr, &pressed, 0);
  ui_do_operation(f->inspector.c_str(), f->inspector.c_str(), set != 0 ? UI_iconify_dialog_Op : UI_restore_dialog_Op);
}

// Works in one of three ways. If the dialog is already open, its fields follow the new pick and
// the result is DB_HANDLE_ERROR. A preset outside text mode needs no dialog: update just looks up
// the item at the position. Otherwise the dialog is built and run, and its status decides whether
// the pick is returned.
DBHandle find_component(const char* inspector, DBHandle preset, const int* position, bool text_mode,
                        std::string* item, bool* has_item) {
  Finder f;
  f.text_mode = text_mode;
  f.inspector = inspector != nullptr ? inspector : "";
  f.finder = kFinder;
  if (db_key_is_valid(preset) != 0) {
    const DBHandle device = _ui_krn_get_device(preset);
    const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
    const char* n = db_key_name(preset);
    f.device = d != nullptr ? d : "";
    f.component = n != nullptr ? n : "";
  }
  f.picked = preset;
  if (position != nullptr) {
    f.x = position[0];
    f.y = position[1];
  }
  if (device_exists(kFinder)) {
    // Already open: only its fields follow the new pick.
    if (g_running != nullptr) {
      g_running->device = f.device;
      g_running->component = f.component;
      g_running->x = f.x;
      g_running->y = f.y;
      update(nullptr, g_running, false);
    }
    return DB_HANDLE_ERROR;
  }
  if (preset != DB_HANDLE_ERROR && !text_mode) {
    f.finder.clear();
    update(nullptr, &f, false);
  } else if (ui_create_device_from_string(kFinder, "uispy_find_tool", kFinderText) == 0) {
    const char* d = kFinder;
    ui_modify(d, d, UI_parent_name_Attr, f.inspector.c_str(), UI_label_Attr,
              text_mode ? u"Find Text" : u"Find Component", UI_focus_Attr, text_mode ? "text_handle" : "handle",
              UI_mapped_Attr, 0, 0);
    ui_modify(d, "tab", UI_selected_name_Attr, text_mode ? "text_layout" : "layout", 0);
    if (!f.inspector.empty()) {
      ui_add_action(d, "hide", UI_Activate_Action, hide_inspector, &f, nullptr);
      ui_add_action(d, "text_hide", UI_Activate_Action, hide_inspector, &f, nullptr);
    } else {
      ui_modify(d, "hide", UI_visible_Attr, 0, 0);
      ui_modify(d, "text_hide", UI_visible_Attr, 0, 0);
    }
    ui_add_action(d, d, UI_Close_Action, end_finder, &f, nullptr);
    ui_add_action(d, "ok", UI_Activate_Action, end_finder, &f, text_mode ? nullptr : &f);
    ui_add_action(d, "cancel", UI_Activate_Action, end_finder, &f, nullptr);
    ui_add_action(d, "device", UI_FocusIn_Action, list_devices, &f, nullptr);
    ui_add_action(d, "component", UI_FocusIn_Action, list_components, &f, nullptr);
    ui_add_action(d, "component", UI_Select_Action, component_chosen, &f, nullptr);
    void* const right = &f;  // any non-null word
    for (const char* tool : {"tool", "text_tool"}) {
      ui_add_action(d, tool, UI_LButtonArm_Action, drag_started, &f, nullptr);
      ui_add_action(d, tool, UI_RButtonArm_Action, drag_started, &f, right);
    }
    make_images();
    const ui_image_desc_t size = image_info(kToolImage);
    for (const char* tool : {"tool", "text_tool"})
      ui_modify(d, tool, UI_drawing_width_Attr, size.width, UI_drawing_height_Attr, size.height, 0);
    if (text_mode) {
      const int tracking = text_origin_tracking_on() != 0 ? 1 : 0;
      ui_modify(d, "text_origin", UI_visible_Attr, tracking, 0);
      ui_modify(d, "help_text_origin", UI_visible_Attr, tracking, 0);
    }
    ui_manage_device(d);
    // The dialog is set up unmapped, filled and drawn into, and mapped last, so it appears
    // complete.
    update(nullptr, &f, false);
    draw_tool(mode_tool(f), true);
    ui_modify(d, d, UI_mapped_Attr, 1, 0);
    // The former value is put back afterwards, since this record is gone once the function
    // returns.
    Finder* outer = g_running;
    g_running = &f;
    const int answer = ui_activate_device(d);
    g_running = outer;
    // Kills the menu timer and closes menus still open while f exists.
    open_menus(&f, false);
    if (answer == 0) {
      f.picked = DB_HANDLE_ERROR;
      f.has_item = false;
      f.item.clear();
    }
    ui_destroy_device(d);
  }
  if (item != nullptr) *item = f.item;
  if (has_item != nullptr) *has_item = f.has_item;
  return f.picked;
}

void show_found(void* state, const char* window, DBHandle c, const std::string& item, bool has_item) {
  if (c == DB_HANDLE_ERROR) return;
  // A null item tells a pick without an item apart from one whose item has an empty name.
  goto_key(state, window, "db", c, has_item ? item.c_str() : nullptr, nullptr);
}

}  // namespace

ui_timer_t* finder_menu_timer() { return g_running != nullptr ? g_running->timer : nullptr; }

DBHandle find_component_for(const char* caller) {
  return find_component(caller, DB_HANDLE_ERROR, nullptr, false, nullptr, nullptr);
}

int on_find(const char* window, const char*, int, void* state, void*) {
  std::string item;
  bool has_item = false;
  const DBHandle c = find_component(window, DB_HANDLE_ERROR, nullptr, false, &item, &has_item);
  show_found(state, window, c, item, has_item);
  return 0;
}

int on_find_text(const char* window, const char*, int, void*, void* hidden) {
  // The finder runs a dialog before the name is used again, so a copy is kept.
  const std::string name = window;
  find_component(name.c_str(), DB_HANDLE_ERROR, nullptr, true, nullptr, nullptr);
  // A non-null word here closes the named window once the finder is done; the close goes out as a
  // pushed action.
  if (hidden != nullptr) ui_push_action(name.c_str(), name.c_str(), UI_Close_Action);
  return 0;
}

int on_hot_key(const char*, const char*, int, void* state, void* window_name) {
  const std::string window = static_cast<const char*>(window_name);
  const char* device = nullptr;
  const char* name = nullptr;
  int at[2] = {0, 0};
  // The status isn't looked at; names left null or empty mean that there is no component under the
  // pointer, and the finder dialog then opens.
  ui_do_operation(kDesktop, kDesktop, UI_get_target_info_Op, &device, &name, at);
  DBHandle c = DB_HANDLE_ERROR;
  if (device != nullptr && name != nullptr && *device != '\0' && *name != '\0')
    c = _ui_mgr_find_component(device, name);
  char* mode = nullptr;
  ui_inquire(window.c_str(), "hotkey", UI_selected_name_Attr, &mode, 0);
  // In text mode the dialog opens with the component preset; in the other mode a component found
  // is shown directly without it.
  const bool text_mode = mode != nullptr && std::strcmp(mode, "text") == 0;
  ui_free(UI_selected_name_Attr, &mode, 0);
  std::string item;
  bool has_item = false;
  const DBHandle found =
      find_component(window.c_str(), c, c != DB_HANDLE_ERROR ? at : nullptr, text_mode, &item, &has_item);
  show_found(state, window.c_str(), found, item, has_item);
  return 0;
}

int on_focus_report(const char*, const char*, int, void*, void*) {
  DBHandle* devices = nullptr;
  const int count = _ui_krn_get_devices(&devices);
  std::u16string text;
  for (int i = 0; i < count && devices != nullptr; ++i) {
    const DBHandle focused = ui_platform_upcalls_current()._ui_comp_focus_child(devices[i]);
    char line[600];
    // A device gets its line even with no focused child, so the text has one line per listed
    // device.
    if (focused != DB_HANDLE_ERROR && db_key_is_valid(focused) != 0) {
      std::snprintf(line, sizeof line, "Focus on %s\n", _ui_msg_component_path(focused));
    } else {
      std::snprintf(line, sizeof line, "Focus in %s, but component is DB_HANDLE_ERROR\n",
                    _ui_msg_component_path(devices[i]));
    }
    text += widen(line);
  }
  // The paths above are read from the list, so it is freed after the loop.
  _ui_krn_free_device_list(&devices);
  // The area shows as many rows as there are lines, between 1 and 16: 3 devices give 3 rows, 40
  // give 16 and none gives 1. The full text is kept in each case.
  const int rows = count < kMaxFocusRows ? count : kMaxFocusRows;
  ui_global_do_operation(UI_create_dialog_component_Op, kFocus, UI_horz_offset_Attr, 5, UI_vert_offset_Attr, 5,
                         UI_label_Attr, u"UI Spy Focus", 0);
  ui_do_operation(kFocus, kFocus, UI_add_component_Op, "text", "TextArea", UI_grid_row_Attr, 0, UI_grid_col_Attr, 0,
                  UI_max_len_Attr, static_cast<int>(text.size()) + 1, UI_value_Attr, text.c_str(), UI_columns_Attr,
                  32, UI_rows_Attr, rows > 0 ? rows : 1, UI_editable_Attr, 0, UI_scroll_bar_position_Attr, 6, 0);
  ui_do_operation(kFocus, kFocus, UI_add_component_Op, "ok", "PushButton", UI_grid_row_Attr, 1, UI_grid_col_Attr, 0,
                  UI_grid_vert_resize_Attr, 0, UI_label_Attr, u"OK", 0);
  const auto end = [](void*, void*) { ui_exit_device(kFocus, 0); };
  ui_add_action(kFocus, kFocus, UI_Close_Action, end, nullptr, nullptr);
  ui_add_action(kFocus, "ok", UI_Activate_Action, end, nullptr, nullptr);
  ui_activate_device(kFocus);
  ui_destroy_device(kFocus);
  return 0;
}

}  // namespace spy
