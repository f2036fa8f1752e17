// Recording the output trail against fixture dialogs: which actions are
// written, the fixers, the lines kept until the start, the terminator, the
// versioned default name, long and escaped names, long comments, and every
// value kind read back as written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/env.h"
#include "trail_fixture.h"
#include "uikernel/global.h"
#include "uikernel/global_upcalls.h"
#include "uir_registry.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

constexpr const char* kTrrHeader = "!UI trail file version 1\n!Application name  `app`\n";

int trr_rename_dlg(const char* device, char* buffer) {
  if (std::strcmp(device, "dlg") != 0) return 0;
  std::strcpy(buffer, "dlg2");
  return 1;
}

int trr_ghost_playing() { return 1; }

// Registers the blank-separated tag names and keeps them in the _TrailTagList
// of a component or of a command's attribute key.
void trr_tag(DBHandle key, const char* names) {
  int* tags = nullptr;
  int count = 0;
  ASSERT_EQ(tc_register_tag(names, &tags, &count), 1);
  const std::vector<intptr_t> words(tags, tags + count);
  freemem(tags);
  if (db_value_by_name(key, 51) != DB_HANDLE_ERROR) {
    ASSERT_EQ(_ui_attr_modify(key, 51, words.data(), count), 0);
  } else {
    ASSERT_NE(db_add_value(key, 51, 9, words.data(), count), DB_HANDLE_ERROR);
  }
}

TEST_F(TrailDialogs, WhichActionsAreRecordedAndHowTheyAreNamed) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::pair<DBHandle*, int>> actions;
    std::string lines;
    int pre_writes;
  };
  const std::vector<Case> cases = {
      {"a push button and its dialog", [] {}, {{&ok_, trf::kActivate}, {&dlg_, trf::kDefaultButton}},
       "~ Activate `dlg` `ok`\n~ DefaultButton `dlg` `dlg`\n", 2},
      {"TrailOutput off on the dialog keeps only DefaultButton",
       [this] { ASSERT_EQ(_ui_attr_modify_int(dlg_, 203, trf::word(0)), 0); },
       {{&ok_, trf::kActivate}, {&dlg_, trf::kDefaultButton}}, "~ DefaultButton `dlg` `dlg`\n", 1},
      {"an action the class never records writes nothing", [] {},
       {{&ok_, trf::kSelect}}, "", 0},
      {"a fixer renames the device and the device's own component",
       [] { ASSERT_EQ(_ui_trail_add_output_fixer(trr_rename_dlg), 0); },
       {{&ok_, trf::kActivate}, {&dlg_, trf::kDefaultButton}},
       "~ Activate `dlg2` `ok`\n~ DefaultButton `dlg2` `dlg2`\n", 2},
      {"a terminator ends lines without data",
       [] {
         std::vector<intptr_t> words{4030, ';', 0};
         ui_arg_cursor cursor(words.data());
         ASSERT_EQ(_ui_krn_global_vmodify(&cursor), 0);
       },
       {{&ok_, trf::kActivate}}, "~ Activate `dlg` `ok`;\n", 1},
      {"a component's trail tags go out in a Sync line before its line",
       [this] { trr_tag(ok_, "ok_shown ok_ready"); }, {{&ok_, trf::kActivate}, {&check_, trf::kActivate}},
       "~ Sync ok_shown ok_ready\n~ Activate `dlg` `ok`\n~ Activate `dlg` `check` 0\n", 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _ui_trail_reset();
    _ui_krn_global_reset();
    _ui_krn_global_actions_reset();
    trf::global_calls().assign(85, 0);
    ASSERT_EQ(_ui_attr_modify_int(dlg_, 203, trf::word(1)), 0);
    watch(71);
    watch(67);
    c.arrange();
    const std::string name = "case" + std::to_string(n++) + ".txt";
    record_to(name.c_str());
    for (auto [component, action] : c.actions) {
      std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_trail_write_action(*component, action), 0); });
    }
    _ui_trail_printf_comment("end\n");
    EXPECT_EQ(recorded(name.c_str()), kTrrHeader + c.lines + "! end\n");
    EXPECT_EQ(trf::global_calls()[71], c.pre_writes);
    EXPECT_EQ(trf::global_calls()[67], c.pre_writes);
  }
}

