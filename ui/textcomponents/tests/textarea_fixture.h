// A TextArea made through the kernel with the class the text components'
// layer registers, over the basic components' superclass, measured in the
// system's first font (the pinned DejaVu faces) on the display type the
// test's parameter names (0: no display, every character as wide as the
// next; 2: the drawing display), without windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "testkit/ui_started.h"
#include "uicomponents/superclass.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/genclass.h"
#include "uikernel/layers.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uitextcomponents/textarea.h"

extern "C" ui_layer ui_textcomponents_layer;

namespace ta_tests {

constexpr int kCaretPos = 578, kCaretRow = 579, kCaretColumn = 580, kValueLength = 581,
              kValueLengths = 656, kValueWidths = 657, kValueLines = 704, kValueStyles = 720;

inline DBHandle& instances() {
  static DBHandle key = DB_HANDLE_ERROR;
  return key;
}

inline const char* options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

// Key ids and modifiers of the toolkit's key codes.
constexpr int kLeft = 4, kRight = 5, kUp = 6, kDown = 7, kPageUp = 10, kPageDown = 11, kHome = 12,
              kEnd = 14, kInsert = 2, kDelete = 3, kBackspace = 8, kTab = 9, kReturn = 13,
              kCmdPaste = 153;
constexpr ui_keycode_t kShift = UI_KEY_SHIFT, kCtrl = UI_KEY_CTRL, kAlt = UI_KEY_ALT;

/// A key code of the toolkit: the key id with modifiers.
inline int key(int id, ui_keycode_t modifiers = 0) {
  return static_cast<int>((static_cast<ui_keycode_t>(id) << 16) | modifiers);
}

class TextAreaTest : public ::testing::TestWithParam<int>, public zvt::UiReaders {
 protected:
  void SetUp() override {
    static const bool pinned = (zvt::pin_plain_fonts(), true);
    (void)pinned;
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
    const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
    instances() = db_add_subkey(ui, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return instances(); };
    saved_mgr_ = ui_mgr_upcalls_install(mgr);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    saved_platform_ = ui_platform_upcalls_install(p);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(GetParam());
    ASSERT_EQ(_ui_krn_init_font_db(kernel), 0);
    {
      zvt::CaptureStd quiet(2);
      ASSERT_EQ(_ui_font_init_system(), 0);
    }
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes);
    // The basic components' superclass under the TextArea, as the toolkit has it.
    _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
    ui_textcomponents_layer.install();
    ASSERT_EQ(_ui_krn_init_classes(), 0);
  }
  void TearDown() override {
    for (DBHandle c : made_) {
      // The class's destroy frees what the component holds outside the database.
      if (ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->destroy != nullptr)
        m->destroy(c);
    }
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(UI_TextArea_Class, nullptr);
    _ui_krn_set_superclass_provider(nullptr);
    _ui_font_terminate();
    _ui_set_display_type(saved_type_);
    ui_platform_upcalls_install(saved_platform_);
    ui_mgr_upcalls_install(saved_mgr_);
    db_terminate();
  }

  /// A new TextArea in the font, holding text.
  DBHandle make(const char16_t* text = u"") {
    const std::string name = "ta" + std::to_string(made_.size());
    const DBHandle c = _ui_create_genclass_resource(_ui_krn_class_key_by_id(UI_TextArea_Class),
                                                    instances(), name.c_str(), DB_HANDLE_ERROR);
    EXPECT_NE(c, DB_HANDLE_ERROR);
    made_.push_back(c);
    // What every instance receives when it is set up under a device.
    EXPECT_EQ(_ui_genclass_kernel_attrs(c), 0);
    _ui_attr_modify_int(c, UI_font_Attr,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(font_)));
    EXPECT_EQ(set_text(c, UI_value_Attr, text), 0);
    return c;
  }
  /// Stores through the class's modify method, as the kernel does.
  static int set(DBHandle c, int attribute, intptr_t value) {
    return _ui_krn_class_modify(c, attribute, value, 0);
  }
  static int set_text(DBHandle c, int attribute, const char16_t* text) {
    return set(c, attribute, reinterpret_cast<intptr_t>(text));
  }
  static std::vector<std::u16string> lines(DBHandle c) {
    void* p = nullptr;
    const int n = _ui_attr_retrieve(c, kValueLines, &p);
    std::vector<std::u16string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(static_cast<char16_t* const*>(p)[i]);
    return out;
  }
  /// The public Value as an application inquires it.
  static std::u16string value(DBHandle c, int attribute = UI_value_Attr) {
    char16_t* text = nullptr;
    if (_ui_krn_class_inquire(c, attribute, &text, 0) != 0 || text == nullptr) return u"<none>";
    std::u16string out = text;
    freemem(text);
    return out;
  }
  static std::u16string take(WCHAR* text) {
    std::u16string out = text != nullptr ? text : u"<null>";
    freemem(text);
    return out;
  }
  /// Caret and anchor offsets.
  static std::pair<int, int> selection(DBHandle c) {
    return {get(c, UI_sel_anchor_pos_Attr), get(c, kCaretPos)};
  }

  DBHandle font_ = DB_HANDLE_ERROR;
  std::vector<DBHandle> made_;
  ui_mgr_upcalls saved_mgr_{};
  ui_platform_upcalls saved_platform_{};
  int saved_type_ = 0;
};

/// The display types every TextArea test runs on, named in the tests' names.
inline ::testing::internal::ParamGenerator<int> display_types() {
  return ::testing::Values(0, 2);
}
inline std::string display_name(const ::testing::TestParamInfo<int>& type) {
  return "Display" + std::to_string(type.param);
}

}  // namespace ta_tests
