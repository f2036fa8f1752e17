// The message-file stubs and the rows that register a message file first,
// carried below call_client: the peer's place is taken by a script of
// replies packed by the interface table's oracle, and every request is
// compared with the oracle's bytes. LeakSanitizer sees a format text that is
// not released.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/callable.h"
#include "coreservices/zelfunc.h"
#include "testkit/child.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_gen_stubs.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_message_stubs.h"
#include "scripted_peer.h"

namespace msgstubs {

using scripted::oracle;
using scripted::Script;
using scripted::ScriptedPeer;

// The answer for a file the session has registered already. The session's own code for this is
// 105, and the cases below expect the stub to turn it into -5.
constexpr int kFileKnown = -5;  // ZEL_TK_E_FOUND

using scripted::Exchange;

constexpr const char* kFindArgs = "string";
constexpr const char* kFindReply = "xdr_msg_find_out";
constexpr const char* kAddArgs = "wstr, int, xdr_ZelAnnotationReference";
// These are oracle values in the order of the argument types above. The key travels alone. The
// file travels with a flag of 0 and an annotation reference of two zeros, so a change to kAddArgs
// needs a matching change here.
const std::string kKey = R"(["menu_title"])";
const std::string kFile = R"(["menus.txt", 0, [0, 0]])";

// One step of a conversation: function number, packed arguments and the reply to play. 200 is the
// lookup by key and 215 the registration of the file. A reply type of "-" stands for a call that
// is not carried.
Exchange find(const char* reply, const std::string& values) { return {200, kFindArgs, kKey, reply, values}; }
Exchange add(const char* reply, const std::string& values) { return {215, kAddArgs, kFile, reply, values}; }

// One call of msg_find: the exchanges it must make, in that order, the status it must return and
// the argument table it must leave.
struct Case {
  const char* what;
  std::vector<Exchange> calls;
  int want;
  int count;                  // the table's count afterwards, -1: untouched
  std::vector<int> types;     // the first types afterwards
};

// The lookup is asked first, and the file is registered only when that answer holds no text. After
// a registration answered with 0 the lookup is asked once more, and there is no third try.
TEST(MessageStubs, FindAsksRegistersAndScans) {
  // The digit after a sign is the slot in the table and the letter gives its type: d is 1, e and g
  // are 2, w and W are 3, s is 4. So "%0w %1d" puts 3 in slot 0 and 1 in slot 1, whatever the
  // order of the signs in the text. A class marker, "%%" and "%Q" take no slot.
  const std::vector<Case> cases = {
      {"known key: one call, nothing registered, %0w then %1d",
       {find("xdr_msg_find_out", R"([7, "%0w %1d"])")}, 0, 2, {3, 1}},
      {"class marker, doubled and Q signs, every type",
       {find("xdr_msg_find_out", R"([28, "%CE%3s %% %Q %1e %0d %2W"])")}, 0, 4, {1, 2, 3, 4}},
      {"unknown key: registered, asked again",
       {find("xdr_msg_find_out", "[0]"), add("int", "[0]"), find("xdr_msg_find_out", R"([3, "%0g"])")}, 0, 1, {2}},
      {"registered already (-5) is returned, no second call",
       {find("xdr_msg_find_out", "[0]"), add("int", "[105]")}, kFileKnown, -1, {}},
      {"registration cannot open the file: -24, no second call",
       {find("xdr_msg_find_out", "[0]"), add("int", "[9]")}, -24, -1, {}},
      {"still unknown after the registration: -28",
       {find("xdr_msg_find_out", "[0]"), add("int", "[0]"), find("xdr_msg_find_out", "[0]")}, -28, -1, {}},
      {"an empty text first, then an empty text again: -29",
       {find("xdr_msg_find_out", R"([3, ""])"), add("int", "[0]"), find("xdr_msg_find_out", R"([3, ""])")}, -29,
       -1, {}},
      {"a sign without an index: -30, the text released",
       {find("xdr_msg_find_out", R"([6, "50% of"])")}, -30, -1, {}},
      {"an index at the end of the text: -30",
       {find("xdr_msg_find_out", R"([3, "a%1"])")}, -30, -1, {}},
      {"first call not carried: -11",
       {find("-", "")}, ZEL_TK_COMM_ERROR, -1, {}},
      {"second call not carried: -11",
       {find("xdr_msg_find_out", "[0]"), add("int", "[0]"), find("-", "")}, ZEL_TK_COMM_ERROR, -1, {}},
      {"registration not carried: -11",
       {find("xdr_msg_find_out", "[0]"), add("-", "")}, ZEL_TK_COMM_ERROR, -1, {}},
  };
  // Runs parallel to cases: element n holds the script to play for case n and the function numbers
  // and request bytes to compare afterwards.
  std::vector<scripted::Expected> expected = scripted::expected_calls(cases);
  for (size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    scripted::Expected& x = expected[n];
    SCOPED_TRACE(c.what);
    zel_msg_arg_table table;
    // With every byte set to 0x5a, a count the stub never wrote reads 0x5a5a5a5a, and a slot it
    // failed to clear cannot pass for a zero.
    std::memset(&table, 0x5a, sizeof table);
    int got = 0;
    {
      // The peer stands in for the connection only inside this block, so it is gone again before
      // the results are compared.
      ScriptedPeer peer(&x.script);
      got = msg_find(u"menus.txt", "menu_title", &table);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(x.script.functions, x.functions);
    EXPECT_EQ(x.script.sent, x.sent);
    if (c.count < 0) {
      // A text refused with -30 was received and its scan begun, so the count is left unjudged for
      // it. The other failures end before any scan and must leave the table as it was.
      if (c.want != -30) {
        EXPECT_EQ(table.count, 0x5a5a5a5a);
      }
      continue;
    }
    EXPECT_EQ(table.count, c.count);
    for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(table.args[i].type, c.types[i]) << i;
    // The slots behind the count must be cleared, not left as they were. With a count of 2 these
    // are slots 2 to 9.
    for (int i = c.count; i < 10; ++i) {
      EXPECT_EQ(table.args[i].type, 0) << i;
      EXPECT_EQ(table.args[i].value, 0) << i;
    }
  }
}

// The session's code for the file, mapped; the name travels with the flag 0.
TEST(MessageStubs, AddfileMapsTheSessionsCode) {
  // The expected mapping: 0 stays 0, 4 becomes -4, 9 becomes -24, 105 becomes -5 and 77 becomes
  // -1. A call that is not carried gives the communication error instead of a mapped code.
  const struct {
    const char* reply;
    const char* values;
    int want;
  } cases[] = {{"int", "[0]", 0},   {"int", "[4]", -4},   {"int", "[9]", -24},
               {"int", "[105]", -5}, {"int", "[77]", -1}, {"-", "", ZEL_TK_COMM_ERROR}};
  std::vector<std::pair<std::string, std::string>> records;
  // Two records go in for each case, so the request of case i lands at 2 * i and its reply at 2 *
  // i + 1.
  for (const auto& c : cases) {
    records.emplace_back(kAddArgs, R"(["msg_user.txt", 0, [0, 0]])");
    records.emplace_back(c.reply, c.values);
  }
  const std::vector<std::string> bytes = oracle(records);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].values);
    Script script;
    script.replies = {bytes[2 * i + 1]};
    int got = 0;
    {
      ScriptedPeer peer(&script);
      got = msg_addfile_clnt(u"msg_user.txt");
    }
    EXPECT_EQ(got, cases[i].want);
    EXPECT_EQ(script.functions, std::vector<int>{215});
    // The request is expected for the "-" case too: it is handed over before the call fails.
    EXPECT_EQ(script.sent, std::vector<std::string>{bytes[2 * i]});
  }
}

