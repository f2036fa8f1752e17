// The file and directory choosers and the file viewer as their callers
// see them, over a real directory tree: the lists the patterns make, the
// filter a typed pattern becomes, the questions of the flags (a name is
// never read as a format), the folder the process ends in, and the
// viewers' names. With windows the dialogs are driven by injected keys and
// pointer; without graphics by the actions those would push. The pattern
// match and the path texts are tested as text beside them.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../file_dialog_internal.h"
#include "coreservices/spath.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "on_screen.h"
#include "pubapi_fixture.h"
#include "script_steps.h"
#include "rtlcore/memmgr.h"
#include "plat/crtfile.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/hostile_files.h"
#include "testkit/permissions.h"
#include "testkit/tempdir.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiresources/instances.h"

using pubapi_tests::Mode;
using pubapi_tests::on_screen;
using pubapi_tests::window_of;

namespace chooser_tests {

// ---- the pattern match and the path texts --------------------------------------------------

struct MatchCase {
  const char16_t* name;
  const char16_t* pattern;
  bool matches;
};

TEST(FilePatterns, WildcardsMatchAsTheChoosersList) {
  const MatchCase cases[] = {
      {u"state.uis", u"*.UIS", true},       // case is folded
      {u"STATE.UIS", u"*.uis", true},
      {u"a", u"a*?", true},                 // a run after '*' counts as one '*'
      {u"ab", u"a*?", true},
      {u"abc", u"a?c*", true},
      {u"ac", u"a?c*", false},              // '?' takes exactly one character
      {u"a", u"a?", true},                  // after the name only '*' and '?' may be left
      {u"a", u"a?b", false},
      {u"", u"*", true},
      {u"x", u"", false},
      {u"part.prt", u"*.prt", true},
      {u"part.prt.1", u"*.prt", false},
      {u"\u00c4rger.txt", u"\u00e4*", true},  // beyond ASCII too
      {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*c", false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(pub::wildcard_match(c.name, c.pattern), c.matches)
        << pub::narrow(c.name) << " ~ " << pub::narrow(c.pattern);
  EXPECT_FALSE(pub::wildcard_match(u"STATE.UIS", u"*.uis", true)) << "exact";
}

TEST(FilePatterns, ListsSplitAtBlanksTabsNewlinesAndCommas) {
  EXPECT_EQ(pub::split_patterns(std::string_view(" *.prt,,*.asm\t a?c*\n")),
            (std::vector<std::string>{"*.prt", "*.asm", "a?c*"}));
  EXPECT_TRUE(pub::split_patterns(std::string_view(" ,\t")).empty());
  EXPECT_FALSE(pub::matches_patterns(u"a", {})) << "an empty list matches nothing";
  EXPECT_TRUE(pub::matches_patterns(u"b.ASM", {u"*.prt", u"*.asm"}));
}

struct PathCase {
  btkPathStyle style;
  const char* path;
  const char* drive;
  const char* directory;
  const char* last;
  const char* parent;
};

TEST(FilePatterns, PathsComeApartInEitherStyle) {
  const auto w = btkPathStyle::windows, n = btkPathStyle::native;
  const PathCase cases[] = {
      {w, "C:\\work\\part.prt", "c:", "\\work\\part.prt", "part.prt", "C:\\work"},
      {w, "c:/work/", "c:", "/work/", "work", "c:/"},
      {w, "c:", "c:", "\\", "", "c:\\"},
      {w, "\\\\server\\share\\dir\\f.txt", "\\\\server\\share", "\\dir\\f.txt", "f.txt",
       "\\\\server\\share\\dir"},
      {w, "//server/share", "\\\\server\\share", "\\", "", "//server/share\\"},
      {w, "\\\\server", "", "\\\\server", "server", "\\"},
      {w, "\\top", "", "\\top", "top", "\\"},
      {n, "/home/u/state.uis", "", "/home/u/state.uis", "state.uis", "/home/u"},
      {n, "/", "", "/", "", "/"},
      {n, "/home/", "", "/home/", "home", "/"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(pub::path_drive(c.path, c.style), c.drive) << c.path;
    EXPECT_EQ(pub::path_directory(c.path, c.style), c.directory) << c.path;
    EXPECT_EQ(pub::path_last_component(c.path, c.style), c.last) << c.path;
    EXPECT_EQ(pub::path_parent(c.path, c.style), c.parent) << c.path;
  }
  EXPECT_EQ(pub::path_resolve("c:\\work", "\\other\\x", w), "c:\\other\\x");
  EXPECT_EQ(pub::path_resolve("c:\\work", "d:y", w), "d:\\y");
  EXPECT_EQ(pub::path_resolve("c:\\work\\a", "..\\..\\..\\b", w), "c:\\b");
  EXPECT_EQ(pub::path_resolve("/work/a", "./b/../c", n), "/work/a/c");
  EXPECT_EQ(pub::path_resolve("/work", "/etc//x/", n), "/etc/x");
}

struct DriveCase {
  int type, media;
  const char* image;
};

TEST(FilePatterns, DriveItemsTakeTheirImageByTypeAndMedia) {
  const DriveCase cases[] = {
      {2, 2, "UI floppy device image"},    {2, 18, "UI floppy device image"},
      {2, 11, "UI removable device image"}, {2, 21, "UI removable device image"},
      {2, 1, "UI floppy 5.25 device image"}, {2, 22, "UI floppy 5.25 device image"},
      {2, 0, "UI removable device image"}, {2, 23, "UI removable device image"},
      {3, 0, "UI fixed device image"},     {4, 0, "UI remote device image"},
      {5, 0, "UI cdrom device image"},     {6, 0, "UI memory device image"},
  };
  for (const DriveCase& c : cases) EXPECT_STREQ(pub::drive_image(c.type, c.media), c.image) << c.type << "/" << c.media;
  EXPECT_EQ(pub::drive_image(1, 0), nullptr);
  EXPECT_EQ(pub::drive_label('C', false, "SYSTEM", "", ""), "C: SYSTEM");
  EXPECT_EQ(pub::drive_label('N', true, "", "srv", "parts"), "N: \\\\srv\\parts");
}

// ---- the dialogs -------------------------------------------------------------------------

constexpr const char* kFiles = "UI File Select Dialog";
constexpr const char* kDirs = "UI Dir Select Dialog";
constexpr const char* kBox = "UI Message Dialog";

using namespace pubapi_script;

void click_at(int x, int y) {
  plat::inject_mouse_move(x, y);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
}

// Presses a button: the pointer on it, or its Activate.
void press(const char* device, const char* button) {
  if (g_mode == Mode::windows) {
    const RECT r = on_screen(_ui_mgr_find_component(device, button));
    click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  } else {
    ui_push_action(device, button, UI_Activate_Action);
  }
}

void key(int vk, bool shift = false) {
  if (shift) plat::inject_key(VK_SHIFT, true);
  plat::inject_key(vk, true);
  plat::inject_key(vk, false);
  if (shift) plat::inject_key(VK_SHIFT, false);
}

std::u16string text_of(const char* device, const char* component, int attribute);

// Types the text into the chooser's name field over what it holds, then
// Enter: keys, or the value and the Activate they give.
void type_enter(const char* device, const std::string& text) {
  if (g_mode != Mode::windows) {
    ui_modify(device, "name", UI_value_Attr, pub::widen(text).c_str(), 0);
    ui_push_action(device, "name", UI_Activate_Action);
    return;
  }
  // Keys go where the focus is when they are pressed: the field's label's
  // mnemonic takes the focus there first when it lacks it. Then
  // everything in it is selected so that the typing replaces it.
  if (GetFocus() != window_of(_ui_mgr_find_component(device, "name"))) {
    const RECT r = on_screen(_ui_mgr_find_component(device, "name"));
    click_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    g_again = true;
    return;
  }
  key(VK_END);
  key(VK_HOME, true);
  for (char ch : text) {
    if (ch >= 'a' && ch <= 'z') key(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z') key(ch, true);
    else if (ch >= '0' && ch <= '9') key(ch);
    else if (ch == '.') key(VK_OEM_PERIOD);
    else if (ch == '/') key(VK_OEM_2);
    else if (ch == '?') key(VK_OEM_2, true);
    else if (ch == '*') key('8', true);
    else if (ch == '%') key('5', true);
    else if (ch == ' ') key(VK_SPACE);
    else if (ch == '_') key(VK_OEM_MINUS, true);
    else if (ch == '-') key(VK_OEM_MINUS);
    else if (ch == ',') key(VK_OEM_COMMA);
    else ADD_FAILURE() << "no key for " << ch;
  }
  key(VK_RETURN);
}

// Chooses the types menu's item above the one chosen: its label's mnemonic
// and the Up key, or the selection and the Select they give.
void choose_type_above(const char* device, const char* above) {
  if (g_mode != Mode::windows) {
    ui_modify(device, "types", UI_selected_names_Attr, 1, &above, 0);
    ui_push_action(device, "types", UI_Select_Action);
    return;
  }
  if (GetFocus() != window_of(_ui_mgr_find_component(device, "types"))) {
    plat::inject_key(VK_MENU, true);
    key('T');
    plat::inject_key(VK_MENU, false);
    g_again = true;
    return;
  }
  key(VK_UP);
}

// Double-clicks a folder of the list by its full path, or activates it.
void open_folder(const char* device, const std::string& path) {
  if (g_mode != Mode::windows) {
    const char* name = path.c_str();
    ui_modify(device, "dirs", UI_selected_names_Attr, 1, &name, 0);
    ui_push_action(device, "dirs", UI_Select_Action);
    ui_push_action(device, "dirs", UI_Activate_Action);
    return;
  }
  const DBHandle list = _ui_mgr_find_component(device, "dirs");
  const RECT r = on_screen(list);
  // The row under the pointer, asked of the list point by point.
  for (int y = 1; y < r.bottom - r.top; ++y) {
    POINT p{(r.right - r.left) / 2, y};
    char* name = nullptr;
    ui_do_operation(device, "dirs", UI_get_item_from_position_Op, &p, &name);
    const bool found = name != nullptr && path == name;
    freemem(name);
    if (found) {
      // The second press of a double click comes later than the first:
      // one step each.
      static bool second = false;
      click_at(r.left + p.x, r.top + y + 2);
      second = !second;
      g_again = second;
      return;
    }
  }
  ADD_FAILURE() << "no row for " << path;
}

std::vector<std::string> names_of(const char* device, const char* component) {
  int count = 0;
  char** names = nullptr;
  ui_inquire(device, component, UI_names_Attr, &count, &names, 0);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(names[i]);
  if (names != nullptr) ui_free(UI_names_Attr, count, &names, 0);
  return out;
}

std::u16string text_of(const char* device, const char* component, int attribute) {
  char16_t* value = nullptr;
  ui_inquire(device, component, attribute, &value, 0);
  std::u16string out = value != nullptr ? value : u"";
  if (value != nullptr) ui_free(attribute, &value, 0);
  return out;
}

bool managed(const char* device) {
  int there = 0, on = 0;
  ui_global_do_operation(UI_global_component_exist_Op, device, device, &there);
  if (there != 0) ui_do_operation(device, device, UI_dialog_managed_Op, &on);
  return on != 0;
}

// The files listed, the name field and what is up, as a log line.
void note_files() {
  std::string line;
  for (const auto& n : names_of(kFiles, "files")) line += n + "|";
  g_log.push_back(line + " name=" + pub::narrow(text_of(kFiles, "name", UI_value_Attr)));
}

void note_box() {
  g_log.push_back(managed(kBox) ? "box: " + pub::narrow(text_of(kBox, "message", UI_label_Attr)) + " / " +
                                      pub::narrow(text_of(kBox, kBox, UI_label_Attr))
                                : "no box");
}

std::string take(char* result) {
  std::string out = result != nullptr ? result : "(null)";
  freemem(result);
  return out;
}

class FileChooserTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam()));
    g_mode = GetParam();
    was_ = std::filesystem::current_path();
    for (const char* f : {"state.uis", "Other.UIS", "notes.txt", "a", "ab", "b.prt", "C.ASM", "%n%s.uis",
                          "Sub/inner.txt", "alpha/deep/x.prt"})
      tree_.write(f, "text\n");
    // A file and a folder whose names are no UTF-8: left out, and nothing else.
    tree_.write("bad\xff.prt", "text\n");
    std::filesystem::create_directory(tree_.file("dir\xfe"));
    root_ = tree_.path();
  }
  void TearDown() override { std::filesystem::current_path(was_); }
  static void TearDownTestSuite() {
    zvt::CaptureStd quiet(2);
    for (const char* d : {kFiles, kDirs, kBox}) ui_destroy_device(d);
  }
  std::string cwd() const { return std::filesystem::current_path().string(); }

  zvt::TempDir tree_{"chooser"};
  std::string root_;
  std::filesystem::path was_;
};

const char* const kPatterns[] = {"*.UIS", "*.prt,*.asm"};
const char16_t* const kLabels[] = {u"States", u"Parts"};

// The initial filter picks its type; typed patterns become the filter,
// joined by a comma and shown in the name field, and so does a type chosen
// from the menu; Cancel answers null.
TEST_P(FileChooserTest, PatternsFilterTheFilesAndTypedPatternsBecomeTheFilter) {
  zvt::CaptureStd capture(2);
  script({
      [] { note_files(); },
      [] { type_enter(kFiles, "*.UIS"); },
      [] { note_files(); },
      [] { type_enter(kFiles, "a*? b*"); },
      [] { note_files(); },
      [] { choose_type_above(kFiles, "0"); },
      [] { note_files(); },
      [] { press(kFiles, "cancel"); },
  });
  const std::string initial = root_ + "/x.txt";
  EXPECT_EQ(take(ui_file_select_dialog(u"Pick", 2, kPatterns, kLabels, "*.prt,*.asm", initial.c_str(), nullptr, 0)),
            "(null)")
      << capture.text();
  EXPECT_EQ(g_log, (std::vector<std::string>{"b.prt|C.ASM| name=x.txt", "%n%s.uis|Other.UIS|state.uis| name=*.UIS",
                                             "a|ab|b.prt| name=a*?,b*", "%n%s.uis|Other.UIS|state.uis| name=*.UIS"}))
      << capture.text();
  EXPECT_EQ(cwd(), was_.string()) << "cancelled: the directory stays";
}

// A folder of 100,000 files, of names in both cases: the chooser lists
// them all sorted without regard to case, and again after a new filter.
TEST_P(FileChooserTest, AHundredThousandFilesAreListedSorted) {
  if (GetParam() != Mode::none) GTEST_SKIP() << "the listing is the same in every display mode";
  constexpr int kCount = 100000;
  zvt::TempDir big("chooserbig");
  for (int i = 0; i < kCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 2 != 0 ? "/F%06d.TXT" : "/f%06d.txt", i);
    ASSERT_TRUE(plat::write_file((big.path() + name).c_str(), "")) << name;
  }
  static std::vector<std::vector<std::string>> seen;
  seen.clear();
  script({
      [] { seen.push_back(names_of(kFiles, "files")); },
      [] { type_enter(kFiles, "*7.*"); },
      [] { seen.push_back(names_of(kFiles, "files")); },
      [] { press(kFiles, "cancel"); },
  });
  zvt::CaptureStd capture(2);
  const std::string initial = big.path() + "/x.txt";
  const char* const all[] = {"*"};
  const char16_t* const all_label[] = {u"All"};
  EXPECT_EQ(take(ui_file_select_dialog(u"Pick", 1, all, all_label, "*", initial.c_str(), nullptr, 0)), "(null)")
      << capture.text();
  ASSERT_EQ(seen.size(), 2u) << capture.text();
  ASSERT_EQ(seen[0].size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 2 != 0 ? "F%06d.TXT" : "f%06d.txt", i);
    ASSERT_EQ(seen[0][static_cast<size_t>(i)], name) << i;
  }
  EXPECT_EQ(seen[1].size(), static_cast<size_t>(kCount / 10));
  EXPECT_EQ(seen[1].front(), "F000007.TXT");
  EXPECT_EQ(seen[1].back(), "F099997.TXT");
}

