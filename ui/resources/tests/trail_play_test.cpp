// Playing trails back against fixture dialogs through _ui_trail_play_next,
// the results delivered with _ui_krn_callback_regardless as the event loop
// does: device names with suffixes, application lines, unavailable
// components, the echo, commands in unknown palettes, the end of the trail;
// the data forms read back; and a recorded trail played back while
// recording again gives the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "trail_fixture.h"
#include "uikernel/action_list.h"
#include "uikernel/global_names.h"
#include "uir_registry.h"
#include "uiresources/cmd_components.h"
#include "uiresources/playback_upcalls.h"

namespace {

constexpr const char* kTrpHeader = "!UI trail file version 1\n!Application name  `app`\n";

struct TrpStep {
  DBHandle component;
  int action;
  std::string command;
};

int trp_display() { return 1; }

void* trp_queue_ok(void* data, void* /*data2*/) {
  const auto component = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  if (component != DB_HANDLE_ERROR) _ui_krn_push_action(component, trf::kActivate, 0, 1);
  return data != nullptr ? data : reinterpret_cast<void*>(intptr_t{1});
}

class TrailPlayback : public TrailDialogs {
 protected:
  /// Plays text (after the header) to its end; each performed step is
  /// queued and run as the event loop does. stdout and stderr are kept.
  std::vector<TrpStep> play(const std::string& text, const char* name = "in.txt") {
    dir_.write(name, kTrpHeader + text);
    std::vector<TrpStep> steps;
    err_ = uir_stderr_of([&] {
      out_ = uir_stdout_of([&] {
        EXPECT_EQ(_ui_trail_set_input_file(dir_.file(name).c_str()), 0);
        for (int guard = 0; guard < 50 && _ui_is_reading_trail() != 0; ++guard) {
          DBHandle component = DB_HANDLE_ERROR;
          int action = 0;
          uiCmdCommand* command = nullptr;
          uiCmdContext* context = nullptr;
          uiCmdValue value{};
          if (_ui_trail_play_next(&component, &action, &command, &context, &value) == 1) {
            steps.push_back({component, action, command != nullptr ? _uicmd_command_name(command) : ""});
            _ui_krn_callback_regardless(component, action, context, command, &value, 0, 0);
          }
          _uicmd_value_free(&value);
          while (_ui_queued_action_count() > 0) _ui_process_queued_action();
        }
      });
    });
    return steps;
  }
  bool said(const std::string& text) const { return err_.find(text) != std::string::npos; }
  std::string err_, out_;
};

TEST_F(TrailPlayback, LinesArePerformedOnTheirComponents) {
  UirRegistry registry;
  registry.define("save", 0);
  struct Case {
    const char* what;
    std::string trail;
    std::vector<std::pair<DBHandle*, int>> steps;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"a numbered device plays on the one of its name", "~ Activate `dlg.2` `ok`\n~ DefaultButton `dlg.2` `dlg.2`\n",
       {{&ok_, trf::kActivate}, {&dlg_, trf::kDefaultButton}}, {"End of trail file"}},
      {"an application line without handler is skipped", "hello\n~ Activate `dlg` `ok`\n",
       {{&ok_, trf::kActivate}}, {"Invalid trail file command prefix, 'h'"}},
      {"an unknown device fails the line and ends the trail", "~ Activate `nodlg` `ok`\n~ Activate `dlg` `ok`\n",
       {}, {"Invalid trail file device and component, 'nodlg', 'ok'", "End of trail file"}},
      {"an action the class does not record is refused", "~ Select `dlg` `ok`\n", {},
       {"Invalid action type <Select> in trail file for PushButton <ok> in device <dlg>"}},
      {"an unknown palette fails a command line", "~ Command `save@nopal` \n", {},
       {"Invalid trail file command action, 'save@nopal'"}},
      {"an unknown command fails", "~ Command `nothing` \n", {}, {"Invalid trail file command action, 'nothing'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _ui_trail_reset();
    tc_close_input();
    _ui_krn_global_actions_reset();
    watch(56);
    const std::vector<TrpStep> steps = play(c.trail);
    ASSERT_EQ(steps.size(), c.steps.size()) << err_;
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].component, *c.steps[i].first);
      EXPECT_EQ(steps[i].action, c.steps[i].second);
    }
    for (const std::string& m : c.messages) EXPECT_TRUE(said(m)) << m << "\n" << err_;
    EXPECT_EQ(trf::global_calls()[56], 1) << "TRAIL_END once";
    trf::global_calls().assign(85, 0);
  }
}

TEST_F(TrailPlayback, AnInsensitiveButtonIsReportedAndStillPressed) {
  ASSERT_EQ(_ui_attr_modify_int(ok_, 5, trf::word(0)), 0);
  watch(56);
  const std::vector<TrpStep> steps = play("~ Activate `dlg` `ok`\n");
  ASSERT_EQ(steps.size(), 1u) << err_;
  EXPECT_EQ(steps[0].component, ok_);
  EXPECT_TRUE(said("Component: ok@dlg is not available (insensitive). Cannot do action: Activate")) << err_;
}

TEST_F(TrailPlayback, PerformedLinesAreEchoedOnlyWithoutGraphics) {
  for (bool display : {false, true}) {
    SCOPED_TRACE(display);
    _ui_trail_reset();
    tc_close_input();
    ui_playback_upcalls hooks{};
    if (display) hooks.display_present = trp_display;
    ui_playback_upcalls_install(hooks);
    _ui_krn_global_actions_reset();
    watch(56);
    play("~ Activate `dlg` `ok`\n! a comment\n~ Activate `dlg` `check` 1\n");
    // The test's audience is not USER, so even a display leaves the echo.
    EXPECT_EQ(out_, "3::  ~ Activate `dlg` `ok`\n5::  ~ Activate `dlg` `check` 1\n");
  }
}

