// The basic components' tests' fixture: the kernel with the component
// classes, a Dialog and a sized box class standing in for the classes not
// built here, a Layout in the Dialog, and recording caption and style rows;
// in display modes 0 and 2, with virtual child windows on and off.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "intl/i18n.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "uicomponents/label.h"
#include "uicomponents/layout.h"
#include "uicomponents/pushbutton.h"
#include "uicomponents/separator.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"

namespace comp_tests {

constexpr int kWidth = 70, kHeight = 71, kInitWidth = 82, kInitHeight = 83, kMinWidth = 192, kMinHeight = 193,
              kX = 749, kY = 750, kVisible = 3, kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61,
              kAttachBottom = 62, kCanReduceWidth = 317, kCanReduceHeight = 354, kCollapsable = 212, kRedraw = 137,
              kRows = 11, kLayoutAttr = 752, kFocus = 29, kWasResized = 563, kClassParts = 747;
constexpr int kLabelText = 2, kSensitive = 5, kColumns = 12, kOrientation = 20, kButtonStyle = 36, kNames = 67,
              kLabels = 68, kSelectedNames = 72, kLength = 125, kResizeable = 160, kHighlight = 187,
              kAccelerator = 209, kDefaultButton = 234, kActionEntry = 246, kMaxColumns = 332,
              kPopupAncestor = 459, kFont = 751;
constexpr int kBoxClass = 27;  // Slider: a plain class sized by the test

inline const char* lt_virtual = "T";
inline const char* lt_options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  if (n == "UI_VIRTUAL_WINDOWS") return lt_virtual;
  if (n == "UI_RESIZE_ANIMATION") return "T";
  return nullptr;
}

template <typename F>
inline std::string stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

inline const void* word(intptr_t v) { return reinterpret_cast<const void*>(v); }

inline void value(DBHandle class_key, int id, const void* data) {
  int type = -1;
  ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0) << id;
  if (db_value_by_name(class_key, id) == DB_HANDLE_ERROR) {
    ASSERT_NE(db_add_value(class_key, id, type, data, 0), DB_HANDLE_ERROR) << id;
  }
}

inline void common_values(DBHandle class_key) {
  const void* null_word = nullptr;
  value(class_key, 2, u"");
  value(class_key, 3, word(1));
  value(class_key, 5, word(1));
  value(class_key, 42, word(0));
  value(class_key, 262, &null_word);
  value(class_key, 261, "");
  value(class_key, 272, "");
  value(class_key, 273, &null_word);
  value(class_key, 739, &null_word);
  value(class_key, 276, nullptr);
  value(class_key, 518, word(0));
  value(class_key, 266, &null_word);
  value(class_key, 313, word(0));
  for (int size : {kWidth, kHeight, 188, 189}) value(class_key, size, word(0));
}

// The resizes each box received: (name, x, y, width, height).
struct placed {
  std::string name;
  int x, y, w, h;
};
inline std::vector<placed>& resizes() {
  static std::vector<placed> r;
  return r;
}
inline std::string g_grower;  // a box that grows by 5 when it is placed

