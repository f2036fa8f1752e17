// Ghost sessions through the rows the public layer installs: a recording
// run writes its records into the output trail and its ghost files into a
// scratch directory; a playback run reads the lines back as the trail
// player offers them and makes the same calls.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../ghost_internal.h"
#include "plat/file.h"
#include "plat/sysinfo.h"
#include "pubapi_fixture.h"
#include "rtlcore/memmgr.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/respath.h"
#include "uiresources/trail.h"
#include "uistyles/images.h"
#include "uitree/graph.h"

using pubapi_tests::Mode;

namespace {

// Drives real public calls and compares the exact record text they leave, then hands such text
// back line by line and checks the state it produces. The option words, the ghost folder and the
// captured trail text live in function-local statics, because the hooks that use them are plain
// functions with no context argument. The fixture installs those hooks before a test body runs,
// and a test then picks its run with run_with, often more than once to go from recording to
// playback. Captured text passes through trail_lines and ghost_lines and goes back in through
// offer. A refused record still returns 0 from offer, so replay failures are looked for in the
// text on stderr.
std::string& ghost_option() {
  static std::string value;
  return value;
}
std::string& ghost_dir() {
  static std::string value;
  return value;
}

// Answers the library's environment lookups for the tests. Names not listed are reported as unset.
// The pointers for the option and the folder point into the static strings, so they hold only
// until those strings are next assigned.
const char* options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  if (n == "UI_GHOST") return ghost_option().c_str();
  if (n == "UI_GHOST_DIR") return ghost_dir().c_str();
  return nullptr;
}

std::u16string& trail_text() {
  static std::u16string text;
  return text;
}

// Appends, because one logical line may arrive in several pieces and a test reads the whole run's
// text at the end.
int capture_trail(const WCHAR* text) {
  trail_text() += text;
  return 0;
}

// Both conversions go unit by unit with no decoding, so they are exact for ASCII text alone, which
// is what the records in these tests hold.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The logical lines of the text the trail was given, continuations joined
// as the trail reader joins them.
std::vector<std::string> trail_lines() {
  std::vector<std::string> lines;
  std::string line;
  for (char c : narrow(trail_text())) {
    line += c;
    // A line is complete only at its newline, so text after the last newline is not returned.
    if (c != '\n') continue;
    // The newline is already in the line, so the backslash is looked for one place before it.
    // "ab\" followed by "cd" loses the backslash and the newline and comes out as the single line
    // "abcd".
    if (line.size() >= 2 && line[line.size() - 2] == '\\') {
      line.resize(line.size() - 2);
      continue;
    }
    line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

// The ghost records among them.
std::vector<std::string> ghost_lines() {
  std::vector<std::string> out;
  for (const std::string& l : trail_lines()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
    // record that merely contains the words further on is not taken.
    if (l.rfind("~ Ghost", 0) == 0) out.push_back(l);
  }
  return out;
}

// The result tells who owns the line: -1 leaves it to the trail player, 0 means the ghost layer
// took it, even if it then could not replay it. The upcall table is fetched anew on each call.
int offer(const std::string& line) { return ui_playback_upcalls_current().ghost_offer_line(wide(line).c_str()); }

// Every test runs once per display mode given at the end of the file, apart from those that skip
// themselves outside Mode::none.
class GhostTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper returns from that helper alone, so the wrapper is needed
    // to stop here when the start fails.
    ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam()));
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    ui_platform_upcalls_install(p);
    ghost_dir() = dir_.path();
    before_ = _ui_trail_set_output_writer(capture_trail);
    // Cleared after the writer is in place, so a test's first record is the first thing in the
    // text.
    trail_text().clear();
  }
  void TearDown() override {
    // The list may name a device that was never made, as when a test registers it ahead of the
    // callback that creates it, so complaints about destroying it are kept out of the test output.
    zvt::CaptureStd quiet(2);
    for (const std::string& d : devices_) ui_destroy_device(d.c_str());
    // The words are emptied before the run is forgotten, so whatever reads the option next finds
    // no run asked for.
    ghost_option() = "";
    ghost::forget_run();
    _ui_trail_set_output_writer(before_);
  }
  // Starts a run with the option's value.
  void run_with(const char* words) {
    // The words are read once and the decision is kept, so a new value has no effect until the
    // earlier run is forgotten. This also restarts the numbering of the ghost files at 1.
    ghost::forget_run();
    ghost_option() = words;
  }
  // A dialog "name" with a Label "lb" from a resource text.
  void dialog(const std::string& name, int style = 1) {
    // For "gd" the text begins "(Dialog gd (Components (Label lb))", and the resource is named
    // "gd.res" below. Both show up in the records, so changing the format here changes what the
    // tests expect.
    const std::string text = "(Dialog " + name + " (Components (Label lb)) (Resources (.DialogStyle " +
                             std::to_string(style) + ") (.Layout (Grid (Rows 1) (Cols 1) lb))))";
    zvt::CaptureStd capture(2);
    // On failure this leaves the helper but not the test, which is why callers wrap dialog in
    // ASSERT_NO_FATAL_FAILURE. The device is listed for destruction only once it exists.
    ASSERT_EQ(ui_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str()), 0)
        << capture.text();
    devices_.push_back(name);
  }
  // Returns "(none)" when the inquiry fails or gives no text, so that a missing device or
  // component is not mistaken for a label that is merely empty, which several tests expect.
  std::string label(const std::string& device) {
    char16_t* text = nullptr;
    if (ui_inquire(device.c_str(), "lb", UI_label_Attr, &text, 0) != 0 || text == nullptr) return "(none)";
    // The text has to be copied before ui_free releases it.
    std::string out = narrow(text);
    ui_free(UI_label_Attr, &text, 0);
    return out;
  }

  // Built with the test object, before SetUp, which hands its path to the ghost layer. It holds
  // both the recorded copies and the files looked for in playback, so one test can do both runs.
  zvt::TempDir dir_{"ghost"};
  std::vector<std::string> devices_;
  // The writer found in place at SetUp, given back in TearDown so that later output does not land
  // in the captured text.
  ui_trail_writer_fn before_ = nullptr;
};