TEST_F(TrailDialogs, DeliveredActionsAreRecordedThroughTheKernel) {
  record_to("delivered.txt");
  deliver(ok_, trf::kActivate);
  deliver(check_, trf::kActivate);
  EXPECT_EQ(recorded("delivered.txt"),
            std::string(kTrrHeader) + "~ Activate `dlg` `ok`\n~ Activate `dlg` `check` 0\n");
}

void trr_callback(void*, void*) {}
int trr_command_action(uiCmdCommand*, uiCmdValue*, void*) { return 1; }

TEST_F(TrailDialogs, HeldBackMenuStepsAreWrittenAheadOfTheNextActionOrDropped) {
  constexpr int kOpen = 42, kClose = 5;
  trail_actions(trf::kList, {trf::kSelect, kOpen, kClose});
  for (int action : {kOpen, kClose}) ASSERT_EQ(_ui_krn_set_trail_output(list_, action, 1), 0);
  ASSERT_EQ(_ui_krn_add_action_callback(ok_, trf::kActivate, trr_callback, nullptr, nullptr), 0);
  UirRegistry registry;
  const int palette = registry.palette("menus", 1, 1);
  uiCmdCommand* command = registry.define("menu.cmd", 0);
  command->action = trr_command_action;
  ASSERT_EQ(_uicmd_palette_add_command(palette, command), 0);
  const char* const kept[] = {"a"};
  const char* const picked[] = {"b", "c"};
  ASSERT_EQ(_ui_attr_modify(list_, 72, kept, 1), 0);
  // While a trail is read nothing is held back.
  ASSERT_EQ(_ui_trail_set_reading_query([] { return 1; }), 0);
  EXPECT_EQ(_ui_krn_action_is_deferred(list_, kOpen), 0);
  ASSERT_EQ(_ui_trail_set_reading_query(nullptr), 0);
  EXPECT_EQ(_ui_krn_action_is_deferred(list_, kOpen), 1);
  struct Row {
    const char* what;
    std::function<void()> then;
    std::string lines;
  } const rows[] = {
      {"a queued action writes them first, Select with the names picked then",
       [&] { _ui_krn_do_action(ok_, trf::kActivate); },
       "~ Open `dlg` `list`\n~ Select `dlg` `list` 2 `b` `c`\n~ Activate `dlg` `ok`\n! end\n"},
      {"a command line replaces them",
       [&] { _ui_krn_push_command(command, palette, nullptr, nullptr, nullptr, nullptr, DB_HANDLE_ERROR, 0, 1); },
       "menu.cmd"},
      {"closing without a choice drops them", [&] { _ui_krn_menu_close_action(list_); }, "! end\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = "menu" + std::to_string(&row - rows) + ".txt";
    _ui_trail_reset();
    record_to(name.c_str());
    uir_stderr_of([&] {
      EXPECT_EQ(_ui_krn_defer_action(list_, kOpen, nullptr, 0), 0);
      if (row.lines != "! end\n") {
        EXPECT_EQ(_ui_krn_defer_action(list_, trf::kSelect, picked, 2), 0);
      }
      EXPECT_EQ(_ui_krn_deferred_actions_pending(), 1);
      row.then();
      while (_ui_queued_action_count() > 0) _ui_process_queued_action();
    });
    EXPECT_EQ(_ui_krn_deferred_actions_pending(), 0);
    ASSERT_EQ(_ui_trail_write_raw_line(u"! end\n"), 0);
    const std::string file = recorded(name.c_str());
    ASSERT_EQ(file.rfind(kTrrHeader, 0), 0u) << file;
    const std::string body = file.substr(std::strlen(kTrrHeader));
    if (row.lines == "menu.cmd") {
      EXPECT_NE(body.find("menu.cmd"), std::string::npos) << body;
      EXPECT_EQ(body.find("`list`"), std::string::npos) << body;
    } else {
      EXPECT_EQ(body, row.lines);
    }
    char** now = nullptr;
    ASSERT_EQ(_ui_attr_retrieve(list_, 72, &now), 1);
    EXPECT_STREQ(now[0], "a");
  }
}

TEST_F(TrailDialogs, CallbacksAndCommandsReportTheirUsage) {
  ui_platform_upcalls options = ui_platform_upcalls_current();
  options._ui_getenv_hidden = [](const char* name) -> const char* {
    return std::string(name) == "UI_TRAIL_USAGE" ? "ready action" : nullptr;
  };
  const ui_platform_upcalls before = ui_platform_upcalls_install(options);
  ASSERT_EQ(_ui_krn_add_action_callback(ok_, trf::kActivate, trr_callback, nullptr, nullptr), 0);
  UirRegistry registry;
  const int palette = registry.palette("usage", 1, 1);
  uiCmdCommand* command = registry.define("usage.cmd", 0);
  command->action = trr_command_action;
  record_to("usage.txt");
  _ui_trail_usage_info(1, DB_HANDLE_ERROR, nullptr);
  deliver(ok_, trf::kActivate);
  _ui_trail_usage_info(1, DB_HANDLE_ERROR, nullptr);
  uiCmdValue value{};
  _uicmd_value_init(&value, UI_CMD_VAL_NONE);
  uir_stderr_of([&] {
    EXPECT_EQ(_ui_krn_process_command(command, palette, nullptr, &value, nullptr, nullptr, 0, nullptr, DB_HANDLE_ERROR,
                                      0),
              1);
  });
  ui_platform_upcalls_install(before);
  const std::string t = " [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9]";
  EXPECT_THAT(recorded("usage.txt"),
              ::testing::MatchesRegex(std::string(kTrrHeader) + "! USAGE_INFO: READY" + t +
                                      "\n~ Activate `dlg` `ok`\n! USAGE_INFO: BUSY" + t + "\n! USAGE_INFO: ACTION" + t +
                                      " \\(ok@dlg\\)\n! USAGE_INFO: READY" + t + "\n! USAGE_INFO: BUSY" + t +
                                      "\n! USAGE_INFO: COMMAND" + t + " \\(usage.cmd\\)\n"));
}

TEST_F(TrailDialogs, LinesBeforeTheStartFollowTheHeaderUnlessAGhostPlays) {
  for (bool ghost : {false, true}) {
    SCOPED_TRACE(ghost);
    _ui_trail_reset();
    const ui_global_upcalls before = ui_global_upcalls_current();
    ui_global_upcalls fake{};
    if (ghost) fake.ghost_playing = trr_ghost_playing;
    ui_global_upcalls_install(fake);
    EXPECT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
    EXPECT_EQ(_ui_trail_write_raw_line(u"raw line\n"), 0);
    EXPECT_EQ(_ui_trail_write_action(dlg_, trf::kDefaultButton), 0);
    const std::string name = ghost ? "ghost.txt" : "plain.txt";
    record_to(name.c_str());
    ui_global_upcalls_install(before);
    _ui_trail_set_output(1);
    EXPECT_EQ(_ui_trail_write_raw_line(u"after\n"), 0);
    // A ghost's playing switched recording off at the start: no name was kept.
    EXPECT_EQ(recorded(name.c_str()),
              std::string(ghost ? "!UI trail file version 1\n!Application name  ``\n" : kTrrHeader) +
                  (ghost ? "" : "~ Activate `dlg` `ok`\nraw line\n~ DefaultButton `dlg` `dlg`\n") + "after\n");
  }
}

// A bare application name gives no folder: the trail goes into the user's
// state folder, never the directory the program was started in.
TEST_F(TrailDialogs, ABareApplicationsTrailGoesIntoTheUsersStateFolder) {
  const zvt::ScopedEnv state("XDG_STATE_HOME", dir_.file("state").c_str());
  _ui_trail_start_output(u"app");
  EXPECT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
  char name[TC_NAME_SIZE] = {};
  ASSERT_EQ(tc_output_name(name), 1);
  EXPECT_EQ(std::string(name), dir_.file("state/zelvo/app_trl.txt.1"));
  tc_close_output();
  EXPECT_NE(dir_.read("state/zelvo/app_trl.txt.1").find("~ Activate `dlg` `ok`\n"), std::string::npos);
}

TEST_F(TrailDialogs, WithoutAFileNameTheNextFreeVersionOfAppTrlIsWritten) {
  dir_.write("app_trl.txt.1", "old\n");
  dir_.write("app_trl.txt.4", "old\n");
  const std::u16string application = uir_w(dir_.file("app"));
  _ui_trail_start_output(application.c_str());
  EXPECT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
  char name[TC_NAME_SIZE] = {};
  ASSERT_EQ(tc_output_name(name), 1);
  EXPECT_EQ(std::string(name), dir_.file("app_trl.txt.5"));
  tc_close_output();
  EXPECT_NE(dir_.read("app_trl.txt.5").find("~ Activate `dlg` `ok`\n"), std::string::npos);
  // Once the file is open its name stays.
  std::string err = uir_stderr_of([] { EXPECT_EQ(_ui_trail_set_output_file("other.txt"), 0); });
  EXPECT_EQ(err, "");
  _ui_trail_reset();
  record_to("x.txt");
  EXPECT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_trail_set_output_file(dir_.file("y.txt").c_str()), -1); });
  EXPECT_NE(err.find("Cannot modify UI_trail_output_file_Attr because trail output has started"), std::string::npos);
  err = uir_stderr_of([] { EXPECT_EQ(_ui_trail_set_output_file(""), -1); });
  EXPECT_NE(err.find("NULL filename given for UI_trail_output_file_Attr"), std::string::npos);
}