TEST_F(TrailPlayback, AnApplicationLineReturnsOnlyWithQueuedActions) {
  for (bool queue : {false, true}) {
    SCOPED_TRACE(queue);
    _ui_trail_reset();
    tc_close_input();
    _ui_krn_global_actions_reset();
    watch(56);
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(queue ? ok_ : DB_HANDLE_ERROR));
    ASSERT_EQ(_ui_krn_global_add_action(47, trp_queue_ok, data, nullptr), 0);
    const std::vector<TrpStep> steps = play("my own line\n");
    EXPECT_EQ(steps.size(), queue ? 1u : 0u);
    if (queue) { EXPECT_EQ(steps[0].component, DB_HANDLE_ERROR); }
    EXPECT_FALSE(said("Invalid trail file command prefix"));
  }
}

TEST_F(TrailPlayback, CommandLinesGiveTheirCommandAndValue) {
  UirRegistry registry;
  registry.define("count", 3);
  dir_.write("cmd.txt", std::string(kTrpHeader) + "~ Command `count`  41\n");
  watch(56);
  uir_stderr_of([&] { ASSERT_EQ(_ui_trail_set_input_file(dir_.file("cmd.txt").c_str()), 0); });
  DBHandle component = 0;
  int action = -1;
  uiCmdCommand* command = nullptr;
  uiCmdContext* context = nullptr;
  uiCmdValue value{};
  uir_stdout_of([&] { ASSERT_EQ(_ui_trail_play_next(&component, &action, &command, &context, &value), 1); });
  EXPECT_EQ(component, DB_HANDLE_ERROR);
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(_uicmd_command_name(command), "count");
  EXPECT_EQ(value.type, UI_CMD_VAL_INT);
  EXPECT_EQ(value.number, 41);
  _uicmd_value_free(&value);
}

std::vector<std::string>& trp_shown() {
  static std::vector<std::string> shown;
  return shown;
}
int trp_show_operation(DBHandle component, int operation, ui_arg_cursor* args) {
  trp_shown().push_back(std::to_string(operation) + ":" + db_key_name(component) + " " +
                        std::to_string(args->next_int()));
  return 0;
}

TEST_F(TrailPlayback, InATutorialACommandLineShowsItsComponentFirst) {
  UirRegistry registry;
  uiCmdCommand* save = registry.define("save", 0);
  ASSERT_EQ(_uicmd_cmd_register_action(save, ok_, trf::kActivate), 0);
  ui_instance_methods* methods = _ui_krn_get_methods(ok_);
  const auto operation_before = methods->do_operation;
  methods->do_operation = trp_show_operation;
  ui_platform_upcalls options = ui_platform_upcalls_current();
  options._ui_getenv_hidden = [](const char* name) -> const char* {
    return std::string(name) == "UI_TRAIL_TUTORIAL" ? "1" : nullptr;
  };
  const ui_platform_upcalls before = ui_platform_upcalls_install(options);
  for (bool display : {false, true}) {
    SCOPED_TRACE(display);
    _ui_trail_reset();
    ui_playback_upcalls hooks{};
    if (display) hooks.display_present = trp_display;
    ui_playback_upcalls_install(hooks);
    trp_shown().clear();
    uiCmdContext* context = nullptr;
    uiCmdCommand* command = nullptr;
    uiCmdValue value{};
    uir_stderr_of([&] { EXPECT_EQ(_ui_trail_perform_command(u"", nullptr, "save", &context, &command, &value), 0); });
    EXPECT_EQ(command, save);
    EXPECT_EQ(trp_shown(), display ? std::vector<std::string>{"2182:ok 4"} : std::vector<std::string>{});
    _uicmd_value_free(&value);
  }
  ui_platform_upcalls_install(before);
  methods->do_operation = operation_before;
  EXPECT_EQ(_uicmd_cmd_unregister_action(save, ok_, trf::kActivate), 0);
}

TEST_F(TrailPlayback, WithoutGraphicsOrEndHandlerTheProcessEndsAfterTheLastLine) {
  dir_.write("last.txt", std::string(kTrpHeader) + "~ Activate `dlg` `ok`\n");
  EXPECT_EXIT(
      {
        uir_stdout_of([&] {
          _ui_trail_set_input_file(dir_.file("last.txt").c_str());
          DBHandle component = 0;
          int action = 0;
          uiCmdCommand* command = nullptr;
          uiCmdContext* context = nullptr;
          uiCmdValue value{};
          for (int i = 0; i < 3; ++i) _ui_trail_play_next(&component, &action, &command, &context, &value);
        });
        std::exit(9);
      },
      ::testing::ExitedWithCode(0), "End of trail file(.|\n)*Unable to continue processing input - Exiting.");
}

// ---- Data forms -------------------------------------------------------------

TEST_F(TrailPlayback, ClassTrailActionsAreRegisteredOnceWithOneToTenAttributes) {
  const int attrs[11] = {115, 2, 115, 115, 115, 115, 115, 115, 115, 115, 115};
  struct Case {
    int count;
    const int* list;
    int result;
    const char* message;
  };
  const Case cases[] = {
      {11, attrs, -1, "_ui_trail_register_class_action: invalid number of attributes"},
      {0, attrs, -1, "_ui_trail_register_class_action: invalid number of attributes"},
      {2, nullptr, -1, "_ui_trail_register_class_action: invalid number of attributes"},
      {10, attrs, 0, nullptr},
      {1, attrs, -1, "_ui_trail_register_class_action: class and action already registered"},
  };
  for (const Case& c : cases) {
    std::string err = uir_stderr_of([&] {
      EXPECT_EQ(_ui_trail_register_class_action(trf::kPushButton, trf::kActivate, c.count, c.list), c.result);
    });
    if (c.message != nullptr) { EXPECT_NE(err.find(c.message), std::string::npos) << err; }
  }
  const int* found = nullptr;
  EXPECT_EQ(_ui_trail_find_class_action(trf::kPushButton, trf::kActivate, &found), 10);
  EXPECT_EQ(_ui_trail_find_class_action(trf::kPushButton, trf::kSelect, &found), 0);
  // Entries of other classes and actions sort in beside it.
  EXPECT_EQ(_ui_trail_register_class_attr(trf::kList, trf::kActivate, 115), 0);
  EXPECT_EQ(_ui_trail_register_class_attr(0, 1, 115), 0);
  EXPECT_EQ(_ui_trail_find_class_action(trf::kPushButton, trf::kActivate, &found), 10);
  EXPECT_EQ(_ui_trail_find_class_action(trf::kList, trf::kActivate, &found), 1);
}