inline int box_get_size(DBHandle c, int* size, const void* minimum) {
  size[0] = _ui_attr_retrieve_int(c, kInitWidth);
  size[1] = _ui_attr_retrieve_int(c, kInitHeight);
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum)); m != nullptr) {
    m[0] = _ui_attr_retrieve_int(c, kMinWidth);
    m[1] = _ui_attr_retrieve_int(c, kMinHeight);
  }
  return 0;
}
inline int box_resize(DBHandle c) {
  resizes().push_back({db_key_name(c), _ui_attr_retrieve_int(c, kX), _ui_attr_retrieve_int(c, kY),
                       _ui_attr_retrieve_int(c, kWidth), _ui_attr_retrieve_int(c, kHeight)});
  if (g_grower == db_key_name(c)) {
    g_grower.clear();
    _ui_attr_modify_int(c, kInitWidth, word(_ui_attr_retrieve_int(c, kWidth) + 5));
    return _ui_krn_child_changed(c);
  }
  return 0;
}
// The arrow keys offered to boxes: "name:key id".
inline std::vector<std::string>& offers() {
  static std::vector<std::string> o;
  return o;
}
inline int box_offer(DBHandle c, DBHandle, int key) {
  offers().push_back(std::string(db_key_name(c)) + ":" + std::to_string((key >> 16) & 0xFF));
  return -1;
}
inline int box_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->get_size = box_get_size;
  m->call_accelerator = box_offer;
  m->resize = box_resize;
  common_values(class_key);
  value(class_key, kCanReduceWidth, word(1));
  value(class_key, kCanReduceHeight, word(1));
  value(class_key, 43, word(0));
  const void* null_word = nullptr;
  value(class_key, kClassParts, &null_word);
  for (int attach : {kAttachLeft, kAttachRight, kAttachTop, kAttachBottom}) value(class_key, attach, word(0));
  return 0;
}
// Without a window of its own the dialog's children go on the application
// window; a suite that gives it native parts (a root view) makes it their nursery.
inline int dialog_nursery(DBHandle dialog, DBHandle, DBHandle* out) {
  *out = _ui_attr_retrieve_ptr(dialog, kClassParts) != nullptr ? dialog : DB_HANDLE_ERROR;
  return 0;
}
inline int dialog_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* m) {
  m->get_nursery = dialog_nursery;
  const void* null_word = nullptr;
  common_values(class_key);
  value(class_key, 16, word(1));
  value(class_key, 43, word(0));
  for (int shared : {549, 129}) value(class_key, shared, word(0));
  for (int shared : {459, 446}) value(class_key, shared, word(static_cast<int>(DB_HANDLE_ERROR)));
  value(class_key, kLayoutAttr, &null_word);
  value(class_key, kClassParts, &null_word);
  value(class_key, 743, word(0));
  value(class_key, 265, "");
  value(class_key, kDefaultButton, "");
  value(class_key, 33, "");        // ItemVisible
  value(class_key, 402, word(0));  // _DisplayFlags
  value(class_key, 745, word(0));  // _ResSearchId
  value(class_key, 74, "");        // RevertFocus: the taker of unclaimed keys
  value(class_key, 147, word(0));
  value(class_key, 157, word(static_cast<int>(DB_HANDLE_ERROR)));
  // What the stacking list and placement read: AutoRaise, AlwaysOnTop,
  // _Associate; X_Pos, Y_Pos, the decorations, the per-mille and relative
  // places.
  value(class_key, 21, word(-32768));
  value(class_key, 22, word(-32768));
  for (int id : {149, 150, 151, 152, 218, 219, 220, 222, 223, 224, 225, 226, 228, 229}) value(class_key, id, word(0));
  for (int id : {340, 380, 381, 382, 383}) value(class_key, id, word(0));
  value(class_key, 221, "");
  value(class_key, 227, "");
  value(class_key, 274, word(1));
  value(class_key, 476, word(0));
  value(class_key, 159, word(static_cast<int>(DB_HANDLE_ERROR)));
  // What placing before display reads and writes: DialogStyle, Cascade and
  // its steps, StartLocation, RememberPosition, _OwnerID, _X, _Y, the
  // inside-screen flags and the screen.
  for (int id : {16, 17, 35, 579, 580}) value(class_key, id, word(0));
  for (int id : {18, 19, 581, 582}) value(class_key, id, word(-1));
  for (int id : {230, 560, 561}) value(class_key, id, word(1));
  value(class_key, 485, word(static_cast<int>(DB_HANDLE_ERROR)));
  // The button band: Orientation, _StdButtonCnt, _MenubarOffset,
  // _StdSeparator and the size groups.
  for (int id : {20, 577, 578}) value(class_key, id, word(0));
  value(class_key, 608, "");
  for (int id : {659, 660}) value(class_key, id, nullptr);
  return 0;
}