std::string trr_device_name, trr_component_name;
int trr_replaying() { return 1; }
int trr_mapkey(const char* /*device*/, char* device_out, const char* /*component*/, char* component_out) {
  std::strcpy(device_out, trr_device_name.c_str());
  std::strcpy(component_out, trr_component_name.c_str());
  return 1;
}

TEST_F(TrailDialogs, EscapedAndLongNamesMakeAHeadThatReadsBack) {
  // A mapkey fixer gives the names, as long as its buffers allow.
  ui_playback_upcalls hooks{};
  hooks.is_replaying = trr_replaying;
  ui_playback_upcalls_install(hooks);
  const std::string long_name(259, 'n');
  const std::string escapes = "a`b\\c\"d\ne" + std::string(120, '`');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"dlg", "ok"}, {escapes, "x\n\n\n\n!y"}, {long_name, escapes}, {std::string(100, '\n'), "!"}};
  int n = 0;
  for (const auto& [device, component] : cases) {
    SCOPED_TRACE(n);
    _ui_trail_reset();
    ASSERT_EQ(_ui_trail_add_mapkey_output_fixer(trr_mapkey), 0);
    trr_device_name = device;
    trr_component_name = component;
    const std::string name = "names" + std::to_string(n++) + ".txt";
    record_to(name.c_str());
    ASSERT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
    tc_close_output();
    ASSERT_EQ(tc_open_input(dir_.file(name).c_str()), 1);
    WCHAR* line = nullptr;
    int heads = 0;
    while (tc_next_line(&line) == 1) {
      const std::u16string text = uir_take(line);
      if (text[0] != u'~') continue;
      const WCHAR* cursor = text.c_str();
      char *dev = nullptr, *comp = nullptr, *context = nullptr, *command = nullptr;
      int action = 0;
      ASSERT_EQ(parse_action(&cursor, &dev, &comp, &action, &context, &command), 0);
      EXPECT_EQ(action, trf::kActivate);
      EXPECT_EQ(uir_take(dev), device);
      EXPECT_EQ(uir_take(comp), component);
      ++heads;
    }
    EXPECT_EQ(heads, 1);
    tc_close_input();
  }
}