TEST_F(TrailPlayback, ATwoAttributeClassActionIsContinuedAndReadBackJoined) {
  const int attrs[] = {115, 2};
  ASSERT_EQ(_ui_trail_register_class_action(trf::kPushButton, trf::kActivate, 2, attrs), 0);
  ASSERT_EQ(_ui_attr_modify_int(ok_, 115, trf::word(17)), 0);
  ASSERT_EQ(_ui_attr_modify_int(ok_, 2, u"two words"), 0);
  record_to("class.txt");
  ASSERT_EQ(_ui_trail_write_action(ok_, trf::kActivate), 0);
  const std::string file = recorded("class.txt");
  EXPECT_EQ(file, std::string(kTrpHeader) + "~ Activate `dlg` `ok` 17 \\\n `two words`\n");
  ASSERT_EQ(_ui_attr_modify_int(ok_, 115, trf::word(0)), 0);
  ASSERT_EQ(_ui_attr_modify_int(ok_, 2, u""), 0);
  watch(56);
  _ui_trail_reset();
  const int again[] = {115, 2};
  ASSERT_EQ(_ui_trail_register_class_action(trf::kPushButton, trf::kActivate, 2, again), 0);
  const std::vector<TrpStep> steps = play(file.substr(std::strlen(kTrpHeader)));
  ASSERT_EQ(steps.size(), 1u) << err_;
  EXPECT_EQ(_ui_attr_retrieve_int(ok_, 115), 17);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(ok_, 2))), u"two words");
}

TEST_F(TrailPlayback, DataFormsWriteAndReadTheirState) {
  const char* names[] = {"a", "b", "c"};
  const char* selectable[] = {"a", "c"};
  ASSERT_EQ(_ui_attr_modify(list_, 67, names, 3), 0);
  ASSERT_EQ(_ui_attr_modify(list_, 73, selectable, 2), 0);
  ASSERT_EQ(_ui_attr_modify(list_, 72, names + 1, 1), 0);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    DBHandle* component;
    int action;
    std::string written;  // after the head, "" to skip writing
    std::string played;   // data of the played line
    int read;
    std::function<void()> check;
    const char* message;
  };
  const int ctrl_a = (2 << 24) | (0x41 << 16);
  const std::vector<Case> cases = {
      {"select-all writes -1",
       [&] { ASSERT_EQ(_ui_attr_modify_int(list_, 478, trf::word(ctrl_a)), 0); }, &list_, trf::kSelect, " -1\n",
       " -1", 0,
       [&] {
         char** now = nullptr;
         ASSERT_EQ(_ui_attr_retrieve(list_, 72, &now), 2);
         EXPECT_STREQ(now[0], "a");
         EXPECT_STREQ(now[1], "c");
       },
       nullptr},
      {"Ctrl with Shift is no select-all",
       [&] { ASSERT_EQ(_ui_attr_modify_int(list_, 478, trf::word(ctrl_a | (1 << 24))), 0); }, &list_, trf::kSelect,
       " 2 `a` `c`\n", " 1 `b`", 0,
       [&] { EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(list_, 346)), "b"); }, nullptr},
      {"a resize below the minimum width is raised",
       [&] {
         ASSERT_EQ(_ui_attr_modify_int(dlg_, 192, trf::word(100)), 0);
         ASSERT_EQ(_ui_attr_modify_int(dlg_, 70, trf::word(120)), 0);
       },
       &dlg_, trf::kResize, "", " 4 10.0 20.0 50.0 60.0", 0,
       [&] {
         EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 70), 100);
         EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 71), 60);
         EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 21), 10);
       },
       "_ui_trl_get_resize: attempted resize width of dlg = 50, smaller than min width 100 - limit size to min size"},
      {"a size beyond 16 bits fails", [] {}, &dlg_, trf::kResize, "", " 2 40000.0 20.0", -1, [] {},
       "does not fit a window position or size"},
      {"a position beyond 16 bits fails", [] {}, &dlg_, trf::kMove, "", " 2 -5.0 -40000.0", -1, [] {},
       "does not fit a window position or size"},
      {"a far left position becomes -32768", [] {}, &dlg_, trf::kMove, "", " 2 -20000.0 7.0", 0,
       [&] {
         EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 21), -32768);
         EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 22), 7);
       },
       nullptr},
      {"an empty position maximises", [] {}, &dlg_, trf::kMove, "", " 0", 0,
       [&] { EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 148), 1); }, nullptr},
      {"a maximised window writes an empty position", [] {}, &dlg_, trf::kMove, " 0\n", " 0", 0, [] {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    if (!c.written.empty()) {
      _ui_trail_reset();
      record_to("form.txt");
      ASSERT_EQ(_ui_trail_write_action(*c.component, c.action), 0);
      const std::string file = recorded("form.txt");
      const size_t head = file.find('`', file.find('`', file.find('`', file.find('`', file.find("~ ")) + 1) + 1) + 1);
      EXPECT_EQ(file.substr(head + 1), c.written);
    }
    const std::u16string data = uir_w(c.played) + u"\n";
    const WCHAR* cursor = data.c_str();
    int read = 9;
    const std::string err =
        uir_stderr_of([&] { read = trf::read_data(*c.component, c.action, &cursor); });
    EXPECT_EQ(read, c.read) << err;
    c.check();
    if (c.message != nullptr) { EXPECT_NE(err.find(c.message), std::string::npos) << err; }
  }
}