// A row that names a message file registers it after its checks and before
// its own call; any answer but 0 and -5 ends the stub there.
TEST(MessageStubs, RowsRegisterTheirMessageFileFirst) {
  // The file name is the last member of the row's own record as well, so it travels twice: once in
  // the registration and once here.
  const std::string menu = R"(["File", "Tools", "help", 1, "menu.txt"])";
  const struct {
    const char* what;
    const char* registration;  // the reply to 215, "" when nothing is sent
    bool second;               // the row's own call follows
    int want;
  } cases[] = {{"registered now", "[0]", true, 3},
               {"registered already", "[105]", true, 3},
               {"not found", "[4]", false, -4},
               {"cannot open", "[9]", false, -24},
               {"null file name: -2 before anything", "", false, ZEL_TK_BAD_INPUTS}};
  // Order of the packed records: 0 is the registration request, 1 the row's request, 2 the row's
  // reply of 3, and 3 to 6 the replies to the registration in the order of the cases.
  const std::vector<std::string> bytes =
      oracle({{kAddArgs, R"(["menu.txt", 0, [0, 0]])"}, {"xdr_ZelMenubarMenuAdd_in", menu}, {"enum", "[3]"},
              {"int", "[0]"}, {"int", "[105]"}, {"int", "[4]"}, {"int", "[9]"}});
  // There are four replies for five cases. The last case has no registration, so its index must
  // not be used here.
  const std::string registrations[] = {bytes[3], bytes[4], bytes[5], bytes[6]};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    // An empty registration text marks the case with a null file name. It also keeps
    // registrations[i] from being read past its end.
    const bool named = *c.registration != '\0';
    Script script;
    // The row's reply is supplied even where the stub has to stop after the registration, so a
    // second call made by mistake would be answered and show up in script.functions.
    if (named) script.replies = {registrations[i], bytes[2]};
    int got = 0;
    {
      ScriptedPeer peer(&script);
      got = ZelMenubarMenuAdd_clnt("File", "Tools", "help", 1, named ? u"menu.txt" : nullptr);
    }
    EXPECT_EQ(got, c.want);
    std::vector<int> functions;
    std::vector<std::string> sent;
    if (named) {
      functions.push_back(215);
      sent.push_back(bytes[0]);
    }
    // The row's own request is expected only after an answer of 0 or 105. Its reply, 3, is then
    // what the stub returns, and not the -5 of the registration.
    if (c.second) {
      functions.push_back(1487);
      sent.push_back(bytes[1]);
    }
    EXPECT_EQ(script.functions, functions);
    EXPECT_EQ(script.sent, sent);
  }
}

}  // namespace msgstubs

