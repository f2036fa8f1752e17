// Trail files: action names, line heads, the coordinator's logical lines
// and tags on input, and its lines, comments and "~ Sync" lines on output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/tempdir.h"
#include "uir_test_support.h"
#include "uiresources/trailcoord.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

TEST(TrailActionNames, TheTableAndItsLookUp) {
  const std::vector<std::pair<int, const char*>> names = {
      {0, "None"},          {4, "Activate"},  {16, "LButtonDblClk"},     {44, "Trigger"}, {45, ""},
      {47, "Trail"},        {57, "DefaultButton"}, {73, ""},          {75, "InstantiateNotify"},
      {84, "HTMLRButtonArm"},
  };
  for (const auto& [id, name] : names) {
    EXPECT_STREQ(_ui_action_name(id), name) << id;
    EXPECT_EQ(_ui_action_by_name(name), id == 0 || *name == 0 ? -1 : id) << name;
  }
  EXPECT_EQ(_ui_action_name(85), nullptr);
  EXPECT_EQ(_ui_action_name(-1), nullptr);
  int named = 0;
  for (int i = 0; i <= UI_MAX_ACTION; ++i) named += *_ui_action_name(i) != 0;
  EXPECT_EQ(named, 74);
  EXPECT_EQ(_ui_action_by_name("activate"), -1);
}

struct HeadCase {
  const char* what;
  std::u16string line;
  int result;
  int action;
  const char* device;
  const char* component;
  const char* command;
  const char* context;
  std::u16string rest;
};

std::string or_null(const char* text) { return text != nullptr ? text : "<null>"; }

TEST(TrailLineHead, ActionsAndCommands) {
  const std::vector<HeadCase> cases = {
      {"action", u"~ Activate `print` `ok` 1\n", 0, 4, "print", "ok", nullptr, nullptr, u"1\n"},
      {"names with escapes", u"~ Select `a\\`b` \"c d\"\n", 0, 3, "a`b", "c d", nullptr, nullptr, u""},
      {"a named action after the unnamed ones", u"~ DefaultButton `dlg` `dlg`\n", 0, 57, "dlg", "dlg",
       nullptr, nullptr, u""},
      {"command in a context", u"~ Command `save@tools` \n", 0, 0, nullptr, nullptr, "save", "tools", u""},
      {"command without a context", u"~ Command `quit` 3\n", 0, 0, nullptr, nullptr, "quit", nullptr, u"3\n"},
      {"context after the first @", u"~ Command `a@b@c` \n", 0, 0, nullptr, nullptr, "a", "b@c", u""},
      {"None is refused", u"~ None `a` `b`\n", -1, 0, nullptr, nullptr, nullptr, nullptr, u""},
      {"an unknown action", u"~ Explode `a` `b`\n", -1, 0, nullptr, nullptr, nullptr, nullptr, u""},
      {"a missing component", u"~ Activate `a`", -1, 0, nullptr, nullptr, nullptr, nullptr, u""},
      {"a command without its name", u"~ Command ", -1, 0, nullptr, nullptr, nullptr, nullptr, u""},
  };
  for (const HeadCase& c : cases) {
    const WCHAR* cursor = c.line.c_str();
    char* device = nullptr;
    char* component = nullptr;
    char* context = nullptr;
    char* command = nullptr;
    int action = -5;
    int result = 0;
    uir_stderr_of([&] { result = parse_action(&cursor, &device, &component, &action, &context, &command); });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(action, c.action) << c.what;
    EXPECT_EQ(or_null(device), or_null(c.device)) << c.what;
    EXPECT_EQ(or_null(component), or_null(c.component)) << c.what;
    EXPECT_EQ(or_null(command), or_null(c.command)) << c.what;
    EXPECT_EQ(or_null(context), or_null(c.context)) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(std::u16string(cursor), c.rest) << c.what;
    }
    for (char* p : {device, component, context, command}) freemem(p);
  }
}

