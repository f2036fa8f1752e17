// Text typed as a person types it. The toolkit starts as a program starts
// it and shows a dialog with a TextArea and an InputPanel on an Xvfb server
// of its own; setxkbmap gives the server's keyboard a German, French or
// Russian layout, xprobe presses the keys through XTest, and what arrives
// is the components' Value. The run's environment picks windows or views
// and the look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/present.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::run_until;

zvt::XServer g_x;
bool g_shown = false, g_toolkit = false;

std::u16string value(DBHandle c) {
  char16_t* text = nullptr;
  if (_ui_krn_class_inquire(c, UI_value_Attr, &text, 0) != 0 || text == nullptr) return u"<none>";
  std::u16string out = text;
  freemem(text);
  return out;
}

bool views() { return _ui_sysdep_index() == 4; }

// The window that shows c: its own, or with views the one hosting them.
HWND window_of(DBHandle c) {
  void* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (parts == nullptr) return nullptr;
  if (!views()) return static_cast<HWND>(parts[0]);
  ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t*>(parts[0]));
  return host != nullptr ? host->window : nullptr;
}

// The middle of c on the screen.
POINT middle_on_screen(DBHandle c) {
  POINT p{_ui_attr_retrieve_int(c, UI_width_Attr) / 2, _ui_attr_retrieve_int(c, UI_height_Attr) / 2};
  void* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (views()) {
    POINT o{0, 0};
    _ui_view_translate(nullptr, static_cast<ui_view_t*>(parts[0]), &o.x, &o.y);
    p.x += o.x;
    p.y += o.y;
  }
  ClientToScreen(window_of(c), &p);
  return p;
}

std::string hex(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    char four[6];
    std::snprintf(four, sizeof four, "%04x ", static_cast<unsigned>(u));
    out += four;
  }
  return out;
}

class TypingOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_shown = g_x.start("-screen 0 1024x768x24 -br", ZV_XPROBE);
    if (!g_shown) return;
    // A program with its system directory: the toolkit's start installs
    // the beep then.
    static zvt::TempDir system("typing_system");
    zvt::env_set("ZVTYPING_DIRECTORY", system.path().c_str());
    static std::string program = "uitextcomponents_typing_screen_tests";
    static char* args[] = {program.data(), nullptr};
    int n = 1;
    ASSERT_EQ(_ui_initialize(&n, args, "ZvTyping", "zvtyping"), 0);
    g_toolkit = true;
    ASSERT_EQ(_ui_open_application("ZvTyping", "zvtyping"), 0);
  }
  static void TearDownTestSuite() {
    if (g_toolkit) _ui_terminate();
    g_x.stop();
  }
  void SetUp() override {
    if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    // A dialog of its own for each test: a name once made stays known.
    static int made = 0;
    name_ = "typing" + std::to_string(++made);
    const std::string text =
        "(Dialog " + name_ +
        " (Components (TextArea area) (InputPanel panel))\n"
        " (Resources (.Label \"Typing\") (.X_Pos 60) (.Y_Pos 60) (area.Columns 24) (area.Rows 2)"
        " (panel.Columns 24) (.Layout (Grid (Rows 1 1) (Cols 1) area panel))))\n";
    ASSERT_NE(_ui_mgr_create_device_from_string(name_.c_str(), name_.c_str(), text.c_str(), 0),
              DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_mgr_manage(name_.c_str()), 0);
    dialog_ = _ui_krn_global_device_hash_find(name_.c_str());
    ASSERT_NE(dialog_, DB_HANDLE_ERROR);
    area_ = db_subkey_by_name(dialog_, "area");
    panel_ = db_subkey_by_name(dialog_, "panel");
    ASSERT_TRUE(zvt::run_until_drawn(window_of(dialog_)));
  }
  void TearDown() override {
    if (dialog_ != DB_HANDLE_ERROR) {
      _ui_mgr_unmanage(name_.c_str());
      _ui_msg_destroy_dialog_resource(name_.c_str());
    }
    plat::present_flush();
    layout({"us"});
  }

  static void layout(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"setxkbmap"};
    argv.insert(argv.end(), args.begin(), args.end());
    const zvt::ChildResult r = zvt::run_child(argv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // A click into the component: the keys go there.
  static void focus(DBHandle c) {
    const POINT at = middle_on_screen(c);
    ASSERT_EQ(g_x.probe("click " + std::to_string(at.x) + " " + std::to_string(at.y) + " 1"), "ok");
  }

  std::string name_;
  DBHandle dialog_ = DB_HANDLE_ERROR, area_ = DB_HANDLE_ERROR, panel_ = DB_HANDLE_ERROR;
};

TEST_F(TypingOnScreen, EveryLayoutTypesItsCharactersIntoTextAreaAndInputPanel) {
  struct Case {
    const char* layout;
    std::vector<std::string> keys;
    std::u16string text;
  } cases[] = {
      {"de", {"adiaeresis", "odiaeresis", "udiaeresis", "ssharp", "ISO_Level3_Shift+e"}, u"äöüß€"},
      {"fr", {"ccedilla", "eacute", "egrave"}, u"çéè"},
      {"ru", {"Cyrillic_zhe", "Cyrillic_u", "Cyrillic_ka"}, u"жук"},
      {"de", {"dead_acute", "e"}, u"é"},
  };
  for (DBHandle c : {area_, panel_}) {
    std::u16string want;
    focus(c);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(c == area_ ? "TextArea " : "InputPanel ") + k.layout);
      layout({k.layout});
      ASSERT_TRUE(g_x.type(k.keys));
      want += k.text;
      EXPECT_TRUE(run_until([&] { return value(c) == want; })) << hex(value(c)) << "\nwant " << hex(want);
    }
  }
  EXPECT_EQ(value(area_), u"äöüß€çéèжукé");
}

// A TextArea that is full refuses the next character with the desktop's
// bell, rung on the X server; one that takes the character rings none.
TEST_F(TypingOnScreen, AFullTextAreaRingsTheBell) {
  ASSERT_EQ(_ui_krn_modify(area_, UI_max_len_Attr, 2, 0), 0);
  focus(area_);
  const std::string before = g_x.probe("bells");
  ASSERT_EQ(before.find("error"), std::string::npos) << before;
  ASSERT_TRUE(g_x.type({"a", "b"}));
  EXPECT_TRUE(run_until([&] { return value(area_) == u"ab"; })) << hex(value(area_));
  plat::present_flush();
  EXPECT_EQ(g_x.probe("bells"), before) << "no bell while the text fits";
  ASSERT_TRUE(g_x.type({"c"}));
  EXPECT_TRUE(run_until([&] {
    return g_x.probe("bells") == std::to_string(std::stoi(before) + 1);
  })) << g_x.probe("bells")
      << " after " << before;
  EXPECT_EQ(value(area_), u"ab");
}

}  // namespace