namespace msgstubs {

// The other menu rows that name a message file: their hand-written records
// carry the texts in their buffers and the command by its pointer.
TEST(MessageStubs, MenuRowsSendTheirRecords) {
  // Each call passes the same values that its record spells out, so the two must be changed
  // together.
  const struct {
    int number;
    const char* record;
    const char* values;
    zvt::Callable<int()> call;
  } cases[] = {
      {1488, "xdr_ZelMenubarmenuMenuAdd_in", R"(["File", "Recent", "Recent files", "recent_cmd", 2, "m.txt"])",
       [] { return ZelMenubarmenuMenuAdd_clnt("File", "Recent", "Recent files", "recent_cmd", 2, u"m.txt"); }},
      {1459, "xdr_ZelMenubarmenuPushbuttonAdd_in",
       R"(["File", "Print", "Print it", "Prints the model", "print_cmd", 1, 77, "m.txt"])",
       [] {
         return ZelMenubarmenuPushbuttonAdd_clnt("File", "Print", "Print it", "Prints the model", "print_cmd", 1, 77,
                                                 u"m.txt");
       }},
      {1489, "xdr_ZelMenubarmenuChkbuttonAdd_in",
       R"(["View", "Grid", "Show grid", "Shows the grid", "grid_cmd", 0, 78, "m.txt"])",
       [] {
         return ZelMenubarmenuChkbuttonAdd_clnt("View", "Grid", "Show grid", "Shows the grid", "grid_cmd", 0, 78,
                                                u"m.txt");
       }},
  };
  // Records 0 to 2 are shared by the rows: the registration request, its answer 105 and the row's
  // status 0. The request of case i follows at 3 + i.
  std::vector<std::pair<std::string, std::string>> records = {{kAddArgs, R"(["m.txt", 0, [0, 0]])"},
                                                              {"int", "[105]"}, {"enum", "[0]"}};
  for (const auto& c : cases) records.emplace_back(c.record, c.values);
  const std::vector<std::string> bytes = oracle(records);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].number);
    Script script;
    script.replies = {bytes[1], bytes[2]};
    // Starts at a value that no reply here produces, so that the expected 0 has to come from the
    // stub.
    int got = -99;
    {
      ScriptedPeer peer(&script);
      got = cases[i].call();
    }
    EXPECT_EQ(got, 0);
    // The registration has to come first. Its answer of 105 counts as registered, so the row's own
    // call follows.
    EXPECT_EQ(script.functions, (std::vector<int>{215, cases[i].number}));
    EXPECT_EQ(script.sent, (std::vector<std::string>{bytes[0], bytes[3 + i]}));
  }
}

}  // namespace msgstubs