std::string g_long_list;

// Without types or a filter nothing is listed until a pattern is typed.
// The name field has the focus also when the dialog is shown again.
TEST_P(FileChooserTest, NoTypesAndNoFilterListNothing) {
  zvt::CaptureStd capture(2);
  static bool focused = false;
  focused = false;
  g_long_list.clear();
  std::string joined;
  // Typed key by key with windows: past a name buffer's 260 there.
  for (int i = 100; i < (GetParam() == Mode::windows ? 145 : 250); ++i) {
    g_long_list += "q" + std::to_string(i) + "* ";
    joined += "q" + std::to_string(i) + "*,";
  }
  g_long_list += "*.txt";
  joined += "*.txt";
  script({
      [] {
        note_files();
        focused = g_mode != Mode::windows || GetFocus() == window_of(_ui_mgr_find_component(kFiles, "name"));
      },
      [] { type_enter(kFiles, "*"); },
      [] { note_files(); },
      // A long list keeps its last pattern: the filter grows with it.
      [] { type_enter(kFiles, g_long_list); },
      [] { note_files(); },
      [] {
        if (g_mode == Mode::windows) {
          key(VK_ESCAPE);
        } else {
          ui_push_action(kFiles, kFiles, UI_Close_Action);
        }
      },
  });
  EXPECT_EQ(take(ui_file_select_dialog(nullptr, 0, nullptr, nullptr, nullptr, (root_ + "/n.txt").c_str(), nullptr,
                                       0)),
            "(null)")
      << capture.text();
  ASSERT_EQ(g_log.size(), 3U) << capture.text();
  EXPECT_EQ(g_log[0], " name=n.txt");
  EXPECT_EQ(g_log[1], "%n%s.uis|a|ab|b.prt|C.ASM|notes.txt|Other.UIS|state.uis| name=*");
  EXPECT_EQ(g_log[2], "notes.txt| name=" + joined);
  EXPECT_TRUE(focused);
}