TEST_P(GhostTest, TheOptionsWordsDecideTheRun) {
  struct Case {
    const char* words;
    int recording;
    int playing;
  };
  // Case does not matter and play wins over rec, so "REC Play" expects recording 0 and playing 1.
  // The word trail alone starts no run.
  const Case cases[] = {
      {"", 0, 0}, {"rec", 1, 0}, {"record", 1, 0}, {"REC Play", 0, 1}, {"play exit", 0, 1}, {"trail", 0, 0},
  };
  for (const Case& c : cases) {
    run_with(c.words);
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(uig_ghost_recording(), c.recording) << c.words;
    EXPECT_EQ(uig_ghost_playing(), c.playing) << c.words;
    if (c.playing == 0) {
      // Outside a playback run every line is the trail player's.
      EXPECT_EQ(offer("~ GhostManage `a`"), -1) << c.words;
      EXPECT_EQ(offer("! a comment"), -1) << c.words;
      EXPECT_EQ(uig_ghost_replay_value("a", ".res"), nullptr) << c.words;
    }
  }
}

TEST_P(GhostTest, DeviceCallsAreRecordedWithTheResourceTheyRead) {
  run_with("rec");
  ASSERT_NO_FATAL_FAILURE(dialog("gd"));
  ASSERT_EQ(ui_manage_device("gd"), 0);
  ASSERT_EQ(ui_unmanage_device("gd"), 0);
  // Activating an unmanaged device manages it first.
  ASSERT_EQ(ui_activate_device("gd"), 0);
  ASSERT_EQ(ui_destroy_device("gd"), 0);
  // The test has destroyed its device itself, so TearDown has nothing left to do for it.
  devices_.clear();
  // Five calls give seven records: the creation writes a File record before its own, and the
  // activation writes a Manage first. The File record must come before the Create, so that in
  // playback the copy is registered by the time the creation looks for its resource.
  const std::vector<std::string> expected = {
      "~ GhostFile `gd.res` `.res` `ghost000001.res`",
      "~ GhostCreate `gd` `gd.res`",
      "~ GhostManage `gd`",
      "~ GhostUnmanage `gd`",
      "~ GhostManage `gd`",
      "~ GhostActivate `gd`",
      "~ GhostDestroy `gd`",
  };
  EXPECT_EQ(ghost_lines(), expected) << narrow(trail_text());
  // A result of 0 means the copy starts with the resource text the dialog helper passed in,
  // although that text came from memory and not from a file.
  EXPECT_EQ(dir_.read("ghost000001.res").rfind("(Dialog gd ", 0), 0u);
}

TEST_P(GhostTest, AResourceFileReadFromDiskIsCopied) {
  zvt::TempDir files("ghostres");
  const std::string text = "(Dialog dk (Components (Label lb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) lb))))";
  files.write("disk.res", text);
  run_with("rec");
  const std::string name = files.file("disk.res");
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device("dk", name.c_str()), 0) << capture.text();
  // Listed by hand, because this device is not made through the dialog helper.
  devices_.push_back("dk");
  // The search reads the file by its name without the extension.
  const std::string base = name.substr(0, name.size() - 4);
  // The two records carry different names for one file: File has the name the search used, Create
  // has the name the caller passed, extension included.
  const std::vector<std::string> expected = {
      "~ GhostFile `" + base + "` `.res` `ghost000001.res`",
      "~ GhostCreate `dk` `" + name + "`",
  };
  EXPECT_EQ(ghost_lines(), expected) << narrow(trail_text());
  EXPECT_EQ(dir_.read("ghost000001.res"), text);
}

TEST_P(GhostTest, AFileIsCopiedOncePerLength) {
  run_with("rec");
  const char first[] = "(Dialog x)";
  const char longer[] = "(Dialog x )";
  // The last argument is the length without the terminating null: 10 for "(Dialog x)", 11 with the
  // extra space.
  uig_ghost_record_file(UI_GHOST_FILE, "x", ".res", first, 10);
  uig_ghost_record_file(UI_GHOST_FILE, "x", ".res", first, 10);
  uig_ghost_record_file(UI_GHOST_FILE, "x", ".res", longer, 11);
  // A library's copy is kept under its own extension.
  uig_ghost_record_file(UI_GHOST_LIBRARY_FILE, "x", ".res", first, 10);
  // Nothing to copy, or an extension no file name may carry.
  uig_ghost_record_file(UI_GHOST_FILE, "y", ".res", first, 0);
  uig_ghost_record_file(UI_GHOST_FILE, "z", "/../p", first, 10);
  // Six calls leave three records. The repeat with length 10 adds nothing, while length 11 gets a
  // new copy under the same name. The library's file is written with .crc although .res was passed
  // in, and takes its number from the same counter.
  const std::vector<std::string> expected = {
      "~ GhostFile `x` `.res` `ghost000001.res`",
      "~ GhostFile `x` `.res` `ghost000002.res`",
      "~ GhostFile `x` `.crc` `ghost000003.crc`",
  };
  EXPECT_EQ(ghost_lines(), expected);
  EXPECT_EQ(dir_.read("ghost000001.res"), first);
  EXPECT_EQ(dir_.read("ghost000002.res"), longer);
  EXPECT_EQ(dir_.read("ghost000003.crc"), first);
}