// What the caption and style rows were asked: kind ("layout", "draw",
// "part"), part, state, flags and rectangle.
struct drawn {
  std::string kind;
  int part, state, flags;
  int rect[4];
  std::u16string label;
};
inline std::vector<drawn>& drawing() {
  static std::vector<drawn> d;
  return d;
}
// Text is 7 pixels a character and 10 high; an image 16 by 16.
inline int fake_layout(ui_caption_t* cap, int flags) {
  const int n = cap->label != nullptr ? static_cast<int>(std::u16string(cap->label).size()) : 0;
  cap->text_width = 7 * n;
  cap->text_height = n > 0 ? 10 : 0;
  const bool image = cap->image != nullptr && cap->image[0] != 0;
  cap->image_width = cap->image_height = image ? 16 : 0;
  cap->width = cap->text_width + cap->image_width + cap->margins[0] + cap->margins[2];
  cap->height = std::max(cap->text_height, cap->image_height) + cap->margins[1] + cap->margins[3];
  drawing().push_back({"layout", cap->part, cap->state, flags, {}, cap->label != nullptr ? cap->label : u""});
  return 0;
}
inline int fake_draw(void*, ui_caption_t* cap, int flags) {
  drawing().push_back({"draw", cap->part, cap->state, flags, {cap->rect[0], cap->rect[1], cap->rect[2], cap->rect[3]},
                       cap->label != nullptr ? cap->label : u""});
  return 0;
}
inline int fake_part(void*, int, int part, int state, const int* rect, const int*, void*) {
  drawing().push_back({"part", part, state, 0, {rect[0], rect[1], rect[2], rect[3]}, u""});
  return 0;
}
// The part ids are the linked styles' (the table in place).
inline int part_id(const char* name) { return _ui_style_part_by_name(name); }
// Margins: every part but a Layout's body 4, 2, 6, 3.
inline int fake_margins(int, int part, int* m) {
  const bool body = part == part_id("LayoutBody");
  m[0] = body ? 0 : 4, m[1] = body ? 0 : 2, m[2] = body ? 0 : 6, m[3] = body ? 0 : 3;
  return 0;
}
inline int g_defined = 0;  // 1: the style defines every part
inline int fake_defines(int, int, int) { return g_defined; }
inline int g_part_covers = 1;  // a part covers its rectangle
inline int fake_part_flag(int, int, int) { return g_part_covers; }
inline int g_transition = 0;  // the duration every change of look takes
inline int fake_transition(int, int, int, int, int) { return g_transition; }
// Cursors loaded, as "name@search id": the suite starts no images and no
// search paths for the styles' reader to look along.
inline std::vector<std::string>& cursors() {
  static std::vector<std::string> c;
  return c;
}
inline int fake_cursor_load(const char* name, int path) {
  cursors().push_back(std::string(name != nullptr ? name : "") + "@" + std::to_string(path));
  return 0;
}
inline int g_part_height = 2;
inline int fake_part_size(int, int, int* size) {
  size[0] = 2;
  size[1] = g_part_height;
  return 0;
}
// The system fonts on the DejaVu faces (every character 10 pixels without
// graphics).
inline void fonts_start() {
  zvt::pin_plain_fonts();
  stderr_of([] { _ui_font_init_system(); });
}
inline void fonts_stop() { _ui_font_terminate(); }

// The given top-level windows in their order, front first.
inline std::vector<HWND> order_of(const std::vector<HWND>& windows) {
  std::vector<HWND> out;
  HWND first = windows.front();
  while (HWND prev = GetWindow(first, GW_HWNDPREV)) first = prev;
  for (HWND w = first; w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    for (HWND x : windows) {
      if (x == w) out.push_back(w);
    }
  }
  return out;
}

struct Mode {
  int display;
  bool virtual_windows;
};

class CompTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    plat::use_virtual_clock(true);
    i18n_static_start();
    lt_virtual = GetParam().virtual_windows ? "T" : "F";
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = lt_options;
    saved_platform_ = ui_platform_upcalls_install(p);
    _uint_vwin_forget_switch();
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    _ui_krn_set_class_provider(0, desktop_provider());
    _ui_krn_set_class_provider(4, dialog_provider());
    _ui_krn_set_class_provider(14, dialog_setup);  // MenuPane
    _ui_krn_set_class_provider(34, dialog_setup);  // ToolBar
    _ui_krn_set_class_provider(6, dialog_setup);   // FlyOutButton
    _ui_krn_set_class_provider(kBoxClass, box_setup);
    // Another suite may have taken the providers out.
    _ui_krn_set_class_provider(10, _ui_label_get_methods);
    _ui_krn_set_class_provider(11, _ui_layout_get_methods);
    _ui_krn_set_class_provider(25, _ui_separator_get_methods);
    _ui_krn_set_class_provider(20, _ui_pushbtn_get_methods);
    _ui_krn_set_class_provider(29, _ui_pushbtn_get_methods);
    ASSERT_EQ(_ui_krn_init(ui), 0);
    ui_styles_upcalls rows{};
    rows._ui_caption_layout = fake_layout;
    rows._ui_caption_draw = fake_draw;
    rows._ui_style_draw_part = fake_part;
    rows._ui_style_get_margins = fake_margins;
    rows._ui_style_get_part_size = fake_part_size;
    rows._ui_style_transition_duration = fake_transition;
    rows._ui_style_defines_part = fake_defines;
    rows._ui_style_part_flag = fake_part_flag;
    rows._ui_cursor_load = fake_cursor_load;
    g_part_covers = 1;
    g_transition = 0;
    g_defined = 0;
    saved_styles_ = ui_styles_upcalls_install(rows);
    // The components keep their classes' style: the linked styles' loaders
    // ask attributes these test classes lack.
    saved_genclass_ = ui_genclass_upcalls_current();
    ui_genclass_upcalls loaders{};
    loaders.comp_load_style = saved_genclass_.comp_load_style;
    loaders.comp_load_style_part = saved_genclass_.comp_load_style_part;
    ui_genclass_upcalls_withdraw(loaders);
    drawing().clear();
    cursors().clear();
    saved_type_ = _ui_display_type();
    _ui_set_display_type(GetParam().display);
    _uint_set_main_thread_id(GetCurrentThreadId());
    ASSERT_EQ(_uint_create_app_window(), 0);
    ASSERT_EQ(_ui_timer_set_tracing(), 0);
    resizes().clear();
    g_grower.clear();
    dlg_ = add(_ui_krn_get_desktop(), "dlg", "Dialog");
    ASSERT_NE(dlg_, DB_HANDLE_ERROR);
    layout_ = add(dlg_, "lay", "Layout");
    ASSERT_NE(layout_, DB_HANDLE_ERROR);
  }
  void TearDown() override {
    // An action left queued holds back every timer of the suites after.
    stderr_of([] {
      while (_ui_process_queued_action() != 0) {
      }
    });
    const DBHandle root = _ui_mgr_get_instance_db();
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(0, nullptr);
    _ui_krn_set_class_provider(4, nullptr);
    _ui_krn_set_class_provider(14, nullptr);
    _ui_krn_set_class_provider(34, nullptr);
    _ui_krn_set_class_provider(6, nullptr);
    _ui_krn_set_class_provider(kBoxClass, nullptr);
    _ui_mgr_reset();
    db_terminate();
    ui_platform_upcalls_install(saved_platform_);
    ui_styles_upcalls_install(saved_styles_);
    ui_genclass_upcalls_install(saved_genclass_);
    plat::use_virtual_clock(false);
  }
  // The Dialog class the suite works with: a stand-in of the attributes the
  // other classes read unless a suite takes the real one.
  virtual ui_get_methods_fn dialog_provider() const { return dialog_setup; }
  // The desktop's class: the same stand-in unless a suite listens to it.
  virtual ui_get_methods_fn desktop_provider() const { return dialog_setup; }
  static DBHandle add(DBHandle parent, const char* name, const char* class_name, std::vector<intptr_t> words = {}) {
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    return _ui_krn_vadd_component(parent, name, class_name, &cursor);
  }
  // A box of natural size (w, h), minimum (mw, mh), at (row, col) with
  // spans, filling its cells.
  DBHandle box(const char* name, int w, int h, int row, int col, int cols = 1, int rows = 1, int mw = 0, int mh = 0,
               int col_weight = 1, int row_weight = 1) {
    const DBHandle b = add(layout_, name, "Slider");
    EXPECT_NE(b, DB_HANDLE_ERROR);
    for (auto [id, v] : {std::pair{kInitWidth, w}, {kInitHeight, h}, {kMinWidth, mw}, {kMinHeight, mh},
                         {kWidth, w}, {kHeight, h}, {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 1},
                         {kAttachBottom, 1}}) {
      _ui_attr_modify_int(b, id, word(v));
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, row, col, cols, rows, col_weight, row_weight), 0);
    return b;
  }
  static void set(DBHandle c, int id, int v) { ASSERT_EQ(_ui_attr_modify_int(c, id, word(v)), 0); }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
  ui_grid_t* grid() const { return static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(layout_, kLayoutAttr)); }
  std::vector<int> columns() const {
    std::vector<int> out;
    for (int c = 0; c < grid()->ncols; ++c) out.push_back(grid()->cols[c].geom[1]);
    return out;
  }
  // Manages the Layout and places it at (0, 0, width, height).
  // Only managed when width is 0.
  void place(int width, int height) {
    ASSERT_EQ(_ui_krn_manage_sub_tree(layout_), 0);
    if (width > 0) {
      ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, width, height), 0);
    }
  }
  const placed* placed_of(const std::string& name) const {
    for (auto it = resizes().rbegin(); it != resizes().rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }
  ui_platform_upcalls saved_platform_{};
  ui_styles_upcalls saved_styles_{};
  ui_genclass_upcalls saved_genclass_{};
  int saved_type_ = 0;
  DBHandle dlg_ = DB_HANDLE_ERROR, layout_ = DB_HANDLE_ERROR;
};

}  // namespace comp_tests