TEST(TrailLineHead, MessagesAndInputFixers) {
  const std::u16string none = u"~ None `a` `b`\n";
  const WCHAR* cursor = none.c_str();
  char *d = nullptr, *c = nullptr, *x = nullptr, *m = nullptr;
  int action = 0;
  std::string messages = uir_stderr_of([&] { parse_action(&cursor, &d, &c, &action, &x, &m); });
  EXPECT_NE(messages.find("Invalid trail file action type 'None'"), std::string::npos) << messages;
  messages = uir_stderr_of([&] { EXPECT_EQ(parse_action(nullptr, &d, &c, &action, &x, &m), -1); });
  EXPECT_NE(messages.find("parse_action: NULL line argument"), std::string::npos) << messages;
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_trail_add_input_fixer(nullptr), -1); });
  EXPECT_NE(messages.find("_ui_trail_add_input_fixer - NULL function ptr"), std::string::npos) << messages;

  ASSERT_EQ(_ui_trail_add_input_fixer([](const char* device, char* buffer) {
              if (std::strcmp(device, "old.1") != 0) return 0;
              std::strcpy(buffer, "new");
              return 1;
            }),
            0);
  struct FixCase {
    std::u16string line;
    const char* device;
    const char* component;
  };
  const std::vector<FixCase> cases = {
      {u"~ Close `old.1` `old.1`\n", "new", "new"},
      {u"~ Close `old.1` `button`\n", "new", "button"},
      {u"~ Close `other` `other`\n", "other", "other"},
  };
  for (const FixCase& f : cases) {
    cursor = f.line.c_str();
    ASSERT_EQ(parse_action(&cursor, &d, &c, &action, &x, &m), 0);
    EXPECT_EQ(uir_take(d), f.device);
    EXPECT_EQ(uir_take(c), f.component);
  }
  _ui_trail_clear_input_fixers();
}

// ---- The coordinator ----------------------------------------------------------

std::vector<std::string>& comments_seen() {
  static std::vector<std::string> seen;
  return seen;
}

void collect_comment(const char* line) { comments_seen().emplace_back(line); }

class TrailCoordinator : public ::testing::Test {
 protected:
  void TearDown() override {
    tc_close_input();
    tc_close_output();
    tc_set_comment_handler(nullptr);
    tc_set_retry_mode(0);
    comments_seen().clear();
    for (int i = 0; i < TC_MAX_TAGS; ++i) tc_unregister_tag(i);
  }

  // Every line of a trail file, as read.
  std::vector<std::string> lines_of(const std::string& bytes, const char* name = "t.txt") {
    dir_.write(name, bytes);
    std::vector<std::string> lines;
    if (tc_open_input(dir_.file(name).c_str()) != 1) return {"<not opened>"};
    // Lines with tags that are not ready print their wait report.
    uir_stdout_of([&] {
      WCHAR* line = nullptr;
      while (tc_next_line(&line) == 1) lines.push_back(uir_n(uir_take(line)));
    });
    return lines;
  }

  std::string written() {
    tc_close_output();
    return dir_.read("out.txt");
  }

  zvt::TempDir dir_{"uir_trail"};
};