// A hundred thousand files: each File record played back registers its
// copy, found again by the file's name, a second one of a name is refused;
// recorded, each file is copied once, numbered in the order it was read.
TEST_P(GhostTest, AHundredThousandFilesPlayBackAndRecordEachOnce) {
  if (GetParam() != Mode::none) GTEST_SKIP() << "the files are the same in every display mode";
  constexpr int kFiles = 100000;
  auto line = [](int i) {
    char text[96];
    // The number is padded to six digits, so 5 gives ghost000005.res and the largest, 100000,
    // still fits. The same text serves as playback input and as the expected output of recording,
    // so the two halves check the same format.
    std::snprintf(text, sizeof text, "~ GhostFile `f%d` `.res` `ghost%06d.res`", i, i);
    return std::string(text);
  };
  run_with("play");
  // None of these copies exists in the folder: registering a File record and looking it up work on
  // names alone.
  for (int i = 1; i <= kFiles; ++i) ASSERT_EQ(offer(line(i)), 0) << i;
  EXPECT_EQ(_ui_ghost_files().size(), static_cast<size_t>(kFiles));
  for (int i = 1; i <= kFiles; ++i) {
    char copy[32];
    std::snprintf(copy, sizeof copy, "/ghost%06d.res", i);
    const std::string name = "f" + std::to_string(i);
    const char* found = uig_ghost_replay_value(name.c_str(), ".res");
    // Checked before the comparison below, because a std::string must not be built from a null
    // pointer.
    ASSERT_NE(found, nullptr) << name;
    ASSERT_EQ(std::string(found), dir_.path() + copy) << name;
  }
  {
    zvt::CaptureStd capture(2);
    // File 50000 is already registered. The record is consumed with 0 and reported on stderr, and
    // the count below shows that nothing was added.
    EXPECT_EQ(offer(line(kFiles / 2)), 0);
    EXPECT_NE(capture.text().find("Unable to replay"), std::string::npos);
  }
  EXPECT_EQ(_ui_ghost_files().size(), static_cast<size_t>(kFiles));

  // Each recorded copy is a file written: fewer of them make the point.
  constexpr int kRecorded = kFiles / 5;
  run_with("rec");
  // The second round repeats the same names and lengths, so it must add neither records nor
  // numbers.
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= kRecorded; ++i) {
      const std::string name = "f" + std::to_string(i);
      uig_ghost_record_file(UI_GHOST_FILE, name.c_str(), ".res", "x", 1);
    }
  }
  const std::vector<std::string> lines = ghost_lines();
  // The captured text was not cleared after the playback half, so this count also shows that
  // playback wrote no ghost records of its own.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kRecorded));
  for (int i = 1; i <= kRecorded; ++i) ASSERT_EQ(lines[static_cast<size_t>(i - 1)], line(i));
  // The last copy's number is kRecorded, 100000 / 5 = 20000. The name is written out here and has
  // to follow if either constant changes.
  EXPECT_EQ(dir_.read("ghost020000.res"), "x");
}

TEST_P(GhostTest, AttributesAndOperationsAreRecordedByTheirTypes) {
  // Made before recording starts, so that no File or Create record stands in front of the ones
  // under test.
  ASSERT_NO_FATAL_FAILURE(dialog("md"));
  run_with("rec");
  // One call with two attributes gives two Modify records, in the order of the list. The closing 0
  // ends the list and is not recorded.
  ASSERT_EQ(ui_modify("md", "lb", UI_label_Attr, u"a `quoted` one", UI_sensitive_Attr, 0, 0), 0);
  ASSERT_EQ(ui_do_operation("md", "md", UI_raise_dialog_Op), 0);
  // Of the global attributes only the few an application's look hangs on.
  ASSERT_EQ(ui_global_modify(UI_dialog_top_offset_Attr, 3, 0), 0);
  ASSERT_EQ(ui_global_modify(UI_idle_delay_Attr, 7, 0), 0);
  const std::vector<std::string> lines = ghost_lines();
  // The four lines are two for the modify, one for the operation and one for the top offset. The
  // idle delay was set successfully but leaves no record.
  ASSERT_EQ(lines.size(), 4u) << narrow(trail_text());
  // A backquote delimits text in a record, so one inside the value is written with a backslash
  // before it. The number after the attribute's name selects the attribute, and the value's form
  // follows its type: quoted text here, a bare 0 for the next one.
  EXPECT_EQ(lines[0], "~ GhostModify `md` `lb` `Label` 2 `a \\`quoted\\` one`");
  EXPECT_EQ(lines[1], "~ GhostModify `md` `lb` `Sensitive` 5 0");
  EXPECT_EQ(lines[2], "~ GhostExecute `md` `md` `raise_dialog` 2009");
  EXPECT_EQ(lines[3], "~ GhostGlobalModify 4009 3");
}

// A node's description travels as flag and value pairs.
TEST_P(GhostTest, AnOperationsFlagListIsRecordedAndReplayed) {
  const char text[] = "(Dialog td (Components (Tree tr)) (Resources (.Layout (Grid (Rows 1) (Cols 1) tr))))";
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device_from_string("td", "td.res", text), 0) << capture.text();
  devices_.push_back("td");
  run_with("rec");
  ui_tree_ntype_t type{};
  type.name = "ty";
  type.help = u"a type";
  type.collapsed_image = "shut";
  type.flags = 1 | 0x10;
  ASSERT_EQ(ui_do_operation("td", "tr", UI_tree_nodetype_add_Op, &type), 0) << capture.text();
  // After the node type come pairs whose value type depends on the flag: 2 takes text and 128
  // takes an integer. A flag of 0 ends the list.
  ASSERT_EQ(ui_do_operation("td", "tr", UI_tree_node_add_Op, "r", u"Root", nullptr, "ty", 2, u"tip", 128, 1, 0), 0)
      << capture.text();
  const std::vector<std::string> lines = ghost_lines();
  ASSERT_EQ(lines.size(), 2u) << narrow(trail_text());
  // The flags 1 | 0x10 appear as 17.
  EXPECT_EQ(lines[0], "~ GhostExecute `td` `tr` `tree_nodetype_add` 2139 `ty` 17 `a type` `shut`");
  // The null argument between `Root` and `ty` is written as an empty pair of backquotes, so the
  // arguments after it keep their positions. The final 0 is the end of the flag list.
  EXPECT_EQ(lines[1], "~ GhostExecute `td` `tr` `tree_node_add` 2029 `r` `Root` `` `ty` 2 `tip` 128 1 0");
  // The node goes before the type it was made with. The lines to replay were taken above, so
  // nothing these two calls record is played back.
  ASSERT_EQ(ui_do_operation("td", "tr", UI_tree_node_delete_Op, "r"), 0);
  ASSERT_EQ(ui_do_operation("td", "tr", UI_tree_nodetype_delete_Op, &type), 0);

  run_with("play");
  for (const std::string& line : lines) EXPECT_EQ(offer(line), 0);
  int exists = 0;
  // Both records are checked by their effect: the type must exist again, and the node must give
  // back its label, asked for with flag 1.
  ASSERT_EQ(ui_do_operation("td", "tr", UI_tree_nodetype_exist_Op, "ty", &exists), 0);
  EXPECT_EQ(exists, 1);
  const char16_t* label = nullptr;
  ASSERT_EQ(ui_do_operation("td", "tr", UI_tree_node_inquire_Op, "r", 1, &label, 0), 0) << capture.text();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(narrow(label), "Root");
  EXPECT_EQ(capture.text().find("Unable to replay"), std::string::npos) << capture.text();
}