TEST_F(TrailDialogs, CommentsLongerThanTheirFormatBufferAreWrittenWhole) {
  const std::string big(3000, 'c');
  record_to("comments.txt");
  EXPECT_EQ(_ui_trail_printf_comment("%s and %d\n", big.c_str(), 42), 0);
  EXPECT_EQ(_ui_trail_printf_comment("%s", "short\n"), 0);
  EXPECT_EQ(recorded("comments.txt"), std::string(kTrrHeader) + "! " + big + " and 42\n! short\n");
}

TEST_F(TrailDialogs, CommandLinesCarryTheValueOfTheirType) {
  UirRegistry registry;
  struct Case {
    int type;
    uiCmdValue value;
    std::string line;
  };
  char text[] = "some text";
  char16_t wide[] = u"wide";
  std::vector<Case> cases = {
      {0, {}, "~ Command `none` \n"},
      {1, {UI_CMD_VAL_TOGGLE, 1, 0, 0, 0, nullptr, nullptr, nullptr}, "~ Command `toggle`  1\n"},
      {3, {UI_CMD_VAL_INT, -7, 0, 0, 0, nullptr, nullptr, nullptr}, "~ Command `int`  -7\n"},
      {4, {UI_CMD_VAL_DOUBLE, 0, 2.5, -1, -1, nullptr, nullptr, nullptr}, "~ Command `real`  2.500000\n"},
      {2, {UI_CMD_VAL_STRING, 0, 0, 0, 0, text, nullptr, nullptr}, "~ Command `text`  `some text`\n"},
      {7, {UI_CMD_VAL_WSTRING, 0, 0, 0, 0, nullptr, wide, nullptr}, "~ Command `wide`  `wide`\n"},
  };
  const char* names[] = {"none", "toggle", "int", "real", "text", "wide"};
  record_to("commands.txt");
  std::string expected = kTrrHeader;
  for (size_t i = 0; i < cases.size(); ++i) {
    uiCmdCommand* command = registry.define(names[i], cases[i].type);
    EXPECT_EQ(_ui_trail_write_command(nullptr, 0, command, cases[i].value), 0) << names[i];
    expected += cases[i].line;
  }
  // A value of another type leaves the line without one.
  uiCmdCommand* command = registry.define("mismatch", 4);
  const std::string err = uir_stderr_of([&] {
    EXPECT_EQ(_ui_trail_write_command(nullptr, 0, command, cases[1].value), 0);
  });
  EXPECT_NE(err.find("_ui_trail_write_command - conflicting cmd and value type for cmd 'mismatch'"), std::string::npos);
  expected += "~ Command `mismatch` \n";
  EXPECT_EQ(recorded("commands.txt"), expected);
}