// An existing file with flag 0x4 is asked about: No keeps the dialog, Yes
// answers the file; the name shows as it is, never as a format; the
// process then works in the file's folder.
TEST_P(FileChooserTest, ReplacingAsksFirstAndTheNameIsNoFormat) {
  zvt::CaptureStd capture(2);
  script({
      [] { type_enter(kFiles, "%n%s.uis"); },
      [] { note_box(); },
      [] { press(kBox, "no"); },
      [] { note_box(); },
      [] { type_enter(kFiles, "%n%s.uis"); },
      [] { press(kBox, "yes"); },
  });
  const std::string result = take(ui_file_select_dialog(u"Save As", 2, kPatterns, kLabels, nullptr,
                                                        (root_ + "/").c_str(), nullptr, UI_FILE_ASK_REPLACE));
  EXPECT_EQ(result, root_ + "/%n%s.uis") << capture.text();
  ASSERT_EQ(g_log.size(), 2U) << capture.text();
  EXPECT_EQ(g_log[0], "box: %n%s.uis already exists.\nDo you want to replace it ? / Save As");
  EXPECT_EQ(g_log[1], "no box");
  EXPECT_EQ(cwd(), root_);
}

// With flag 0x1 a missing initial file is not offered, and a missing file
// typed is an error and the dialog stays; a folder
// opened from the list lists its files, and the file chosen there leaves
// the process in that folder.
TEST_P(FileChooserTest, AMissingFileIsAnErrorAndFoldersOpen) {
  zvt::CaptureStd capture(2);
  static std::string sub;
  sub = root_ + "/Sub";
  script({
      [] { note_files(); },
      [] { type_enter(kFiles, "missing.txt"); },
      [] { note_box(); },
      [] { press(kBox, "ok"); },
      [] { open_folder(kFiles, sub); },
      [] {
        note_files();
        g_log.push_back(pub::narrow(text_of(kFiles, "dir", UI_label_Attr)));
      },
      [] { type_enter(kFiles, "inner.txt"); },
  });
  const std::string result = take(ui_file_select_dialog(u"Open", 1, kPatterns + 1, kLabels + 1, nullptr,
                                                        (root_ + "/gone.prt").c_str(), nullptr, UI_FILE_MUST_EXIST));
  EXPECT_EQ(result, sub + "/inner.txt") << capture.text();
  ASSERT_EQ(g_log.size(), 4U) << capture.text();
  EXPECT_EQ(g_log[0], "b.prt|C.ASM| name=*.prt,*.asm") << "a missing initial file is not offered";
  EXPECT_EQ(g_log[1], "box: missing.txt\nFile not found.\nPlease verify the correct file name was given / Open");
  EXPECT_EQ(g_log[2], " name=missing.txt") << "no parts in Sub, and the name stays";
  EXPECT_EQ(g_log[3], sub);
  EXPECT_EQ(cwd(), sub);
}