// A copy is written by the row of the class it is copied into: with an
// attribute list into a Layout, with a place into a ToolBar.
TEST_P(GhostTest, ACopyIsRecordedByTheRowOfItsClass) {
  const char text[] =
      "(Dialog cd (Components (Label lb) (SubLayout ly) (SubToolBar tb)) (Resources (lb.Label \"copied\") "
      "(.Layout (Grid (Rows 1 1 1) (Cols 1) lb ly tb))))\n"
      "(Layout ly (Components (Label in)) (Resources (.Layout (Grid (Rows 1) (Cols 1) in))))\n"
      "(ToolBar tb (Components (PushButton pb)) (Resources (pb.Label \"pressed\")))";
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device_from_string("cd", "cd.res", text), 0) << capture.text();
  devices_.push_back("cd");
  run_with("rec");
  // The Layout takes a list of attributes closed by 0, the ToolBar call below a place and no
  // closing 0. The same operation id thus has two argument shapes, and the recorder must choose by
  // the class of the target.
  ASSERT_EQ(ui_do_operation("cd", "ly", UI_copy_component_Op, "cd", "lb", "lb2", UI_copy_actions_Attr, 1, 0), 0)
      << capture.text();
  ASSERT_EQ(ui_do_operation("cd", "tb", UI_copy_component_Op, "cd", "pb", 1, "pb", "pb2"), 0) << capture.text();
  const std::vector<std::string> lines = ghost_lines();
  ASSERT_EQ(lines.size(), 2u) << narrow(trail_text());
  // An attribute inside an operation is written as name, number and value, and the list's closing
  // 0 is kept, since the replayed call needs it to know where the list ends.
  EXPECT_EQ(lines[0], "~ GhostExecute `cd` `ly` `copy_component` 2087 `cd` `lb` `lb2` `_CopyActions` " +
                          std::to_string(UI_copy_actions_Attr) + " 1 0");
  EXPECT_EQ(lines[1], "~ GhostExecute `cd` `tb` `copy_component` 2087 `cd` `pb` 1 `pb` `pb2`");
  // The copies must be gone before playback, or finding lb2 and pb2 afterwards would prove
  // nothing.
  ASSERT_EQ(ui_do_operation("cd", "ly", UI_delete_component_Op, "lb2"), 0) << capture.text();
  ASSERT_EQ(ui_do_operation("cd", "tb", UI_delete_component_Op, "pb2"), 0) << capture.text();

  run_with("play");
  for (const std::string& line : lines) EXPECT_EQ(offer(line), 0);
  for (const char* copy : {"lb2", "pb2"}) {
    char16_t* label = nullptr;
    EXPECT_EQ(ui_inquire("cd", copy, UI_label_Attr, &label, 0), 0) << copy << capture.text();
    // The copies carry the labels of their sources, lb's "copied" and pb's "pressed", so this also
    // shows that each was copied from the right component.
    EXPECT_EQ(narrow(label != nullptr ? label : u""), std::string(copy) == "lb2" ? "copied" : "pressed");
    ui_free(UI_label_Attr, &label, 0);
  }
  EXPECT_EQ(capture.text().find("Unable to replay"), std::string::npos) << capture.text();
}

// Naming a placeholder's resource puts another component in its place:
// the change that does so is recorded all the same, under the names it
// was made with.
TEST_P(GhostTest, FillingAPlaceholderIsRecordedAndReplayed) {
  // Resource files are looked for in the current folder too (a program's
  // start makes the table of search paths; the fixture's does not).
  if (_ui_search_path_count() == 0) {
    ASSERT_EQ(_ui_search_path_init(), 0);
  }
  char before[4096] = "";
  ASSERT_NE(GetCurrentDirectoryA(sizeof before, before), 0u);
  ASSERT_NE(SetCurrentDirectoryA(dir_.path().c_str()), FALSE);
  // Puts the old folder back on every way out, including an assertion that returns early. It also
  // runs before the fixture removes the scratch directory, which would otherwise still be the
  // current folder.
  struct Back {
    const char* to;
    ~Back() { SetCurrentDirectoryA(to); }
  } back{before};
  // A bare name, so that the recorded text does not depend on where the scratch directory lies.
  const std::string parts = "parts.res";
  dir_.write("parts.res",
             "(Layout panel (Components (PushButton go)) (Resources (go.Label \"Go\") "
             "(.Layout (Grid (Rows 1) (Cols 1) go))))\n");
  const char text[] =
      "(Dialog hd (Components (PHolder ph)) (Resources (.DialogStyle 1) (.Layout (Grid (Rows 1) (Cols 1) ph))))";
  zvt::CaptureStd capture(2);
  // Used twice, before recording and again before playback, so both runs start from the same
  // managed dialog with an unfilled placeholder.
  const auto make = [&] {
    ASSERT_EQ(ui_create_device_from_string("hd", "hd.res", text), 0) << capture.text();
    ASSERT_EQ(ui_manage_device("hd"), 0) << capture.text();
  };
  ASSERT_NO_FATAL_FAILURE(make());
  devices_.push_back("hd");
  run_with("rec");
  ASSERT_EQ(ui_modify("hd", "ph", UI_file_name_Attr, parts.c_str(), UI_res_name_Attr, "panel", 0), 0)
      << capture.text();
  char16_t* label = nullptr;
  // The component go exists only in the panel from parts.res, so finding it in hd proves that the
  // placeholder was replaced.
  ASSERT_EQ(ui_inquire("hd", "go", UI_label_Attr, &label, 0), 0) << "the placeholder was filled\n" << capture.text();
  ui_free(UI_label_Attr, &label, 0);
  std::vector<std::string> modified;
  // Only the Modify records are compared. Both must still say `ph`, although the second of the two
  // changes is the one that names the resource to put there.
  for (const std::string& line : ghost_lines())
    if (line.rfind("~ GhostModify", 0) == 0) modified.push_back(line);
  ASSERT_EQ(modified.size(), 2u) << narrow(trail_text());
  EXPECT_EQ(modified[0], "~ GhostModify `hd` `ph` `FileName` " + std::to_string(UI_file_name_Attr) + " `" + parts + "`");
  EXPECT_EQ(modified[1], "~ GhostModify `hd` `ph` `ResName` " + std::to_string(UI_res_name_Attr) + " `panel`");
  const std::vector<std::string> lines = trail_lines();
  // Ends the recording before the dialog is destroyed and built afresh, so the filled one cannot
  // satisfy the check after playback.
  run_with("");
  ASSERT_EQ(ui_destroy_device("hd"), 0);
  ASSERT_NO_FATAL_FAILURE(make());

  run_with("play");
  // The results are not checked, because these are all the trail's lines and some may belong to
  // the trail player. The filled placeholder and the absence of complaints decide the test.
  for (const std::string& line : lines) offer(line);
  EXPECT_EQ(ui_inquire("hd", "go", UI_label_Attr, &label, 0), 0) << "filled again\n" << capture.text();
  EXPECT_EQ(narrow(label != nullptr ? label : u""), "Go");
  ui_free(UI_label_Attr, &label, 0);
  EXPECT_EQ(capture.text().find("Unable to replay"), std::string::npos) << capture.text();
}