TEST_F(TrailPlayback, AnEmptyCheckStateTogglesThroughThreeStates) {
  watch(56);
  play("~ Activate `dlg` `check`\n~ Activate `dlg` `check`\n~ Activate `dlg` `check`\n");
  EXPECT_EQ(_ui_attr_retrieve_int(check_, 31), 0);
  struct Case {
    int three_state;
    std::vector<int> states;
  } const cases[] = {{1, {1, 2, 0, 1}}, {0, {1, 0, 1, 0}}};
  for (const Case& c : cases) {
    ASSERT_EQ(_ui_attr_modify_int(check_, 50, trf::word(c.three_state)), 0);
    ASSERT_EQ(_ui_attr_modify_int(check_, 31, trf::word(0)), 0);
    std::vector<int> seen;
    for (size_t i = 0; i < c.states.size(); ++i) {
      const WCHAR* empty = u"";
      ASSERT_EQ(_ui_trail_read_check_state(check_, trf::kActivate, &empty), 0);
      seen.push_back(_ui_attr_retrieve_int(check_, 31));
    }
    EXPECT_EQ(seen, c.states);
  }
  const WCHAR* none = nullptr;
  EXPECT_EQ(_ui_trail_read_check_state(check_, trf::kActivate, &none), -1);
}

// ---- Round trip ---------------------------------------------------------------

TEST_F(TrailPlayback, ARecordedTrailPlayedBackRecordsTheSameFile) {
  const char* names[] = {"a", "b", "c"};
  ASSERT_EQ(_ui_attr_modify(list_, 67, names, 3), 0);
  ASSERT_EQ(_ui_attr_modify(list_, 73, names, 3), 0);
  const int attrs[] = {115, 2};
  auto arrange = [&] {
    ASSERT_EQ(_ui_trail_register_class_action(trf::kPushButton, trf::kActivate, 2, attrs), 0);
  };
  arrange();
  record_to("first.txt");
  // The user's work: each step changes state, then the action is delivered.
  ASSERT_EQ(_ui_attr_modify_int(ok_, 115, trf::word(3)), 0);
  ASSERT_EQ(_ui_attr_modify_int(ok_, 2, u"it's `odd`\n!"), 0);
  deliver(ok_, trf::kActivate);
  ASSERT_EQ(_ui_attr_modify_int(check_, 31, trf::word(2)), 0);
  deliver(check_, trf::kActivate);
  ASSERT_EQ(_ui_attr_modify(list_, 72, names + 1, 2), 0);
  deliver(list_, trf::kSelect);
  for (auto [id, v] : {std::pair{21, 15}, {22, 25}, {70, 300}, {71, 200}}) {
    ASSERT_EQ(_ui_attr_modify_int(dlg_, id, trf::word(v)), 0);
  }
  deliver(dlg_, trf::kResize);
  deliver(dlg_, trf::kMove);
  deliver(dlg_, trf::kDefaultButton);
  _ui_trail_printf_comment("done\n");
  const std::string first = recorded("first.txt");
  EXPECT_EQ(first, std::string(kTrpHeader) +
                       "~ Activate `dlg` `ok` 3 \\\n `it's \\`odd\\`\\n!`\n"
                       "~ Activate `dlg` `check` 2\n"
                       "~ Select `dlg` `list` 2 `b` `c`\n"
                       "~ Resize `dlg` `dlg` 4 15.000000 25.000000 300.000000 200.000000\n"
                       "~ Move `dlg` `dlg` 2 15.000000 25.000000\n"
                       "~ DefaultButton `dlg` `dlg`\n"
                       "! done\n");
  // Everything back to other values, then the trail replays the work.
  ASSERT_EQ(_ui_attr_modify_int(ok_, 115, trf::word(0)), 0);
  ASSERT_EQ(_ui_attr_modify_int(ok_, 2, u""), 0);
  ASSERT_EQ(_ui_attr_modify_int(check_, 31, trf::word(0)), 0);
  ASSERT_EQ(_ui_attr_modify(list_, 72, nullptr, 0), 0);
  for (int id : {21, 22, 70, 71}) ASSERT_EQ(_ui_attr_modify_int(dlg_, id, trf::word(1)), 0);
  _ui_trail_reset();
  arrange();
  watch(56);
  record_to("second.txt");
  const std::vector<TrpStep> steps = play(first.substr(std::strlen(kTrpHeader)), "first-copy.txt");
  EXPECT_EQ(steps.size(), 6u) << err_;
  _ui_trail_printf_comment("done\n");
  EXPECT_EQ(recorded("second.txt"), first);
  EXPECT_EQ(_ui_attr_retrieve_int(check_, 31), 2);
  EXPECT_EQ(_ui_attr_retrieve_int(dlg_, 70), 300);
}

}  // namespace

namespace {

std::vector<std::u16string> trp_source_lines;
WCHAR* trp_next_source_line() {
  if (trp_source_lines.empty()) return nullptr;
  const std::u16string line = trp_source_lines.front();
  trp_source_lines.erase(trp_source_lines.begin());
  auto* copy = static_cast<WCHAR*>(getmem((line.size() + 1) * sizeof(WCHAR)));
  std::copy(line.c_str(), line.c_str() + line.size() + 1, copy);
  return copy;
}
int trp_always_reading() { return 1; }

TEST_F(TrailPlayback, ALineSourceFeedsPlaybackAndTheApplication) {
  watch(56);
  ASSERT_EQ(_ui_trail_set_line_source(trp_next_source_line), 0);
  ASSERT_EQ(_ui_trail_set_reading_query(trp_always_reading), 0);
  trp_source_lines = {u"~ Activate `dlg` `ok`\n", u"application text\n", u"~ Activate `dlg` `check` \\\n", u" 2\n",
                      u"last\n"};
  DBHandle component = DB_HANDLE_ERROR;
  int action = 0;
  uiCmdCommand* command = nullptr;
  uiCmdContext* context = nullptr;
  uiCmdValue value{};
  std::string out = uir_stdout_of([&] {
    ASSERT_EQ(_ui_trail_play_next(&component, &action, &command, &context, &value), 1);
    EXPECT_EQ(component, ok_);
    EXPECT_EQ(_ui_trail_input_line_number(), 1);
    // The application asks for its line itself.
    WCHAR* line = nullptr;
    ASSERT_EQ(_ui_trail_current_line(&line), 0);
    EXPECT_EQ(uir_take(line), u"application text\n");
    // A check button's value continued on the next line, which the source
    // delivers as a line of its own.
    ASSERT_EQ(_ui_trail_play_next(&component, &action, &command, &context, &value), 1);
    EXPECT_EQ(component, check_);
    EXPECT_EQ(_ui_attr_retrieve_int(check_, 31), 2);
    EXPECT_EQ(_ui_trail_input_line_number(), 4);
  });
  // The echo counts the data line already taken.
  EXPECT_EQ(out, "1::  ~ Activate `dlg` `ok`\n4::  ~ Activate `dlg` `check` \\\n");
  std::string err = uir_stderr_of([&] {
    EXPECT_EQ(_ui_trail_play_next(&component, &action, &command, &context, &value), 0);
  });
  EXPECT_NE(err.find("Invalid trail file command prefix, 'l'"), std::string::npos) << err;
  EXPECT_NE(err.find("End of trail file"), std::string::npos) << err;
  EXPECT_EQ(trf::global_calls()[56], 1);
}

}  // namespace