// A name that is not in the folder but along the search path takes the
// dialog to the folder that holds it, with the first type that lists it.
TEST_P(FileChooserTest, ANameAlongTheSearchPathIsFound) {
  zvt::CaptureStd capture(2);
  const std::u16string deep = pub::widen(root_ + "/alpha/deep/");
  ASSERT_EQ(zel_search_component_set(u"CHOOSER_TEST_PATH", deep.c_str(), SEARCH_KIND_DIR, nullptr), 1);
  script({
      [] { type_enter(kFiles, "x.prt"); },
      [] {
        note_files();
        g_log.push_back(pub::narrow(text_of(kFiles, "dir", UI_label_Attr)));
        int count = 0;
        char** type = nullptr;
        ui_inquire(kFiles, "types", UI_selected_names_Attr, &count, &type, 0);
        g_log.push_back(count == 1 ? type[0] : "none");
        if (type != nullptr) ui_free(UI_selected_names_Attr, count, &type, 0);
      },
      [] { type_enter(kFiles, "x.prt"); },
  });
  const std::string result = take(ui_file_select_dialog(u"Open", 2, kPatterns, kLabels, "*.UIS", (root_ + "/").c_str(),
                                                        "CHOOSER_TEST_PATH", UI_FILE_MUST_EXIST));
  zel_search_component_set(u"CHOOSER_TEST_PATH", u"", SEARCH_KIND_DIR, nullptr);
  EXPECT_EQ(result, root_ + "/alpha/deep/x.prt") << capture.text();
  EXPECT_EQ(g_log, (std::vector<std::string>{"x.prt| name=x.prt", root_ + "/alpha/deep", "1"}));
}