// The text searches are written without what they found (the call's own
// answer), and replayed with a place for it.
TEST_P(GhostTest, TheTextSearchesAreRecordedWithoutWhatTheyFound) {
  const char text[] =
      "(Dialog fd (Components (TextArea ta)) (Resources (ta.Value \"one two one\") "
      "(.Layout (Grid (Rows 1) (Cols 1) ta))))";
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device_from_string("fd", "fd.res", text), 0) << capture.text();
  devices_.push_back("fd");
  // Gives the selection as "from-to". Both ends start at -1, so a failed inquiry cannot pass for a
  // selection at the start of the text.
  const auto selection = [] {
    int from = -1, to = -1;
    ui_do_operation("fd", "ta", UI_get_selection_position_Op, &from, &to);
    return std::to_string(from) + "-" + std::to_string(to);
  };
  const auto value = [] {
    char16_t* v = nullptr;
    ui_inquire("fd", "ta", UI_value_Attr, &v, 0);
    const std::string out = narrow(v != nullptr ? v : u"");
    ui_free(UI_value_Attr, &v, 0);
    return out;
  };
  run_with("rec");
  int found = 0;
  ASSERT_EQ(ui_do_operation("fd", "ta", UI_find_text_Op, u"two", 1, 0, &found), 0) << capture.text();
  // The result of the live call is kept and not written out as a number, so playback is measured
  // against what the operation really did.
  const std::string selected = selection();
  ASSERT_EQ(ui_do_operation("fd", "ta", UI_find_replace_text_Op, u"two", u"three", 1, 0, &found), 0)
      << capture.text();
  const std::string replaced = value();
  // Makes sure the replacement changed something. Otherwise the comparison after playback would
  // hold even if the record did nothing.
  ASSERT_NE(replaced, "one two one");
  const std::vector<std::string> lines = ghost_lines();
  ASSERT_EQ(lines.size(), 2u) << narrow(trail_text());
  EXPECT_EQ(lines[0], "~ GhostExecute `fd` `ta` `find_text` 2117 `two` 1 0");
  EXPECT_EQ(lines[1], "~ GhostExecute `fd` `ta` `find_replace_text` 2118 `two` `three` 1 0");

  // Puts the text and the caret back where they were, so that the replayed search begins from a
  // known state and not from what the recorded calls left behind.
  ASSERT_EQ(ui_modify("fd", "ta", UI_value_Attr, u"one two one", 0), 0);
  ASSERT_EQ(ui_do_operation("fd", "ta", UI_set_caret_position_Op, 0), 0);
  run_with("play");
  EXPECT_EQ(offer(lines[0]), 0);
  EXPECT_EQ(selection(), selected);
  EXPECT_EQ(offer(lines[1]), 0);
  EXPECT_EQ(value(), replaced);
  EXPECT_EQ(capture.text().find("Unable to replay"), std::string::npos) << capture.text();
}

// Arrays counted after them: the count is written where the call has it,
// and a replayed array must hold that many.
TEST_P(GhostTest, ArraysAreWrittenWithTheirCount) {
  const char text[] =
      "(Dialog ad (Components (DrawingArea da)) (Resources (.Layout (Grid (Rows 1) (Cols 1) da))))";
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_create_device_from_string("ad", "ad.res", text), 0) << capture.text();
  devices_.push_back("ad");
  run_with("rec");
  const ui_arg_point points[3] = {{1, 2}, {3, 4}, {5, 6}};
  ASSERT_EQ(ui_do_operation("ad", "da", UI_draw_points_Op, points, 3), 0) << capture.text();
  const char16_t* strings[2] = {u"a", u"b"};
  ASSERT_EQ(ui_do_operation("ad", "da", UI_draw_strings_Op, strings, points, 2), 0) << capture.text();
  const std::vector<std::string> lines = ghost_lines();
  ASSERT_EQ(lines.size(), 2u) << narrow(trail_text());
  // The leading 3 is the array's own count, then come three x and y pairs, and the last 3 is the
  // count argument of the call.
  EXPECT_EQ(lines[0], "~ GhostExecute `ad` `da` `draw_points` 2058 3 1 2 3 4 5 6 3");
  // The call passes 2 with a points array of three, so only the first two points are written. Both
  // arrays carry their own count.
  EXPECT_EQ(lines[1], "~ GhostExecute `ad` `da` `draw_strings` 2072 2 `a` `b` 2 1 2 3 4 2");

  run_with("play");
  // The first record is consistent. The second claims 4 points with an array of 3, and the third
  // claims 3 with an array of 2, so replaying either would read past its array.
  const std::string cases[] = {
      "~ GhostExecute `ad` `da` `draw_points` 2058 3 1 2 3 4 5 6 3",
      "~ GhostExecute `ad` `da` `draw_points` 2058 3 1 2 3 4 5 6 4",
      "~ GhostExecute `ad` `da` `draw_points` 2058 2 1 2 3 4 3",
  };
  for (size_t i = 0; i < 3; ++i) {
    zvt::CaptureStd said(2);
    EXPECT_EQ(offer(cases[i]), 0);
    // The two sides are truth values: the message must be absent for the first record and present
    // for the other two.
    EXPECT_EQ(said.text().find("Unable to replay") == std::string::npos, i == 0) << cases[i] << "\n" << said.text();
  }
}

