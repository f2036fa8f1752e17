// Keys typed on push buttons reach the toolkit's key dispatch: the
// dialog's mnemonics (with Alt, and plain on a button), accelerators, the
// Layout's arrow moves and the host's key hook; and the font attributes of
// the classes resolve their _Font through the back end's fonts.
#include <cstring>

#include "comp_fixture.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiresources/key_table.h"

namespace comp_tests {
// Named: the tests of this folder build in one batch.
namespace key_tests {

constexpr int kKeyboardInput = 201;
constexpr int kActivate = 4, kFontName = 307, kFontStyle = 308, kFontSize = 309, kFontClass = 360;

std::vector<std::string>& activated() {
  static std::vector<std::string> a;
  return a;
}
void record(void* data, void*) { activated().push_back(static_cast<const char*>(data)); }

std::vector<int>& hooked() {
  static std::vector<int> h;
  return h;
}
int claim_every_key(int key) {
  hooked().push_back(key);
  return 1;
}

// The loop's part: characters queued for key-downs, actions processed.
void pump() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  while (_ui_process_queued_action() != 0) {}
}

class KeyDispatch : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    activated().clear();
    hooked().clear();
    box("box", 20, 20, 0, 0);
    int col = 1;
    for (auto [name, label] : {std::pair{"a", u"Apply"}, {"b", u"&Go"}, {"c", u"Close"}}) {
      std::vector<intptr_t> words = {kLabelText, reinterpret_cast<intptr_t>(label)};
      if (std::strcmp(name, "c") == 0)
        words.insert(words.end(), {kAccelerator, reinterpret_cast<intptr_t>(u"Ctrl+K")});
      const DBHandle button = add(layout_, name, "PushButton", words);
      ASSERT_NE(button, DB_HANDLE_ERROR);
      ASSERT_EQ(_ui_krn_grid_insert(button, nullptr, 0, col++, 1, 1, 1, 1), 0);
      ASSERT_EQ(_ui_krn_modify(button, kActionEntry, kActivate, record, const_cast<char*>(name),
                               nullptr, 0),
                0);
    }
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);  // a managed dialog takes input
    place(200, 20);
    ShowWindow(_uint_get_app_window(), SW_SHOW);
    pump();
  }
  void TearDown() override {
    _ui_set_key_hook(nullptr);
    for (int vk = 1; vk < 0xFF; ++vk) {
      if (GetAsyncKeyState(vk) != 0) plat::inject_key(vk, false);
    }
    pump();
    CompTest::TearDown();
  }
  DBHandle button(const char* name) const { return db_subkey_by_name(layout_, name); }
  static HWND window_of(DBHandle c) {
    const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  // Button a holds the focus; the keys go down in order and up in reverse.
  void type(const std::vector<int>& keys) {
    _uint_vwin_set_focus(window_of(button("a")));
    pump();
    for (int vk : keys) plat::inject_key(vk, true);
    pump();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) plat::inject_key(*it, false);
    pump();
  }
};

TEST_P(KeyDispatch, TypedKeysReachMnemonicsAcceleratorsAndArrowMoves) {
  struct Case {
    std::vector<int> keys;
    std::vector<std::string> activated;
    bool offered;  // the Layout offered the arrow to the box at a's left
    const char* what;
  };
  const Case cases[] = {
      {{'G'}, {"b"}, false, "a plain letter on a button is its dialog's mnemonic"},
      {{VK_MENU, 'G'}, {"b"}, false, "Alt and the letter"},
      {{VK_SHIFT, 'G'}, {}, false, "a modifier: no mnemonic"},
      {{'X'}, {}, false, "a letter no one has"},
      {{VK_CONTROL, 'K'}, {"c"}, false, "the accelerator"},
      {{VK_LEFT}, {}, true, "the Layout moves along its grid"},
      {{VK_MENU, VK_LEFT}, {}, false, "not with Alt"},
  };
  for (const Case& c : cases) {
    activated().clear();
    offers().clear();
    type(c.keys);
    EXPECT_EQ(activated(), c.activated) << c.what;
    EXPECT_EQ(std::find(offers().begin(), offers().end(), "box:4") != offers().end(), c.offered)
        << c.what;
  }
  // The host's key hook takes the accelerator's key first.
  activated().clear();
  _ui_set_key_hook(claim_every_key);
  type({VK_CONTROL, 'K'});
  EXPECT_TRUE(activated().empty());
  const int ctrl_k = static_cast<int>(UI_KEY_CTRL | ('K' << 16) | 0x0B);
  EXPECT_NE(std::find(hooked().begin(), hooked().end(), ctrl_k), hooked().end());
}