// The directory chooser stays silently on a missing folder without flags,
// answers an existing one (the process then works there) and keeps the
// current directory with flag 0x8.
TEST_P(FileChooserTest, TheDirectoryChooserStaysOnAMissingFolder) {
  zvt::CaptureStd capture(2);
  static std::string root;
  root = root_;
  script({
      [] { type_enter(kDirs, "missing"); },
      [] {
        note_box();
        g_log.push_back(managed(kDirs) ? "open" : "closed");
      },
      [] { type_enter(kDirs, root + "/alpha"); },
  });
  EXPECT_EQ(take(ui_dir_select_dialog(u"Folder", (root_ + "/missing").c_str(), 0)), root_ + "/alpha")
      << capture.text();
  EXPECT_EQ(g_log, (std::vector<std::string>{"no box", "open"}));
  EXPECT_EQ(cwd(), root_ + "/alpha");

  // The folder list shows the levels down to the current one and its
  // subfolders; flag 0x8 leaves the process where it was.
  std::filesystem::current_path(root_);
  script({
      [] {
        for (const auto& n : names_of(kDirs, "dirs")) g_log.push_back(n);
        g_log.push_back(pub::narrow(text_of(kDirs, "name", UI_value_Attr)));
      },
      [] { press(kDirs, "ok"); },
  });
  EXPECT_EQ(take(ui_dir_select_dialog(nullptr, (root_ + "/alpha").c_str(), UI_FILE_KEEP_CWD)), root_ + "/alpha")
      << capture.text();
  ASSERT_GE(g_log.size(), 3U);
  EXPECT_EQ(g_log[0], "/");
  EXPECT_EQ(g_log[g_log.size() - 3], root_ + "/alpha");
  EXPECT_EQ(g_log[g_log.size() - 2], root_ + "/alpha/deep");
  EXPECT_EQ(g_log.back(), root_ + "/alpha");
  EXPECT_EQ(cwd(), root_);
}