TEST_P(GhostTest, AnImageDescriptionIsWrittenAsHexadecimalPixels) {
  run_with("rec");
  // Two by three pixels at 24 bits take 2 * 3 * 3 = 24 bytes. The largest value, 23 * 11 = 253,
  // still fits in a byte.
  uint8_t pixels[24];
  for (int i = 0; i < 24; ++i) pixels[i] = static_cast<uint8_t>(i * 11);
  ui_image_desc_t d{};
  d.flags = UI_IMG_WIDTH | UI_IMG_HEIGHT | UI_IMG_DEPTH | UI_IMG_DATA;
  d.width = 2;
  d.height = 3;
  d.depth = 24;
  d.pixels = pixels;
  zvt::CaptureStd capture(2);
  ASSERT_EQ(ui_global_do_operation(UI_global_make_image_Op, "ghostimg", &d, nullptr), 0) << capture.text();
  const std::vector<std::string> lines = ghost_lines();
  ASSERT_EQ(lines.size(), 1u) << narrow(trail_text());
  std::string hex;
  // The expected text is built apart from the library's own conversion: high half first, capital
  // digits, no separators. Byte 1 holds 11 and gives 0B, the last holds 253 and gives FD.
  for (uint8_t p : pixels) {
    static const char kHex[] = "0123456789ABCDEF";
    hex += kHex[p >> 4];
    hex += kHex[p & 15];
  }
  EXPECT_EQ(hex.size(), 48u);
  // The four flags add up to 23, followed by width, height, depth and the pixels. The closing 0 is
  // the null last argument of the call.
  EXPECT_EQ(lines[0], "~ GhostGlobalExecute `SetImageInfo` 6031 `ghostimg` 23 2 3 24 `" + hex + "` 0");
  // The image is global and belongs to no device, so the device cleanup in TearDown would not
  // remove it.
  ui_global_do_operation(UI_global_remove_image_Op, "ghostimg");
}

// Runs as a notification callback while a device is being managed. It cannot reach the fixture, so
// the test lists "inner" for destruction beforehand.
void create_inside(void*, void*) {
  ui_create_device_from_string("inner", "inner.res",
                               "(Dialog inner (Components (Label lb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) lb))))");
}
void nothing_inside(void*, void*) {}

TEST_P(GhostTest, ANotificationLeavesATraceOnlyWhenItsCallbacksDidSomething) {
  ASSERT_NO_FATAL_FAILURE(dialog("nd"));
  ASSERT_NO_FATAL_FAILURE(dialog("quiet"));
  devices_.push_back("inner");
  ASSERT_EQ(ui_set_action("nd", "nd", UI_PostManageNotify_Action, create_inside, nullptr, nullptr), 0);
  ASSERT_EQ(ui_set_action("quiet", "quiet", UI_PostManageNotify_Action, nothing_inside, nullptr, nullptr), 0);
  // Recording starts after the dialogs and their callbacks are set up, so the expected list holds
  // only what the two manage calls cause.
  run_with("rec");
  ASSERT_EQ(ui_manage_device("quiet"), 0);
  ASSERT_EQ(ui_manage_device("nd"), 0);
  // The quiet dialog's callback ran but made no recordable call, so no Begin and End appear. For
  // nd the block is written before its Manage record, so playback already holds the block when the
  // Manage raises the notification.
  const std::vector<std::string> expected = {
      "~ GhostManage `quiet`",
      "~ GhostBegin `nd` `nd` `PostManageNotify` 64",
      "~ GhostFile `inner.res` `.res` `ghost000001.res`",
      "~ GhostCreate `inner` `inner.res`",
      "~ GhostEnd `nd` `nd` `PostManageNotify` 64",
      "~ GhostManage `nd`",
  };
  EXPECT_EQ(ghost_lines(), expected) << narrow(trail_text());
}

// Without the ghost folder option the files go into the user's state
// folder, not the directory the program was started in.
TEST_P(GhostTest, WithoutItsFolderTheSessionGoesIntoTheUsersStateFolder) {
  // This goes into the process's real environment, since options answers null for the name. It
  // points into the scratch directory, so the user's own state folder is not touched, and it is
  // undone at the end of the test.
  const zvt::ScopedEnv state("XDG_STATE_HOME", dir_.file("state").c_str());
  ghost_dir() = "";
  run_with("rec trail");
  ASSERT_NO_FATAL_FAILURE(dialog("sd"));
  // The directory is reported with a closing slash.
  EXPECT_EQ(ghost::directory(), dir_.file("state/zelvo") + "/");
  EXPECT_NE(dir_.read("state/zelvo/ghost.txt").find("~ GhostCreate `sd` `sd.res`"), std::string::npos);
}

TEST_P(GhostTest, TheTrailIsMirroredIntoGhostTxt) {
  run_with("rec trail");
  ASSERT_NO_FATAL_FAILURE(dialog("td"));
  const std::string mirrored = dir_.read("ghost.txt");
  // The heading is written to the mirror alone. Its first character is asked for at run time
  // because the trail's comment character is a setting and not a constant here.
  const std::string head = std::string(1, static_cast<char>(_ui_trail_comment_char())) + "UI Ghost Session\n";
  ASSERT_EQ(mirrored.rfind(head, 0), 0u) << mirrored;
  // After the heading the mirror must equal the captured text exactly, with nothing lost, doubled
  // or reordered.
  EXPECT_EQ(mirrored.substr(head.size()), narrow(trail_text()));
  EXPECT_NE(mirrored.find("~ GhostCreate `td` `td.res`"), std::string::npos) << mirrored;
}