namespace {

std::u16string* trp_sink = nullptr;
int trp_capture(const WCHAR* text) {
  *trp_sink += text;
  return 1;
}

// Each form written from one state reads back into another.
TEST_F(TrailPlayback, FormsWrittenFromAStateReadItBack) {
  std::u16string captured;
  trp_sink = &captured;
  _ui_trail_set_output_writer(trp_capture);
  _ui_trail_start_output(u"app");
  using Set = std::function<void(int)>;  // 1: the written state, 0: another
  auto modify = [this](int id, intptr_t v) { ASSERT_EQ(_ui_attr_modify_int(ok_, id, trf::word(v)), 0); };
  struct Case {
    const char* what;
    ui_trail_writer write;
    ui_trail_reader read;
    Set set;
    std::u16string written;
    std::function<void()> check;
  };
  const char* two[] = {"x", "y z"};
  const int cursor_pos[] = {4, 5};
  const std::vector<Case> cases = {
      {"value", _ui_trail_write_value, _ui_trail_read_value,
       [&](int on) { ASSERT_EQ(_ui_attr_modify_int(ok_, 15, on ? u"typed" : u""), 0); }, u" `typed`\n",
       [&] {
         EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(ok_, 15))), u"typed");
         EXPECT_EQ(_ui_attr_retrieve_int(ok_, 364), 1);
       }},
      {"a password is written masked", _ui_trail_write_value_masked, _ui_trail_read_value,
       [&](int on) {
         modify(269, 1);
         ASSERT_EQ(_ui_attr_modify_int(ok_, 15, on ? u"secret" : u""), 0);
       },
       u" `******`\n",
       [&] { EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(ok_, 15))), u"******"); }},
      {"an integer number", _ui_trail_write_number, _ui_trail_read_number,
       [&](int on) {
         modify(259, 2);
         modify(115, on ? 42 : 0);
       },
       u" 42\n", [&] { EXPECT_EQ(_ui_attr_retrieve_int(ok_, 115), 42); }},
      {"a real number", _ui_trail_write_number, _ui_trail_read_number,
       [&](int on) {
         modify(259, 3);
         ASSERT_EQ(_ui_attr_modify_value(ok_, 252, on ? 2.25 : 0.0), 0);
       },
       u" 2.250000\n", [&] { EXPECT_EQ(_ui_attr_retrieve_double(ok_, 252), 2.25); }},
      {"a pressed key loses bit 23", _ui_trail_write_key_pressed, _ui_trail_read_key_pressed,
       [&](int on) { modify(202, on ? (2 << 24) | (0xC1 << 16) : 0); }, u" 46202880 ``\n",
       [&] { EXPECT_EQ(_ui_attr_retrieve_int(ok_, 202), (2 << 24) | (0x41 << 16)); }},
      {"cursor and key", _ui_trail_write_cursor_and_key, _ui_trail_read_cursor_and_key,
       [&](int on) {
         ASSERT_EQ(_ui_attr_modify(ok_, 138, cursor_pos, on ? 2 : 0), 0);
         modify(202, on ? 9 : 0);
       },
       u" 3 4 5 9\n",
       [&] {
         int* now = nullptr;
         ASSERT_EQ(_ui_attr_retrieve(ok_, 138, &now), 2);
         EXPECT_EQ(now[1], 5);
         EXPECT_EQ(_ui_attr_retrieve_int(ok_, 202), 9);
       }},
      {"menu activation", _ui_trail_write_popup_over, _ui_trl_get_popup_over_component,
       [&](int on) { ASSERT_EQ(_ui_attr_modify_int(ok_, 237, on ? "menu" : ""), 0); }, u" 1 `menu`\n",
       [&] { EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(ok_, 237)), "menu"); }},
      {"last entered item", _ui_trail_write_last_entered_item, _ui_trail_read_last_entered_item,
       [&](int on) { ASSERT_EQ(_ui_attr_modify_int(ok_, 346, on ? "item 3" : ""), 0); }, u" `item 3`\n",
       [&] { EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(ok_, 346)), "item 3"); }},
      {"the item entered in a dock", _ui_trail_write_dock_entered, _ui_trail_read_dock_entered,
       [&](int on) { ASSERT_EQ(_ui_attr_modify_int(ok_, 346, on ? "pane 2" : ""), 0); }, u" `pane 2`\n",
       [&] { EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(ok_, 346)), "pane 2"); }},
      {"last entered item with its group", _ui_trail_write_last_entered_with_group,
       _ui_trail_read_last_entered_group,
       [&](int on) {
         ASSERT_EQ(_ui_attr_modify_int(ok_, 346, on ? "it" : ""), 0);
         ASSERT_EQ(_ui_attr_modify_int(ok_, 371, on ? "grp" : ""), 0);
       },
       u" `it` `grp`\n",
       [&] {
         EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(ok_, 346)), "it");
         EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(ok_, 371)), "grp");
       }},
      {"selected names", _ui_trail_write_selected_names, _ui_trail_read_selection,
       [&](int on) { ASSERT_EQ(_ui_attr_modify(ok_, 72, two, on ? 2 : 0), 0); }, u" 2 `x` `y z`\n",
       [&] {
         char** now = nullptr;
         ASSERT_EQ(_ui_attr_retrieve(ok_, 72, &now), 2);
         EXPECT_STREQ(now[1], "y z");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    captured.clear();
    c.set(1);
    ASSERT_EQ(c.write(ok_, 0), 0);
    EXPECT_EQ(captured, c.written);
    c.set(0);
    const WCHAR* cursor = captured.c_str();
    std::string err = uir_stderr_of([&] { EXPECT_EQ(c.read(ok_, 0, &cursor), 0); });
    c.check();
    modify(269, 0);
  }
  // A menu activation of other than one name is a bad line, yet no failure.
  const WCHAR* two_names = u" 2 `a` `b`\n";
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_trl_get_popup_over_component(ok_, 0, &two_names), 0); });
  EXPECT_NE(err.find("_ui_trl_get_popup_over_component: Bad trail line"), std::string::npos);
  // Minimise and restore read nothing.
  const WCHAR* none = nullptr;
  EXPECT_EQ(_ui_trail_read_minimize(ok_, 25, &none), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(ok_, 169), 1);
  EXPECT_EQ(_ui_trail_read_restore(ok_, 26, &none), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(ok_, 169), 0);
}

}  // namespace