TEST_P(KeyDispatch, TheSiblingSearchIsOnlyForPlainKeysOnButtons) {
  const DBHandle a = button("a");
  const ui_keycode_t g = ('G' << 16) | 'g';
  const std::vector<std::string> none, b{"b"};
  struct Case {
    DBHandle from;
    ui_keycode_t key;
    int sibling_search;
    int consumed;
    const std::vector<std::string>& activated;
    const char* what;
  };
  const Case cases[] = {
      {a, g, 1, 1, b, "a plain key on a button"},
      {a, g, 0, 0, none, "without the sibling search"},
      {a, g | UI_KEY_SHIFT, 1, 0, none, "with a modifier"},
      {a, 'g', 1, 1, b, "a character alone"},
      {layout_, g, 1, 0, none, "not from a Layout"},
      {a, UI_KEY_ALT | g, 0, 1, b, "Alt: the dialog's mnemonic"},
      {a, UI_KEY_ALT | ('7' << 16) | UI_KEY_KEYPAD, 0, 1, none, "Alt with a keypad digit types"},
      {a, (13 << 16) | '\n', 1, 1, none, "Return presses the default button"},
      {a, 20 << 16, 1, 0, none, "F6 with one pane and no accelerator"},
  };
  for (const Case& c : cases) {
    activated().clear();
    EXPECT_EQ(_ui_key_dispatch(c.from, c.key, c.sibling_search), c.consumed) << c.what;
    pump();
    EXPECT_EQ(activated(), c.activated) << c.what;
  }
  // Predispatch searches siblings for plain keys of id 32 and more only.
  EXPECT_EQ(_ui_key_predispatch(a, g), 1);
  EXPECT_EQ(_ui_key_predispatch(a, 1 << 16), 0) << "Esc";
  // A laid-out owner only: an unplaced button's mnemonic does not count.
  const DBHandle late =
      add(layout_, "late", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"&Late")});
  ASSERT_NE(late, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_key_dispatch(a, ('L' << 16) | 'l', 1), 0);
}