TEST_F(TrailDialogs, CommandLinesCarryTheTagsOfTheirPaletteElseTheirDefaultOnes) {
  UirRegistry registry;
  const int palette = registry.palette("pal", 1, 1);
  struct Case {
    const char* what;
    const char* on_palette;
    const char* by_default;
    int palette;
    std::string sync;
  };
  const Case cases[] = {
      {"the palette's tags", "pal_tag", "default_tag", palette, "~ Sync pal_tag\n"},
      {"no tags for the palette: the default ones", nullptr, "default_tag", palette, "~ Sync default_tag\n"},
      {"no palette: the default ones", "pal_tag", "default_tag", 0, "~ Sync default_tag\n"},
      {"no tags at all", nullptr, nullptr, palette, ""},
  };
  record_to("tagged.txt");
  std::string expected = kTrrHeader;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "tagged" + std::to_string(n++);
    uiCmdCommand* command = registry.define(name.c_str(), 0);
    ASSERT_EQ(_uicmd_command_add_palette(command, palette), 0);
    if (c.on_palette != nullptr) trr_tag(db_subkey_by_name(command->attr_key, "pal"), c.on_palette);
    if (c.by_default != nullptr) {
      trr_tag(db_add_subkey(command->attr_key, "DEFAULT_CMD_ATTR", DB_STORAGE_PLAIN), c.by_default);
    }
    EXPECT_EQ(_ui_trail_write_command(nullptr, c.palette, command, uiCmdValue{}), 0);
    expected += c.sync + "~ Command `" + name + "` \n";
  }
  EXPECT_EQ(recorded("tagged.txt"), expected);
}