// With flag 0x2 a missing folder is asked about and answered without
// being made; a file is no folder.
TEST_P(FileChooserTest, TheDirectoryChooserAsksBeforeAMissingFolder) {
  zvt::CaptureStd capture(2);
  script({
      [] { type_enter(kDirs, "notes.txt"); },
      [] { note_box(); },
      [] { press(kBox, "ok"); },
      [] { type_enter(kDirs, "new_folder"); },
      [] { note_box(); },
      [] { press(kBox, "yes"); },
  });
  EXPECT_EQ(take(ui_dir_select_dialog(u"Where", (root_ + "/").c_str(), UI_FILE_ASK_CREATE)), root_ + "/new_folder")
      << capture.text();
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "box: notes.txt is not a directory / Where",
                       "box: Cannot find the directory new_folder.\nDo you want to create a new directory ? / Where"}));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/new_folder")) << "the caller makes it";
}

// Each viewer is a dialog of its own under the first free number; a file
// that cannot be read makes none.
TEST_P(FileChooserTest, ViewersTakeTheFirstFreeNumber) {
  zvt::CaptureStd capture(2);
  tree_.write("view.txt", "first line\nsecond line\n");
  ASSERT_EQ(_ui_file_view_dialog(tree_.file("view.txt").c_str(), 5, 30, 1), 0) << capture.text();
  ASSERT_EQ(_ui_file_view_dialog(tree_.file("view.txt").c_str(), 5, 30, 0), 0) << capture.text();
  EXPECT_TRUE(managed("ui_file_dlg_1"));
  EXPECT_TRUE(managed("ui_file_dlg_2"));
  char* shown = nullptr;
  ui_inquire("ui_file_dlg_2", "textarea", UI_string_Attr, &shown, 0);
  EXPECT_STREQ(shown, "first line\nsecond line\n");
  ui_free(UI_string_Attr, &shown, 0);
  EXPECT_EQ(pub::narrow(text_of("ui_file_dlg_1", "ui_file_dlg_1", UI_label_Attr)), tree_.file("view.txt"));

  // The first one closed from its frame: its number is free again.
  ui_push_action("ui_file_dlg_1", "ui_file_dlg_1", UI_Close_Action);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_FALSE(managed("ui_file_dlg_1"));
  std::vector<std::string> unreadable = {tree_.file("Sub"), tree_.file("nothing.txt")};
  if (zvt::permissions_hold()) {
    tree_.write("locked.txt", "secret\n");
    std::filesystem::permissions(tree_.file("locked.txt"), std::filesystem::perms::none);
    unreadable.push_back(tree_.file("locked.txt"));
  }
  for (const auto& path : unreadable) EXPECT_EQ(_ui_file_view_dialog(path.c_str(), 5, 30, 0), -1) << path;
  EXPECT_FALSE(managed("ui_file_dlg_1"));
  // A file over the viewer's 16 MiB is refused unread; what is no file, or
  // too big for the layer, too, each with its reason.
  zvt::TempDir hostile("viewhostile");
  {
    const std::string big = hostile.file("big.txt");
    ASSERT_EQ(zvt::run_child({"truncate", "-s", std::to_string((16 << 20) + 1), big}).exit_code, 0);
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_file_view_dialog(big.c_str(), 5, 30, 0), -1);
    EXPECT_NE(err.text().find("File '" + big + "' holds more than 16777216 bytes"), std::string::npos) << err.text();
  }
  zvt::for_each_hostile_file(hostile.path(), [&](const zvt::HostileFile& row, const std::string& path) {
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_file_view_dialog(path.c_str(), 5, 30, 0), -1) << path;
    EXPECT_NE(err.text().find("File '" + path + "'" + row.refusal()), std::string::npos) << err.text();
  });
  EXPECT_FALSE(managed("ui_file_dlg_1"));
  ASSERT_EQ(_ui_file_view_dialog(tree_.file("view.txt").c_str(), 5, 30, 0), 0) << capture.text();
  EXPECT_TRUE(managed("ui_file_dlg_1"));
  EXPECT_FALSE(managed("ui_file_dlg_3"));
  ui_destroy_device("ui_file_dlg_1");
  ui_destroy_device("ui_file_dlg_2");
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, FileChooserTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, FileChooserTest, ::testing::Values(Mode::windows));

}  // namespace chooser_tests