// A button or label takes its Label's mnemonic only when its
// ButtonAlignment shows the text, as the styles decode the code: with the
// text hidden Alt and the letter press nothing, and a new code moves the
// mnemonic in or out of the device's table.
TEST_P(KeyDispatch, AButtonAlignmentThatHidesTheTextTakesNoMnemonic) {
  constexpr int kImageOnly = 5512, kImageAndText = 5511;
  const auto in_table = [](DBHandle c, char16_t letter) {
    ui_key_entry** entries = nullptr;
    const int n = _ui_krn_key_entries(_ui_krn_mnemonic_owner(c), &entries);
    for (int i = 0; i < n; ++i) {
      if (entries[i]->component == c && entries[i]->kind == UI_KEY_MNEMONIC &&
          entries[i]->key == _ui_krn_mnemonic_key(letter))
        return true;
    }
    return false;
  };
  struct Case {
    const char* klass;
    const char16_t* label;
    char16_t letter;
  };
  const Case cases[] = {{"PushButton", u"&Run", u'R'}, {"Label", u"&Name", u'N'}};
  int col = 4;
  for (const Case& c : cases) {
    for (const int code : {kImageOnly, kImageAndText}) {
      const std::string name = std::string(c.klass) + std::to_string(code);
      const DBHandle made =
          add(layout_, name.c_str(), c.klass,
              {kLabelText, reinterpret_cast<intptr_t>(c.label), UI_button_alignment_Attr, code});
      ASSERT_NE(made, DB_HANDLE_ERROR) << name;
      ASSERT_EQ(_ui_krn_grid_insert(made, nullptr, 0, col++, 1, 1, 1, 1), 0);
      place(400, 20);
      const bool shown = code == kImageAndText;
      EXPECT_EQ(in_table(made, c.letter), shown) << name;
      if (std::strcmp(c.klass, "PushButton") == 0) {
        ASSERT_EQ(_ui_krn_modify(made, kActionEntry, kActivate, record,
                                 const_cast<char*>(name.c_str()), nullptr, 0),
                  0);
        activated().clear();
        _ui_key_dispatch(button("a"), UI_KEY_ALT | (c.letter << 16) | (c.letter | 0x20), 0);
        pump();
        EXPECT_EQ(activated(), shown ? std::vector<std::string>{name} : std::vector<std::string>{})
            << name;
      }
      ASSERT_EQ(
          _ui_krn_modify(made, UI_button_alignment_Attr, shown ? kImageOnly : kImageAndText, 0), 0);
      EXPECT_EQ(in_table(made, c.letter), !shown) << name << " with the other code";
      ASSERT_EQ(_ui_krn_destroy_tree(made), 0);
    }
  }
}

void ignore_key(void*, void*) {}

// The device's RevertFocus component takes the keys no one else claims
// through its class's insert_key (which a PushButton refuses, with a
// message that shows the key reached it).
TEST_P(KeyDispatch, TheRevertFocusComponentTakesUnclaimedKeys) {
  const DBHandle a = button("a");
  const DBHandle taker = add(layout_, "taker", "PushButton");
  ASSERT_NE(taker, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_attr_modify(dlg_, 74, "taker", 0), 0);  // RevertFocus
  const auto offered = [&](DBHandle from, ui_keycode_t key) {
    int consumed = -1;
    const std::string err = stderr_of([&] { consumed = _ui_key_dispatch(from, key, 0); });
    const bool reached =
        err.find("Unsupported operation 2173, for component: taker@dlg") != std::string::npos;
    EXPECT_EQ(reached, consumed == 1) << err;
    return consumed;
  };
  EXPECT_EQ(offered(a, 'x'), 0) << "no Key callback";
  ASSERT_EQ(_ui_krn_modify(taker, kActionEntry, 34, ignore_key, nullptr, nullptr, 0), 0);
  struct Case {
    DBHandle from;
    ui_keycode_t key;
    int consumed;
    const char* what;
  };
  const Case cases[] = {
      {a, 'x', 1, "a character"},
      {a, 3 << 16, 1, "a named key"},
      {a, UI_KEY_CTRL | ('X' << 16) | 0x18, 1, "a key with a modifier"},
      {a, UI_KEY_CTRL, 0, "a modifier alone"},
      {taker, 'x', 0, "not from the taker itself"},
  };
  for (const Case& c : cases) EXPECT_EQ(offered(c.from, c.key), c.consumed) << c.what;
  set(taker, kKeyboardInput, 0);
  EXPECT_EQ(offered(a, 'x'), 0) << "KeyboardInput off";
}

std::vector<int>& handled() {
  static std::vector<int> h;
  return h;
}
int note_key(DBHandle, const MSG* m) {
  handled().push_back(static_cast<int>(m->message));
  return 7;
}