TEST_F(TrailDialogs, AGhostSessionTakesEveryLineOnceRecordingHasStarted) {
  static std::u16string* sink = nullptr;
  std::u16string taken;
  sink = &taken;
  ui_global_upcalls fake{};
  fake.ghost_record_trail = [](const char16_t* line) { *sink += line; };
  const ui_global_upcalls before = ui_global_upcalls_install(fake);
  EXPECT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
  EXPECT_EQ(taken, u"");
  record_to("ghost_entries.txt");
  EXPECT_EQ(_ui_trail_write_action(check_, trf::kActivate), 0);
  EXPECT_EQ(_ui_trail_printf_comment("not a line of the session\n"), 0);
  EXPECT_EQ(_ui_trail_write_raw_line(u"raw\n"), 0);
  ui_global_upcalls_install(before);
  // Comments go straight to the file; the header is the coordinator's.
  EXPECT_EQ(taken, u"~ Activate `dlg` `ok`\n~ Activate `dlg` `check` 0\nraw\n");
  EXPECT_EQ(recorded("ghost_entries.txt"), std::string(kTrrHeader) +
                                               "~ Activate `dlg` `ok`\n~ Activate `dlg` `check` 0\n"
                                               "! not a line of the session\nraw\n");
}

// Every value kind as written, read back.
TEST_F(TrailDialogs, EveryValueKindReadsBackAsWritten) {
  std::u16string captured;
  static std::u16string* sink = nullptr;
  sink = &captured;
  _ui_trail_set_output_writer([](const WCHAR* text) {
    *sink += text;
    return 1;
  });
  _ui_trail_start_output(u"app");
  const int ints[] = {0, -1, 2147483647, -2147483647 - 1};
  const double reals[] = {0.5, -1e6, 3.25};
  const char* texts[] = {"plain", "", "with `quotes` \"and\" \\ and\nline", "\xff\xfe stray"};
  const WCHAR* wides[] = {u"wide", u"", u"\u00e9t\u00e9 `x`"};
  const std::string long_text(200, 'L');
  struct Case {
    int kind;
    int count;
    const void* data;
  };
  const int one_int = -12345;
  const double one_real = 1.0 / 3.0;
  const std::vector<Case> cases = {
      {UI_KIND_INT32, 1, &one_int},          {UI_KIND_INT1, 1, &ints[0]},
      {UI_KIND_INT8, 1, &ints[1]},           {UI_KIND_INT16, 1, &one_int},
      {UI_KIND_FLOAT, 1, &one_real},         {UI_KIND_ASCII, 1, texts[2]},
      {UI_KIND_ASCII, 1, texts[3]},          {UI_KIND_ASCII, 1, long_text.c_str()},
      {UI_KIND_WCHAR, 1, wides[2]},          {UI_KIND_ARRAY | UI_KIND_INT32, 4, ints},
      {UI_KIND_ARRAY | UI_KIND_INT32, 0, nullptr}, {UI_KIND_ARRAY | UI_KIND_FLOAT, 3, reals},
      {UI_KIND_ARRAY | UI_KIND_ASCII, 4, texts}, {UI_KIND_ARRAY | UI_KIND_WCHAR, 3, wides},
  };
  for (int ending : {UI_TRAIL_END_LINE, UI_TRAIL_CONTINUE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.kind);
      captured.clear();
      std::string err = uir_stderr_of([&] { ASSERT_EQ(_ui_trail_write_value_by_type(c.count, c.data, c.kind, 0, ending), 0); });
      // The writer's line ending: a continued value takes the next line.
      ASSERT_GE(captured.size(), 2u);
      const std::u16string tail = ending == UI_TRAIL_END_LINE ? u"\n" : u" \\\n";
      ASSERT_EQ(captured.substr(captured.size() - tail.size()), tail);
      // Joined as the reader joins continued lines.
      std::u16string joined;
      for (size_t i = 0; i < captured.size(); ++i) {
        if (captured[i] == u'\\' && i + 1 < captured.size() && captured[i + 1] == u'\n') {
          ++i;
          continue;
        }
        joined += captured[i];
      }
      const WCHAR* cursor = joined.c_str();
      const int base = c.kind & ~UI_KIND_ARRAY;
      if ((c.kind & UI_KIND_ARRAY) == 0) {
        if (base == UI_KIND_FLOAT) {
          double out = 0;
          ASSERT_EQ(_ui_trail_read_value_from(&cursor, c.kind, &out), 1);
          EXPECT_NEAR(out, *static_cast<const double*>(c.data), 1e-6);
        } else if (base == UI_KIND_ASCII) {
          char* out = nullptr;
          ASSERT_EQ(_ui_trail_read_value_from(&cursor, c.kind, &out), 1);
          EXPECT_EQ(uir_take(out), static_cast<const char*>(c.data));
        } else if (base == UI_KIND_WCHAR) {
          WCHAR* out = nullptr;
          ASSERT_EQ(_ui_trail_read_value_from(&cursor, c.kind, &out), 1);
          EXPECT_EQ(uir_take(out), static_cast<const WCHAR*>(c.data));
        } else {
          int out = 7;
          ASSERT_EQ(_ui_trail_read_value_from(&cursor, c.kind, &out), 1);
          EXPECT_EQ(out, *static_cast<const int*>(c.data));
        }
      } else {
        void* out = nullptr;
        ASSERT_EQ(_ui_trail_read_value_from(&cursor, c.kind, &out), c.count);
        for (int i = 0; i < c.count; ++i) {
          if (base == UI_KIND_FLOAT) { EXPECT_NEAR(static_cast<double*>(out)[i], reals[i], 1e-6); }
          if (base == UI_KIND_INT32) { EXPECT_EQ(static_cast<int*>(out)[i], ints[i]); }
          if (base == UI_KIND_ASCII) { EXPECT_STREQ(static_cast<char**>(out)[i], texts[i]); }
          if (base == UI_KIND_WCHAR) { EXPECT_EQ(std::u16string(static_cast<WCHAR**>(out)[i]), wides[i]); }
        }
        _ui_trail_free_value(c.kind, out, c.count);
      }
      EXPECT_EQ(cursor, nullptr) << "the whole value was read";
    }
  }
  const std::string err = uir_stderr_of([] { EXPECT_EQ(_ui_trail_write_value_by_type(1, nullptr, 5, 0, 1), -1); });
  EXPECT_NE(err.find("Unknown data type, 5"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(TrailDialogs, GlobalOperationsAndAttributesReachTheTrails) {
  const ui_global_upcalls before = ui_global_upcalls_current();
  _ui_trail_install_global_rows();
  auto modify = [](std::vector<intptr_t> words) {
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    return _ui_krn_global_vmodify(&cursor);
  };
  const std::string out = dir_.file("global.txt");
  const std::string missing = dir_.file("missing.txt");
  struct Case {
    const char* what;
    std::function<int()> call;
    int result;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a null output fixer", [] { return _ui_krn_global_do_operation(6003, nullptr); }, -1,
       "_ui_trail_add_output_fixer - NULL function ptr"},
      {"a null mapkey input fixer", [] { return _ui_krn_global_do_operation(6058, nullptr); }, -1,
       "_ui_trail_add_mapkey_input_fixer - NULL function ptr"},
      {"an input trail that is not there", [&] { return modify({4036, reinterpret_cast<intptr_t>(missing.c_str())}); },
       -1, "Can not open trail file"},
      {"the output file", [&] { return modify({4037, reinterpret_cast<intptr_t>(out.c_str())}); }, 0, nullptr},
      {"recording off", [&] { return modify({4005, 0}); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    int result = 9;
    const std::string err = uir_stderr_of([&] { result = c.call(); });
    EXPECT_EQ(result, c.result) << c.what;
    if (c.message != nullptr) { EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err; }
  }
  EXPECT_EQ(_ui_trail_output_enabled(), 0);
  EXPECT_EQ(modify({4005, 1}), 0);
  EXPECT_EQ(_ui_trail_output_enabled(), 1);
  const int attrs[] = {115};
  EXPECT_EQ(uig_trail_register_class_action(trf::kPushButton, trf::kActivate, 1, attrs), 0);
  EXPECT_EQ(_ui_trail_find_class_action(trf::kPushButton, trf::kActivate, nullptr), 1);
  _ui_trail_start_output(u"app");
  EXPECT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
  tc_close_output();
  EXPECT_EQ(zvt::file_bytes(out), std::string(kTrrHeader) + "~ Activate `dlg` `ok` 0\n");
  ui_global_upcalls_install(before);
}

}  // namespace

namespace {

const char* trr_usage_options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  return n == "UI_TRAIL_USAGE" ? "Ready ACTION" : nullptr;
}

TEST_F(TrailDialogs, UsageReportsFollowTheSelectedEventKinds) {
  ui_platform_upcalls options = ui_platform_upcalls_current();
  options._ui_getenv_hidden = trr_usage_options;
  const ui_platform_upcalls before = ui_platform_upcalls_install(options);
  record_to("usage.txt");
  UirRegistry registry;
  const uiCmdCommand* command = registry.define("save", 0);
  struct Case {
    int kind;
    DBHandle component;
    const uiCmdCommand* command;
    int written;
  };
  const Case cases[] = {
      {2, DB_HANDLE_ERROR, nullptr, 0},  // BUSY only after READY
      {1, DB_HANDLE_ERROR, nullptr, 1}, {1, DB_HANDLE_ERROR, nullptr, 0}, {2, DB_HANDLE_ERROR, nullptr, 1},
      {3, ok_, nullptr, 1},             {4, DB_HANDLE_ERROR, command, 1}, {12, dlg_, nullptr, 1},
      {5, ok_, nullptr, 0},             {10, ok_, nullptr, 0},           {13, ok_, nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(_ui_trail_usage_info(c.kind, c.component, c.command), c.written) << c.kind;
  ui_platform_upcalls_install(before);
  const std::string file = recorded("usage.txt");
  const std::string t = "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9][0-9]";
  EXPECT_THAT(file, ::testing::MatchesRegex(std::string("!UI trail file version 1\n!Application name  `app`\n") +
                                            "! USAGE_INFO: READY " + t + "\n! USAGE_INFO: BUSY " + t +
                                            "\n! USAGE_INFO: ACTION " + t + " \\(ok@dlg\\)\n! USAGE_INFO: COMMAND " +
                                            t + " \\(save\\)\n! USAGE_INFO: DEFAULT " + t + " \\(dlg@dlg\\)\n"));
}

}  // namespace