namespace {

TEST_F(TrailPlayback, TreeKeysAreWrittenInTheTrailsCodes) {
  std::u16string captured;
  trp_sink = &captured;
  _ui_trail_set_output_writer(trp_capture);
  _ui_trail_start_output(u"app");
  const std::vector<std::pair<int, int>> table = {{1, 2}, {2, 3}, {3, 4},  {4, 6},  {5, 7},  {6, 8},
                                                  {7, 9}, {8, 5}, {9, 14}, {13, 1}, {14, 13}, {0, 0},
                                                  {10, 10}, {31, 31}};
  for (auto [component_code, trail_code] : table) {
    for (int high : {0, 0x20, 0xE0, 0x100}) {
      SCOPED_TRACE(std::to_string(component_code) + "/" + std::to_string(high));
      const int key[2] = {7, high | component_code};
      ASSERT_EQ(_ui_attr_modify(ok_, 285, key, 2), 0);
      captured.clear();
      ASSERT_EQ(_ui_trail_write_tree_key(ok_, 0), 0);
      // Bits above 7 are dropped on the way out.
      EXPECT_EQ(captured, uir_w(" 2 7 " + std::to_string((high & 0xE0) | trail_code) + "\n"));
      int* kept = nullptr;
      ASSERT_EQ(_ui_attr_retrieve(ok_, 285, &kept), 2);
      EXPECT_EQ(kept[1], high | component_code) << "the component keeps its own code";
      const int other[2] = {0, 0};
      ASSERT_EQ(_ui_attr_modify(ok_, 285, other, 2), 0);
      const WCHAR* cursor = captured.c_str();
      ASSERT_EQ(_ui_trail_read_tree_key(ok_, 0, &cursor), 0);
      ASSERT_EQ(_ui_attr_retrieve(ok_, 285, &kept), 2);
      EXPECT_EQ(kept[1], (high & 0xE0) | component_code);
    }
  }
}

int trp_updates = 0;
void trp_count_update(void*, void*) { ++trp_updates; }

TEST_F(TrailPlayback, AValueUpdateDeliversUpdateOnlyWhenAValueWasRead) {
  ASSERT_EQ(_ui_krn_add_action_callback(ok_, 7, trp_count_update, nullptr, nullptr), 0);
  struct Case {
    const char* what;
    std::u16string data;
    bool null_cursor;
    int result;
    int updates;
    std::u16string value;
  };
  const std::vector<Case> cases = {
      {"a value", u" `new`\n", false, 0, 1, u"new"},
      {"nothing to read", u"\n", false, 0, 0, u"new"},
      {"a null cursor", u"", true, -1, 0, u"new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trp_updates = 0;
    const WCHAR* cursor = c.null_cursor ? nullptr : c.data.c_str();
    uir_stderr_of([&] {
      EXPECT_EQ(_ui_trail_read_value_update(ok_, 7, &cursor), c.result);
      while (_ui_queued_action_count() > 0) _ui_process_queued_action();
    });
    EXPECT_EQ(trp_updates, c.updates);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(ok_, 15))), c.value);
  }
  // A dock's popup runs the Popup callbacks at once, reading nothing.
  ASSERT_EQ(_ui_krn_add_action_callback(ok_, 41, trp_count_update, nullptr, nullptr), 0);
  trp_updates = 0;
  const WCHAR* nothing = nullptr;
  uir_stderr_of([&] { EXPECT_EQ(_ui_trail_read_dock_popup(ok_, 41, &nothing), 0); });
  EXPECT_EQ(_ui_queued_action_count(), 0);
  EXPECT_EQ(trp_updates, 1);
  // Focus goes to the component's name on its dialog.
  const WCHAR* none = nullptr;
  uir_stderr_of([&] { EXPECT_EQ(_ui_trail_read_focus(ok_, 31, &none), 0); });
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(dlg_, 29)), "ok");
}

}  // namespace