TEST_P(KeyDispatch, UnconsumedPlainKeysGoToTheDefaultHandler) {
  const DBHandle a = button("a");
  const auto translate = [&](UINT message, WPARAM wparam) {
    MSG m{window_of(a), message, wparam, 0, 0, {}};
    return _ui_key_translate(a, &m);
  };
  // The toolkit's handler: a character or named key is handled as its key
  // code; a key of id 32 or more is tried on the dialog's buttons.
  EXPECT_EQ(translate(WM_CHAR, 'x'), 'x');
  EXPECT_EQ(translate(WM_KEYDOWN, VK_ESCAPE), 1 << 16);
  activated().clear();
  MSG g{window_of(a), WM_KEYDOWN, 'G', 0, 0, {}};
  EXPECT_EQ(_ui_key_dispatch_msg(a, &g), 0) << "the message alone: no sibling search";
  EXPECT_EQ(translate(WM_KEYDOWN, 'G'), 1);
  pump();
  EXPECT_EQ(activated(), std::vector<std::string>{"b"});
  // A replaced handler sees neither arrows and Tab nor keys with Alt.
  ASSERT_EQ(_ui_key_set_default_handler(note_key), nullptr);
  handled().clear();
  EXPECT_EQ(translate(WM_CHAR, 'x'), 7);
  EXPECT_EQ(translate(WM_KEYDOWN, VK_TAB), 0);
  EXPECT_EQ(translate(WM_SYSCHAR, 'q'), 0);
  EXPECT_EQ(handled(), std::vector<int>{WM_CHAR});
  EXPECT_EQ(_ui_key_set_default_handler(nullptr), note_key);
}

// Display mode 2 only: keys need windows.
INSTANTIATE_TEST_SUITE_P(Modes, KeyDispatch, ::testing::Values(Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return std::string("Display2") +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

using ClassFonts = CompTest;

std::string font_name(DBHandle c) {
  char* name = nullptr;
  if (_ui_krn_inquire(c, kFontName, &name, 0) != 0 || name == nullptr) return "(none)";
  std::string copy = name;
  freemem(name);
  return copy;
}

TEST_P(ClassFonts, FontAttributesResolveTheComponentsFont) {
  fonts_start();
  const DBHandle role = _ui_krn_font_by_id(0);
  const char* role_name = nullptr;
  int role_style = 0;
  double role_size = 0;
  ASSERT_EQ(_ui_font_get_info(role, &role_name, &role_style, &role_size), 0);
  const std::string family = role_name;
  const DBHandle label =
      add(layout_, "l", "Label", {kLabelText, reinterpret_cast<intptr_t>(u"ab")});
  const DBHandle button =
      add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"ab")});
  for (DBHandle c : {label, button}) {
    ASSERT_NE(c, DB_HANDLE_ERROR);
    EXPECT_EQ(static_cast<DBHandle>(get(c, kFont)), role) << "set up with the role's font";
    EXPECT_EQ(font_name(c), family);
    double size = 0;
    const double twenty = 20.0;
    ASSERT_EQ(_ui_krn_modify(c, kFontSize, &twenty, 0), 0);
    ASSERT_EQ(_ui_krn_inquire(c, kFontSize, &size, 0), 0);
    EXPECT_DOUBLE_EQ(size, 20.0);
    ASSERT_EQ(_ui_krn_modify(c, kFontStyle, 0x1 | 0x8, 0), 0);
    int style = 0;
    ASSERT_EQ(_ui_krn_inquire(c, kFontStyle, &style, 0), 0);
    EXPECT_EQ(style & 0xFF, 0x1 | 0x8) << "bold";
    ASSERT_EQ(_ui_krn_modify(c, kFontName, "DejaVu Sans Mono", 0), 0);
    EXPECT_EQ(font_name(c), "DejaVu Sans Mono");
    EXPECT_GT(_ui_font_height(static_cast<DBHandle>(get(c, kFont))), _ui_font_height(role));
  }
  // The fixed role, with the component's own name, style and size kept.
  ASSERT_EQ(_ui_krn_modify(label, kFontClass, 6, 0), 0);
  EXPECT_EQ(font_name(label), "DejaVu Sans Mono");
  fonts_stop();
}

// Without graphics every font is "default" at 10 points: display mode 2.
INSTANTIATE_TEST_SUITE_P(Modes, ClassFonts, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display);
                         });

}  // namespace key_tests
}  // namespace comp_tests