TEST_F(TrailCoordinator, LogicalLines) {
  struct LinesCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string long_value(600, 'v');
  const std::vector<LinesCase> cases = {
      {"plain lines", "~ Activate `d` `c`\nA line\n", {"~ Activate `d` `c`\n", "A line\n"}},
      {"carriage returns of a CR LF file go", "~ Activate `d` `c`\r\nX\r\n", {"~ Activate `d` `c`\n", "X\n"}},
      {"carriage returns stay when the first content line has none", "a\nb\r\n", {"a\n", "b\r\n"}},
      {"a continuation keeps the blank before the backslash", "~ Input `d` `c` \\\n `v`\n",
       {"~ Input `d` `c`  `v`\n"}},
      {"white space after the backslash", "a \\ \t\nb\n", {"a b\n"}},
      {"CR LF continuation", "a \\\r\nb\r\n", {"a b\n"}},
      {"a comment is never continued", "! note \\\nb\n", {"! note \\\n", "b\n"}},
      {"lines longer than one read", "x" + long_value + "\n", {"x" + long_value + "\n"}},
      {"memory-use lines are skipped", "!mem_use 12345\nb\n", {"b\n"}},
      {"the last line without a line feed", "a\nb", {"a\n", "b"}},
      {"bytes that are not native text", "~ Input `d` `c` `A\xFF`\n", {"<bad>"}},
      {"a line that begins with a NUL byte ends there", std::string("a\n\0b\nc\n", 7), {"a\n", "", "c\n"}},
  };
  for (const LinesCase& c : cases) {
    const std::vector<std::string> lines = lines_of(c.bytes);
    if (c.lines[0] == "<bad>") {
      // The stray byte travels as the marker and one character.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "~ Input `d` `c` `A\xEE\x80\x80\xC3\xBF`\n");
      continue;
    }
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST_F(TrailCoordinator, CommentsGoToTheHandler) {
  tc_set_comment_handler(collect_comment);
  const std::vector<std::string> lines = lines_of("!UI trail file version 1\r\n~ Input `d` `c` \\\r\n! between\r\n `v`\r\n");
  EXPECT_EQ(lines, std::vector<std::string>({"~ Input `d` `c`  `v`\n"}));
  EXPECT_EQ(comments_seen(), std::vector<std::string>({"!UI trail file version 1\r\n", "! between\r\n"}));
}

TEST_F(TrailCoordinator, NamesOfInputFiles) {
  dir_.write("plain.txt", "a\n");
  dir_.write("sub/two.txt", "a\n");
  struct NameCase {
    std::string name;
    int opened;
  };
  const std::vector<NameCase> cases = {
      {dir_.file("plain.txt"), 1},
      {dir_.file("plain"), 1},  // ".txt" is added
      {dir_.file("sub/../sub/two"), 1},
      {dir_.file("plain.txt.1"), 0},  // a doubled extension
      {dir_.file("missing/plain.txt"), 0},
      {dir_.file(std::string(250, 'n')), 0},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(tc_open_input(c.name.c_str()), c.opened) << c.name;
    char buffer[TC_NAME_SIZE] = {};
    EXPECT_EQ(tc_input_name(buffer), c.opened) << c.name;
    if (c.opened == 1) {
      EXPECT_EQ(std::string(buffer).find(dir_.path()), 0u) << buffer;
    }
    EXPECT_EQ(tc_input_active(), c.opened);
    tc_close_input();
  }
}

TEST_F(TrailCoordinator, SyncLinesGiveTheNextLineTheirTags) {
  tc_set_comment_handler(collect_comment);
  dir_.write("t.txt", "!header\n~ Sync a b\n~ Sync c\n~ Activate `d` `c`\nnext\n");
  ASSERT_EQ(tc_open_input(dir_.file("t.txt").c_str()), 1);
  const int* tags = nullptr;
  ASSERT_EQ(tc_peek_tags(&tags), 3);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.emplace_back(tc_tag_name(tags[i]));
  EXPECT_EQ(names, std::vector<std::string>({"a", "b", "c"}));
  EXPECT_EQ(tc_peek_sync_line_number(), 3);
  const std::string report = uir_stdout_of([] { EXPECT_EQ(tc_tags_ready(), 0); });
  EXPECT_EQ(report, "a (NOT_READY), b (NOT_READY), c (NOT_READY)\n");
  // Reported once per line.
  EXPECT_EQ(uir_stdout_of([] { EXPECT_EQ(tc_tags_ready(), 0); }), "");
  EXPECT_EQ(tc_set_tag_ready("a", 1), 1);
  EXPECT_EQ(tc_set_tag_ready("b", 1), 1);
  EXPECT_EQ(tc_tags_ready(), 0);
  EXPECT_EQ(tc_set_tag_ready("c", 1), 1);
  EXPECT_EQ(tc_tags_ready(), 1);
  WCHAR* line = nullptr;
  ASSERT_EQ(tc_next_line(&line), 1);
  EXPECT_EQ(uir_take(line), u"~ Activate `d` `c`\n");
  EXPECT_EQ(tc_line_number(), 4);
  // The tags of a performed line are let go.
  EXPECT_EQ(tc_find_tag("a"), -1);
  EXPECT_EQ(tc_peek_tags(&tags), 0);
  EXPECT_EQ(tc_tags_ready(), 1);
}

TEST_F(TrailCoordinator, TagNamesAndTheFullTable) {
  int* tags = nullptr;
  int count = 0;
  std::string text = " ok " + std::string(240, 'L') + "  " + std::string(239, 'm') + "\n ignored";
  tc_register_tag(text.c_str(), &tags, &count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(tc_tag_name(tags[0]), "ok");
  EXPECT_EQ(std::strlen(tc_tag_name(tags[1])), 239u);
  EXPECT_EQ(tc_tag_state(tags[0]), TC_TAG_NOT_READY);
  freemem(tags);
  for (int i = 0; i < TC_MAX_TAGS; ++i) tc_unregister_tag(i);

  // A name the full table cannot take has no index in the line's list.
  std::string many;
  for (int i = 0; i < TC_MAX_TAGS + 1; ++i) many += " t" + std::to_string(i);
  tags = nullptr;
  count = 0;
  tc_register_tag(many.c_str(), &tags, &count);
  EXPECT_EQ(count, TC_MAX_TAGS);
  EXPECT_EQ(tc_find_tag("t256"), -1);
  EXPECT_EQ(tc_set_tag_ready("t256", 1), 0);
  freemem(tags);
  EXPECT_EQ(tc_unregister_tag(TC_MAX_TAGS), 0);
}

TEST_F(TrailCoordinator, OutputLinesCommentsAndTags) {
  ASSERT_EQ(tc_write_line(u"lost\n"), 0);
  ASSERT_EQ(tc_open_output(dir_.file("out.txt").c_str()), 1);
  EXPECT_EQ(tc_open_output(dir_.file("other.txt").c_str()), 0);
  EXPECT_EQ(tc_write_header(u"app"), 1);
  EXPECT_EQ(tc_write_comment(u"one\ntwo\n"), 1);
  EXPECT_EQ(tc_write_comment(std::u16string(300, u'c').c_str()), 1);
  int* tags = nullptr;
  int count = 0;
  tc_register_tag("keep gone", &tags, &count);
  ASSERT_EQ(count, 2);
  tc_add_output_tags(tags, count);
  // Marked while pending: it goes after its "~ Sync" line is written.
  EXPECT_EQ(tc_unregister_tag(tags[1]), 1);
  EXPECT_STREQ(tc_tag_name(tags[1]), "gone");
  WCHAR* value = nullptr;
  uir_stderr_of([&] { value = _ui_parser_write_str("A\xFF"); });
  const std::u16string line = u"~ Input `d` `c`" + uir_take(value) + u"\n";
  EXPECT_EQ(tc_write_line(line.c_str()), 1);
  EXPECT_EQ(tc_tag_name(tags[1]), nullptr);
  EXPECT_STREQ(tc_tag_name(tags[0]), "keep");
  EXPECT_EQ(tc_write_line(u"plain\n"), 1);
  freemem(tags);
  const std::string text = written();
  const std::string expected = "!UI trail file version 1\n!Application name  `app`\n!one\n!two\n!" +
                               std::string(258, 'c') + "\n!" + std::string(42, 'c') +
                               "\n~ Sync keep gone\n~ Input `d` `c` `A\xEE\x80\x80\xC3\xBF`\nplain\n";
  EXPECT_EQ(text, expected);
  // Read back, the value gives the bytes that were written.
  const std::vector<std::string> lines = lines_of(text, "out2.txt");
  // No comment handler: the comment lines come as lines of their own.
  ASSERT_EQ(lines.size(), 8u);
  const std::u16string wide = uir_w(lines[6]);
  const WCHAR* cursor = wide.c_str();
  char *d = nullptr, *c = nullptr, *x = nullptr, *m = nullptr;
  int action = 0;
  ASSERT_EQ(parse_action(&cursor, &d, &c, &action, &x, &m), 0);
  freemem(d);
  freemem(c);
  char* bytes = nullptr;
  ASSERT_EQ(_ui_parser_read_str(&cursor, &bytes), 1);
  EXPECT_EQ(uir_take(bytes), "A\xFF");
}

TEST_F(TrailCoordinator, LongSyncLinesAreSplit) {
  ASSERT_EQ(tc_open_output(dir_.file("out.txt").c_str()), 1);
  int* tags = nullptr;
  int count = 0;
  const std::string a(200, 'a'), b(100, 'b');
  tc_register_tag((a + " " + b + " c").c_str(), &tags, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(_tc_write_sync_tag(tags, count), 1);
  freemem(tags);
  EXPECT_EQ(written(), "~ Sync " + a + "\n~ Sync " + b + " c\n");
  EXPECT_EQ(_tc_write_sync_tag(nullptr, 0), 0);
}

TEST_F(TrailCoordinator, FullNamesThatDoNotFitAreRefused) {
  // A short name in a deep working directory has a long full name.
  const std::string deep = std::string(150, 'd') + "/" + std::string(120, 'e');
  dir_.write(deep + "/keep", "");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir_.file(deep));
  const int opened = tc_open_output("out.txt");
  char buffer[TC_NAME_SIZE];
  const int named = tc_output_name(buffer);
  tc_close_output();
  std::filesystem::current_path(was);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(named, 0);
  ASSERT_EQ(tc_open_output(dir_.file("out.txt").c_str()), 1);
  EXPECT_EQ(tc_output_name(buffer), 1);
  EXPECT_EQ(std::string(buffer), dir_.file("out.txt"));
}

TEST_F(TrailCoordinator, RetryHandsTheFailedLineOutAgain) {
  dir_.write("t.txt", "one\ntwo\n");
  ASSERT_EQ(tc_open_input(dir_.file("t.txt").c_str()), 1);
  static int notified = 0;
  notified = 0;
  const auto note = [](int, void* data) { *static_cast<int*>(data) += 1; };
  ASSERT_GE(tc_add_notification(note, &notified, nullptr), 0);
  WCHAR* line = nullptr;
  ASSERT_EQ(tc_next_line(&line), 1);
  EXPECT_EQ(uir_take(line), u"one\n");
  tc_set_retry_mode(1);
  EXPECT_EQ(tc_out_of_sequence(), 1);
  EXPECT_EQ(notified, 1);
  std::vector<std::u16string> rest;
  while (tc_next_line(&line) == 1) rest.push_back(uir_take(line));
  EXPECT_EQ(rest, std::vector<std::u16string>({u"one\n", u"two\n"}));
  EXPECT_EQ(tc_remove_notification(note, &notified), 1);
  tc_set_retry_mode(0);
  EXPECT_EQ(tc_out_of_sequence(), 0);
}

}  // namespace