namespace {

TEST_F(TrailPlayback, AMenuBarWithVisibleNamesFindsItsItemsAmongThem) {
  const DBHandle bar = add(layout_, "bar", "MenuBar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  const char* names[] = {"file", "edit", "view", "help"};
  for (DBHandle component : {bar, list_}) ASSERT_EQ(_ui_attr_modify(component, 67, names, 4), 0);
  struct Case {
    const char* what;
    DBHandle component;
    std::vector<const char*> visible;
    std::u16string data;
    int result;
    int index;
  };
  const Case cases[] = {
      {"a menu bar counts among its visible names", bar, {"edit", "help"}, u" `help`\n", 0, 1},
      {"a menu bar without visible names counts among its names", bar, {}, u" `help`\n", 0, 3},
      {"a hidden item of a menu bar is not found", bar, {"edit", "help"}, u" `view`\n", -1, -1},
      {"other classes count among their names", list_, {"edit", "help"}, u" `help`\n", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(_ui_attr_modify(c.component, 394, c.visible.data(), static_cast<int>(c.visible.size())), 0);
    const WCHAR* cursor = c.data.c_str();
    int index = 9;
    int result = 9;
    uir_stderr_of([&] { result = _ui_trail_get_item(c.component, 0, 346, 347, &cursor, &index); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(index, c.index);
    if (c.result == 0) { EXPECT_EQ(_ui_attr_retrieve_int(c.component, 347), c.index); }
  }
}

TEST_F(TrailPlayback, TextSelectionsMenuClosesAndGroupsGoThroughTheClassOperations) {
  trf::list_ops& ops = trf::ops();
  ops = {};
  std::u16string captured;
  trp_sink = &captured;
  _ui_trail_set_output_writer(trp_capture);
  _ui_trail_start_output(u"app");
  struct Case {
    const char* what;
    int caret, start, end;
    std::u16string written;
  };
  const Case cases[] = {
      {"the caret at the end", 7, 2, 7, u" 2 2 7\n"},
      {"the caret at the start", 2, 2, 7, u" 2 7 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ops.caret = c.caret;
    ops.start = c.start;
    ops.end = c.end;
    captured.clear();
    ASSERT_EQ(_ui_trail_write_text_selection(list_, 0), 0);
    EXPECT_EQ(captured, c.written);
    const WCHAR* cursor = captured.c_str();
    ASSERT_EQ(_ui_trail_read_text_selection(list_, 0, &cursor), 0);
    EXPECT_EQ(ops.set, (std::vector<int>{c.written[3] - u'0', c.written[5] - u'0'}));
  }
  const WCHAR* one_end = u" 1 4\n";
  uir_stderr_of([&] { EXPECT_EQ(_ui_trail_read_text_selection(list_, 0, &one_end), -1); });
  const WCHAR* nothing = nullptr;
  ASSERT_EQ(_ui_trail_read_menu_close(list_, 0, &nothing), 0);
  EXPECT_EQ(ops.closes, 1);
  const WCHAR* chosen = u" 1 `b`\n";
  ASSERT_EQ(_ui_trail_read_selection_close(list_, 0, &chosen), 0);
  EXPECT_EQ(ops.closes, 2);
  EXPECT_EQ(_ui_attr_retrieve_int(list_, 364), 1);
  char** selected = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(list_, 72, &selected), 1);
  EXPECT_STREQ(selected[0], "b");
  // Groups open on Expand and close on anything else; an empty name is index -1.
  struct Group {
    int action;
    std::u16string data;
    std::string group;
    int expanded;
  };
  for (const Group& g : {Group{29, u" `tools`\n", "tools", 1}, Group{30, u" `tools`\n", "tools", 0},
                         Group{29, u" ``\n", "#-1", 1}}) {
    SCOPED_TRACE(g.group + " " + std::to_string(g.action));
    const WCHAR* cursor = g.data.c_str();
    ASSERT_EQ(_ui_trail_read_group_expand(list_, g.action, &cursor), 0);
    EXPECT_EQ(ops.group, g.group);
    EXPECT_EQ(ops.group_changes, (std::vector<int>{4, g.expanded}));
    EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(list_, 371)), g.group == "#-1" ? "" : "tools");
  }
  // A class without the operations writes no selection and fails the close.
  uir_stderr_of([&] {
    EXPECT_EQ(_ui_trail_write_text_selection(check_, 0), -1);
    EXPECT_EQ(_ui_trail_read_menu_close(check_, 0, &nothing), -1);
    const WCHAR* group = u" `g`\n";
    EXPECT_EQ(_ui_trail_read_group_expand(check_, 29, &group), -1);
  });
}

TEST_F(TrailPlayback, AnItemCheckIsWrittenAndSetOnlyOnAnAvailableItem) {
  trf::list_ops& ops = trf::ops();
  std::u16string captured;
  trp_sink = &captured;
  _ui_trail_set_output_writer(trp_capture);
  _ui_trail_start_output(u"app");
  ops = {};
  ops.items = {{"a", 1, 1, 1}};
  ASSERT_EQ(_ui_attr_modify_int(ok_, 346, "a"), 0);
  ASSERT_EQ(_ui_trail_write_item_check(ok_, 0), 0);
  EXPECT_EQ(captured, u" `a` 1\n");
  ASSERT_EQ(_ui_attr_modify_int(ok_, 346, ""), 0);
  EXPECT_EQ(_ui_trail_write_item_check(ok_, 0), -1) << "no entered item, no data";
  struct Case {
    const char* what;
    DBHandle component;  // the list finds items by _LastEnteredItemId, the button by name
    std::u16string data;
    int result;
    int set_of_a;
    const char* message;
  };
  const Case cases[] = {
      {"by index", list_, u" `a` 1\n", 0, 1, nullptr},
      {"by name", ok_, u" `a` 1\n", 0, 1, nullptr},
      {"an insensitive item", ok_, u" `b` 1\n", -1, 0, "Item 'b' of component ok@dlg is not available (insensitive)"},
      {"an invisible item", ok_, u" `c` 1\n", -1, 0, "Item 'c' of component ok@dlg is not available (invisible)"},
      {"an unknown item", ok_, u" `zz` 1\n", -1, 0, "Item 'zz' of component ok@dlg is not available (insensitive)"},
      {"no state", ok_, u" `a`\n", -1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ops.items = {{"a", 1, 1, 0}, {"b", 0, 1, 0}, {"c", 1, 0, 0}};
    ASSERT_EQ(_ui_attr_modify_int(list_, 347, trf::word(0)), 0);
    const WCHAR* cursor = c.data.c_str();
    int result = 9;
    const std::string err = uir_stderr_of([&] { result = _ui_trail_read_item_check(c.component, 0, &cursor); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ops.items[0].set, c.set_of_a);
    for (size_t i = 1; i < ops.items.size(); ++i) EXPECT_EQ(ops.items[i].set, 0);
    if (c.message != nullptr) { EXPECT_NE(err.find(c.message), std::string::npos) << err; }
  }
}

TEST_F(TrailPlayback, ATaggedCommandLineWaitsForItsTags) {
  UirRegistry registry;
  registry.define("count", 3);
  dir_.write("tagged.txt", std::string(kTrpHeader) + "~ Sync count_ready\n~ Command `count`  41\n");
  uir_stderr_of([&] { ASSERT_EQ(_ui_trail_set_input_file(dir_.file("tagged.txt").c_str()), 0); });
  uir_stdout_of([] { EXPECT_EQ(_ui_trail_tags_ready(), 0); });
  ASSERT_EQ(tc_set_tag_ready("count_ready", 1), 1);
  EXPECT_EQ(_ui_trail_tags_ready(), 1);
  DBHandle component = 0;
  int action = -1;
  uiCmdCommand* command = nullptr;
  uiCmdContext* context = nullptr;
  uiCmdValue value{};
  uir_stdout_of([&] { ASSERT_EQ(_ui_trail_play_next(&component, &action, &command, &context, &value), 1); });
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(_uicmd_command_name(command), "count");
  EXPECT_EQ(value.number, 41);
  _uicmd_value_free(&value);
}

TEST_F(TrailPlayback, ItemsWithAnIndexAreFoundAmongTheNames) {
  const char* names[] = {"a", "b", "c"};
  ASSERT_EQ(_ui_attr_modify(list_, 67, names, 3), 0);
  struct Case {
    std::u16string data;
    int result;
    int index;
    const char* group;
    const char* message;
  };
  const Case cases[] = {
      {u" `b` `ignored`\n", 0, 1, "", nullptr},
      {u" `` `grp`\n", 0, -1, "grp", nullptr},
      {u" `zz`\n", -1, -1, "", "_ui_trail_get_item: item 'zz' is not in UI_names_Attr on list@dlg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(uir_n(c.data));
    ASSERT_EQ(_ui_attr_modify_int(list_, 371, ""), 0);
    ASSERT_EQ(_ui_attr_modify_int(list_, 347, trf::word(9)), 0);
    const WCHAR* cursor = c.data.c_str();
    int result = 9;
    const std::string err = uir_stderr_of([&] { result = _ui_trail_read_last_entered_group(list_, 0, &cursor); });
    EXPECT_EQ(result, c.result);
    if (c.result == 0) { EXPECT_EQ(_ui_attr_retrieve_int(list_, 347), c.index); }
    EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(list_, 371)), c.group);
    if (c.message != nullptr) { EXPECT_NE(err.find(c.message), std::string::npos) << err; }
  }
}

// The global operations of the trail layer: 6037 sets the test-run value that
// the single-step dialog reads, 6063 performs one line with no trail open
// and queues what it gives; while a host says a trail plays, 4043 switched
// off suspends it for 4006.
TEST_F(TrailPlayback, GlobalOperationsSetTheTestRunReplayOneLineAndSuspend) {
  for (int value : {1, 0}) {
    EXPECT_EQ(_ui_krn_global_do_operation(UI_global_set_trail_test_run_Op, value), 0);
    EXPECT_EQ(tc_single_step(), value);
    EXPECT_EQ(_ui_trail_in_test_run(), value);
  }

  static int presses = 0;
  presses = 0;
  ASSERT_EQ(_ui_krn_add_action_callback(ok_, trf::kActivate, [](void*, void*) { ++presses; }, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_attr_modify_int(check_, 31, trf::word(0)), 0);
  struct Case {
    const char16_t* line;
    int result;
    int queued;
    const char* message;
  };
  const Case cases[] = {
      {u"~ Activate `dlg` `ok`\n", 0, 1, nullptr},
      {u"~ Activate `dlg` `check` 1\n", 0, 1, nullptr},
      {u"~ Activate `nodlg` `ok`\n", -1, 0, "Invalid trail file device and component, 'nodlg', 'ok'"},
      {u"~ Nothing\n", -1, 0, "Invalid trail file line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(uir_n(c.line));
    int result = 9;
    const std::string err = uir_stderr_of([&] {
      result = _ui_krn_global_do_operation(UI_global_replay_trail_line_Op, c.line);
    });
    EXPECT_EQ(result, c.result) << err;
    EXPECT_EQ(_ui_queued_action_count(), c.queued);
    while (_ui_queued_action_count() > 0) _ui_process_queued_action();
    if (c.message != nullptr) { EXPECT_NE(err.find(c.message), std::string::npos) << err; }
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(_ui_attr_retrieve_int(check_, 31), 1) << "the line's state is read back before the delivery";
  EXPECT_EQ(_ui_is_reading_trail(), 0);

  dir_.write("in.txt", std::string(kTrpHeader) + "~ Activate `dlg` `ok`\n");
  ASSERT_EQ(_ui_trail_set_input_file(dir_.file("in.txt").c_str()), 0);
  ASSERT_EQ(_ui_krn_global_do_operation(UI_global_set_trail_state_func_Op,
                                        reinterpret_cast<void*>(+[]() -> int { return 1; })),
            0);
  auto reading = [] {
    int value = -1;
    EXPECT_EQ(_ui_krn_global_inquire_list(UI_trail_reading_Attr, &value, 0), 0);
    return value;
  };
  auto set_playback = [](int on) {
    intptr_t words[] = {UI_trail_playback_Attr, on, 0};
    ui_arg_cursor args(words);
    EXPECT_EQ(_ui_krn_global_vmodify(&args), 0);
  };
  EXPECT_EQ(reading(), 1);
  set_playback(0);
  EXPECT_EQ(reading(), 0);
  set_playback(1);
  EXPECT_EQ(reading(), 1);
  ASSERT_EQ(_ui_krn_global_do_operation(UI_global_set_trail_state_func_Op, static_cast<void*>(nullptr)), 0);
}

}  // namespace
