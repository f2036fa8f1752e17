// Toolkit messages: filtering by audience and type, the line format, the
// options, the error latch, the stops and the stop-word trace.
#include <gtest/gtest.h>

#include <string>

#include "testkit/env.h"
#include "uik_test_support.h"

namespace {

constexpr const char* kAud = UI_MSG_AUDIENCE_OPTION;

TEST(UiMsgNames, AudienceAndTypeNames) {
  const struct {
    int flags;
    const char* name;
  } audiences[] = {{1, "USER"},         {2, "APPLICATION"}, {4, "UI-INTERNAL"}, {16, "COMMAND"},
                   {1 | 8, "USER"},     {2 | 32, "APPLICATION"}, {4 | 8 | 32, "UI-INTERNAL"},
                   {3, ""},             {0, ""},            {2 | 4 | 8, ""},  {64, ""}};
  for (const auto& row : audiences) EXPECT_STREQ(_ui_msg_audience_name(row.flags), row.name) << row.flags;
  const struct {
    int type;
    const char* name;
  } types[] = {{10, "INFO"}, {12, "ERROR"}, {14, "DEBUG"}, {15, "MESSAGE"}, {16, "COMMAND"},
               {11, "UNKNOWN"}, {0, "UNKNOWN"}};
  for (const auto& row : types) EXPECT_STREQ(_ui_msg_type_name(row.type), row.name) << row.type;
}

TEST(UiMsgDefaults, UserLevelPrintsOnlyErrorsAndOnlyInANonRegressionRunMode) {
  const UikMsgScope scope({});
  EXPECT_EQ(_ui_msg_get_audience(), UI_MSG_USER);
  EXPECT_EQ(uik_stderr_of([] {
              _ui_msg_info(1, "info");
              _ui_msg_error(1, "no run mode");
            }),
            "");
  {
    const UikRunMode mode(5);
    EXPECT_EQ(uik_stderr_of([] {
                _ui_msg_info(1, "info");
                _ui_msg_error(1, "shown %d", 7);
                _ui_msg_error(4, "internal errors stay quiet");
                _ui_msg_error(4 | 32, "continued ones too");
                _ui_msg_error(4 | 8, "severe ones do not");
              }),
              "%UIMSG-USER-ERROR, shown 7\n%UIMSG-UI-INTERNAL-ERROR, severe ones do not\n");
  }
  const UikRunMode regression(9129);
  EXPECT_EQ(uik_stderr_of([] { _ui_msg_error(2, "regression"); }), "");
}

TEST(UiMsgLevels, InfoPassesByAudience) {
  const struct {
    const char* level;
    int flags;
    bool printed;
  } rows[] = {
      {"APPLICATION", 1, true},  {"APPLICATION", 2, true},  {"application", 4, false},
      {"APPLICATION", 3, false}, {"APPLICATION", 2 | 32, true},
      {"COMMAND", 16, true},     {"COMMAND", 16 | 32, true}, {"command", 1, false},
      {"COMMAND", 2, false},     {"HOOKWORM", 4, true},      {"HOOKWORM", 1, true},
      {"HOOKWORM", 16, false},   {"USER", 1, false},
  };
  for (const auto& row : rows) {
    const UikMsgScope scope({{kAud, row.level}});
    const std::string err = uik_stderr_of([&] { _ui_msg_info(row.flags, "note"); });
    EXPECT_EQ(!err.empty(), row.printed) << row.level << " " << row.flags << ": " << err;
    if (row.printed) {
      EXPECT_EQ(err, std::string("%UIMSG-") + _ui_msg_audience_name(row.flags) + "-INFO, note\n");
    }
  }
}

TEST(UiMsgFormat, ANewlineEndsEveryLineOnce) {
  const UikMsgScope scope({{kAud, "HOOKWORM"}});
  const struct {
    const char* format;
    const char* arg;
    const char* line;
  } rows[] = {
      {"plain", "", "%UIMSG-UI-INTERNAL-ERROR, plain\n"},
      {"ends\n", "", "%UIMSG-UI-INTERNAL-ERROR, ends\n"},
      {"%s", "arg ends\n", "%UIMSG-UI-INTERNAL-ERROR, arg ends\n\n"},
      {"%s\n", "x", "%UIMSG-UI-INTERNAL-ERROR, x\n"},
      {"two\n%s", "lines", "%UIMSG-UI-INTERNAL-ERROR, two\nlines\n"},
      {"", "", "%UIMSG-UI-INTERNAL-ERROR, \n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(uik_stderr_of([&] { _ui_msg_error(4, row.format, row.arg); }), row.line) << row.format;
  }
  EXPECT_EQ(uik_stderr_of([] { _ui_msg_error(3, "both"); }), "%UIMSG--ERROR, both\n");
  EXPECT_EQ(uik_stderr_of([] { _ui_msg_error(4, nullptr); }), "");
}

TEST(UiMsgOptions, TheTypeListSetsAndClearsBits) {
  const unsigned debug = ~0xFu;
  const struct {
    const char* value;
    unsigned mask;
  } rows[] = {
      {"(~INFO)", 2u},
      {"(INFO, ~ERROR, DEBUG)", 1u | debug},
      {"ALL", ~0u},
      {"(~INFO, ~ERROR)", 0u},
      {"( debug )", 3u | debug},
      {"(\tInfo\t,\terror)", 3u},
      {"(DEBUG) ", 3u},  // the blank hides the bracket: an unknown item
      {"~ALL", 0u},
  };
  for (const auto& row : rows) {
    const UikMsgScope scope({{UI_MSG_TYPES_OPTION, row.value}});
    EXPECT_EQ(_ui_msg_print_mask(), row.mask) << row.value;
  }
  const UikMsgScope unset({});
  EXPECT_EQ(_ui_msg_print_mask(), 3u);
}

TEST(UiMsgOptions, BadTypeItemsAreReportedToTheUser) {
  const UikRunMode mode(5);  // USER errors print only in a run mode
  const std::string forty(40, 'X');
  const std::string forty_one(41, 'X');
  const struct {
    std::string value;
    std::string message;
  } rows[] = {
      {"(" + forty_one + ")", "%UIMSG-USER-ERROR, Environment item <" + forty_one + "> too long (max=40)\n"},
      {"(" + forty + ")", "%UIMSG-USER-ERROR, Unknown option <" + forty + "> in environment variable\n"},
      {"(INFO, ~BOGUS)", "%UIMSG-USER-ERROR, Unknown option <BOGUS> in environment variable\n"},
  };
  for (const auto& row : rows) {
    const std::string err = uik_stderr_of([&] { const UikMsgScope scope({{UI_MSG_TYPES_OPTION, row.value}}); });
    EXPECT_EQ(err, row.message);
  }
  const std::string err = uik_stderr_of([] { const UikMsgScope scope({{kAud, "loud"}}); });
  EXPECT_EQ(err, "%UIMSG-USER-ERROR, Unknown value 'loud' in audience environment variable\n");
}

TEST(UiMsgOptions, OptionsAreReadInOrderAndStopWordsAtTheFirstMessage) {
  const UikMsgScope scope({});
  EXPECT_EQ(UikOptions::asked(), (std::vector<std::string>{UI_MSG_TYPES_OPTION, UI_MSG_AUDIENCE_OPTION,
                                                            UI_MSG_STOP_OPTION}));
  const UikRunMode mode(5);
  uik_stderr_of([] {
    _ui_msg_error(1, "one");
    _ui_msg_error(1, "two");
  });
  EXPECT_EQ(UikOptions::asked().size(), 4u);
  EXPECT_EQ(UikOptions::asked().back(), UI_MSG_STOP_WORDS_OPTION);
}

TEST(UiMsgLatch, ApplicationErrorsLatchUntilCleared) {
  const UikMsgScope scope({});
  EXPECT_EQ(_ui_msg_error(4, "internal"), 0);
  EXPECT_EQ(_ui_msg_error(1 | 8, "user"), 0);
  EXPECT_EQ(_ui_msg_error(2, "application"), 1);
  EXPECT_EQ(_ui_msg_error(4, "still latched"), 1);
  _ui_msg_clear_error();
  EXPECT_EQ(_ui_msg_error(4, "cleared"), 0);
}

// The crash reporter answers 0 here, so an error that reached it answers 0
// where the latch would answer 1.
TEST(UiMsgStop, TheStopOptionSendsErrorsToTheCrashReporter) {
  const struct {
    const char* stop;
    int first_application;  // answer to the first APPLICATION error
    int then_internal;      // and to an internal error after it
  } rows[] = {
      {"NO", 1, 1},          {"no", 1, 1},       {"off", 1, 1},     {"False", 1, 1},
      {"APPLICATION", 0, 0}, {"application", 0, 0}, {"HOOKWORM", 0, 0}, {"USER", 1, 1},
      {"COMMAND", 1, 1},
  };
  for (const auto& row : rows) {
    const UikMsgScope scope({{UI_MSG_STOP_OPTION, row.stop}});
    EXPECT_EQ(_ui_msg_error(4, "before"), 0) << row.stop;
    EXPECT_EQ(_ui_msg_error(2, "application"), row.first_application) << row.stop;
    EXPECT_EQ(_ui_msg_error(4, "after"), row.then_internal) << row.stop;
  }
}

TEST(UiMsgStopDeathTest, TheStopFlagEndsTheProgramAfterTheMessage) {
  {
    const UikMsgScope scope({{UI_MSG_STOP_OPTION, "yes"}, {kAud, "HOOKWORM"}});
    EXPECT_DEATH(_ui_msg_error(4, "last %s", "words"), "%UIMSG-UI-INTERNAL-ERROR, last words");
  }
  const UikMsgScope scope({{UI_MSG_STOP_OPTION, "On"}, {kAud, "APPLICATION"}});
  // At the application level only a severe error after an application error stops.
  uik_stderr_of([] {
    EXPECT_EQ(_ui_msg_error(4 | 8, "severe, no latch"), 0);
    EXPECT_EQ(_ui_msg_error(2, "latches"), 1);
    EXPECT_EQ(_ui_msg_error(4, "not severe"), 1);
  });
  EXPECT_DEATH(_ui_msg_error(2 | 8, "fatal"), "%UIMSG-APPLICATION-ERROR, fatal");
}

TEST(UiMsgDebug, DebugLinesNeedTheirCategoryInTheTypeList) {
  {
    const UikMsgScope scope({{kAud, "HOOKWORM"}});
    EXPECT_EQ(uik_stderr_of([] { _ui_msg_debug(UI_MSG_DEBUG_BEEP, "beep"); }), "");
  }
  const UikMsgScope scope({{kAud, "HOOKWORM"}, {UI_MSG_TYPES_OPTION, "(DEBUG)"}});
  EXPECT_EQ(uik_stderr_of([] { _ui_msg_debug(UI_MSG_DEBUG_BEEP, "beep %d", 3); }),
            "%UIMSG-UI-INTERNAL-DEBUG, beep 3\n");
  // At the user level nothing but errors passes the writer.
  const UikMsgScope user({{UI_MSG_TYPES_OPTION, "ALL"}});
  const UikRunMode mode(5);
  EXPECT_EQ(uik_stderr_of([] { _ui_msg_debug(UI_MSG_DEBUG_BEEP, "beep"); }), "");
}

// The trace title is printed once per trace, before the frames.
int uik_traces(const std::string& err) {
  int n = 0;
  for (size_t at = err.find("UI message stop words seen"); at != std::string::npos;
       at = err.find("UI message stop words seen", at + 1)) {
    ++n;
  }
  return n;
}

TEST(UiMsgStopWords, ATraceFollowsTheCompleteMessageThatHeldEveryWord) {
  const zvt::ScopedEnv depth("SPG_BREAKPOINT_STACK_DEPTH", "1");
  const struct {
    const char* name;
    void (*messages)();
    int traces;
  } rows[] = {
      {"both in one", [] { _ui_msg_error(4, "open failed for %s", "x"); }, 1},
      {"other order", [] { _ui_msg_error(4, "failed to open"); }, 1},
      {"apart", [] {
         _ui_msg_error(4, "open");
         _ui_msg_error(4, "failed");
       }, 0},
      {"continued",
       [] {
         _ui_msg_error(4 | 32, "open ");
         _ui_msg_error(4, "failed");
       }, 1},
      {"incomplete", [] { _ui_msg_error(4 | 32, "open failed"); }, 0},
      {"each time",
       [] {
         _ui_msg_info(4, "open failed");
         _ui_msg_error(4, "open failed");
       }, 2},
      {"one word only", [] { _ui_msg_error(4, "open"); }, 0},
  };
  for (const auto& row : rows) {
    const UikMsgScope scope({{kAud, "HOOKWORM"}, {UI_MSG_STOP_WORDS_OPTION, " open  failed "}});
    EXPECT_EQ(uik_traces(uik_stderr_of(row.messages)), row.traces) << row.name;
  }
  std::string many;
  for (int i = 0; i < 257; ++i) many += "w" + std::to_string(i) + " ";
  const UikMsgScope scope({{kAud, "HOOKWORM"}, {UI_MSG_STOP_WORDS_OPTION, many}});
  EXPECT_EQ(_ui_msg_stop_words(nullptr), 0);
  EXPECT_EQ(uik_traces(uik_stderr_of([] { _ui_msg_error(4, "w0 w1"); })), 0);
  const UikMsgScope fits({{kAud, "HOOKWORM"}, {UI_MSG_STOP_WORDS_OPTION, many.substr(0, many.rfind("w256"))}});
  EXPECT_EQ(_ui_msg_stop_words(nullptr), 256);
}

class UiMsgPath : public UikDbTest {};

TEST_F(UiMsgPath, NamesTheOwnerAndItsDevice) {
  const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  const DBHandle dialog = db_add_subkey(ui, "dlg", DB_STORAGE_PLAIN);
  const DBHandle button = db_add_subkey(dialog, "btn", DB_STORAGE_PLAIN);
  const DBHandle part = db_add_subkey(button, "part", DB_STORAGE_PLAIN);
  const DBHandle lonely = db_add_subkey(dialog, "lonely", DB_STORAGE_PLAIN);
  const DBHandle orphan = db_add_subkey(dialog, "orphan", DB_STORAGE_PLAIN);
  const DBHandle gone = db_add_subkey(ui, "gone", DB_STORAGE_PLAIN);
  const auto device_of = [](DBHandle k, DBHandle device) {
    db_add_value(k, 737, DB_TYPE_INT32, uik_int(static_cast<int>(device)), 0);
  };
  device_of(button, dialog);
  device_of(part, dialog);
  device_of(orphan, gone);
  db_add_value(part, 551, DB_TYPE_INT8, uik_int(0x80 | 5), 0);
  db_add_value(button, 551, DB_TYPE_INT8, uik_int(5), 0);
  db_del_key(gone);

  EXPECT_STREQ(_ui_msg_component_path(DB_HANDLE_ERROR), "<DB_HANDLE_ERROR>");
  EXPECT_STREQ(_ui_msg_component_path(button), "btn@dlg");
  EXPECT_STREQ(_ui_msg_component_path(part), "btn@dlg (part)");
  std::string err = uik_stderr_of([&] { EXPECT_STREQ(_ui_msg_component_path(lonely), "lonely"); });
  EXPECT_NE(err.find("%UIMSG-UI-INTERNAL-INFO, _ui_msg_component_path - could not get device of component: lonely\n"),
            std::string::npos)
      << err;
  err = uik_stderr_of([&] { EXPECT_STREQ(_ui_msg_component_path(orphan), "orphan"); });
  EXPECT_NE(err.find("could not get name of device for component: orphan\n"), std::string::npos) << err;
  err = uik_stderr_of([&] { EXPECT_STREQ(_ui_msg_component_path(gone), "<invalid>"); });
  EXPECT_NE(err.find("_ui_msg_component_path - could not get name of component"), std::string::npos) << err;

  // The shared buffer grows for a long name and shrinks for a short one.
  const std::string long_name(3000, 'n');
  db_rename_key_name(button, long_name.c_str());
  EXPECT_EQ(_ui_msg_component_path(part), long_name + "@dlg (part)");
  db_rename_key_name(button, "b");
  EXPECT_STREQ(_ui_msg_component_path(part), "b@dlg (part)");
  EXPECT_STREQ(_ui_msg_component_path(button), "b@dlg");
}

}  // namespace