TEST_P(GhostTest, PlaybackSortsItsLines) {
  run_with("play");
  zvt::CaptureStd capture(2);
  struct Case {
    const char* line;
    int result;
  };
  // Comments and Command lines are consumed, while Activate is left to the trail player. The
  // keyword GhostFILE shows that case does not matter, and its effect is checked below. The last
  // line is consumed although its device does not exist, and is reported.
  const Case cases[] = {
      {"! a comment", 0},
      {"~ Command `Open` ", 0},
      {"~ Activate `d` `pb`", -1},
      {"~ GhostFILE `a` `.res` `ghost000001.res`", 0},
      {"~ GhostManage `nosuch`", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(offer(c.line), c.result) << c.line;
  // The null test keeps a failed lookup from building a string from a null pointer, so it shows up
  // as a failed comparison and not a crash.
  const std::string copy = uig_ghost_replay_value("a", ".res") != nullptr ? uig_ghost_replay_value("a", ".res") : "";
  EXPECT_EQ(copy, dir_.path() + "/ghost000001.res");
  EXPECT_NE(capture.text().find("Unable to replay \"~ GhostManage `nosuch`\""), std::string::npos)
      << capture.text();
}

TEST_P(GhostTest, RecordsThatCannotBeReplayedAreReported) {
  run_with("play");
  ASSERT_NO_FATAL_FAILURE(dialog("rd"));
  int void_attr = 0;
  // Picks the first attribute whose type code has 5 in its low byte, so the test does not depend
  // on one fixed attribute number.
  for (int id = 1; id <= 735 && void_attr == 0; ++id) {
    int code = 0;
    if (_ui_krn_attr_data_type(id, &code) == 0 && (code & 0xFF) == 5) void_attr = id;
  }
  ASSERT_NE(void_attr, 0);
  const std::string wide_image = "~ GhostGlobalExecute `SetImageInfo` 6031 `i` 23 16385 1 8 `00` 0";
  // 16384 by 16384 pixels at 32 bits come to 2^33 bits, which no longer fits in 32, while the
  // record supplies a single byte.
  const std::string overflow = "~ GhostGlobalExecute `SetImageInfo` 6031 `i` 23 16384 16384 32 `00` 0";
  // Two pixels at 8 bits need two bytes, which is four digits. One digit is not even a whole byte.
  const std::string short_hex = "~ GhostGlobalExecute `SetImageInfo` 6031 `i` 23 2 1 8 `0` 0";
  // Without its depth the image would take its own, and read more pixels.
  const std::string no_depth = "~ GhostGlobalExecute `SetImageInfo` 6031 `i` 19 2 1 `0A0B` 0";
  std::string nested;
  // These are kept out of the list below and offered last, because an accepted Begin leaves a
  // block open that holds back the lines after it.
  for (int i = 0; i < 66; ++i) nested += "~ GhostBegin `rd` `rd` `Resize` 6\n";
  // A copy's name must be bare and exact: a folder part before or after it, five digits in place
  // of six, or an extension other than the recorded one is refused. The two records for `c` belong
  // together, the first accepted so that the second is a duplicate.
  const std::string lines[] = {
      "~ GhostFile `b` `.res` `../ghost000001.res`",
      "~ GhostFile `b` `.res` `ghost000001.res/..`",
      "~ GhostFile `b` `.res` `ghost00001.res`",
      "~ GhostFile `b` `.res` `ghost000001.txt`",
      "~ GhostFile `c` `.res` `ghost000002.res`",
      "~ GhostFile `c` `.res` `ghost000003.res`",
      "~ GhostModify `rd` `lb` `X` " + std::to_string(void_attr) + " 5",
      "~ GhostModify `rd` `lb` `_Operation` 245 2009",
      "~ GhostModify `rd` `lb` `Label` 769 `x`",
      "~ GhostExecute `rd` `rd` `x` 2000",
      // Arrays shorter than their count would be read past their end.
      "~ GhostExecute `rd` `rd` `menu_add_items` 2018 3 2 `a` `b` 2 `x` `y`",
      "~ GhostGlobalModify 4016 1",
      "~ GhostBegin `rd` `rd` `Resize` 94",
      "~ GhostPerform `rd` `nosuch` `Resize` 6",
      "~ Ghost `rd`",
      "~ GhostTrail `x`",
      wide_image,
      overflow,
      short_hex,
      no_depth,
  };
  for (const std::string& line : lines) {
    // A fresh capture for each record, so that one record's message cannot satisfy the check for
    // another.
    zvt::CaptureStd capture(2);
    EXPECT_EQ(offer(line), 0) << line;
    const std::string said = capture.text();
    // The second File of a name already registered is the one refused.
    if (line.find("ghost000002") != std::string::npos) {
      EXPECT_EQ(said.find("Unable to replay"), std::string::npos) << line << "\n" << said;
    } else {
      EXPECT_NE(said.find("Unable to replay \"" + line + "\""), std::string::npos) << line << "\n" << said;
    }
  }
  // The label is still empty, so none of the refused Modify records reached the component.
  EXPECT_EQ(label("rd"), "");
  // Beyond 64 nested blocks the Begin is refused.
  zvt::CaptureStd capture(2);
  size_t at = 0;
  // Each piece ends at a newline and the next starts one past it. The loop stops when no newline
  // is left, after all 66 lines have been offered.
  for (size_t end = nested.find('\n'); end != std::string::npos; at = end + 1, end = nested.find('\n', at)) {
    offer(nested.substr(at, end - at));
  }
  EXPECT_NE(capture.text().find("Unable to replay \"~ GhostBegin `rd` `rd` `Resize` 6\""), std::string::npos);
}

TEST_P(GhostTest, BlocksRunWhenTheirNotificationIsRaisedOncePerOccurrence) {
  run_with("play");
  ASSERT_NO_FATAL_FAILURE(dialog("bd"));
  // Two blocks for the same notification, waiting in the order they were read. The first manage
  // uses up "one" and the second "two".
  const std::string lines[] = {
      "~ GhostBegin `bd` `bd` `PostManageNotify` 64",
      "~ GhostModify `bd` `lb` `Label` 2 `one`",
      "~ GhostEnd `bd` `bd` `PostManageNotify` 64",
      "~ GhostBegin `bd` `bd` `PostManageNotify` 64",
      "~ GhostModify `bd` `lb` `Label` 2 `two`",
      "~ GhostEnd `bd` `bd` `PostManageNotify` 64",
  };
  zvt::CaptureStd capture(2);
  for (const std::string& line : lines) EXPECT_EQ(offer(line), 0) << line;
  EXPECT_EQ(label("bd"), "") << "captured lines wait";
  ASSERT_EQ(ui_manage_device("bd"), 0) << capture.text();
  EXPECT_EQ(label("bd"), "one") << capture.text();
  ASSERT_EQ(ui_unmanage_device("bd"), 0);
  ASSERT_EQ(ui_manage_device("bd"), 0);
  EXPECT_EQ(label("bd"), "two");
  // A value that neither block sets, so a block that ran a second time would show.
  ASSERT_EQ(ui_modify("bd", "lb", UI_label_Attr, u"three", 0), 0);
  ASSERT_EQ(ui_unmanage_device("bd"), 0);
  ASSERT_EQ(ui_manage_device("bd"), 0);
  EXPECT_EQ(label("bd"), "three") << "every occurrence was used";
  EXPECT_EQ(capture.text().find("Unable to replay"), std::string::npos) << capture.text();
}

TEST_P(GhostTest, ARecordedSessionReplaysFromItsTrailAndGhostFiles) {
  run_with("rec");
  ASSERT_NO_FATAL_FAILURE(dialog("sd"));
  ASSERT_EQ(ui_modify("sd", "lb", UI_label_Attr, u"recorded", 0), 0);
  ASSERT_EQ(ui_manage_device("sd"), 0);
  ASSERT_EQ(ui_do_operation("sd", "sd", UI_raise_dialog_Op), 0);
  // Taken before the device is destroyed, so that the session has no Destroy record and the
  // replayed dialog remains to be inspected.
  const std::vector<std::string> lines = trail_lines();
  ASSERT_EQ(ui_destroy_device("sd"), 0);
  devices_.clear();

  run_with("play");
  zvt::CaptureStd capture(2);
  // The resource text was only ever in memory, so the Create record can succeed only by reading
  // the copy in the scratch directory.
  for (const std::string& line : lines) offer(line);
  devices_.push_back("sd");
  EXPECT_EQ(label("sd"), "recorded") << capture.text();
  int managed = 0;
  ASSERT_EQ(ui_inquire("sd", "sd", UI_managed_Attr, &managed, 0), 0);
  EXPECT_NE(managed, 0);
  EXPECT_EQ(capture.text().find("Unable to replay"), std::string::npos) << capture.text();
}

// The end of the trail ends the program once no dialog is left to close;
// with "exit" at once.
TEST_P(GhostTest, TheEndOfTheTrailEndsTheProgram) {
  if (GetParam() != Mode::none) GTEST_SKIP() << "a forked child must not share the display";
  // In this style the child is forked from the running test and keeps its state, so the run and
  // the dialogs set up above exist there too.
  GTEST_FLAG_SET(death_test_style, "fast");
  run_with("play");
  // run_with merely stores the words. This query has them read in the parent, so the child begins
  // with a playback run.
  ASSERT_EQ(uig_ghost_playing(), 1);
  EXPECT_EXIT(_ui_krn_global_call_action(UI_TrailEnd_Action), ::testing::ExitedWithCode(0), "");
  ASSERT_NO_FATAL_FAILURE(dialog("ed"));
  ASSERT_EQ(ui_manage_device("ed"), 0);
  int mapped = 0;
  ASSERT_EQ(ui_inquire("ed", "ed", UI_mapped_Attr, &mapped, 0), 0);
  // A guard for the next step: the dialog must really be showing, or the program would have no
  // reason to stay up at the end of the trail. There the child prints its line to prove that the
  // call returned, closes the dialog and drains the queue, and a status of 3 would mean that it
  // never ended by itself.
  ASSERT_NE(mapped, 0);
  // The dialog stays up until it is closed.
  EXPECT_EXIT(
      {
        _ui_krn_global_call_action(UI_TrailEnd_Action);
        std::fprintf(stderr, "still up\n");
        ui_push_action("ed", "ed", UI_Close_Action);
        while (_ui_process_queued_action() != 0) {
        }
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "still up");
  run_with("play exit");
  ASSERT_EQ(uig_ghost_playing(), 1);
  // The earlier close happened in a child, so in this process "ed" is still up. The program must
  // end regardless.
  EXPECT_EXIT(_ui_krn_global_call_action(UI_TrailEnd_Action), ::testing::ExitedWithCode(0), "");
}

// An exit handler takes no arguments, so the device name is fixed. It prints to stderr, where the
// exit check looks for its pattern, and prints nothing when the label cannot be read, which fails
// that check.
void say_label() {
  char16_t* text = nullptr;
  if (ui_inquire("pd", "lb", UI_label_Attr, &text, 0) == 0 && text != nullptr) {
    std::fprintf(stderr, "label=%s\n", narrow(text).c_str());
    ui_free(UI_label_Attr, &text, 0);
  }
}

// A session recorded into a trail file plays back through the trail player
// and ends the program with the values it was recorded with.
TEST_P(GhostTest, TheTrailPlayerReplaysARecordedSession) {
  if (GetParam() != Mode::none) GTEST_SKIP() << "a forked child must not share the display";
  GTEST_FLAG_SET(death_test_style, "fast");
  run_with("rec");
  ASSERT_NO_FATAL_FAILURE(dialog("pd"));
  ASSERT_EQ(ui_modify("pd", "lb", UI_label_Attr, u"from the trail", 0), 0);
  ASSERT_EQ(ui_manage_device("pd"), 0);
  // The raw text is kept here, with continuations unjoined, because the trail player reads it as a
  // file and joins them itself. It is taken before the destruction for the same reason as in the
  // test above.
  const std::string session = narrow(trail_text());
  ASSERT_EQ(ui_destroy_device("pd"), 0);
  devices_.clear();
  zvt::TempDir trail("ghosttrail");
  // The player reads a trail file with its version line first, which the captured text does not
  // contain.
  trail.write("session.txt", "!UI trail file version 1\n" + session);
  // The dialog is still up when the trail ends, so without exit the program would wait for someone
  // to close it.
  run_with("play exit");
  ASSERT_EQ(uig_ghost_playing(), 1);
  const std::string name = trail.file("session.txt");
  // The label is printed from an exit handler, which std::_Exit does not run. Seeing it with
  // status 0 therefore means that the end of the trail ended the program normally, while a main
  // loop that simply returned would give 3.
  EXPECT_EXIT(
      {
        std::atexit(say_label);
        _ui_trail_set_input_file(name.c_str());
        ui_main_loop();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "label=from the trail");
}

// The forking tests and the one with a hundred thousand files do their work in this instance and
// skip themselves in the other.
INSTANTIATE_TEST_SUITE_P(NoGraphics, GhostTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, GhostTest, ::testing::Values(Mode::windows));

}  // namespace
