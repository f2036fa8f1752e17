// The client against the stand-in CAD session that it starts itself with
// ZelvoStart: the session start called back during the wait, the nested
// calls it makes, and every hand-off function's bytes both ways (the
// stand-in reports what arrived and answers the bytes it is given).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <type_traits>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/callable.h"
#include "coreservices/spath.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/hostile_files.h"
#include "testkit/eventually.h"
#include "testkit/fatal.h"
#include "testkit/tempdir.h"
#include "zelapi/zel_launcher_api.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zel_gen_records.h"
#include "zel_gen_stubs.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_records.h"
#include "zel_stub_clnt.h"
#include "zelapi/zel_api.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_handoff_records.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelstubs/zel_client_setup.h"
#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_hand_stubs.h"
#include "zelstubs/zel_menubutton_action.h"
#include "zelstubs/zel_message_stubs.h"
#include "zelstubs/zel_object_stubs.h"
#include "zelstubs/zel_session_api.h"
#include "zelstubs/zel_session_start.h"
#include "zelxdr/zel_callback_rows.h"
#include "zelxdr/zel_xdr_interp.h"

namespace {

// The wide form of a text on the wire: count with the terminator, units
// low byte first, padded to four bytes.
std::string peer_wide_hex(const std::string& text) {
  // Eight hex digits and the terminator fill the nine bytes exactly. The loop below reuses the
  // buffer for its shorter pieces of four digits.
  char word[9];
  // The count includes the terminator: "/m.prt" has 6 characters, so the first word is 00000007.
  // Leaving the 1 out would shift each expected body by one unit against what the client sends.
  std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(text.size() + 1));
  std::string hex = word;
  for (char c : text) {
    // Each char becomes one unit whose high byte is 00, so '/' gives 2f00. The unsigned cast keeps
    // a byte above 7f from being sign-extended into eight digits. A character that UTF-8 stores in
    // several bytes would come out as several units, so callers pass plain one-byte text.
    std::snprintf(word, sizeof word, "%02x00", static_cast<unsigned char>(c));
    hex += word;
  }
  hex += "0000";
  // Two-byte units fill whole words when the count is even. "a" has count 2 and ends as 61000000
  // without padding; "/m.prt" has count 7, which is 14 bytes, so two zero bytes bring it to 16.
  if ((text.size() + 1) % 2 != 0) hex += "0000";
  return hex;
}

std::string peer_word_hex(int value) {
  char word[9];
  std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(value));
  return word;
}

// Keeps the low byte of each unit and stops at the zero unit, so it suits the ASCII texts compared
// here. The text must not be null and must be terminated, because nothing else bounds the loop.
std::string peer_narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c != 0; ++c) out += static_cast<char>(*c);
  return out;
}

// Calls through the session in byte mode, each with the replies the session
// gives in order (function, record, values) and the requests it must see.
struct TableCall;

// Each inner pair holds a record in the oracle's notation and its JSON values, and the int before
// it is the function number. The two lists may differ in length: a reply is found by function
// number, so one reply for 200 serves both of its requests in the unknown-key sequence.
struct CallSequence {
  const char* what;
  std::vector<std::pair<int, std::pair<std::string, std::string>>> replies;
  // Makes the call, writes its outputs as text into the string it is given and returns the status.
  // run_sequences compares these with want_outputs and want.
  zvt::Callable<int(std::string*)> call;
  int want;
  const char* want_outputs;
  std::vector<std::pair<int, std::pair<std::string, std::string>>> requests;
};

}  // namespace

class StandInSession : public ::testing::Test {
 protected:
  static void run_sequences(const std::vector<CallSequence>& cases);
  // TableCall is still an incomplete type here. A reference to a vector of it is enough for the
  // declaration; the body has to come after the struct is complete.
  static void run_table_calls(const std::vector<TableCall>& calls);
  // The order counts: the directories first, then the environment that names them, then the start,
  // because a child process takes its environment at the moment it is launched. The blank,
  // semicolon and backquotes in the root's name would break the start argument if a shell were to
  // split or interpret it.
  static void SetUpTestSuite() {
    files_ = new zvt::TempDir("stubpeer");
    for (const char* d : {"run", "config", "session", "cad root;`x`/text/usascii"})
      std::filesystem::create_directories(files_->file(d));
    // These are allocated because they have to stay in force for the whole suite, past the end of
    // this function. TearDownTestSuite deletes them.
    envs_ = new std::vector<zvt::ScopedEnv*>{
        new zvt::ScopedEnv("XDG_RUNTIME_DIR", files_->file("run").c_str()),
        new zvt::ScopedEnv("XDG_CONFIG_HOME", files_->file("config").c_str()),
        new zvt::ScopedEnv("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH),
        new zvt::ScopedEnv("ZV_SESSION_DIR", files_->file("session").c_str()),
        new zvt::ScopedEnv("WAIT_FRZELVO", "60"),
    };
    // Options that are already set are kept and joined with a colon: "halt_on_error=1" becomes
    // "halt_on_error=1:detect_leaks=0", and an unset variable gives just "detect_leaks=0". The
    // guard is a local object, unlike the five above, so the change covers the launch and ends
    // with this function.
    const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
    zvt::ScopedEnv asan_env("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str());
    // The last component "Text" names the text directory: its parent is the root.
    root_ = files_->file("cad root;`x`");
    // The result is stored and not asserted here, so a test that needs the session can check it
    // first and fail with its own message. ZelvoStart waits for the session's callback, so the
    // nested calls of the session start have already been made when it returns 1.
    started_ = ZelvoStart(ZV_SESSION_PATH, (root_ + "/Text").c_str());
  }
  static void TearDownTestSuite() {
    set_knobs("quit=1");
    comm_layer_shutdown();
    set_rpc_entry_async_flag(0, 0);
    for (zvt::ScopedEnv* e : *envs_) delete e;
    delete envs_;
    delete files_;
  }
  static std::string read_session(const char* name) {
    std::error_code ec;
    if (!std::filesystem::exists(files_->file(std::string("session/") + name), ec)) return "";
    return files_->read(std::string("session/") + name);
  }
  // New knobs, in force once the stand-in says so.
  static void set_knobs(const std::string& knobs) {
    // The number differs for each call, so an "applied" file left by the previous knobs can never
    // be taken for the answer to these.
    const std::string generation = std::to_string(++generation_);
    const std::string path = files_->file("session/knobs");
    // The text goes to a second name and is then renamed over the real one. A reader polling the
    // path therefore finds the old knobs or the complete new ones, never half a file. The FileText
    // object is a temporary and is gone at the end of this statement, before the rename.
    zvt::FileText(path + ".tmp") << "generation=" << generation << "\n" << knobs << "\n";
    std::filesystem::rename(path + ".tmp", path);
    zvt::eventually([&] { return read_session("applied") == generation; });
    // The wait above may also end by running out, so the value is read again and asserted. A
    // failed ASSERT leaves set_knobs itself; the calling test goes on from its next line.
    ASSERT_EQ(read_session("applied"), generation);
  }
  // The stand-in's report lines from the byte offset on.
  static std::vector<std::string> report_from(size_t from) {
    // Tests take the report's size before a call and pass it here, so they see just the lines that
    // the call produced. The offset must fall on the start of a line, which holds for a size taken
    // when the last line was complete.
    const std::string text = read_session("report");
    std::vector<std::string> lines;
    size_t at = from;
    for (size_t end; at < text.size() && (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
  // The marker " body=" is six characters long, hence the 6. A request without bytes gives "",
  // while a line without the marker gives "?", which no expected hex text can equal.
  static std::string call_body(const std::string& line) {
    const size_t at = line.find(" body=");
    return at == std::string::npos ? "?" : line.substr(at + 6);
  }
  // "function=" has nine characters, and atoi stops at the blank after the number. The line must
  // contain that word, so callers first check that it begins with "call ".
  static int call_function(const std::string& line) { return std::atoi(line.c_str() + line.find("function=") + 9); }

  static zvt::TempDir* files_;
  static std::vector<zvt::ScopedEnv*>* envs_;
  // The text root without its last component. Tests compare against it and hand it to
  // async_start_setup to put the client's root back after they have changed it.
  static std::string root_;
  static int started_;
  static int generation_;
};
zvt::TempDir* StandInSession::files_ = nullptr;
std::vector<zvt::ScopedEnv*>* StandInSession::envs_ = nullptr;
std::string StandInSession::root_;
int StandInSession::started_ = 0;
int StandInSession::generation_ = 0;

// The session start arrives during the wait; its nested calls reach the
// stand-in while its callback is outstanding, in the order of the steps.
TEST_F(StandInSession, StartedSessionCallsBackTheSessionStart) {
  ASSERT_EQ(started_, 1) << read_session("stderr");
  EXPECT_EQ(get_frnpgm_ready(), 1);
  EXPECT_EQ(user_initialize_status(), 0);
  // The stand-in reports its callback once the answer is in.
  zvt::eventually([&] { return read_session("report").find("\ncallback ") != std::string::npos; });
  // The report is read from its first byte, because the start happened before any test. Later
  // lines may belong to other tests, so below just the first line, the first calls and the first
  // callback are looked at.
  const std::vector<std::string> lines = report_from(0);
  ASSERT_FALSE(lines.empty());
  char host[256];
  // The size goes in as the buffer's capacity; GetComputerNameA needs it to know how much it may
  // write.
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerNameA(host, &size));
  // The text root with its blank, ';' and '`' arrived as one argument.
  EXPECT_EQ(lines[0], std::string("started host=") + host + " program=" +
                          std::to_string(get_rpc_table_entry16(0)->program) + " root=" + root_);
  // Filled together in the loop, so bodies[k] is the body of functions[k]. The table of sent
  // bodies further down relies on this when it indexes both by step.
  std::vector<int> functions;
  std::vector<std::string> bodies;
  std::string callback;
  for (const std::string& line : lines) {
    if (line.rfind("call ", 0) == 0) {
      functions.push_back(call_function(line));
      bodies.push_back(call_body(line));
    }
    // Takes the first callback line alone. Tests that ask the session for another callback add
    // more such lines to the same report.
    if (line.rfind("callback ", 0) == 0 && callback.empty()) callback = line;
  }
  // The nested calls of a complete start on the asynchronous connection, in the order they are
  // made. Other tests stop this chain early or replace a step, so a new step in the session start
  // has to be added here and in SessionStartStepsByThePeersAnswers.
  const std::vector<int> steps = {358, 5978, 357, 2796, 401, 1287, 7019, 5621, 3664};
  // Checked before the range below is built, which would otherwise run past the end of functions.
  // More calls than steps are fine, since other tests may have added theirs.
  ASSERT_GE(functions.size(), steps.size());
  EXPECT_EQ(std::vector<int>(functions.begin(), functions.begin() + static_cast<long>(steps.size())), steps);
  EXPECT_EQ(callback, "callback function=2 status=0 answer=0");
  const std::string resource = root_ + "/text/usascii/resource";
  // The step is an index into steps, not a function number: step 3 is 2796, whose body is the word
  // 32. The last two steps, 5621 and 3664, have no row here; their empty bodies are checked by
  // EveryFunctionSendsItsRecordAndTakesTheAnswer.
  struct {
    size_t step;
    std::string body;
  } sent[] = {
      {0, peer_word_hex(get_cur_frnpgm_version())},
      {1, peer_word_hex(1)},  // this process's Unicode flag
      {2, ""},
      {3, peer_word_hex(32)},
      {4, peer_word_hex(1)},
      {5, ""},
      {6, peer_wide_hex(resource)},
  };
  for (const auto& s : sent) {
    SCOPED_TRACE(steps[s.step]);
    EXPECT_EQ(bodies[s.step], s.body);
  }
  // What the answers left behind: the peer's version (34, build 2013180),
  // its text root from 357 with the language of 1287 (6, "usascii"), its
  // word size.
  EXPECT_EQ(version_info_code(), 342013180);
  EXPECT_EQ(peer_narrow(get_frnpgm_text_root()), root_);
  EXPECT_EQ(peer_narrow(get_frnpgm_text_dir()), root_ + "/text/usascii");
  EXPECT_EQ(peer_narrow(get_frnpgm_resource_dir()), resource);
  EXPECT_EQ(peer_word_size_relation(), 2);
  ASSERT_NE(user_initialize_version(), nullptr);
  EXPECT_STREQ(user_initialize_version(), "34");
}

namespace {

// A hand-off function called with fixed inputs; what it returned and its
// outputs in text.
struct PeerCase {
  int function;
  // Whole words of hex that set_knobs passes on as "reply.<function>=". The bytes are written out
  // by hand, so these cases check the wire form without the oracle.
  std::string reply;  // the stand-in's answer, hex
  zvt::Callable<int(std::string* outputs)> call;
  int want;
  std::string want_body;
  std::string want_outputs;
};

// Joins the numbers with commas: {0, 2} gives "0,2" and an empty list gives "". Ints and unsigned
// handles both widen to long long without loss, so 0xabcd prints as 43981.
std::string peer_ints(std::initializer_list<long long> values) {
  std::string text;
  for (long long v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
  return text;
}

}  // namespace

// Each function sends exactly its record and returns what the stand-in
// answered; an error status still brings the outputs.
// On the asynchronous connection the session is not asked whether it takes
// Unicode (it would answer 0 here): the client's own mode, no call.
TEST_F(StandInSession, UnicodeFlagAnsweredLocallyOnTheAsynchronousConnection) {
  ASSERT_EQ(get_rpc_entry_async_flag(0), 1);
  // Status 0 with flag 0 is laid ready for function 5977. If the client did ask the session,
  // enabled would come back 0 and an extra call line would appear, so both checks below would
  // notice.
  set_knobs("reply.5977=0000000000000000\n");
  const size_t before = read_session("report").size();
  // -5 is a value that no answer here gives. An output that is never written stays -5 and fails
  // the comparison, where a start value of 0 might pass by accident.
  int enabled = -5;
  EXPECT_EQ(ZelToolkitUnicodeencodingIsEnabled(&enabled), ZEL_TK_NO_ERROR);
  EXPECT_EQ(enabled, 1);
  int mode = 0;
  ZelRunmodeGet(&mode);  // a call that is made: the report holds what came before it
  size_t calls = 0;
  for (const std::string& line : report_from(before))
    if (line.rfind("call ", 0) == 0) {
      ++calls;
      EXPECT_EQ(call_function(line), 5621);
    }
  EXPECT_EQ(calls, 1u);
  set_knobs("");
}

// Each case runs one public function against a fixed reply and checks four things: the status, the
// outputs, that exactly one call was made, and its bytes. Several replies carry a negative status
// together with outputs, because the outputs have to be filled in then too.
TEST_F(StandInSession, EveryFunctionSendsItsRecordAndTakesTheAnswer) {
  ASSERT_EQ(started_, 1);
  const std::vector<PeerCase> cases = {
      {596, "00000003" "4100420000000000" "fffffffc",
       [](std::string* o) {
         // The buffer is filled with '#' first. The reply brings count 3, the units of "AB" and
         // the terminator, and the status -4. Reading 0 in name[31] shows that the rest of the
         // buffer was cleared as well and not left as '#'.
         char16_t name[ZEL_NAME_SIZE];
         for (char16_t& c : name) c = u'#';
         const int r = ZelMdlNameGet(0x1234, name);
         *o = peer_narrow(name) + "|" + std::to_string(name[31]);
         return r;
       },
       -4, "00001234", "AB|0"},
      {1046, "00000002" "ffffffff",
       [](std::string* o) {
         ZelMdlType type = 9;
         const int r = ZelMdlTypeGet(7, &type);
         *o = peer_ints({type});
         return r;
       },
       -1, "00000007", "2"},
      {1180, "00000000" "00000029",
       [](std::string* o) {
         int id = -5;
         const int r = ZelWindowCurrentGet(&id);
         *o = peer_ints({id});
         return r;
       },
       0, "", "41"},
      {1181, "fffffffe", [](std::string*) { return ZelWindowCurrentSet(41); }, -2, "00000029", ""},
      {1182, "ffffffff" "00000009",
       [](std::string* o) {
         int id = -5;
         // The name travels with its count: 5 for "GEAR" and its terminator, 8 bytes of text, then
         // the terminator and its padding as one zero word, then the type 2. The status -1 still
         // leaves 9 in id.
         const int r = ZelObjectwindowCreate(u"GEAR", 2, &id);
         *o = peer_ints({id});
         return r;
       },
       -1, "00000005" "4700450041005200" "00000000" "00000002", "9"},
      {1287, "00000005", [](std::string*) { return zel_get_language(); }, 5, "", ""},
      {1331, "00000000", [](std::string*) { return ZelMdlDisplay(0x80000001u); }, 0, "80000001", ""},
      {1447, "fffffffc" "00000006",
       [](std::string* o) {
         int w = -5;
         const int r = ZelMdlWindowGet(3, &w);
         *o = peer_ints({w});
         return r;
       },
       -4, "00000003", "6"},
      {1462, "ffffffff", [](std::string*) { return ZelWindowActivate(6); }, -1, "00000006", ""},
      {2285, "00000000" "0000abcd",
       [](std::string* o) {
         ZelMdl model = 0;
         // The type -1 goes out as ffffffff, and the reply 0000abcd comes back as the handle
         // 43981. "/m.prt" takes 7 units, so its text ends with two bytes of padding before the
         // next word.
         const int r = ZelMdlLoad(u"/m.prt", -1, 1, &model);
         *o = peer_ints({model});
         return r;
       },
       0, "00000007" "2f006d002e007000720074000000" "0000" "ffffffff" "00000001", "43981"},
      {2763, "00000000", [](std::string*) { return ZelWindowBrowserSizeSet(4, 37.5); }, 0,
       "00000004" "4042c00000000000", ""},
      {2765, "fffffffd", [](std::string*) { return ZelWindowURLShow(4, u"http://x/"); }, -3,
       "00000004" "0000000a" "68007400740070003a002f002f0078002f000000", ""},
      {2796, "ffffffff" "00000020",
       [](std::string* o) {
         int peer = 0;
         const int r = ZelWordsizeSwap(64, &peer);
         *o = peer_ints({peer});
         return r;
       },
       -1, "00000040", "32"},
      {3664, "00000000" "00000005" "33342e3000000000",
       [](std::string* o) {
         // The stub hands over a string that decoding allocated. It is kept in the function's own
         // result record so that the same record description can release it afterwards.
         ZelvoDisplayversionGet_out got{};
         const int r = ZelvoDisplayversionGet(&got.version);
         *o = got.version != nullptr ? got.version : "null";
         // Running the result's XDR routine over the free stream releases what decoding allocated.
         // It must come after the text has been copied into the outputs.
         xdr_ZelvoDisplayversionGet_out(zel_xdr_free_stream(), &got);
         return r;
       },
       0, "", "34.0"},
      {5621, "00000000" "00000004",
       [](std::string* o) {
         int mode = -5;
         const int r = ZelRunmodeGet(&mode);
         *o = peer_ints({mode});
         return r;
       },
       0, "", "4"},
      {5978, "00000000" "00000000" "00000002" "00000002" "000000065554462d38000000" "0000000b49534f2d383835392d310000",
       [](std::string* o) {
         // The reply holds the status, the encoding 0, the count 2, the array's own count 2 and
         // then two strings with lengths 6 and 11, terminators included. The count and the array
         // travel separately, which is why 2 appears twice.
         ZelTK_AppUnicodeencoding_Set_out got{};
         const int r = ZelTK_AppUnicodeencoding_Set(1, &got.encoding, &got.count, &got.names);
         *o = peer_ints({got.encoding, got.count});
         // The null test matters for a reply without names: the loop is then skipped, and the
         // comparison of the outputs reports the difference instead of a crash.
         for (int i = 0; i < got.count && got.names != nullptr; ++i) *o += std::string("|") + got.names[i];
         xdr_ZelTK_AppUnicodeencoding_Set_out(zel_xdr_free_stream(), &got);
         return r;
       },
       0, "00000001", "0,2|UTF-8|ISO-8859-1"},
      {7019, "00000000", [](std::string*) { return ZelUIResourcepathStore(u"/r/res"); }, 0,
       "00000007" "2f0072002f007200650073000000" "0000", ""},
  };
  std::string knobs;
  for (const PeerCase& c : cases) knobs += "reply." + std::to_string(c.function) + "=" + c.reply + "\n";
  set_knobs(knobs);
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.function);
    // Taken afresh for each case, so the count of one call below is the case's own and calls[0] is
    // the one just made.
    const size_t before = read_session("report").size();
    std::string outputs;
    EXPECT_EQ(c.call(&outputs), c.want);
    EXPECT_EQ(outputs, c.want_outputs);
    const std::vector<std::string> lines = report_from(before);
    std::vector<std::string> calls;
    for (const std::string& line : lines)
      if (line.rfind("call ", 0) == 0) calls.push_back(line);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(call_function(calls[0]), c.function);
    EXPECT_EQ(call_body(calls[0]), c.want_body);
  }
}

namespace {

// A function's argument and result records in the interface table's
// notation with their values (JSON) for the oracle; "" for no record.
struct ByteRecords {
  // Kept apart from the calls because one call may send several functions: a record row describes
  // one function, a ByteCall the list it causes. Both lists must name the same functions, and the
  // count at the end of the test checks that.
  int function;
  const char* args;
  const char* args_values;
  const char* result;
  const char* result_values;
};

// A call through public entries: the functions it sends, in order, what it
// returns and its outputs in text.
struct ByteCall {
  // The first entry also serves as the trace label, so the list must not be empty. The
  // synchronized execution sends four functions in one call: 993 itself and the three that its
  // callback makes.
  std::vector<int> functions;
  zvt::Callable<int(std::string* outputs)> call;
  int want;
  const char* want_outputs;
};

// The oracle's bytes (hex) for each record, one run for them all; "" for
// no record.
std::vector<std::string> byte_oracle(const std::vector<std::pair<std::string, std::string>>& records, int release) {
  // One line per record: notation, JSON values and release, separated by tabs. Neither text may
  // therefore contain a tab or a line break. Records with an empty notation are not sent to the
  // script at all.
  std::string input;
  for (const auto& r : records)
    if (!r.first.empty()) input += r.first + "\t" + r.second + "\t" + std::to_string(release) + "\n";
  // The script runs with -c, so sys.argv[1] is the tools directory passed after it, from where the
  // oracle module is imported. It prints one line of hex per input line, which is what keeps the
  // results in step with the requests.
  const std::string batch =
      "import json, sys\n"
      "sys.path.insert(0, sys.argv[1])\n"
      "import oracle\n"
      "for line in sys.stdin:\n"
      "    record, values, release = line.rstrip('\\n').split('\\t')\n"
      "    print(oracle.encode(record, json.loads(values), int(release)).hex())\n";
  const zvt::ChildResult run = zvt::run_child({ZELSTUBS_PYTHON, "-B", "-c", batch, ZELSTUBS_TOOLS}, {}, input);
  std::vector<std::string> packed;
  std::istringstream out(run.out);
  // A record that packs to no bytes prints an empty line, and getline returns that line as well,
  // so it still takes its place in the list.
  for (std::string line; std::getline(out, line);) packed.push_back(line);
  std::vector<std::string> lines;
  size_t k = 0;
  // Puts the results back into the caller's positions. The records {"", "int"} with the value [1]
  // give {"", "00000001"}: the empty one takes nothing from packed. When the script stopped early,
  // the rest become "?", which then fails as a body.
  for (const auto& r : records) lines.push_back(r.first.empty() ? "" : k < packed.size() ? packed[k++] : "?");
  // Catches surplus output; missing output shows up as "?" entries instead. The script's stderr is
  // printed with either failure, since a notation that the oracle rejects says so there.
  EXPECT_EQ(k, packed.size()) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  return lines;
}

// The same reduction to low bytes as peer_narrow, with the same demand for a terminated, non-null
// text. It builds the readable outputs in the byte-mode cases.
std::string byte_wide(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; *c != 0; ++c) out += static_cast<char>(*c);
  return out;
}

// The session functions that call the session directly, which only works
// while the session calls this client back: run by the synchronized
// execution, in the session's callback.
void byte_direct_calls(void* data) {
  // The data pointer is the outputs string of the case that started the execution. The three calls
  // below are made in the order 357, 358, 401, and the case's function list must name them in that
  // order after 993.
  auto* out = static_cast<std::string*>(data);
  char16_t a[ZEL_PATH_SIZE], b[ZEL_PATH_SIZE], c[ZEL_PATH_SIZE], d[ZEL_PATH_SIZE];
  int e = 0, f = 0;
  // Four texts and two ints come back through the parameters. With the reply's numbers 3, -7, 0, e
  // becomes 3, f becomes -7 and the last one is the return value, which is written first in the
  // outputs.
  const int files = zeldev_pass_zeldevdat_info(a, b, c, d, &e, &f);
  *out = peer_ints({files}) + "|" + byte_wide(a) + "|" + byte_wide(b) + "|" + byte_wide(c) + "|" + byte_wide(d) +
         "|" + peer_ints({e, f});
  *out += "|" + peer_ints({zeldev_pass_version_info(332013180)});
  char host[64];
  int compatibility = 0;
  // Against the reply "cad-host.example", 40123 the function returns 1, and the number 40123
  // arrives through the last parameter. That is why the expected text reads
  // 1|cad-host.example|40123 in this order.
  const int port = get_zeld_port_info(host, sizeof host, &compatibility);
  *out += "|" + peer_ints({port}) + "|" + host + "|" + peer_ints({compatibility});
}

}  // namespace

// Byte mode: every function of the session start and the hand-off sends
// exactly the bytes the table's oracle packs for its arguments, and reads
// the oracle's bytes of its result into its outputs, through the stand-in
// session that knows neither record.
TEST_F(StandInSession, ByteModeCarriesTheOracleBytesBothWays) {
  ASSERT_EQ(started_, 1);
  // The oracle takes decimal values while the calls below partly use hex: 4660 is 0x1234,
  // 2147483649 is 0x80000001 and 43981 is 0xabcd. A change to an input of a call has to be made
  // here too, or the request bytes no longer agree.
  const std::vector<ByteRecords> records = {
      {357, "", "", "wstr, wstr, wstr, wstr, int, int, int",
       R"(["/a/one.dat", "/a/two.dat", "/a/bin/zelvo", "/a/text", 3, -7, 0])"},
      {358, "int", "[332013180]", "int", "[-98]"},
      {401, "int", "[1]", "string, int", R"(["cad-host.example", 40123])"},
      {596, "handle", "[4660]", "name, enum", R"(["BRACKET_01", -4])"},
      {993, "int", "[0]", "int", "[1]"},
      {1046, "handle", "[7]", "enum, enum", "[2, -1]"},
      {1180, "", "", "enum, int", "[0, 41]"},
      {1181, "int", "[41]", "enum", "[-2]"},
      {1182, "name, enum", R"(["GEAR_7", 2])", "enum, int", "[-1, 9]"},
      {1287, "", "", "int", "[5]"},
      {1331, "handle", "[2147483649]", "enum", "[0]"},
      {1447, "handle", "[3]", "enum, int", "[-4, 6]"},
      {1462, "int", "[6]", "enum", "[-1]"},
      {2285, "path, enum, enum", R"(["/models/bracket.prt", -1, 1])", "enum, handle", "[0, 43981]"},
      {2763, "int, double", "[4, 37.5]", "enum", "[0]"},
      {2765, "int, wstr", R"([4, "https://example.org/a"])", "enum", "[-3]"},
      {2796, "int", "[64]", "enum, int", "[-1, 32]"},
      {3664, "", "", "enum, cstr", R"([0, "34.0"])"},
      {5621, "", "", "status, int", "[0, 4]"},
      {5978, "enum", "[1]", "status, enum, int, counted(cstr, n=3)", R"([0, 1, 2, ["UTF-8", "ISO-8859-1"]])"},
      {7019, "wstr", R"(["/opt/zel/text/usascii/resource"])", "enum", "[0]"},
  };
  // The first call goes out with function 993 and gets its nested calls from byte_direct_calls.
  // The others each send one function, with the inputs that the record of the same number
  // describes.
  const std::vector<ByteCall> calls = {
      {{993, 357, 358, 401},
       [](std::string* o) {
         int status = -1;
         // The outputs string itself is the data of the executed function, so byte_direct_calls
         // has written its part by the time this returns. The execution's own status is then added
         // at the end.
         const int r = zeldev_synchronized_exec(byte_direct_calls, o, &status);
         *o += "|" + peer_ints({status});
         return r;
       },
       0, "0|/a/one.dat|/a/two.dat|/a/bin/zelvo|/a/text|3,-7|-98|1|cad-host.example|40123|0"},
      {{596},
       [](std::string* o) {
         char16_t name[ZEL_NAME_SIZE];
         const int r = ZelMdlNameGet(0x1234, name);
         *o = byte_wide(name);
         return r;
       },
       -4, "BRACKET_01"},
      {{1046},
       [](std::string* o) {
         ZelMdlType type = 9;
         const int r = ZelMdlTypeGet(7, &type);
         *o = peer_ints({type});
         return r;
       },
       -1, "2"},
      {{1180},
       [](std::string* o) {
         int id = -5;
         const int r = ZelWindowCurrentGet(&id);
         *o = peer_ints({id});
         return r;
       },
       0, "41"},
      {{1181}, [](std::string*) { return ZelWindowCurrentSet(41); }, -2, ""},
      {{1182},
       [](std::string* o) {
         int id = -5;
         const int r = ZelObjectwindowCreate(u"GEAR_7", 2, &id);
         *o = peer_ints({id});
         return r;
       },
       -1, "9"},
      {{1287}, [](std::string*) { return zel_get_language(); }, 5, ""},
      {{1331}, [](std::string*) { return ZelMdlDisplay(0x80000001u); }, 0, ""},
      {{1447},
       [](std::string* o) {
         int w = -5;
         const int r = ZelMdlWindowGet(3, &w);
         *o = peer_ints({w});
         return r;
       },
       -4, "6"},
      {{1462}, [](std::string*) { return ZelWindowActivate(6); }, -1, ""},
      {{2285},
       [](std::string* o) {
         ZelMdl model = 0;
         const int r = ZelMdlLoad(u"/models/bracket.prt", -1, 1, &model);
         *o = peer_ints({model});
         return r;
       },
       0, "43981"},
      {{2763}, [](std::string*) { return ZelWindowBrowserSizeSet(4, 37.5); }, 0, ""},
      {{2765}, [](std::string*) { return ZelWindowURLShow(4, u"https://example.org/a"); }, -3, ""},
      {{2796},
       [](std::string* o) {
         int peer = 0;
         const int r = ZelWordsizeSwap(64, &peer);
         *o = peer_ints({peer});
         return r;
       },
       -1, "32"},
      {{3664},
       [](std::string* o) {
         ZelvoDisplayversionGet_out got{};
         const int r = ZelvoDisplayversionGet(&got.version);
         *o = got.version != nullptr ? got.version : "null";
         xdr_ZelvoDisplayversionGet_out(zel_xdr_free_stream(), &got);
         return r;
       },
       0, "34.0"},
      {{5621},
       [](std::string* o) {
         int mode = -5;
         const int r = ZelRunmodeGet(&mode);
         *o = peer_ints({mode});
         return r;
       },
       0, "4"},
      {{5978},
       [](std::string* o) {
         ZelTK_AppUnicodeencoding_Set_out got{};
         const int r = ZelTK_AppUnicodeencoding_Set(1, &got.encoding, &got.count, &got.names);
         *o = peer_ints({got.encoding, got.count});
         for (int i = 0; i < got.count && got.names != nullptr; ++i) *o += std::string("|") + got.names[i];
         xdr_ZelTK_AppUnicodeencoding_Set_out(zel_xdr_free_stream(), &got);
         return r;
       },
       0, "1,2|UTF-8|ISO-8859-1"},
      {{7019}, [](std::string*) { return ZelUIResourcepathStore(u"/opt/zel/text/usascii/resource"); }, 0, ""},
  };
  // Two entries per row, the arguments at 2k and the result at 2k+1. The loops below take the
  // bytes apart again by this rule, including the empty entries for functions without a record.
  std::vector<std::pair<std::string, std::string>> notation;
  for (const ByteRecords& r : records) {
    notation.emplace_back(r.args, r.args_values);
    notation.emplace_back(r.result, r.result_values);
  }
  const std::vector<std::string> bytes = byte_oracle(notation, get_cur_frnpgm_version());
  ASSERT_EQ(bytes.size(), 2 * records.size());
  // Looks up the expected request by function number, because the calls come in a different order
  // from the records.
  std::map<int, std::string> request_of;
  std::string file;
  for (size_t k = 0; k < records.size(); ++k) {
    request_of[records[k].function] = bytes[2 * k];
    file += std::to_string(records[k].function) + " " + bytes[2 * k + 1] + "\n";
  }
  const std::string path = files_->file("session/bytes");
  zvt::FileText(path) << file;
  // The synchronized execution's request is answered after the session has
  // called its function back.
  set_knobs("bytes=" + path + "\nexec=1");
  size_t sent = 0;
  for (const ByteCall& c : calls) {
    SCOPED_TRACE(c.functions[0]);
    const size_t before = read_session("report").size();
    std::string outputs;
    EXPECT_EQ(c.call(&outputs), c.want);
    EXPECT_EQ(outputs, c.want_outputs);
    std::vector<std::string> lines;
    for (const std::string& line : report_from(before))
      if (line.rfind("call ", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.functions.size());
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(call_function(lines[k]), c.functions[k]);
      EXPECT_EQ(call_body(lines[k]), request_of[c.functions[k]]) << c.functions[k];
    }
    sent += lines.size();
  }
  // The first call sends four functions and the other seventeen send one each, which makes the 21
  // records. A record that no call uses would be noticed here and nowhere else.
  EXPECT_EQ(sent, records.size()) << "every function once";
  set_knobs("");
}

// A reply cut short fails the call: -11, the outputs as they were, and what
// decoding had already allocated released (the leak check sees the rest).
TEST_F(StandInSession, ByteRepliesCutShortFailTheCallAndLeaveNothing) {
  ASSERT_EQ(started_, 1);
  struct Case {
    int function;
    const char* reply;  // hex, whole words
    zvt::Callable<int(std::string* outputs)> call;
    const char* want_outputs;
  };
  const std::vector<Case> cases = {
      // the status and a text of 12 bytes of which only 4 arrive
      {3664, "00000000" "0000000c" "33342e30",
       [](std::string* o) {
         // The address 1 is a marker and is never read through. It tells an output that was left
         // alone from one that was overwritten with null, which a start value of nullptr could
         // not.
         char* version = reinterpret_cast<char*>(1);
         const int r = ZelvoDisplayversionGet(&version);
         *o = version == reinterpret_cast<char*>(1) ? "untouched" : "written";
         return r;
       },
       "untouched"},
      // two names announced, the first arrives whole, the second not at all
      {5978, "00000000" "00000001" "00000002" "00000002" "000000065554462d38000000",
       [](std::string* o) {
         // The reply carries status 0, encoding 1 and count 2 before it breaks off, yet the
         // expected text is "-5,-5|none". Nothing may reach the caller's variables until the whole
         // reply has been decoded.
         int encoding = -5, count = -5;
         char** names = nullptr;
         const int r = ZelTK_AppUnicodeencoding_Set(1, &encoding, &count, &names);
         *o = peer_ints({encoding, count}) + (names == nullptr ? "|none" : "|names");
         return r;
       },
       "-5,-5|none"},
  };
  std::string file;
  for (const Case& c : cases) file += std::to_string(c.function) + " " + c.reply + "\n";
  const std::string path = files_->file("session/short");
  zvt::FileText(path) << file;
  set_knobs("bytes=" + path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    std::string outputs;
    EXPECT_EQ(c.call(&outputs), ZEL_TK_COMM_ERROR);
    EXPECT_EQ(outputs, c.want_outputs);
  }
  set_knobs("");
  // The session goes on answering.
  EXPECT_EQ(ZelWindowCurrentSet(41), 0);
}

// A byte file that cannot be used leaves byte mode off, and the stand-in
// says why: the functions answer as before.
TEST_F(StandInSession, UnusableByteFileLeavesByteModeOff) {
  ASSERT_EQ(started_, 1);
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    const char* said;
  };
  const Case cases[] = {
      {"no file", nullptr, "cannot read the byte file"},
      {"half a word", "1181 fffffffe\n1462 ffff\n", "line 2 of the byte file"},
      {"no number", "# replies\nreply ffffffff\n", "line 2 of the byte file"},
      {"more than the bytes", "1181 fffffffe 00000000\n", "line 1 of the byte file"},
      {"no bytes", "1181\n", "line 1 of the byte file"},
  };
  // Gives each row a file name of its own, so the row without a file cannot find one that another
  // row wrote.
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = files_->file("session/unusable" + std::to_string(++k));
    if (c.text != nullptr) zvt::FileText(path) << c.text;
    const size_t said_before = read_session("stderr").size();
    set_knobs("bytes=" + path);
    EXPECT_NE(read_session("stderr").find(c.said, said_before), std::string::npos) << read_session("stderr");
    const size_t before = read_session("report").size();
    // The files that mention 1181 give it fffffffe, which would come back as -2. The result 0
    // therefore shows that no part of an unusable file is applied, not even a line that is right
    // by itself.
    EXPECT_EQ(ZelWindowCurrentSet(41), 0) << "the default answer, not the file's";
    std::vector<std::string> calls;
    for (const std::string& line : report_from(before))
      if (line.rfind("call ", 0) == 0) calls.push_back(line);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(call_body(calls[0]), "00000029");
  }
  set_knobs("");
}

// A path above 259 characters sends its first 259 and leaves the caller's
// buffer as it was.
TEST_F(StandInSession, LoadSendsAtMost259Characters) {
  ASSERT_EQ(started_, 1);
  // Status 0 and the handle 1, so that the call succeeds and the test is about the request alone.
  set_knobs("reply.2285=0000000000000001");
  std::u16string path(300, u'a');
  const std::u16string before = path;
  const size_t from = read_session("report").size();
  ZelMdl model = 0;
  EXPECT_EQ(ZelMdlLoad(path.c_str(), 2, 0, &model), 0);
  EXPECT_EQ(model, 1u);
  EXPECT_EQ(path, before);
  std::string body;
  for (const std::string& line : report_from(from))
    if (line.rfind("call ", 0) == 0) body = call_body(line);
  // The text's count is 260, 00000104, for 259 characters and the terminator. That count is even,
  // so no padding stands between the text and the words for the type 2 and the last argument 0.
  EXPECT_EQ(body, peer_wide_hex(std::string(259, 'a')) + "00000002" "00000000");
}

// A window shown no URL is refused before anything travels: a null URL
// would reach the session as an empty one and show an empty page.
TEST_F(StandInSession, UrlShowRefusesANullUrlBeforeSending) {
  ASSERT_EQ(started_, 1);
  const size_t from = read_session("report").size();
  EXPECT_EQ(ZelWindowURLShow(4, nullptr), ZEL_TK_BAD_INPUTS);
  // A single call line after the offset would mean that something had been sent. The same offset
  // serves the second half, where the call with a real text has to appear.
  for (const std::string& line : report_from(from)) EXPECT_NE(line.rfind("call ", 0), 0u) << line;
  EXPECT_EQ(ZelWindowURLShow(4, u"a"), 0);
  std::string body;
  for (const std::string& line : report_from(from))
    if (line.rfind("call ", 0) == 0) body = call_body(line);
  // Window 4, count 2 for "a" and its terminator, then the two units in one word.
  EXPECT_EQ(body, "00000004" "00000002" "61000000");
}

// The session's synchronized execution: a session that answers 993 without
// calling back leaves each entry stacked; the thirteenth is refused.
TEST_F(StandInSession, SynchronizedExecutionStacksTwelve) {
  ASSERT_EQ(started_, 1);
  // Without the exec knob the session answers 993 and never calls 123, so nothing takes the
  // entries off the stack again.
  set_knobs("");
  int runs = 0;
  // Captures nothing, so it converts to the plain function pointer that the execution takes; the
  // counter reaches it through the data pointer.
  auto count = [](void* data) { ++*static_cast<int*>(data); };
  // Each round adds one entry that points to the same counter. The entries keep the address of
  // runs, so they must be taken off before this test returns.
  for (int i = 0; i < 12; ++i) {
    int status = -1;
    ASSERT_EQ(zeldev_synchronized_exec(count, &runs, &status), 0) << i;
    EXPECT_EQ(status, 0);
  }
  // Takes over descriptor 2, so that the refusal's message can be compared. The thirteenth entry
  // must not have been stacked, which the exact count of 12 at the end confirms.
  zvt::CaptureStd err(2);
  int status = -1;
  EXPECT_EQ(zeldev_synchronized_exec(count, &runs, &status), -1);
  EXPECT_EQ(err.text(), "zeldev_synchronized_exec: stack is too deep\n");
  EXPECT_EQ(runs, 0);
  // Runs the twelve stacked entries and empties the stack. The later tests count on an empty one,
  // as SynchronizedExecutionRunsDuringTheCall shows.
  for (int i = 0; i < 12; ++i) exec_sync_function();
  EXPECT_EQ(runs, 12);
}

// A program that never calls back: the wait gives up after WAIT_FRZELVO
// seconds.
TEST_F(StandInSession, WaitGivesUpOnAProgramThatNeverCallsBack) {
  ASSERT_EQ(started_, 1);
  // Hides the suite's 60 seconds for this test. The value is read during the start below, so it
  // has to be in place before it.
  zvt::ScopedEnv wait("WAIT_FRZELVO", "5");
  // The mask belongs to the whole process; it is put back once the trace has been read, so other
  // tests that compare stdout see no trace lines.
  const int mask = callback_debug_mask;
  callback_debug_mask = 3;  // the call and its data traced
  const ULONGLONG start = GetTickCount64();
  std::string trace;
  {
    zvt::CaptureStd out(1);
    // The program true ends at once and never connects, so the start has nothing to wait for but
    // the time limit and returns 0.
    EXPECT_EQ(ZelvoStart("true", root_.c_str()), 0);
    trace = out.text();
  }
  callback_debug_mask = mask;
  const ULONGLONG took = GetTickCount64() - start;
  // The lower bound shows that the wait did not end early when the program exited. The upper one
  // is wide to allow for a slow machine and still lies below 200 seconds.
  EXPECT_GE(took, 5000u);
  EXPECT_LT(took, 60000u) << "its 5 s, not the 200 s without the variable";
  char arg[ZEL_START_ARG_SIZE];
  // Builds the argument again from the same set-up to compare it with the traced one. This works
  // because ZelvoStart set the text root from root_ and nothing has changed it since.
  ASSERT_EQ(make_rpc_start_arg(arg), 0);
  EXPECT_EQ(trace, std::string("Foreign program : [ZelvoStart] (Running)\n") + "Data...\n\texe path: 'true'\n\ttext path: '" +
                       arg + "'\nDone displaying data\nForeign program : [ZelvoStart] (Done)\n" +
                       "----------------------------------------------\n");
}

// The session start called back again in the middle of a call (the
// stand-in's callback knob), with the version and replies of each row: the
// nested calls it made, its answer and what it left.
TEST_F(StandInSession, SessionStartStepsByThePeersAnswers) {
  ASSERT_EQ(started_, 1);
  // Each row changes one answer of the chain. The older release ends it after 357 with -98, a
  // refused encoding after 5978 with -5, and a failed run mode after 5621 with -1 when the ready
  // flag is already 1. The synchronous row replaces 5978 by 5977 and makes no call 401.
  struct {
    const char* name;
    bool sync;
    std::string knobs;
    int want_answer;
    int want_ready;
    std::vector<int> want_calls;  // after the call that brings the callback
  } rows[] = {
      {"older major release", false, "version=16.0\nbuild=189700", -98, 0, {358, 5978, 357}},
      {"encoding refused", false, "reply.5978=fffffffb000000010000000000000000", -5, 0, {358, 5978}},
      {"run mode fails after the ready flag", false, "reply.5621=ffffffff00000000", -1, 1,
       {358, 5978, 357, 2796, 401, 1287, 7019, 5621}},
      {"synchronous connection", true, "", 0, 1, {358, 5977, 357, 2796, 1287, 7019, 5621, 3664}},
      {"equal or newer release", false, "", 0, 1, {358, 5978, 357, 2796, 401, 1287, 7019, 5621, 3664}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    set_knobs("callback=1\n" + r.knobs);
    // The start of the suite has left the flag at 1. Clearing it makes the value checked below the
    // work of this run.
    set_frnpgm_ready(0);
    const size_t before = read_session("report").size();
    // Call 1331 goes straight to zeld_client with a one-word request and a one-word reply. The
    // header and the descriptor hold the addresses of these two variables, which therefore have to
    // live until the call has returned. The -7 shows whether a status was written.
    int32_t handle = 5;
    int32_t status = -7;
    server_to_client_in16 header{};
    header.function_code = 1331;
    header.record = &handle;
    server_to_client_out16 descriptor{};
    descriptor.record = &status;
    // The flag is changed right before the call and set back right after it, ahead of the checks,
    // so a failed check cannot leave the connection in synchronous mode.
    set_rpc_entry_async_flag(0, r.sync ? 0 : 1);
    const int ok = zeld_client(0, 1331, &header, &descriptor, 0);
    set_rpc_entry_async_flag(0, 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(status, 0);
    std::vector<int> calls;
    std::string callback;
    for (const std::string& line : report_from(before)) {
      if (line.rfind("call ", 0) == 0) calls.push_back(call_function(line));
      if (line.rfind("callback ", 0) == 0) callback = line;
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], 1331);
    // The first call is 1331 itself; the nested ones follow while it is outstanding. The
    // comparison runs to the end of the list, so an extra step after a failed one is noticed as
    // well.
    EXPECT_EQ(std::vector<int>(calls.begin() + 1, calls.end()), r.want_calls);
    EXPECT_EQ(callback, "callback function=2 status=0 answer=" + std::to_string(r.want_answer));
    EXPECT_EQ(user_initialize_status(), r.want_answer);
    EXPECT_EQ(get_frnpgm_ready(), r.want_ready);
  }
  set_knobs("");
}

// The start argument names this host, the serving program and the text
// root as one argument: blanks stay unquoted; one that would not fit in 255
// characters is refused, and so is the start.
TEST_F(StandInSession, StartArgumentIsOneArgumentThatMustFit) {
  ASSERT_EQ(started_, 1);
  char host[256];
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerNameA(host, &size));
  // The part of the argument before the text root: "-rpc:", the host, a colon, the program number
  // and a colon. The whole ends with ":-1" after the root.
  const std::string prefix = std::string("-rpc:") + host + ":" + std::to_string(get_rpc_table_entry16(0)->program) + ":";
  const std::string roomy = files_->file("a b");
  // The prefix, the directory and the r's add up to 255 characters before the separator and the
  // ":-1" are counted, so the argument is too long whatever the host's name and the temporary path
  // are.
  const std::string crowded = files_->file(std::string(255 - prefix.size() - files_->path().size(), 'r'));
  // The first row's last component "text" is dropped, so its parent becomes the root. root_ does
  // not end that way and is kept whole. It also stands last so that the suite's own text root is
  // in place again for the tests that follow.
  struct {
    std::string text_path;
    int want;
    std::string want_arg;
  } rows[] = {
      {roomy + "/text", 0, prefix + roomy + ":-1"},
      {crowded, -15, ""},
      {root_, 0, prefix + root_ + ":-1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text_path);
    ASSERT_EQ(async_start_setup(r.text_path.c_str()), 1);
    // The '#' shows what a refusal does with the buffer: the expected text is empty, so the
    // argument is cleared and not left as it was.
    char arg[ZEL_START_ARG_SIZE] = "#";
    EXPECT_EQ(make_rpc_start_arg(arg), r.want);
    EXPECT_EQ(std::string(arg), r.want_arg);
    if (r.want != 0) {
      // The start has to pass on the same -15 and launch nothing, so this returns without the wait
      // that a program like true would otherwise cause.
      EXPECT_EQ(ZelvoStart("true", r.text_path.c_str()), r.want);
    }
  }
  EXPECT_EQ(make_rpc_start_arg(nullptr), -2);
}

// The session answers 993 after calling back 123 (or without it): the
// function runs on this thread during the call, and the stack is left empty.
TEST_F(StandInSession, SynchronizedExecutionRunsDuringTheCall) {
  ASSERT_EQ(started_, 1);
  // The exec knob makes the session call back 123 before it answers 993. The result and the run
  // are independent: in the second row the function has run once, yet the session's answer 0 makes
  // the call return -3.
  struct {
    const char* knobs;
    int want;
    int want_runs;
    const char* want_callback;  // the stand-in's line, or ""
  } rows[] = {
      {"exec=1", 0, 1, "callback function=123 status=0"},
      {"exec=1\nreply.993=00000000", -3, 1, "callback function=123 status=0"},
      {"reply.993=00000000", -3, 0, ""},
  };
  auto count = [](void* data) { ++*static_cast<int*>(data); };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.knobs);
    set_knobs(r.knobs);
    const size_t before = read_session("report").size();
    int runs = 0;
    int status = -1;
    EXPECT_EQ(zeldev_synchronized_exec(count, &runs, &status), r.want);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(runs, r.want_runs);
    std::string callback;
    for (const std::string& line : report_from(before))
      if (line.rfind("callback ", 0) == 0) callback = line;
    EXPECT_EQ(callback, r.want_callback);
    zvt::CaptureStd err(2);
    // On an empty stack this prints its message and runs nothing. In the last row the function
    // never ran, so the message also shows that the failed call took its own entry off again.
    exec_sync_function();
    EXPECT_EQ(err.text(), "exec_sync_function: stack is empty\n");
  }
  set_knobs("");
}

// The start by kind sets up from the current directory and lays records out
// for release 30000; with DEBUG_JAW it only shows the argument it would
// pass, and the wait then runs out.
TEST_F(StandInSession, StartByKindOnlyShowsItsArgumentWhenDebugging) {
  ASSERT_EQ(started_, 1);
  zvt::ScopedEnv wait("WAIT_FRZELVO", "1");
  // The variable's presence is enough; its value here is empty. With it the start prints the
  // argument and launches no program, so the path does not have to exist.
  zvt::ScopedEnv debug("DEBUG_JAW", "");
  // Kept because the start by kind changes the release that all record layouts follow. Left at
  // 30000, the later tests would build other records.
  const int release = get_cur_frnpgm_version();
  std::string shown;
  {
    zvt::CaptureStd out(1);
    EXPECT_EQ(ZelvoStartKind("/nonexistent/zelvo", ZEL_START_KIND_FIRST), 0);
    shown = out.text();
  }
  // The setter returns the value it replaces, so this one line checks the 30000 and puts the old
  // release back.
  EXPECT_EQ(set_cur_frnpgm_version(release), 30000);
  char arg[ZEL_START_ARG_SIZE];
  // Has to come before the set-up at the end, because the argument is built from the text root
  // that the start by kind took from the current directory.
  ASSERT_EQ(make_rpc_start_arg(arg), 0);
  EXPECT_EQ(shown, std::string("Start zelvo w/ arg: '") + arg + "'\n");
  EXPECT_EQ(peer_narrow(client_text_root()), std::filesystem::current_path().string());
  // Puts the suite's text root back.
  ASSERT_EQ(async_start_setup(root_.c_str()), 1);
}

// Before connecting to a running application: the connection's text root
// becomes the client's, call type 4 marshals the open and the close, this
// side serves nothing of call type 14, and a second set-up takes as well.
TEST_F(StandInSession, ConnectionSetUpRegistersTheConnectionCalls) {
  ASSERT_EQ(started_, 1);
  // As long as the whole buffer, so there is no room for its terminator. The second call below
  // must leave the first root in place: both rounds of the loop still find "/conn root".
  const std::string too_long(ZEL_START_ARG_SIZE, 'r');
  set_connection_text_root("/conn root");
  set_connection_text_root(too_long.c_str());
  // The same set-up runs twice, the second time on top of the first, and the checks after the loop
  // look at what both have left.
  for (int instance : {-1, 0}) {
    SCOPED_TRACE(instance);
    // The flag is 1 throughout the suite, so it is cleared first; otherwise the check for 1 would
    // pass even if the set-up never touched it.
    set_rpc_entry_async_flag(0, 0);
    EXPECT_EQ(async_connect_setup(instance), 0);
    EXPECT_EQ(get_rpc_entry_async_flag(0), 1);
    EXPECT_EQ(peer_narrow(client_text_root()), "/conn root");
  }
  // A generator takes a function number and returns the XDR routine for that function's record, or
  // null when it has none. The connection's functions in call type 4 are 3 for the open and 4 for
  // the close.
  const xdr_generator request = get_request_xdr_generator(4, 0);
  const xdr_generator reply = get_reply_xdr_generator(4, 0);
  ASSERT_NE(request, nullptr);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(request(3), xdr_session_open_request);
  for (int function : {3, 4}) {
    EXPECT_NE(request(function), nullptr) << function;
    EXPECT_NE(reply(function), nullptr) << function;
  }
  // Function 5 in requests and function 2 in replies lie just outside the two known functions, so
  // these check both ends of the range.
  EXPECT_EQ(request(5), nullptr);
  EXPECT_EQ(reply(2), nullptr);
  const service_generator service = service_fcn_generator(14, 0);
  ASSERT_NE(service, nullptr);
  // Any number gets a routine here, known or not, and that routine answers with a message instead
  // of leaving the generator's result null.
  for (int function : {1, 3, 999}) {
    const service_fn routine = service(function);
    ASSERT_NE(routine, nullptr);
    int released = 0;
    // Counts its calls through the input pointer. The routine has to release its input exactly
    // once even though it serves nothing, or the decoded arguments of an unknown call would be
    // lost.
    auto count = [](void* input, service_release_context*) { ++*static_cast<int*>(input); };
    void* output = nullptr;
    service_output_release* output_release = nullptr;
    zvt::CaptureStd err(2);
    EXPECT_EQ(routine(&released, count, nullptr, &output, &output_release), 0);
    EXPECT_EQ(err.text(), "svczeldev- function not advertised \n");
    EXPECT_EQ(released, 1);
  }
  // The loop has left "/conn root" as the client's text root; later tests expect root_.
  ASSERT_EQ(async_start_setup(root_.c_str()), 1);
}

namespace {

// A session-control call: its records for the oracle, the call through the
// public entry, what it returns with the oracle's reply and when the reply
// is cut short, and its outputs in text both times.
struct ControlCase {
  // Each row is used twice, with the full reply and with an empty one. The request must be the
  // same both times, so one args record serves both passes.
  const char* what;
  int function;
  const char* args;
  std::string args_values;
  const char* result;
  std::string result_values;
  zvt::Callable<int(std::string* outputs)> call;
  int want;
  const char* want_outputs;
  // This value differs from function to function: 0 where the result is a name, a type or a
  // handle, -1 for several others and ZEL_TK_COMM_ERROR for the run mode. A caller cannot test for
  // one common failure value.
  int fail;  // what a reply cut short gives
  const char* fail_outputs;
};

// These two do nothing; the tests need their addresses to tell which registration is in force.
void control_exit_a(int) {}
void control_exit_b(int) {}

std::string control_info(const Zel_object_info& i) {
  return byte_wide(i.name) + "," + byte_wide(i.type) + "," + byte_wide(i.path) + "," + byte_wide(i.device) + "," +
         byte_wide(i.host) + "," + peer_ints({i.version, i.subclass});
}

// Turns the registered pointer into a word that can be compared as output text; "?" stands for a
// function that neither test registered.
std::string control_exit_name(zel_svr_exit_callback c) {
  return c == nullptr ? "none" : c == control_exit_a ? "a" : c == control_exit_b ? "b" : "?";
}

}  // namespace

// The session-control functions send the oracle's bytes of their arguments
// and read the oracle's bytes of their results; a reply cut short gives each
// its own failure value and leaves the outputs as they were.
TEST_F(StandInSession, SessionControlCarriesTheOracleBytesAndItsFailureValues) {
  ASSERT_EQ(started_, 1);
  // The register row chooses its function by whether one is registered already, so the test has to
  // begin with none.
  ASSERT_EQ(zel_svr_exit_callback_get(), nullptr);
  // The same record appears in the reply of 808 and in the request of 811. The C++ record in the
  // retrieve row has to carry the same seven values.
  const char* info = R"(["BRACKET", "PRT", "/models/bracket.prt", "disk", "cad-host", 3, 5])";
  const std::vector<ControlCase> cases = {
      {"name", 48, "handle", "[4660]", "inplace(wstr, 80), int", R"(["BRACKET_01", 4])",
       [](std::string* o) {
         // The text shows whether the buffer was written. In the pass with the short reply it must
         // still read "untouched" afterwards.
         char16_t name[80] = u"untouched";
         const int r = zeldb_get_object_name(0x1234, name);
         *o = byte_wide(name);
         return r;
       },
       4, "BRACKET_01", 0, "untouched"},
      {"type", 49, "handle", "[4661]", "inplace(wstr, 80), int", R"(["PRT", 1])",
       [](std::string* o) {
         char16_t type[80] = u"untouched";
         const int r = zeldb_get_object_type(0x1235, type);
         *o = byte_wide(type);
         return r;
       },
       1, "PRT", 0, "untouched"},
      {"object", 50, "wstr, wstr", R"(["GEAR", "ASM"])", "handle", "[43981]",
       [](std::string*) { return static_cast<int>(zeldb_get_object_ptr(u"GEAR", u"ASM")); }, 43981, "", 0, ""},
      {"value display", 249, "", "", "int", "[2]", [](std::string*) { return zel_get_value_disp_mode(); }, 2, "",
       -1, ""},
      {"solid id", 447, "handle", "[4662]", "int", "[14]", [](std::string*) { return zel_solid_id_from_ptr(0x1236); },
       14, "", -1, ""},
      {"alive", 249, "", "", "int", "[2]", [](std::string*) { return zel_async_session_alive(); }, 1, "", 0, ""},
      {"start-up mode", 806, "", "", "int", "[3]", [](std::string*) { return zel_get_startup_mode(); }, 3, "", 0, ""},
      {"simplified representation", 808, "handle", "[7]", "int, {wtext, int}, xdr_Zel_object_info",
       R"([-4, ["SIMP_1", 9], )" + std::string(info) + "]",
       [](std::string* o) {
         // Both outputs begin with values that the reply does not contain: the name "untouched",
         // the id -5 and an info record of zeros. After a short reply the text
         // "untouched,-5|,,,,,0,0" proves that neither record was filled in part.
         zel_simprep_ref rep{u"untouched", -5};
         Zel_object_info got{};
         const int r = zeldb_get_simplfd_rep_info(7, &rep, &got);
         *o = byte_wide(rep.name) + "," + peer_ints({rep.id}) + "|" + control_info(got);
         return r;
       },
       -4, "SIMP_1,9|BRACKET,PRT,/models/bracket.prt,disk,cad-host,3,5", -1, "untouched,-5|,,,,,0,0"},
      {"retrieve", 811, "pointer(xdr_Zel_object_info), pointer({wtext, int})",
       "[" + std::string(info) + R"(, ["SIMP_1", 9]])", "int, handle", "[-3, 48879]",
       [](std::string* o) {
         Zel_object_info given{u"BRACKET", u"PRT", u"/models/bracket.prt", u"disk", u"cad-host", 3, 5};
         zel_simprep_ref rep{u"SIMP_1", 9};
         int status = -5;
         // The return value is the handle and the status comes through the pointer: 48879 and -3.
         // With the short reply the handle is 0 and status keeps its -5.
         const int r = zeldb_retrieve_simplfd_rep(&given, &rep, &status);
         *o = peer_ints({status});
         return r;
       },
       48879, "-3", 0, "-5"},
      {"register", 994, "int, cstr", R"([1, "user_program"])", "int", "[3]",
       [](std::string* o) {
         // a second registration that fails keeps the first
         const int r = zel_notify_on_svr_exit(zel_svr_exit_callback_get() == nullptr ? control_exit_a : control_exit_b);
         *o = control_exit_name(zel_svr_exit_callback_get());
         return r;
       },
       0, "a", -1, "a"},
      {"abort", 1317, "", "", "int", "[-5]", [](std::string*) { return ZelvoAbort(); }, 0, "", 0, ""},
      {"run mode", 1318, "", "", "enum, int", "[-4, 3]",
       [](std::string* o) {
         int mode = -5;
         const int r = ZelvoRunmode(&mode);
         *o = peer_ints({mode});
         return r;
       },
       -4, "3", ZEL_TK_COMM_ERROR, "-5"},
  };
  std::vector<std::pair<std::string, std::string>> notation;
  for (const ControlCase& c : cases) {
    notation.emplace_back(c.args, c.args_values);
    notation.emplace_back(c.result, c.result_values);
  }
  const std::vector<std::string> bytes = byte_oracle(notation, get_cur_frnpgm_version());
  ASSERT_EQ(bytes.size(), 2 * cases.size());
  // The first file holds the oracle's replies, the second gives each function a reply without
  // bytes. Function 249 has two rows with the same result, so it does not matter which of its
  // lines answers.
  std::string file, short_file;
  for (size_t k = 0; k < cases.size(); ++k) {
    // A lone "-" stands for a reply without bytes. The function number alone would make the file
    // unusable, as UnusableByteFileLeavesByteModeOff shows.
    file += std::to_string(cases[k].function) + " " + (bytes[2 * k + 1].empty() ? "-" : bytes[2 * k + 1]) + "\n";
    short_file += std::to_string(cases[k].function) + " -\n";
  }
  zvt::FileText(files_->file("session/control")) << file;
  zvt::FileText(files_->file("session/control_short")) << short_file;
  // The full replies have to come first. In that pass the register row finds no callback and
  // registers a; in the second it finds a, tries b, and the failed call must leave a in force.
  for (const bool cut : {false, true}) {
    set_knobs("bytes=" + files_->file(cut ? "session/control_short" : "session/control"));
    for (size_t k = 0; k < cases.size(); ++k) {
      const ControlCase& c = cases[k];
      SCOPED_TRACE(std::string(c.what) + (cut ? ", cut short" : ""));
      const size_t before = read_session("report").size();
      std::string outputs;
      EXPECT_EQ(c.call(&outputs), cut ? c.fail : c.want);
      EXPECT_EQ(outputs, cut ? c.fail_outputs : c.want_outputs);
      std::vector<std::string> calls;
      for (const std::string& line : report_from(before))
        if (line.rfind("call ", 0) == 0) calls.push_back(line);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(call_function(calls[0]), c.function);
      // Compared in both passes: a call whose reply is useless has still sent its complete
      // request.
      EXPECT_EQ(call_body(calls[0]), bytes[2 * k]);
    }
  }
  // Unregistering sends flag 0 and forgets the callback.
  set_knobs("bytes=" + files_->file("session/control"));
  const size_t before = read_session("report").size();
  EXPECT_EQ(zel_notify_on_svr_exit(nullptr), 0);
  EXPECT_EQ(zel_svr_exit_callback_get(), nullptr);
  std::string body;
  for (const std::string& line : report_from(before))
    if (line.rfind("call ", 0) == 0) body = call_body(line);
  // Flag 0, then the text "user_program" with its length of 13, terminator included, padded to 16
  // bytes. The name is sent for unregistering too; registering differs in its flag 1.
  EXPECT_EQ(body, "00000000" "0000000d" "757365725f70726f6772616d00000000");
  set_knobs("");
}

// The asynchronous session check asks the value display mode (249) only of
// an asynchronous connection: any answer but -1 is a live session (the
// session's -2 too), -1 and a failed call are not; a synchronous connection
// gives -1 with no call. The obsolete entries answer -34 in either mode.
TEST_F(StandInSession, AsyncSessionCheckAsksTheValueDisplayModeOnlyWhenAsynchronous) {
  ASSERT_EQ(started_, 1);
  // calls is 1 or 0 and tells an answer of the session from a local decision. The last row has a
  // good reply ready and still expects the error without a call.
  struct Row {
    const char* what;
    int async;
    const char* reply;  // bytes of 249's result, "-": the reply is cut short
    int want;
    size_t calls;
  };
  const Row rows[] = {
      {"live", 1, "00000002", ZEL_TK_NO_ERROR, 1},
      {"a status other than -1", 1, "fffffffe", ZEL_TK_NO_ERROR, 1},
      {"zero", 1, "00000000", ZEL_TK_NO_ERROR, 1},
      {"minus one", 1, "ffffffff", ZEL_TK_GENERAL_ERROR, 1},
      {"failed call", 1, "-", ZEL_TK_GENERAL_ERROR, 1},
      {"synchronous", 0, "00000002", ZEL_TK_GENERAL_ERROR, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The file keeps its name from row to row. The new text comes into force through the set_knobs
    // after it.
    zvt::FileText(files_->file("session/check")) << "249 " << r.reply << "\n";
    set_knobs("bytes=" + files_->file("session/check"));
    const size_t before = read_session("report").size();
    set_rpc_entry_async_flag(0, r.async);
    const int got = zel_async_session_check();
    // Called while the row's mode is in force and before the report is read. If one of them sent
    // anything, the count of calls below or the function number 249 would no longer fit.
    const int obsolete[] = {ZelObsoleteEntry1(), ZelObsoleteEntry2(), ZelObsoleteEntry3(), ZelObsoleteEntry4()};
    // Put back before the checks, so the following rows and tests find the asynchronous mode
    // whatever the checks say.
    set_rpc_entry_async_flag(0, 1);
    EXPECT_EQ(got, r.want);
    for (int o : obsolete) EXPECT_EQ(o, ZEL_TK_OBSOLETE_FUNC);
    size_t calls = 0;
    for (const std::string& line : report_from(before))
      if (line.rfind("call ", 0) == 0) {
        ++calls;
        EXPECT_EQ(call_function(line), 249);
      }
    EXPECT_EQ(calls, r.calls);
  }
  set_knobs("");
}

namespace {

// The calls the stand-in reported from the byte offset on: function and body.
std::vector<std::pair<int, std::string>> control_calls(const std::vector<std::string>& lines) {
  // Gives number and body together, so a test can compare a call with one pair. Lines that do not
  // start with "call " are passed over, and a missing body reads "?" as in call_body.
  std::vector<std::pair<int, std::string>> calls;
  for (const std::string& line : lines) {
    if (line.rfind("call ", 0) != 0) continue;
    const size_t at = line.find(" body=");
    calls.emplace_back(std::atoi(line.c_str() + line.find("function=") + 9),
                       at == std::string::npos ? "?" : line.substr(at + 6));
  }
  return calls;
}

}  // namespace

// The end of a session (in a process of its own: the stand-in ends with it):
// a registered server-exit callback is unregistered first, then function 3
// goes out and the connection entry is closed; the process goes on.
TEST_F(StandInSession, TermUnregistersTheExitCallbackThenEndsTheSession) {
  ASSERT_EQ(started_, 1);
  // The offset is taken after the registration, so the 994 found in the report is the one that
  // unregisters: its first word is the flag 0. Function 3 has an empty body and must come second,
  // since no call can follow the end of the session.
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(started_, 1);
    zvt::FileText(files_->file("session/term")) << "994 00000000\n";
    set_knobs("bytes=" + files_->file("session/term"));
    ASSERT_EQ(zel_notify_on_svr_exit(control_exit_a), 0);
    const size_t before = read_session("report").size();
    EXPECT_EQ(zel_term(), 0);
    EXPECT_EQ(zel_svr_exit_callback_get(), nullptr);
    EXPECT_EQ(is_rpc_entry_initialized(0), 0);
    // Function 3 is a final call: no answer says when the stand-in took it.
    zvt::eventually([&] { return control_calls(report_from(before)).size() >= 2; });
    const std::vector<std::pair<int, std::string>> calls = control_calls(report_from(before));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(994, std::string("00000000" "0000000d" "757365725f70726f6772616d00000000")));
    EXPECT_EQ(calls[1], std::make_pair(3, std::string("")));
  });
}

namespace {

// Ends the session from inside the session's callback, synchronously.
void term_synchronously(void*) {
  // The mode decides what zel_term does at the end. It is switched here, inside the callback, and
  // not before the execution, whose own call 993 is still made in the asynchronous mode.
  set_rpc_entry_async_flag(0, 0);
  const int ended = zel_term();
  // Reached only when zel_term comes back, so arriving here is the failure.
  ADD_FAILURE() << "zel_term returned " << ended << " in the synchronous mode";
}

}  // namespace

// Synchronous, a session's end ends the process with 0; zel_term is then
// called where synchronous calls are made, inside a callback of the session.
TEST_F(StandInSession, TermEndsTheProcessWhenSynchronous) {
  ASSERT_EQ(started_, 1);
  // The exec knob makes the session call 123 back, and that runs term_synchronously in the middle
  // of call 993. The process is expected to end there, so the statement after the execution
  // reports a failure if it is ever reached.
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(started_, 1);
    zvt::FileText(files_->file("session/term")) << "994 00000000\n993 00000001\n";
    set_knobs("bytes=" + files_->file("session/term") + "\nexec=1");
    ASSERT_EQ(zel_notify_on_svr_exit(control_exit_a), 0);
    int status = -1;
    zeldev_synchronized_exec(term_synchronously, nullptr, &status);
    ADD_FAILURE() << "the process went on";
  });
}

namespace {

// ---- Callbacks from the session ----------------------------------------------------

// What the probes received, one entry per call, in order; each answers
// 7000 plus its place in that order.
std::vector<std::vector<zel_cb_arg>> g_probe_calls;
// The call that comes k-th, counted from 0, answers 7000 + k. Each reply therefore names the one
// call that caused it, and two replies that were swapped would show.
constexpr int kProbeAnswer = 7000;

template <typename T>
zel_cb_arg probe_arg(T value) {
  zel_cb_arg a{};
  // The type of the value chooses the member: a double goes to d, an int32_t to i, and everything
  // else to p, which a value must convert to as a pointer. probe_value_is later reads the same
  // member that the case names.
  if constexpr (std::is_same_v<T, double>) {
    a.d = value;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    a.i = value;
  } else {
    a.p = value;
  }
  return a;
}

// The application's function of every shape a callback calls.
template <typename R, typename... A>
R probe(A... values) {
  // The values are stored in the order of the parameters, because the elements of a braced list
  // are evaluated from left to right. An empty parameter list adds an empty entry, so the call
  // still counts.
  g_probe_calls.push_back({probe_arg(values)...});
  // The entry is already in the list, hence the -1: the first call sees size 1 and answers 7000. A
  // probe without a result compiles to no return at all.
  if constexpr (!std::is_void_v<R>) return kProbeAnswer + static_cast<int>(g_probe_calls.size()) - 1;
}

// The function is stored under a neutral pointer type. It may be called just through its real type
// again, so the text in shape has to describe the template arguments exactly.
struct ProbeShape {
  const char* shape;  // i or v (the result), then i, d or p per value
  void (*function)();
};
// The template arguments contain commas, so they come as the variable part of the macro and are
// put back together inside the angle brackets.
#define CALLBACK_PROBE(shape, ...) ProbeShape{shape, reinterpret_cast<void (*)()>(&probe<__VA_ARGS__>)}
// One row for each shape that the callback table is known to need. A callback with a new
// combination of values stops the test with its number and shape, and then needs a row here with
// the matching template arguments.
const ProbeShape kProbeShapes[] = {
    CALLBACK_PROBE("i", int),
    CALLBACK_PROBE("id", int, double),
    CALLBACK_PROBE("ii", int, int32_t),
    CALLBACK_PROBE("iii", int, int32_t, int32_t),
    CALLBACK_PROBE("iiii", int, int32_t, int32_t, int32_t),
    CALLBACK_PROBE("iiiii", int, int32_t, int32_t, int32_t, int32_t),
    CALLBACK_PROBE("iiiiiip", int, int32_t, int32_t, int32_t, int32_t, int32_t, void*),
    CALLBACK_PROBE("iiiiip", int, int32_t, int32_t, int32_t, int32_t, void*),
    CALLBACK_PROBE("iiiiipipp", int, int32_t, int32_t, int32_t, int32_t, void*, int32_t, void*, void*),
    CALLBACK_PROBE("iiiip", int, int32_t, int32_t, int32_t, void*),
    CALLBACK_PROBE("iiiipp", int, int32_t, int32_t, int32_t, void*, void*),
    CALLBACK_PROBE("iiip", int, int32_t, int32_t, void*),
    CALLBACK_PROBE("iiipippiii", int, int32_t, int32_t, void*, int32_t, void*, void*, int32_t, int32_t, int32_t),
    CALLBACK_PROBE("iiipp", int, int32_t, int32_t, void*, void*),
    CALLBACK_PROBE("iiippi", int, int32_t, int32_t, void*, void*, int32_t),
    CALLBACK_PROBE("iiippp", int, int32_t, int32_t, void*, void*, void*),
    CALLBACK_PROBE("iip", int, int32_t, void*),
    CALLBACK_PROBE("iipi", int, int32_t, void*, int32_t),
    CALLBACK_PROBE("iipii", int, int32_t, void*, int32_t, int32_t),
    CALLBACK_PROBE("iipp", int, int32_t, void*, void*),
    CALLBACK_PROBE("iipppip", int, int32_t, void*, void*, void*, int32_t, void*),
    CALLBACK_PROBE("iippppp", int, int32_t, void*, void*, void*, void*, void*),
    CALLBACK_PROBE("ip", int, void*),
    CALLBACK_PROBE("ipd", int, void*, double),
    CALLBACK_PROBE("ipdi", int, void*, double, int32_t),
    CALLBACK_PROBE("ipdpp", int, void*, double, void*, void*),
    CALLBACK_PROBE("ipi", int, void*, int32_t),
    CALLBACK_PROBE("ipii", int, void*, int32_t, int32_t),
    CALLBACK_PROBE("ipiiip", int, void*, int32_t, int32_t, int32_t, void*),
    CALLBACK_PROBE("ipiip", int, void*, int32_t, int32_t, void*),
    CALLBACK_PROBE("ipip", int, void*, int32_t, void*),
    CALLBACK_PROBE("ipipiid", int, void*, int32_t, void*, int32_t, int32_t, double),
    CALLBACK_PROBE("ipipp", int, void*, int32_t, void*, void*),
    CALLBACK_PROBE("ipippp", int, void*, int32_t, void*, void*, void*),
    CALLBACK_PROBE("ipipppp", int, void*, int32_t, void*, void*, void*, void*),
    CALLBACK_PROBE("ipp", int, void*, void*),
    CALLBACK_PROBE("ippipp", int, void*, void*, int32_t, void*, void*),
    CALLBACK_PROBE("ippdi", int, void*, void*, double, int32_t),
    CALLBACK_PROBE("ippdppddi", int, void*, void*, double, void*, void*, double, double, int32_t),
    CALLBACK_PROBE("ippi", int, void*, void*, int32_t),
    CALLBACK_PROBE("ippidppp", int, void*, void*, int32_t, double, void*, void*, void*),
    CALLBACK_PROBE("ippii", int, void*, void*, int32_t, int32_t),
    CALLBACK_PROBE("ippip", int, void*, void*, int32_t, void*),
    CALLBACK_PROBE("ippp", int, void*, void*, void*),
    CALLBACK_PROBE("ippppi", int, void*, void*, void*, void*, int32_t),
    CALLBACK_PROBE("ipppddddii", int, void*, void*, void*, double, double, double, double, int32_t, int32_t),
    CALLBACK_PROBE("ipppi", int, void*, void*, void*, int32_t),
    CALLBACK_PROBE("ipppip", int, void*, void*, void*, int32_t, void*),
    CALLBACK_PROBE("ipppipp", int, void*, void*, void*, int32_t, void*, void*),
    CALLBACK_PROBE("ipppp", int, void*, void*, void*, void*),
    CALLBACK_PROBE("ippppp", int, void*, void*, void*, void*, void*),
    CALLBACK_PROBE("ipppppp", int, void*, void*, void*, void*, void*, void*),
    CALLBACK_PROBE("v", void),
    CALLBACK_PROBE("vi", void, int32_t),
    CALLBACK_PROBE("vidd", void, int32_t, double, double),
    CALLBACK_PROBE("vii", void, int32_t, int32_t),
    CALLBACK_PROBE("viiii", void, int32_t, int32_t, int32_t, int32_t),
    CALLBACK_PROBE("viiip", void, int32_t, int32_t, int32_t, void*),
    CALLBACK_PROBE("viip", void, int32_t, int32_t, void*),
    CALLBACK_PROBE("vip", void, int32_t, void*),
    CALLBACK_PROBE("vipi", void, int32_t, void*, int32_t),
    CALLBACK_PROBE("vipiid", void, int32_t, void*, int32_t, int32_t, double),
    CALLBACK_PROBE("vp", void, void*),
    CALLBACK_PROBE("vpdiid", void, void*, double, int32_t, int32_t, double),
    CALLBACK_PROBE("vpdppddiid", void, void*, double, void*, void*, double, double, int32_t, int32_t, double),
    CALLBACK_PROBE("vpdppi", void, void*, double, void*, void*, int32_t),
    CALLBACK_PROBE("vpi", void, void*, int32_t),
    CALLBACK_PROBE("vpp", void, void*, void*),
    CALLBACK_PROBE("vppddddii", void, void*, void*, double, double, double, double, int32_t, int32_t),
    CALLBACK_PROBE("vppi", void, void*, void*, int32_t),
    CALLBACK_PROBE("vpppi", void, void*, void*, void*, int32_t),
    CALLBACK_PROBE("vppiid", void, void*, void*, int32_t, int32_t, double),
    CALLBACK_PROBE("vppipii", void, void*, void*, int32_t, void*, int32_t, int32_t),
};
#undef CALLBACK_PROBE

// The shape of a row's function: its result, then its values.
std::string probe_shape(const zel_cb_row& row) {
  // A row that stores nothing has a function without a result. All the other kinds of store, even
  // the one that stores zero, call a function that returns an int.
  std::string shape = row.store == ZEL_CB_STORE_NONE ? "v" : "i";
  for (int i = 0; i < row.value_count; ++i) {
    const zel_cb_source s = row.values[i].source;
    // A constant zero is passed as an int and so counts as i. Every other source that is neither a
    // word nor a double is passed as a pointer. A row with a result, a word and a text thus has
    // the shape "iip".
    shape += s == ZEL_CB_ARG_WORD || s == ZEL_CB_ZERO ? 'i' : s == ZEL_CB_ARG_DOUBLE ? 'd' : 'p';
  }
  return shape;
}

// Compares the whole shape, so "iip" does not match "iipp". Returns null when no probe fits, and
// the caller stops on that before it registers anything.
void (*probe_for(const std::string& shape))() {
  for (const ProbeShape& p : kProbeShapes)
    if (shape == p.shape) return p.function;
  return nullptr;
}

// The addresses of these two are what counts, not their values. One is registered as user data and
// the other set as the plot driver's data, so a value taken from the wrong place is recognised.
int g_user_marker = 0;
int g_plot_marker = 0;

// The registration of callback n's probe: user data and five data words of
// its own.
callback_registry_entry probe_entry(int n, void (*function)()) {
  callback_registry_entry e = callback_registry_make(reinterpret_cast<void*>(function), &g_user_marker);
  // Callback 5 gets the words 1005, 2005, 3005, 4005 and 5005. A word carries both its place and
  // its callback, so a mix-up of either changes the value.
  for (int k = 0; k < 5; ++k) e.more_data[k] = 1000 * (k + 1) + n;
  return e;
}

// The int of a reply (hex) at offset, decoded through the result table
// (which must read the reply whole); nullopt when it does not decode.
std::optional<int32_t> reply_int(int n, const std::string& hex, size_t offset) {
  const zel_cb_row& row = zel_cb_rows[n];
  std::string bytes;
  // Takes two digits at a time: "0000001b" becomes the bytes 0, 0, 0 and 27. The bound i + 1 keeps
  // a stray last digit from being read as a pair.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  // Zeroed, because decoding and freeing both look at pointers inside the record. The eight extra
  // bytes keep the buffer from being empty for a record of size 0.
  std::vector<char> record(row.result_size + 8, 0);
  ZelXdrMemory x(bytes.data(), static_cast<uint32_t>(bytes.size()), ZEL_XDR_DECODE);
  const int ok = callback_result_dispatch(x.stream(), record.data(), n);
  // A reply with bytes left over is no good answer either: it would mean that the service encoded
  // more than the result table reads.
  const bool whole = x.position() == bytes.size();
  int32_t value = 0;
  // Copied out before the free pass below works on the record, and by memcpy because the offset is
  // just a number of bytes into a char buffer. Whether the value may be used is decided
  // afterwards.
  std::memcpy(&value, record.data() + offset, sizeof value);
  // Runs for a failed decode as well, since part of the record may have been allocated by then.
  callback_result_dispatch(zel_xdr_free_stream(), record.data(), n);
  if (ok != 1 || !whole) return std::nullopt;
  return value;
}

struct CallbackReport {
  int number;
  int status;
  std::string reply;
};

std::vector<CallbackReport> callback_reports(const std::vector<std::string>& lines) {
  std::vector<CallbackReport> out;
  for (const std::string& line : lines) {
    // "callback function=" has 18 characters, which is where the number is read. Lines without an
    // index belong to other callbacks, such as 2 for the session start or 123 for the execution,
    // and are passed over.
    if (line.rfind("callback function=", 0) != 0 || line.find(" index=") == std::string::npos) continue;
    CallbackReport r{};
    r.number = std::atoi(line.c_str() + 18);
    r.status = std::atoi(line.c_str() + line.find(" status=") + 8);
    r.reply = line.substr(line.find(" reply=") + 7);
    out.push_back(r);
  }
  return out;
}

// The service cases: number, argument hex, the values the function gets.
struct ServiceCase {
  int number;
  std::string args;
  // One word per value, in the notation that probe_value_is reads. The list's length is also the
  // number of values that the function must receive.
  std::vector<std::string> values;
};

std::vector<ServiceCase> service_cases() {
  const std::string tools = ZELSTUBS_TOOLS;
  // The cases come from a script that reads the interface description, so a callback added there
  // is tested without a change here. Its output has one line per callback with three columns:
  // number, argument hex and values.
  const zvt::ChildResult run = zvt::run_child(
      {ZELSTUBS_PYTHON, "-B", tools + "/../stubs/tests/callback_cases.py", tools + "/../idl", tools + "/..", "services"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<ServiceCase> out;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream cols(line);
    ServiceCase c{};
    std::string values;
    cols >> c.number >> c.args >> values;
    std::istringstream each(values);
    // The third column separates its values by '|'. For a callback without values it is missing,
    // the string stays empty and the loop adds nothing.
    for (std::string v; std::getline(each, v, '|');) c.values.push_back(v);
    out.push_back(c);
  }
  return out;
}

// Whether a value received is the one the case says.
bool probe_value_is(const zel_cb_arg& got, const std::string& want, const callback_registry_entry& entry) {
  // The exact words are tested before the prefixes: "p?" accepts any pointer, null too, while "p"
  // asks for one that is not null. "data" alone is the registered user data and must be caught
  // before the numbered words below.
  if (want == "p?") return true;
  if (want == "p") return got.p != nullptr;
  if (want == "data") return got.p == entry.user_data;
  // "data1" to "data5" name the five extra words, so the digit at position 4 becomes the index 0
  // to 4. "data3" of callback 7 is the word 3007, received as a pointer.
  if (want.rfind("data", 0) == 0) return got.p == reinterpret_cast<void*>(entry.more_data[want[4] - '1']);
  if (want == "plot") return got.p == &g_plot_marker;
  if (want == "0") return got.i == 0;
  // Both sides are compared as unsigned words, so a handle written 4294967295 equals an int that
  // was received as -1.
  if (want.rfind("i:", 0) == 0) return static_cast<uint32_t>(got.i) == static_cast<uint32_t>(std::stoll(want.substr(2)));
  if (want.rfind("d:", 0) == 0) return got.d == std::strtod(want.c_str() + 2, nullptr);
  return false;
}

}  // namespace

// Every callback of the table, sent by the session with the oracle's
// argument bytes while a call is outstanding, reaches a registered function
// with the values its row names, and its result comes back in the reply;
// then each counted callback once more with an index that names no
// function, which answers what its row says for a missing function.
TEST_F(StandInSession, EveryCallbackReachesTheApplicationsFunction) {
  ASSERT_EQ(started_, 1);
  const std::vector<ServiceCase> cases = service_cases();
  // An empty or shortened list would let the loops below pass without checking much, so a minimum
  // number of cases is asked for first.
  ASSERT_GT(cases.size(), 200u);
  set_plot_driver_data(&g_plot_marker);
  std::string file;
  std::vector<callback_registry_entry> entries;
  std::vector<const ServiceCase*> missing;
  for (const ServiceCase& c : cases) {
    const zel_cb_row& row = zel_cb_rows[c.number];
    void (*function)() = probe_for(probe_shape(row));
    ASSERT_NE(function, nullptr) << c.number << " calls a function of shape " << probe_shape(row);
    callback_registry_entry e = probe_entry(c.number, function);
    // Table 'P' takes the persistent index, the others a counted reference. The index goes into
    // the file next to the callback's number, and with it the session names the function that it
    // wants called.
    const int index = row.table == 'P' ? callback_registry_index(&e) : callback_registry_add_ref(&e);
    // Keeps the entries in the order of the cases, because the comparison of "data" values needs
    // the words that were registered for that callback.
    entries.push_back(e);
    file += std::to_string(c.number) + " " + std::to_string(index) + " " + c.args + "\n";
    if (row.table == 'C') missing.push_back(&c);
  }
  // These lines come after all the others. An index of 1000000 names no registration, and by then
  // each callback has already answered once, which the rows that keep the old result depend on.
  for (const ServiceCase* c : missing) file += std::to_string(c->number) + " 1000000 " + c->args + "\n";
  zvt::FileText(files_->file("session/callbacks")) << file;
  set_knobs("callbacks=" + files_->file("session/callbacks"));
  // Must be empty before the call: the answers are numbered by the size of this list, and the
  // checks expect case k to have answered 7000 + k.
  g_probe_calls.clear();
  const size_t before = read_session("report").size();
  // This single call carries the whole file: the session sends all the callbacks while it is
  // outstanding and gives the default answer 0 after them.
  EXPECT_EQ(ZelWindowCurrentSet(41), 0);
  const std::vector<CallbackReport> reports = callback_reports(report_from(before));
  ASSERT_EQ(reports.size(), cases.size() + missing.size());
  // Equal to the number of cases without the missing ones, which shows that a callback whose index
  // names no function reaches no probe.
  ASSERT_EQ(g_probe_calls.size(), cases.size());
  std::map<int, int32_t> answered;
  for (size_t k = 0; k < cases.size(); ++k) {
    const ServiceCase& c = cases[k];
    const zel_cb_row& row = zel_cb_rows[c.number];
    SCOPED_TRACE(std::to_string(c.number) + " " + row.name);
    EXPECT_EQ(reports[k].number, c.number);
    EXPECT_EQ(reports[k].status, 0);
    const std::vector<zel_cb_arg>& got = g_probe_calls[k];
    ASSERT_EQ(got.size(), c.values.size());
    for (size_t v = 0; v < got.size(); ++v)
      EXPECT_TRUE(probe_value_is(got[v], c.values[v], entries[k])) << "value " << v + 1 << " is not " << c.values[v];
    if (row.store == ZEL_CB_STORE_NONE) {
      EXPECT_EQ(reports[k].reply, "");
      continue;
    }
    // A row that stores zero answers 0 whatever the function returned; the others pass on the
    // probe's number. Case 12 thus expects 7012.
    const int32_t want = row.store == ZEL_CB_STORE_ZERO ? 0 : kProbeAnswer + static_cast<int32_t>(k);
    EXPECT_EQ(reply_int(c.number, reports[k].reply, row.store_offset), want) << reports[k].reply;
    answered[c.number] = want;
  }
  for (size_t k = 0; k < missing.size(); ++k) {
    const int n = missing[k]->number;
    const zel_cb_row& row = zel_cb_rows[n];
    const CallbackReport& r = reports[cases.size() + k];
    SCOPED_TRACE(std::to_string(n) + " " + row.name + " without a function");
    EXPECT_EQ(r.number, n);
    // Such a row sends a reply without bytes, either because it has no result or because it is
    // skipped when the function is missing.
    if (row.missing == ZEL_CB_MISSING_SKIP || row.store == ZEL_CB_STORE_NONE) {
      EXPECT_EQ(r.reply, "");
      continue;
    }
    // A row that keeps its result gives the value of the same callback's call before, which is why
    // answered was filled above. One that stores or answers zero gives 0, and the rest report
    // ZEL_TK_COMM_ERROR.
    const int32_t want = row.missing == ZEL_CB_MISSING_KEEP ? answered[n]
                         : row.missing == ZEL_CB_MISSING_ZERO || row.store == ZEL_CB_STORE_ZERO ? 0
                                                                                                : ZEL_TK_COMM_ERROR;
    EXPECT_EQ(reply_int(n, r.reply, row.store_offset), want) << r.reply;
  }
  set_plot_driver_data(nullptr);
  set_knobs("");
}

namespace {

// What the functions of the services written by hand were given.
std::vector<std::string> g_hand_seen;
// Starts at -1, so that the 5 sent with callback 107 is seen to have arrived.
int g_hand_exit = -1;

void hand_exit(int status) { g_hand_exit = status; }
// The first member of the first record is a text pointer, which is what the cast below reads. Of
// the two records sent, "cmd" is therefore the one that appears, and 10 times the count gives the
// reply 20.
int hand_dcm(char16_t* a, char16_t* b, void* records, int32_t count) {
  g_hand_seen.push_back("dcm " + byte_wide(a) + " " + byte_wide(b) + " " + std::to_string(count) + " " +
                        *static_cast<char**>(records));
  return 10 * count;
}
// Gives two different numbers, 3 through the pointer and 9 as the result, so a reply that swaps
// the status and the return value is noticed. The expected record is [3, 9].
int hand_modify(void* file, int32_t word, int32_t* status) {
  g_hand_seen.push_back("modify " + byte_wide(static_cast<char16_t*>(file)) + " " + std::to_string(word));
  *status = 3;
  return 9;
}
// The handle 0xabc comes back in the reply as 2748, after the result 4.
int hand_regen(void* item, uint32_t* handle) {
  g_hand_seen.push_back(std::string("regen ") + (item != nullptr ? "item" : "none"));
  *handle = 0xabc;
  return 4;
}
void hand_menu(void* name) { g_hand_seen.push_back(std::string("menu ") + static_cast<char*>(name)); }
// Fills the groups' array with 10 times the call's count plus its place.
int hand_weld(uint32_t a, uint32_t b, int32_t c, int32_t d, int32_t e, int32_t* ints, char16_t (*names)[32],
              int32_t count, int32_t* groups) {
  std::string seen = "weld";
  for (long long v : {static_cast<long long>(a), static_cast<long long>(b), static_cast<long long>(c),
                      static_cast<long long>(d), static_cast<long long>(e)})
    seen += " " + std::to_string(v);
  // xar_count takes the address of a pointer to the array, so the typed parameter is first copied
  // into a void pointer.
  void* array = ints;
  seen += " " + std::to_string(xar_count(&array)) + " " + byte_wide(names[0]) + " " + std::to_string(count);
  g_hand_seen.push_back(seen);
  void* out = groups;
  // The service must have made the groups' array with count elements before this call. With any
  // other length the function answers -1 and writes nothing, so it cannot run past the array's
  // end.
  if (xar_count(&out) != count) return -1;
  for (int32_t i = 0; i < count; ++i) groups[i] = 10 * count + i;
  return 6;
}
// Reads the element's wide units one by one from their extensible array.
int hand_xml(uint32_t handle, int32_t kind, char16_t* units, char16_t* path, uint32_t last) {
  // The units come as an array with its own count and not as a terminated text, so the loop goes
  // by xar_count. The path beside them is an ordinary terminated text.
  void* array = units;
  std::string seen = "xml " + std::to_string(handle) + " " + std::to_string(kind) + " ";
  for (int i = 0; i < xar_count(&array); ++i) seen += static_cast<char>(units[i]);
  g_hand_seen.push_back(seen + " " + byte_wide(path) + " " + std::to_string(last));
  return 12;
}
// Reads the value and moves it on: an int grows by one, a double's ints
// swap, a text is kept; answers the value's type.
int hand_bracket(uint32_t handle, ZelMenuItemId* value, int32_t word, void* data) {
  std::string seen = "bracket " + std::to_string(handle) + " " + std::to_string(word) +
                     (data == &g_user_marker ? " data" : " ?");
  // The value travels behind a pointer and may be absent. The function then answers -1, and the
  // reply still has to carry a value record, here of type 0.
  if (value == nullptr) {
    g_hand_seen.push_back(seen + " none");
    return -1;
  }
  seen += " " + std::to_string(value->type);
  switch (value->type) {
    case 1:
      // The text records the value as it arrived and the increment changes it afterwards: 41 is
      // seen and 42 is sent back. That proves the value goes back through the same record.
      seen += " " + std::to_string(value->value.i_val++);
      break;
    case 3:
      seen += " " + std::to_string(value->value.d_val) + " " + std::to_string(value->first);
      // Swapping the two ints, 8 and 9 into 9 and 8, shows that both are sent back and in which
      // order, which one changed number could not show.
      std::swap(value->first, value->second);
      break;
    case 4:
      seen += std::string(" ") + value->value.text;
      break;
    case 5:
      seen += " " + byte_wide(value->value.wtext);
      break;
    default:
      break;
  }
  g_hand_seen.push_back(seen);
  return value->type;
}
// Appends a parameter and a geometry item of four points to the arrays it
// is given; answers 7.
int hand_analysis(uint32_t analysis, int32_t flag, ZelAnalysisParam** params, ZelAnalysisGeomitem** items) {
  // The arrays are handled through void pointers, because xar_append takes and returns those. Both
  // are empty when they arrive, which the two zeros in the recorded text show.
  void* p = *params;
  void* g = *items;
  g_hand_seen.push_back("analysis " + std::to_string(analysis) + " " + std::to_string(flag) + " " +
                        std::to_string(xar_count_checked(&p)) + " " + std::to_string(xar_count_checked(&g)));
  ZelAnalysisParam param{};
  std::char_traits<char16_t>::copy(param.name, u"P1", 3);
  param.type = 2;
  std::char_traits<char16_t>::copy(param.description, u"first", 6);
  // Appending may move the array, so the returned pointer replaces the old one and is written back
  // to the caller's variable. Without that the caller would keep an address that may no longer be
  // valid.
  p = xar_append(&p, 1, &param);
  *params = static_cast<ZelAnalysisParam*>(p);
  ZelAnalysisGeomitem item{};
  std::char_traits<char16_t>::copy(item.name, u"G1", 3);
  item.kind = 3;
  item.type = 25;
  // The four points together form one element of the set: its element size is the whole 4 by 3
  // block, and a single append copies all twelve doubles.
  double points[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  void* set = xar_alloc(0, sizeof points, 1);
  set = xar_append(&set, 1, points);
  // The set is not freed here; it leaves the function as part of the item. The function builds the
  // same item for both flags, yet the reply lists the points for flag 0 and none for flag 1, so
  // leaving them out is the work of the service.
  item.items = set;
  g = xar_append(&g, 1, &item);
  *items = static_cast<ZelAnalysisGeomitem*>(g);
  return 7;
}
// An annotation's item, its record (the identifiers the count says, then
// the reference) and the handle; answers the count plus 20.
int hand_annotation(const ZelModelitem* item, const zel_cb220_in_1* record, uint32_t handle) {
  // The number of identifiers read is the one in the record, so a wrong count would show as
  // missing or extra numbers. A count of 3 gives the answer 23 and a count of 0 gives 20 with an
  // empty list.
  std::string seen = "annotation " + std::to_string(item->id) + " " + std::to_string(record->f1);
  for (int32_t i = 0; i < record->f1; ++i) seen += " " + std::to_string(record->f2[i]);
  g_hand_seen.push_back(seen + " " + std::to_string(record->f3.type) + " " + std::to_string(record->f3.handle) +
                        " " + std::to_string(handle));
  return 20 + record->f1;
}
// The five data words arrive as pointers though they are plain numbers. They are printed as
// numbers, 100 to 500, and never read through.
int hand_display_list(void* data, void* d1, void* d2, void* d3, void* d4, void* d5) {
  std::string seen = std::string("display list ") + (data == &g_user_marker ? "data" : "?");
  for (void* d : {d1, d2, d3, d4, d5}) seen += " " + std::to_string(reinterpret_cast<intptr_t>(d));
  g_hand_seen.push_back(seen);
  return 5;
}

}  // namespace

// The services written by hand, sent by the session like the others: the
// answers of their own (the release, the ping, the help lines, the server's
// exit, the termination) and the functions with values of their own.
TEST_F(StandInSession, HandWrittenServicesAnswerWhatTheyOwn) {
  ASSERT_EQ(started_, 1);
  // The help files, in the full help directory.
  std::filesystem::create_directories(files_->file("help"));
  {
    zvt::FileText list(files_->file("help/hlpfiles.txt"));
    // The keys are found without regard to case. "word" has one entry with a file name of over 300
    // characters, which must not hide the later one for word.txt. "name&word" is not listed and is
    // answered by its part after the '&', while "menu&word" is listed whole and gets exact.txt.
    list << "other other.txt\nword " << std::string(300, 'w') << ".txt\nWORD word.txt\r\nMENU&WORD exact.txt\n";
    // Help files that are no files, or too big: each key finds no lines.
    for (const zvt::HostileFile& row : zvt::hostile_files()) list << row.kind << " " << row.kind << "\n";
  }
  zvt::for_each_hostile_file(files_->file("help"), [](const zvt::HostileFile&, const std::string&) {});
  // The first line ends in a carriage return and a newline and the second in a newline alone. The
  // expected answer, two lines and the text "first line", shows that neither ending stays in the
  // text.
  zvt::FileText(files_->file("help/word.txt")) << "first line\r\nsecond\n";
  zvt::FileText(files_->file("help/exact.txt")) << "exact\n";
  // The search path belongs to the process, so the old directory is kept and put back once the
  // callbacks have run.
  char16_t saved_help[SEARCH_PATH_SIZE];
  ASSERT_EQ(get_search_path(SEARCH_PATH_FULLHELP, saved_help), 0);
  std::u16string help_dir;
  for (char c : files_->file("help")) help_dir += static_cast<char16_t>(c);
  ASSERT_EQ(set_search_path(SEARCH_PATH_FULLHELP, help_dir.c_str()), 0);
  // A registered server-exit function (the session answers 994).
  zvt::FileText(files_->file("session/exit")) << "994 00000000\n";
  set_knobs("bytes=" + files_->file("session/exit"));
  ASSERT_EQ(zel_notify_on_svr_exit(hand_exit), 0);
  // Registers the function with the marker as user data and the words 100 to 500, which
  // hand_display_list reports. The result is the index that the session uses to name it.
  auto persistent = [](auto function) {
    callback_registry_entry e = callback_registry_make(reinterpret_cast<void*>(function), &g_user_marker);
    for (int k = 0; k < 5; ++k) e.more_data[k] = 100 * (k + 1);
    return callback_registry_index(&e);
  };
  const std::string hdr = R"(["n", 1, "a", "b", "/p", "d", "e", "f"])";
  // The weld groups' count is the last argument; one past what an array of
  // enums holds is refused before the function is called.
  const char* weld_args = "handle, handle, int, int, enum, array(int), array(xdr_ZelName), int";
  // For the functions whose callbacks look in the counted table. The entry carries the marker as
  // its user data but sets no further words.
  auto counted = [](auto function) {
    callback_registry_entry e = callback_registry_make(reinterpret_cast<void*>(function), &g_user_marker);
    return callback_registry_add_ref(&e);
  };
  // The analysis results travel as two arrays appended to by the receiver.
  const char* analysis_reply =
      "tagged+(xdr_ZelAnalysisParam), tagged+(xdr_ZelAnalysisGeomitem), enum";
  // The bracket's value is the command value union, sent behind a pointer.
  const char* bracket_args = "handle, ref(xdr_ZelMenuItemId), int";
  const char* bracket_value = "xdr_ZelMenuItemId, int";
  // The annotation record: a count, that many identifiers, a reference.
  const char* annotation_args = "item, {int, vector(int, n=1), xdr_ZelAnnotationReference}, handle";
  // Only the count changes between the four rows. 3 and 2 are filled with 30, 31, 32 and 20, 21;
  // 511997 and -1 are answered with an empty array and -10. The recorded calls contain just two
  // weld entries, so the function is not called for the refused ones.
  auto weld_values = [](int count) { return R"([1, 2, 3, 4, 5, [6, 7], [["G1"]], )" + std::to_string(count) + "]"; };
  struct HandCase {
    int number;
    int index;
    const char* args;
    std::string args_values;
    const char* reply;  // the reply's record and values for the oracle, "" for none
    std::string reply_values;
  };
  // Each row carries its expected reply in full, because these services answer from their own code
  // and not from a table. The ping 127 answers its argument plus one, 73 the client's release, and
  // 74 stores the two paths that are checked after the call.
  std::vector<HandCase> cases = {
      {73, 0, "", "", "int", "[" + std::to_string(get_cur_frnpgm_version()) + "]"},
      {127, 0, "int", "[41]", "int", "[42]"},
      {74, 0, "wstr, wstr, path, path, int, int", R"(["first", "second", "/opt/cad/bin/cad", "/opt/cad", 1, 2])",
       "int", "[1]"},
      {89, 0, "", "", "", ""},
      {99, 0, "", "", "", ""},
      {100, 0, "", "", "", ""},
      {101, 0, "", "", "", ""},
      {102, 0, "", "", "", ""},
      {107, 0, "int", "[5]", "int", "[1]"},
      {71, 0, "wstr", R"(["name&word"])", "int, int, int, wstr", R"([1, 40, 2, "first line"])"},
      {71, 0, "wstr", R"(["menu&word"])", "int, int, int, wstr", R"([1, 14, 1, "exact"])"},
      {71, 0, "wstr", R"(["nothing"])", "int, int, int, wstr", "[0, 0, 0, null]"},
      {69, persistent(hand_dcm),
       "wstr, wstr, xarray({string(max=80), int, {name, int, name, name, path, wchar[36], name, name}, {name, int, "
       "name, name, path, wchar[36], name, name}}, max=10000)",
       R"(["A", "B", [["cmd", 1, )" + hdr + ", " + hdr + R"(], ["cmd2", 2, )" + hdr + ", " + hdr + "]]]", "int",
       "[20]"},
      {189, persistent(hand_modify), "wchar[80], wchar[10]", R"(["BRACKET.PRT", "PRT"])", "enum, enum", "[3, 9]"},
      {136, persistent(hand_regen), "ref(item)", "[[1, [1, 2, 3]]]", "enum, handle", "[4, 2748]"},
      {215, persistent(hand_menu), "charbuf[32]", R"(["MENU"])", "", ""},
      {243, persistent(hand_menu), "string", R"(["POPUP"])", "", ""},
      {76, persistent(hand_display_list), "", "", "", ""},
      {159, persistent(hand_weld), weld_args, weld_values(3), "tagged(enum), enum", "[[30, 31, 32], 6]"},
      {159, persistent(hand_weld), weld_args, weld_values(2), "tagged(enum), enum", "[[20, 21], 6]"},
      {159, persistent(hand_weld), weld_args, weld_values(511997), "tagged(enum), enum", "[[], -10]"},
      {159, persistent(hand_weld), weld_args, weld_values(-1), "tagged(enum), enum", "[[], -10]"},
      {153, persistent(hand_bracket), bracket_args, R"([7, [1, [1, 41]], 2])", bracket_value, R"([[1, 42], 1])"},
      {153, persistent(hand_bracket), bracket_args, R"([7, [1, [3, 1.5, 8, 9]], 2])", bracket_value,
       R"([[3, 1.5, 9, 8], 3])"},
      {153, persistent(hand_bracket), bracket_args, R"([7, [1, [4, "cmd"]], 2])", bracket_value, R"([[4, "cmd"], 4])"},
      {153, persistent(hand_bracket), bracket_args, R"([7, [1, [5, "wide"]], 2])", bracket_value, R"([[5, "wide"], 5])"},
      {153, persistent(hand_bracket), bracket_args, R"([7, null, 2])", bracket_value, R"([[0], -1])"},
      {177, counted(hand_analysis), "handle, enum", "[8, 0]", analysis_reply,
       R"([[["P1", 2, "first", 0]], [["G1", 3, 25, 1, [[[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, 11, 12]]]]], 7])"},
      {177, counted(hand_analysis), "handle, enum", "[8, 1]", analysis_reply,
       R"([[["P1", 2, "first", 0]], [["G1", 3, 25, 0]], 7])"},
      {177, 1000000, "handle, enum", "[8, 0]", analysis_reply, "[[], [], -11]"},
      // generated services: the units arrive one to an element; the
      // annotation's identifiers fill as much of its table as their count says
      {217, persistent(hand_xml), "handle, enum, array(xdr_wchar16_vector), path, handle",
       R"([1, 2, ["<", "a", "/", ">"], "/tmp/e.xml", 5])", "enum", "[12]"},
      {220, persistent(hand_annotation), annotation_args, "[[1, 31, 3], [3, [7, 8, 9], [2, 77]], 5]", "enum",
       "[23]"},
      {220, persistent(hand_annotation), annotation_args, "[[1, 32, 3], [0, [], [0, 0]], 6]", "enum", "[20]"},
  };
  // These keys are in the list of help files but their files cannot be read as help texts, so each
  // must answer zero lines and a null text instead of failing the callback.
  for (const zvt::HostileFile& row : zvt::hostile_files())
    cases.push_back({71, 0, "wstr", R"([")" + std::string(row.kind) + R"("])", "int, int, int, wstr", "[0, 0, 0, null]"});
  // Stands last because it sets the flag that suppresses calls; nothing after it may depend on
  // calls being made.
  cases.push_back({157, 0, "", "", "", ""});
  std::vector<std::pair<std::string, std::string>> notation;
  for (const HandCase& c : cases) {
    notation.emplace_back(c.args, c.args_values);
    notation.emplace_back(c.reply, c.reply_values);
  }
  const std::vector<std::string> bytes = byte_oracle(notation, get_cur_frnpgm_version());
  ASSERT_EQ(bytes.size(), 2 * cases.size());
  std::string file;
  for (size_t k = 0; k < cases.size(); ++k)
    file += std::to_string(cases[k].number) + " " + std::to_string(cases[k].index) + " " +
            (bytes[2 * k].empty() ? "-" : bytes[2 * k]) + "\n";
  // 74 replaces the executable's path and the text root: kept to put back.
  const std::u16string exe_path = get_frnpgm_exe_path(), text_root = get_frnpgm_text_root();
  zvt::FileText(files_->file("session/hand")) << file;
  set_knobs("callbacks=" + files_->file("session/hand"));
  // Emptied here so that the comparison at the end sees the entries of this one run, in the order
  // of the rows.
  g_hand_seen.clear();
  const size_t before = read_session("report").size();
  EXPECT_EQ(ZelWindowCurrentSet(41), 0);
  // The flag has to be cleared again at once, since every later test makes calls through this same
  // client. The check comes first because clearing it would hide the result.
  EXPECT_EQ(get_calls_suppressed(), 1) << "157 stops the calls";
  set_calls_suppressed(0);
  set_search_path(SEARCH_PATH_FULLHELP, saved_help);
  const std::vector<CallbackReport> reports = callback_reports(report_from(before));
  ASSERT_EQ(reports.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(std::to_string(cases[k].number) + " " + cases[k].args_values);
    EXPECT_EQ(reports[k].number, cases[k].number);
    EXPECT_EQ(reports[k].status, 0);
    // The replies are compared as whole hex texts, without decoding, so padding and empty arrays
    // have to agree with the oracle as well.
    EXPECT_EQ(reports[k].reply, bytes[2 * k + 1]);
  }
  EXPECT_EQ(byte_wide(get_frnpgm_exe_path()), "/opt/cad/bin/cad");
  EXPECT_EQ(byte_wide(get_frnpgm_text_root()), "/opt/cad");
  set_frnpgm_text_paths(exe_path.c_str(), text_root.c_str(), -2);
  EXPECT_EQ(g_hand_exit, 5);
  EXPECT_EQ(g_hand_seen, (std::vector<std::string>{"dcm A B 2 cmd", "modify BRACKET.PRT 0", "regen item",
                                                   "menu MENU", "menu POPUP", "display list data 100 200 300 400 500",
                                                   "weld 1 2 3 4 5 2 G1 3", "weld 1 2 3 4 5 2 G1 2",
                                                   "bracket 7 2 data 1 41", "bracket 7 2 data 3 1.500000 8",
                                                   "bracket 7 2 data 4 cmd", "bracket 7 2 data 5 wide",
                                                   "bracket 7 2 data none", "analysis 8 0 0 0", "analysis 8 1 0 0",
                                                   "xml 1 2 <a/> /tmp/e.xml 5", "annotation 31 3 7 8 9 2 77 5",
                                                   "annotation 32 0 0 0 6"}));
  // The registered exit function is taken back before the knobs are cleared, because this call
  // needs the session's answer to 994. SessionControlCarriesTheOracleBytesAndItsFailureValues
  // begins by checking that none is registered.
  zvt::FileText(files_->file("session/exit")) << "994 00000000\n";
  set_knobs("bytes=" + files_->file("session/exit"));
  EXPECT_EQ(zel_notify_on_svr_exit(nullptr), 0);
  set_knobs("");
}

namespace {

// Does nothing; its address marks the registrations that the table tests make.
void table_first_action() {}
void* table_fn() { return reinterpret_cast<void*>(&table_first_action); }

// The counted or persistent slot of a registration, -1 when none.
int counted_slot(void* fn, void* data) {
  // Walks the table up to the first null entry and returns the first slot where both the function
  // and the user data match. The tests ask for it after a call, so the expected index is read from
  // the registry and not written down as a number.
  for (int i = 0; callback_registry_counted(i) != nullptr; ++i) {
    const callback_registry_entry& e = *callback_registry_counted(i);
    if (e.function == fn && e.user_data == data) return i;
  }
  return -1;
}
// The persistent table's counterpart of counted_slot. The same function is registered there with
// different data, so the data has to match too.
int persistent_slot(void* fn, void* first) {
  for (int i = 0; callback_registry_persistent(i) != nullptr; ++i) {
    const callback_registry_entry& e = *callback_registry_persistent(i);
    if (e.function == fn && e.user_data == first) return i;
  }
  return -1;
}

// A table stub's call through the session: its result record and values
// (the byte file's answer), its argument record, and the argument values
// once the call has shown the registry's indices.
// The icon's record: the handle, the name, the application's resource directory.
std::string icon_values(const char* name) {
  // For "icon.png" this gives [4, ["icon.png"], "<resource directory>"]. The directory is known at
  // run time, so the values cannot be a constant, and a null directory gives an empty text.
  std::string dir;
  for (const char16_t* p = get_frnpgm_resource_dir(); p != nullptr && *p != 0; ++p) dir += static_cast<char>(*p);
  return "[4, [\"" + std::string(name) + "\"], \"" + dir + "\"]";
}

struct TableCall {
  int function;
  const char* result;
  const char* result_values;
  zvt::Callable<int(std::string* outputs)> call;
  int want;
  const char* want_outputs;
  const char* args;
  // Called right after the stub and not when the table is built, because the slot numbers that it
  // looks up do not exist before the stub has registered its function.
  zvt::Callable<std::string()> args_values;
};

}  // namespace

// Each call through the stand-in in byte mode at the client's release: the
// replies are the oracle's bytes, each request must be too.
void StandInSession::run_table_calls(const std::vector<TableCall>& calls) {
  // The oracle runs twice: once for the replies, before any call, and once for the requests, after
  // the last one. Running it once for a whole list is much cheaper than once per call, since each
  // run starts a Python process.
  std::vector<std::pair<std::string, std::string>> replies;
  for (const TableCall& c : calls) replies.emplace_back(c.result, c.result_values);
  const std::vector<std::string> reply = byte_oracle(replies, get_cur_frnpgm_version());
  std::string file;
  for (size_t k = 0; k < calls.size(); ++k) file += std::to_string(calls[k].function) + " " + reply[k] + "\n";
  const std::string path = files_->file("session/table-bytes");
  zvt::FileText(path) << file;
  set_knobs("bytes=" + path);
  std::vector<std::string> bodies;
  std::vector<std::pair<std::string, std::string>> requests;
  for (const TableCall& c : calls) {
    SCOPED_TRACE(c.function);
    const size_t before = read_session("report").size();
    std::string outputs;
    EXPECT_EQ(c.call(&outputs), c.want);
    EXPECT_EQ(outputs, c.want_outputs);
    std::vector<std::string> lines;
    for (const std::string& line : report_from(before))
      if (line.rfind("call ", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(call_function(lines[0]), c.function);
    bodies.push_back(call_body(lines[0]));
    // Evaluated here, directly after the call, while the registry and the static data are as this
    // call has left them. A later call may register something else or change the word.
    requests.emplace_back(c.args, c.args_values());
  }
  set_knobs("");
  const std::vector<std::string> want = byte_oracle(requests, get_cur_frnpgm_version());
  // bodies, requests and want all follow the order of calls. That holds because a case that did
  // not send exactly one request has already left the function through the ASSERT above.
  for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(bodies[k], want[k]) << calls[k].function;
}

namespace {

// The generated rows, but without the result record of the current workspace.
const xdr_table_row* rows_without_workspace_result(int n, int result) {
  // result is 0 for the argument record and nonzero for the result record, so the request of 1034
  // can still be looked up while its reply has no row.
  return n == 1034 && result != 0 ? nullptr : zel_gen_row_lookup(n, result);
}

}  // namespace

// The current workspace's name against the session's bytes. A build whose
// tables lack the function's result record (one that generated other
// ranges) would send the call and read nothing of the reply, an empty row
// counting as done: status 0 and an empty name. The stub does not call then.
TEST_F(StandInSession, AWorkspaceNameNeedsItsResultRecord) {
  ASSERT_EQ(started_, 1);
  const std::vector<std::string> bytes = byte_oracle({{"xdr_ZelStatusName", R"([0, "Workspace"])"}},
                                                     get_cur_frnpgm_version());
  zvt::FileText(files_->file("session/workspace")) << "1034 " << bytes[0] << "\n";
  set_knobs("bytes=" + files_->file("session/workspace"));
  struct {
    bool row;
    int want;
    const char* want_name;  // null: untouched
  } cases[] = {{true, 0, "Workspace"}, {false, ZEL_TK_COMM_ERROR, nullptr}};
  zel_gen_register_rows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row ? "with its result record" : "without it");
    // The lookup is set for the whole process, so the normal one is put back directly after the
    // call and before any check. The loop runs the good case first and then the one without the
    // row.
    zel_api_set_row_lookup(c.row ? zel_gen_row_lookup : rows_without_workspace_result);
    char16_t name[32];
    // All 32 units become x, without a terminator. The name may therefore be read as a text only
    // in the case where the stub has written it; the other case looks at the first unit alone.
    std::fill(std::begin(name), std::end(name), u'x');
    const size_t before = read_session("report").size();
    const int got = ZelCurrentWorkspaceGet_clnt(name);
    zel_api_set_row_lookup(zel_gen_row_lookup);
    EXPECT_EQ(got, c.want);
    if (c.want_name != nullptr) {
      EXPECT_EQ(std::u16string(name), std::u16string(c.want_name, c.want_name + std::strlen(c.want_name)));
    } else {
      EXPECT_EQ(name[0], u'x');
    }
    int calls = 0;
    // Adds 1 for each call line of function 1034. The expected 0 in the second case proves that
    // the missing row is noticed before sending and not when the reply is read.
    for (const std::string& line : report_from(before)) calls += line.rfind("call ", 0) == 0 && call_function(line) == 1034;
    EXPECT_EQ(calls, c.row ? 1 : 0);
  }
  set_knobs("");
}

// One stub of every kind and note the table engine runs goes through the
// stand-in session in byte mode: each sends exactly the oracle's bytes of its
// argument record and reads the oracle's reply into its outputs.
TEST_F(StandInSession, TableStubsCarryTheOracleBytesBothWays) {
  ASSERT_EQ(started_, 1);
  // Both are static because their addresses are registered as user data, and registrations stay in
  // the registry after the stub has returned. Two addresses also let the slots of the same
  // function be told apart.
  static int data = 0;
  static int32_t word = 77;
  // Each row gives the reply's notation and values, the call, the expected status and outputs, and
  // then the request. The bracketed numbers after a notation name the order in which its fields
  // appear on the wire. Statuses of -4 are frequent on purpose: the outputs must be delivered all
  // the same.
  const std::vector<TableCall> calls = {
      {1344, "item, enum", "[[1, 2, 3], -4]",
       [](std::string* o) {
         ZelModelitem item{};
         const int r = ZelLayerCreate_clnt(7, u"Layer1", &item);
         *o = peer_ints({item.type, item.id, static_cast<int>(item.owner)});
         return r;
       },
       -4, "1,2,3", "handle, name", [] { return std::string(R"([7, "Layer1"])"); }},
      {1643, "enum, handle, int, array(handle, n=3), again(3) [1, 2, 4, 3]", "[0, 11, 2, [21, 22], 2]",
       [](std::string* o) {
         const int32_t types[] = {3, 4};
         int32_t handle = 9, count = -5;
         uint32_t* found = nullptr;
         const int r = ZelCurvesCollect_clnt(types, 2, table_fn(), &data, &handle, &found, &count);
         *o = peer_ints({handle, count, static_cast<int>(found[0]), static_cast<int>(found[1])});
         // The array was allocated while the reply was decoded. A result record is filled again
         // with the pointer and its count, so the record's own description can release it.
         ZelCurvesCollect_out release{};
         release.f4 = found;
         release.f3 = count;
         zel_xdr_record_free(&release, &zel_desc_ZelCurvesCollect_out);
         return r;
       },
       0, "11,2,21,22", "int, array(enum, n=1), again(1), int, handle, handle [2, 1, 4, 5, 6]",
       [] { return "[2, [3, 4], null, " + std::to_string(counted_slot(table_fn(), &data)) + ", 0, 9]"; }},
      {1282, "int, [if 1>0: array(int, n=1), array(int, n=1)], enum [2, 3, 1, 4]", "[2, [102, 103], [104, 105], -4]",
       [](std::string* o) {
         int32_t count = -5;
         // the arrays given null: the count and the status all the same
         const int r = ZelSectionDimensionIdsGet_clnt(77, nullptr, nullptr, &count);
         *o = peer_ints({count});
         return r;
       },
       -4, "2", "handle", [] { return std::string("[77]"); }},
      {1217, "enum", "[0]",
       [](std::string*) { return ZelDisplist3dCreate_clnt(4, table_fn(), &data, nullptr, nullptr, nullptr, nullptr, &data); },
       0, "", "int, handle", [] { return "[4, " + std::to_string(persistent_slot(table_fn(), &data)) + "]"; }},
      {1416, "enum", "[-3]", [](std::string*) { return ZelForeignCurveClassEvalSet_clnt(u"Eval", nullptr); }, -3, "",
       "wtext, int", [] { return std::string(R"(["Eval", 0])"); }},
      {1341, "enum", "[0]", [](std::string*) { return ZelMdlLayerVisit_clnt(6, table_fn(), nullptr, &word); }, 0, "",
       "handle, handle, handle",
       [] { return "[6, " + std::to_string(counted_slot(table_fn(), &word)) + ", 4294967295]"; }},
      {1424, "enum", "[0]",
       [](std::string* o) {
         // The word is shared by several rows and the free function sets it to 0. It gets its 77
         // here, inside the call, so the request is right whatever ran before.
         word = 77;
         const int r = ZelTextStyleFree_clnt(&word);
         *o = peer_ints({word});
         return r;
       },
       0, "0", "handle", [] { return std::string("[77]"); }},
      {1413, "enum, tagged+(int)", "[0, [102, 103]]",
       [](std::string* o) {
         const int32_t one = 1;
         // The array already holds 1 when the stub is called. The result 1, 102, 103 shows that
         // the reply is appended to the caller's array and does not replace it.
         void* ids = xar_alloc(0, sizeof(int32_t), 1);
         xar_append(&ids, 1, &one);
         const ZelModelitem item{5, 6, 7};
         const int r = ZelImportfeatItemIdToUserId_clnt(&item, 2, 3, &ids);
         const auto* v = static_cast<const int32_t*>(ids);
         for (int i = 0; i < xar_count(&ids); ++i) *o += (i > 0 ? "," : "") + std::to_string(v[i]);
         xar_free(&ids);
         return r;
       },
       0, "1,102,103", "item, int, enum", [] { return std::string("[[5, 6, 7], 2, 3]"); }},
      {1188, "enum", "[-1]",
       [](std::string*) {
         return ZelMenubuttonActionSet("MENU", "Btn", table_fn(), reinterpret_cast<void*>(intptr_t{7}),
                                       reinterpret_cast<void*>(intptr_t{9}));
       },
       -1, "", "xdr_ZelMenuButtonAction",
       [] {
         return R"([["MENU", "Btn"], )" +
                std::to_string(persistent_slot(table_fn(), reinterpret_cast<void*>(intptr_t{7}))) + "]";
       }},
      {1237, "enum, pnt3, enum", "[1, [1.5, 2.5, 3.5], 0]",
       [](std::string* o) {
         int32_t button = -5;
         double at[3] = {};
         const int r = ZelMousePickGet_clnt(2, &button, at);
         *o = peer_ints({button, static_cast<int>(at[1] * 10)});
         return r;
       },
       0, "1,25", "enum", [] { return std::string("[2]"); }},
      {613, "enum", "[-4]", [](std::string*) { return ZelSolidRegenerate_clnt(5, 2); }, -4, "", "handle, enum",
       [] { return std::string("[5, 2]"); }},
      {631, "enum", "[-4]",
       [](std::string* o) {
         // The variable is cleared although the session answers -4, so the caller is left without
         // a handle in either case.
         int32_t element = 12;
         const int r = ZelElementFree_clnt(&element);
         *o = peer_ints({element});
         return r;
       },
       -4, "0", "handle", [] { return std::string("[12]"); }},
      {1811, "enum, path", R"([0, "Front view of the gear"])",
       [](std::string* o) {
         // The text has 22 characters, so unit 21 is the 'r' (114) and unit 22 must be the
         // terminator. The reply is a path record, while the caller's buffer holds 32 units.
         char16_t name[32];
         const int r = ZelDrawingViewNameGet_clnt(3, 4, name);
         *o = peer_ints({name[0], name[21], name[22]});
         return r;
       },
       0, "70,114,0", "handle, handle", [] { return std::string("[3, 4]"); }},
      {1034, "xdr_ZelStatusName", R"([0, "Workspace"])",
       [](std::string* o) {
         char16_t name[32];
         // Filling with x makes the terminator visible: unit 8 is the 'e' (101) and unit 9 must
         // have been set to 0, which an already cleared buffer would not prove.
         std::fill(std::begin(name), std::end(name), u'x');
         const int r = ZelCurrentWorkspaceGet_clnt(name);
         *o = peer_ints({name[0], name[8], name[9]});
         return r;
       },
       0, "87,101,0", "none", [] { return std::string("[]"); }},
      {1685, "enum, xdr_ZelXsecType", "[0, [3, 4]]",
       [](std::string* o) {
         ZelNamedOwner xsec{};
         std::copy_n(u"A-A", 4, xsec.name);
         xsec.owner = 8;
         int32_t type[2] = {-1, -1};
         const int r = ZelXsecTypeGet_clnt(&xsec, type);
         *o = peer_ints({type[0], type[1]});
         return r;
       },
       0, "3,4", "xdr_ZelXsec", [] { return std::string(R"(["A-A", 8])"); }},
      // stubs written by hand
      {1195, "xdr_ZelStatusInt", "[0, 31]",
       [](std::string* o) {
         // The list has no count; the empty string ends it. The request counts that last entry
         // too, so two names are sent as 3 strings.
         const char* names[] = {"File", "Edit", ""};
         int32_t menu = -1;
         const int r = ZelCompoundmenuCreate_clnt(names, &menu);
         *o = peer_ints({menu});
         return r;
       },
       0, "31", "int, counted(xdr_ZelCmdString, n=1) [2, 1]", [] { return std::string(R"([3, ["File", "Edit", ""]])"); }},
      {1939, "enum, handle", "[-4, 45]",
       [](std::string* o) {
         uint32_t attach = 0;
         const int r = ZelDtlattachAlloc_clnt(2, 5, nullptr, 7, &attach);
         *o = peer_ints({static_cast<int>(attach)});
         return r;
       },
       -4, "45", "xdr_ZelDtlattachAlloc_in", [] { return std::string("[2, 5, null, null, 7]"); }},
      {1316, "int, array(handle, n=1), enum [2, 1, 3]", "[2, [21, 22], 0]",
       [](std::string* o) {
         // Starts as an allocated but empty array. The count is given back twice, as the int and
         // as the array's own count, and both have to be 2.
         void* surfaces = xar_alloc(0, sizeof(uint32_t), 1);
         int32_t count = -1;
         const int r = ZelSurfaceSameSrfsFind_clnt(1, 2, &surfaces, &count);
         *o = peer_ints({count, xar_count(&surfaces), static_cast<int>(static_cast<uint32_t*>(surfaces)[1])});
         xar_free(&surfaces);
         return r;
       },
       0, "2,2,22", "handle, handle", [] { return std::string("[1, 2]"); }},
      // the object areas: an array appended in place, a held result, a
      // blocking selection whose registrations stay, a data word sent
      {634, "enum, array(handle)", "[0, [7, 8]]",
       [](std::string* o) {
         // One value is there before the call, and 7 and 8 are appended: the count is 3, the first
         // value is still 1 and the third is 8.
         const uint32_t one = 1;
         void* values = xar_alloc(0, sizeof(uint32_t), 1);
         xar_append(&values, 1, &one);
         const int r = ZelElementValuesGet_clnt(9, &values);
         const auto* v = static_cast<const uint32_t*>(values);
         *o = peer_ints({xar_count(&values), static_cast<int>(v[0]), static_cast<int>(v[2])});
         xar_free(&values);
         return r;
       },
       0, "3,1,8", "handle", [] { return std::string("[9]"); }},
      {812, "xdr_ZelTool, enum, xdr_ZelFeatureErrors [2, 1, 3]", R"([["U", 9], -4, [1, [[1, 2, 3]]]])",
       [](std::string* o) {
         // The record is input and output at once. 'T' is sent, and the reply's 'U' (85) has to
         // replace it even though the status is -4.
         ZelTool tool{};
         tool.name[0] = u'T';
         tool.owner = 9;
         ZelFeatureErrors errors{};
         const int r = ZelToolCreate_clnt(&tool, 4, &errors);
         *o = peer_ints({tool.name[0], errors.count, errors.items[0].level});
         return r;
       },
       -4, "85,1,3", "xdr_ZelToolArgs", [] { return std::string(R"([["T", 9], 4])"); }},
      {729, "int, [if 1>0: array(handle, n=1)], enum [3, 1, 2]", "[1, [31], 0]",
       [](std::string* o) {
         // Just the first of the three callbacks is given. The empty two are sent as 4294967295,
         // the word for -1, where a registered one sends its slot.
         const ZelSelectCallbacks block{{table_fn(), nullptr, nullptr}, &data};
         uint32_t* picked = nullptr;
         int32_t count = -1;
         const int r = ZelSelect_clnt("opt", 1, nullptr, &block, 5, 6, &picked, &count);
         *o = peer_ints({count, static_cast<int>(picked[0]), blocking_call_value()});
         void* array = picked;
         xar_free(&array);
         return r;
       },
       0, "1,31,0", "xdr_ZelCmdString, int, array(handle), pointer(xdr_ZelHandleTriple), handle, handle [1, 2, 3, 5, 6, 4]",
       [] {
         return R"(["opt", 1, null, [)" + std::to_string(counted_slot(table_fn(), &data)) +
                ", 4294967295, 4294967295], 5, 6]";
       }},
      {1684, "enum", "[0]", [](std::string*) { return ZelSolidXsecVisit_clnt(5, table_fn(), &word); }, 0, "",
       "handle, int, handle",
       [] {
         return "[5, " + std::to_string(counted_slot(table_fn(), &word)) + ", " +
                std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&word))) + "]";
       }},
      // rows of functions 2155 to 2863: a joint check, a list cleared after
      // its free, an array freed after the call, a blocking call, a callback
      {2167, "enum, handle", "[0, 9]",
       [](std::string* o) {
         int32_t child = -1;
         const int r = ZelSmtBendedgeChildGet_clnt(3, 4, &child);
         *o = peer_ints({child});
         return r;
       },
       0, "9", "handle, handle", [] { return std::string("[3, 4]"); }},
      {2280, "enum", "[-4]",
       [](std::string* o) {
         word = 77;
         const int r = ZelDwgcreateErrsFree_clnt(&word);
         *o = peer_ints({word});
         return r;
       },
       -4, "0", "handle", [] { return std::string("[77]"); }},
      {2562, "enum", "[-4]",
       [](std::string*) {
         const uint32_t ids[] = {5, 6};
         // Built by the row and not freed in it, because the stub releases the array itself after
         // the call, here even with the status -4. A second xar_free would release it twice.
         void* constraints = xar_alloc(0, sizeof(uint32_t), 1);
         xar_append(&constraints, 2, ids);
         return ZelAsmcompconstraintArrayFree_clnt(constraints);
       },
       -4, "", "xdr_ZelAsmcompconstraintArrayFree_in", [] { return std::string("[[5, 6]]"); }},
      {2616, "enum", "[0]",
       [](std::string* o) {
         const int r = ZelToolkitDllUnload_clnt(8);
         *o = peer_ints({blocking_call_value()});
         return r;
       },
       0, "0", "handle", [] { return std::string("[8]"); }},
      {2509, "enum", "[0]",
       [](std::string*) { return ZelUIPushbuttonActivateActionSet_clnt("dlg", "ok", table_fn(), &word); }, 0, "",
       "cstr, cstr, int, handle",
       [] { return R"(["dlg", "ok", )" + std::to_string(counted_slot(table_fn(), &word)) + ", 0]"; }},
      // the dialog API's common operations and the five forms of the child
      // operations; rows whose records their kinds give
      {4538, "enum, wstr", R"([-4, "Push me"])",
       [](std::string* o) {
         // Decoding allocates the text and the caller owns it, so the row frees it with freemem
         // after reading. "Push me" has its 'e' (101) at unit 6 and the terminator at unit 7.
         void* help = nullptr;
         const int r = ZelUIPushbuttonHelptextGet_clnt("dlg", "ok", &help);
         const auto* text = static_cast<const char16_t*>(help);
         *o = peer_ints({text[0], text[6], text[7]});
         freemem(help);
         return r;
       },
       -4, "80,101,0", "cstr, cstr", [] { return std::string(R"(["dlg", "ok"])"); }},
      {4005, "enum", "[0]",
       [](std::string*) {
         // Fourteen different numbers, so that two swapped fields would show. On the wire they are
         // four ints, six enums and four ints, after the names.
         const int32_t grid[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
         return ZelUIDialogPushbuttonAdd_clnt("dlg", "ok", grid);
       },
       0, "", "cstr, cstr, int, int, int, int, enum, enum, enum, enum, enum, enum, int, int, int, int",
       [] { return std::string(R"(["dlg", "ok", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14])"); }},
      {4331, "enum", "[-4]",
       [](std::string*) {
         const int32_t grid[14] = {-1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
         return ZelUILayoutPushbuttonAdd_clnt("dlg", "box", "ok", grid);
       },
       -4, "", "cstr, cstr, cstr, int, int, int, int, enum, enum, enum, enum, enum, enum, int, int, int, int",
       [] { return std::string(R"(["dlg", "box", "ok", -1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0])"); }},
      {3996, "enum", "[0]", [](std::string*) { return ZelUIDialogMenubarAdd_clnt("dlg", nullptr); }, 0, "",
       "cstr, cstr", [] { return std::string(R"(["dlg", null])"); }},
      {4332, "enum", "[0]", [](std::string*) { return ZelUILayoutPushbuttonRemove_clnt("dlg", "box", "ok"); }, 0,
       "", "cstr, cstr, cstr", [] { return std::string(R"(["dlg", "box", "ok"])"); }},
      {4444, "enum", "[0]",
       [](std::string*) { return ZelUIMenupanePushbuttonInsert_clnt("dlg", "pane", 2, "ok", "cancel"); }, 0, "",
       "cstr, cstr, enum, cstr, cstr", [] { return std::string(R"(["dlg", "pane", 2, "ok", "cancel"])"); }},
      {6388, "enum, int, counted(cstr, n=2)", R"([0, 2, ["r1", "r2"]])",
       [](std::string* o) {
         int32_t count = -1;
         char** names = nullptr;
         const int r = ZelUITableSelectedrownamesGet_clnt("dlg", "tbl", &count, &names);
         *o = peer_ints({count, names[1][1]});
         // The names were allocated one by one and the list of pointers separately, so the names
         // have to be freed before the list that leads to them.
         for (int i = 0; i < count; ++i) freemem(names[i]);
         freemem(names);
         return r;
       },
       0, "2,50", "cstr, cstr", [] { return std::string(R"(["dlg", "tbl"])"); }},
      {6498, "enum, int", "[0, 4]",
       [](std::string* o) {
         const ZelModelitem item{1, 2, 3};
         int32_t type = -1;
         const int r = ZelStrnfuncVartypeGet_clnt(&item, &type);
         *o = peer_ints({type});
         return r;
       },
       0, "4", "pointer(item)", [] { return std::string("[[1, 2, 3]]"); }},
      {6179, "enum", "[0]",
       [](std::string*) {
         const uint32_t ids[] = {5, 6};
         void* refs = xar_alloc(0, sizeof(uint32_t), 1);
         xar_append(&refs, 2, ids);
         return ZelStrnobjectrefZelarrayFree_clnt(refs);
       },
       0, "", "array(handle)", [] { return std::string("[[5, 6]]"); }},
      // an optional block behind its absence flag, a tree visit, a text cut to its buffer
      {5218, "enum", "[-4]",
       [](std::string*) {
         const double rotation[3] = {0.5, 1.5, -2.0};
         return ZelStrnmaterialorientdataRotationSet_clnt(6, rotation);
       },
       -4, "", "handle, enum, pnt3", [] { return std::string("[6, 0, [0.5, 1.5, -2.0]]"); }},
      {4956, "enum", "[0]",
       [](std::string*) { return ZelUITreeNodesVisit_clnt("dlg", "tr", "root", table_fn(), nullptr, &word); }, 0, "",
       "cstr, cstr, cstr, int, int, handle",
       [] { return R"(["dlg", "tr", "root", )" + std::to_string(counted_slot(table_fn(), &word)) + ", -1, 0]"; }},
      {5067, "enum", "[0]",
       [](std::string*) {
         // 1100 characters do not fit the 1024 units of the wire record. The request holds the
         // first 1023 and leaves the last unit for the terminator; the call itself succeeds.
         const std::u16string expression(1100, u'x');
         return ZelStrnfuncdataExpressionSet_clnt(4, expression.c_str());
       },
       0, "", "handle, wtext[1024]", [] { return "[4, \"" + std::string(1023, 'x') + "\"]"; }},
      // rows of functions 2864 to 3041: a check of two parameters together,
      // an out-pointer checked after the registration before it
      {2904, "enum, xdr_ZelColor", "[0, [1, 7]]",
       [](std::string* o) {
         ZelColor color{-1, {-1}};
         const int r = ZelGraphicsColorModify_clnt(nullptr, &color);
         *o = peer_ints({color.method, color.value.index});
         return r;
       },
       0, "1,7", "pointer(xdr_ZelColor)", [] { return std::string("[null]"); }},
      {2998, "enum, int", "[-4, 44]",
       [](std::string* o) {
         int32_t id = -1;
         const int r = ZelPopupmenuCascadebuttonAdd_clnt(1, 2, "casc", u"Label", u"Help", table_fn(), &word, &id);
         *o = peer_ints({id});
         return r;
       },
       -4, "44", "int, int, xdr_char_str_transcode, wstr, wstr, int, handle",
       [] { return R"([1, 2, ["casc"], "Label", "Help", )" + std::to_string(counted_slot(table_fn(), &word)) + ", 0]"; }},
      // rows of functions 3008 to 3874: an array whose pointer travels in the
      // result, a free the local array refuses (-1), a page's resource file
      {3680, "enum, array(handle)", "[0, null]",
       [](std::string* o) {
         // The reply brings no array at all. Keeping the first pointer in own allows a check that
         // the caller's list was left as it was, and gives the pointer to free in any case.
         void* own = xar_alloc(0, sizeof(uint32_t), 1);
         void* list = own;
         const int r = ZelServerWorkspacesCollect_clnt(u"srv", &list);
         *o = peer_ints({list == own ? 1 : 0, blocking_call_value()});
         xar_free(&own);
         return r;
       },
       0, "1,0", "wstr", [] { return std::string(R"(["srv"])"); }},
      {3670, "enum", "[0]",
       [](std::string*) {
         // The handles lie in plain memory with zeros in front, where an extensible array would
         // have its header. The session answers 0 and the request carries null, so the -1 comes
         // from the client's own refusal to free it.
         alignas(8) static uint32_t block[4] = {0, 0, 5, 6};  // handles with no array header
         return ZelFeatintersectionZelarrayFree_clnt(&block[2]);
       },
       -1, "", "array(handle)", [] { return std::string("[null]"); }},
      {3711, "enum, handle", "[-4, 12]",
       [](std::string* o) {
         uint32_t options = 0;
         const int r = ZelUIDashboardpageoptionsAlloc_clnt("dev", nullptr, 4, &options);
         *o = peer_ints({static_cast<int>(options)});
         return r;
       },
       -4, "12", "cstr, cstr, handle, bool, xdr_wchar_buf260",
       [] { return R"(["dev", null, 4, 0, [")" + peer_narrow(get_frnpgm_resource_dir()) + "\"]]"; }},
      // the newest areas: an event action, a double 8-aligned in its result,
      // the external selection's block, the release-gated records at this
      // client's release (children as an array, the save flag, the pane's
      // resources, layer items counted by the int behind them)
      {6035, "enum", "[0]",
       [](std::string*) { return ZelUINakedwindowKeyActionSet_clnt("dlg", "nw", table_fn(), &word); }, 0, "",
       "cstr, cstr, int, handle",
       [] { return R"(["dlg", "nw", )" + std::to_string(counted_slot(table_fn(), &word)) + ", 0]"; }},
      {6148, "enum, double", "[-4, 2.75]",
       [](std::string* o) {
         // 2.75 is exact in binary, so it can be compared with == here. If the double were read
         // from the wrong offset of the record, the text would be "other".
         double least = 0;
         const int r = ZelUISpinboxMindoubleGet_clnt("dlg", "sb", &least);
         *o = least == 2.75 ? "2.75" : "other";
         return r;
       },
       -4, "2.75", "cstr, cstr", [] { return std::string(R"(["dlg", "sb"])"); }},
      {6544, "enum", "[0]",
       [](std::string*) {
         // The first and third callback are the same function with the same data, so both have the
         // same slot in the request; the null one between them is sent as -1.
         const ZelSelectExternalCallbackRecord record = {{table_fn(), nullptr, table_fn()}, &word};
         return ZelSelectExternalhighlightRegister_clnt(&record);
       },
       0, "", "pointer({int, int, int, handle})",
       [] {
         const std::string slot = std::to_string(counted_slot(table_fn(), &word));
         return "[[" + slot + ", -1, " + slot + ", 0]]";
       }},
      {6239, "enum, array(handle), int", "[0, [7, 8], 2]",
       [](std::string* o) {
         uint32_t* children = nullptr;
         int32_t count = 0;
         const int r = ZelDrawingViewChildrenGet_clnt(3, 4, &children, &count);
         *o = peer_ints({count, static_cast<int>(children[1])});
         xar_free(reinterpret_cast<void**>(&children));
         return r;
       },
       0, "2,8", "handle, handle", [] { return std::string("[3, 4]"); }},
      {6320, "enum", "[-5]",
       [](std::string*) {
         const ZelModelitem table{5, 6, 7};
         return ZelDwgtableSave_clnt(&table, u"/t/table.csv", 2, 1);
       },
       -5, "", "item, wtext[260], enum, int", [] { return std::string(R"([[5, 6, 7], "/t/table.csv", 2, 1])"); }},
      {6327, "enum", "[0]", [](std::string*) { return ZelNavigatorpanePHolderAdd_clnt("holder", nullptr, "grid"); },
       0, "", "charbuf[32], cstr, cstr, bool, wtext[260]",
       [] { return R"(["holder", null, "grid", 0, ")" + peer_narrow(get_frnpgm_resource_dir()) + "\"]"; }},
      {6331, "enum, cstr", R"([-4, "grid"])",
       [](std::string* o) {
         char* layout = nullptr;
         const int r = ZelNavigatorpanePHolderLayoutGet_clnt("holder", &layout);
         *o = layout != nullptr ? layout : "none";
         freemem(layout);
         return r;
       },
       -4, "grid", "charbuf[32]", [] { return std::string(R"(["holder"])"); }},
      {6611, "enum", "[0]",
       [](std::string*) {
         ZelCurve point{};
         point.point = {1, {7, 8, 9}};
         // The second pointer is null on purpose: the request has to hold a null in its place and
         // still pair two entities with the two colours.
         void* const slots[] = {&point, nullptr};
         const int32_t colors[] = {4, 5};
         void* entities = xar_alloc(0, sizeof(void*), 1);
         void* colours = xar_alloc(0, sizeof(int32_t), 1);
         xar_append(&entities, 2, slots);
         xar_append(&colours, 2, colors);
         const int r = ZelDispdatEntsWithColorSet_clnt(9, entities, colours);
         xar_free(&entities);
         xar_free(&colours);
         return r;
       },
       0, "", "handle, dynptrs(xdr_ZelCurvedata), array(enum)",
       [] { return std::string("[9, [[[1, 1, [7, 8, 9]]], null], [4, 5]]"); }},
      {6507, "enum, counted(xdr_ZelLayerItem, n=3), int", "[0, [[4, 41, [0, 9]]], 1]",
       [](std::string* o) {
         ZelLayerItem* items = nullptr;
         int32_t count = 0;
         const int r = ZelLayerItemsPopulate_clnt(nullptr, &items, &count);
         *o = peer_ints({count, items[0].id, static_cast<int>(items[0].owner.who.handle)});
         // At this release the items come as one plain block, which freemem releases.
         // GatedRecordsTravelInTheirOlderForms gets the same items as an extensible array and has
         // to use xar_free.
         freemem(items);
         return r;
       },
       0, "1,41,9", "pointer(item)", [] { return std::string("[null]"); }},
      // explode moves, their paths a tagged array inside each, both ways; a
      // tolerance's text allocated on decode beside its position
      {6643, "enum, array(xdr_ZelExpldMove)",
       "[0, [[[[7, 1, [5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]], [1, [0, 0, 0], [0, 0, 1], 12.5]], [null, [2, [1, 2, 3], [4, 5, 6], 0]]]]",
       [](std::string* o) {
         void* moves = nullptr;
         const int r = ZelExpldstateMovesGet_clnt(nullptr, &moves);
         const auto* m = static_cast<ZelExplodeMove*>(moves);
         // The first move's paths are an array of their own inside the moves, so they are freed
         // first; afterwards their pointer would be gone with the outer array. The second move has
         // a null there, which is checked and needs no freeing.
         void* paths = m[0].paths;
         *o = peer_ints({xar_count(&moves), xar_count(&paths), m[0].paths[0].comp_id_table[0],
                         static_cast<int>(m[0].dir.distance * 10), m[1].paths == nullptr, m[1].dir.type});
         xar_free(&paths);
         xar_free(&moves);
         return r;
       },
       0, "2,1,5,125,1,2", "pointer(item)", [] { return std::string("[null]"); }},
      {6639, "enum, item", "[-4, [8, 9, 10]]",
       [](std::string* o) {
         const ZelAsmcomppath path{3, 1, {6}};
         void* paths = xar_alloc(0, sizeof path, 1);
         xar_append(&paths, 1, &path);
         // The move refers to the paths' array by its pointer, so that array has to live until the
         // call has been made. Both are the caller's and are freed after it, the stub leaving them
         // alone.
         ZelExplodeMove move{static_cast<ZelAsmcomppath*>(paths), {1, {{0, 0, 0}, {1, 0, 0}}, 2.5}};
         void* moves = xar_alloc(0, sizeof move, 1);
         xar_append(&moves, 1, &move);
         ZelModelitem state{};
         const int r = ZelExpldstateCreate_clnt(4, u"ex", moves, &state);
         *o = peer_ints({state.type, state.id, static_cast<int>(state.owner)});
         xar_free(&paths);
         xar_free(&moves);
         return r;
       },
       -4, "8,9,10", "handle, wstr, tagged(xdr_ZelExpldMove)",
       [] {
         return std::string(R"([4, "ex", [[[[3, 1, [6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]], [1, [0, 0, 0], [1, 0, 0], 2.5]]]])");
       }},
      {6614, "enum, wstr, pnt3", R"([-4, "2X", [1.5, 2.5, 3.5]])",
       [](std::string* o) {
         const ZelModelitem tolerance{5, 6, 7};
         char16_t* text = nullptr;
         double at[3] = {};
         const int r = ZelGtolTopTextAndPositionGet_clnt(&tolerance, &text, at);
         *o = peer_ints({text[0], text[1], text[2], static_cast<int>(at[2] * 10)});
         freemem(text);
         return r;
       },
       -4, "50,88,0,35", "pointer(item)", [] { return std::string("[[5, 6, 7]]"); }},
      // a surface's appearance whole, an image's pixels counted by their
      // reply, a snapshot constraint whose handles the caller's record holds
      {6654, "enum, xdr_ZelAppearance", R"([0, [1, 2, 3, 4, 5, [6, 7, 8], [9, 10, 11], 12, "a", "", "", "d"]])",
       [](std::string* o) {
         ZelAppearance looks{};
         const int r = ZelSurfaceAppearancepropsGet_clnt(nullptr, &looks);
         *o = peer_ints({static_cast<int>(looks.values[4]), static_cast<int>(looks.reflection), looks.names[0][0],
                         looks.names[3][0]});
         return r;
       },
       0, "5,12,97,100", "pointer(item)", [] { return std::string("[null]"); }},
      {6695, "enum, counted(int)", "[-4, [255, 65280]]",
       [](std::string* o) {
         int32_t* pixels = nullptr;
         const int r = ZelImageRgbsGet_clnt(6, &pixels);
         *o = peer_ints({pixels[0], pixels[1]});
         freemem(pixels);
         return r;
       },
       -4, "255,65280", "handle", [] { return std::string("[6]"); }},
      {6345, "enum", "[0]",
       [](std::string*) {
         uint32_t handles[] = {3, 4};
         void* refs = xar_alloc(0, sizeof(uint32_t), 1);
         xar_append(&refs, 2, handles);
         // The constraint takes the pointer of the handles' array and does not own it. The array
         // is freed below, once the call is over.
         const ZelSnapshotConstraint constraint = {2, static_cast<uint32_t*>(refs), 1.5, {1, 0}};
         const int r = ZelSnapshotConstraintAdd_clnt(u"s1", &constraint);
         xar_free(&refs);
         return r;
       },
       0, "", "wtext[32], xdr_ZelSnapshotConstraint", [] { return std::string(R"(["s1", [2, [3, 4], 1.5, 1, 0]])"); }},
      // a text outline: an array of point lists, both levels the caller's
      {6465, "enum, array(xdr_ZelPoint3dArray)", "[-4, [[[[1, 2, 3]]], [[[4, 5, 6], [7, 8, 9]]]]]",
       [](std::string* o) {
         void* outline = nullptr;
         const int r = ZelGraphicentityTextOutlineGet_clnt(5, &outline);
         auto** lists = static_cast<void**>(outline);
         *o = peer_ints({xar_count(&outline), xar_count(&lists[0]), xar_count(&lists[1]),
                         static_cast<int>(static_cast<double(*)[3]>(lists[1])[1][2])});
         // Each list of points is an array of its own, and the outline holds just their pointers.
         // They are freed in this loop before the outline itself goes.
         for (int i = 0; i < xar_count(&outline); ++i) xar_free(&lists[i]);
         xar_free(&outline);
         return r;
       },
       -4, "2,1,2,9", "handle", [] { return std::string("[5]"); }},
      // a feature created with options: its error list handed over whatever
      // the status; a feature's zones as arrays of four-point records
      {6435, "enum, item, xdr_ZelFeatureErrors", "[-4, [917, 30, 4], [2, [[5, 1, 2], [6, 3, 4]]]]",
       [](std::string* o) {
         ZelModelitem feature{};
         ZelFeatureErrors errors{};
         const int32_t one = 1;
         void* options = xar_alloc(0, sizeof(int32_t), 1);
         xar_append(&options, 1, &one);
         const int r = ZelFeatureWithoptionsCreate_clnt(4, 6, options, 0, &feature, &errors);
         *o = peer_ints({feature.id, errors.count, errors.items[1].id, errors.items[1].level});
         xar_free(&options);
         // xar_free wants the address of a void pointer, so the typed member is copied first. The
         // list belongs to the caller even though the creation answered -4.
         void* items = errors.items;
         xar_free(&items);
         return r;
       },
       -4, "30,2,6,4", "handle, handle, array(enum), int", [] { return std::string("[4, 6, [1], 0]"); }},
      {6563, "enum, array(xdr_ZelPoint3dQuad), array(int)",
       "[0, [[[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, 11, 12.5]]], [8, 9]]",
       [](std::string* o) {
         void* zones = nullptr;
         void* ints = nullptr;
         const int r = ZelFeatureZoneGet_clnt(nullptr, &zones, &ints);
         const auto* z = static_cast<const double(*)[4][3]>(zones);
         *o = peer_ints({xar_count(&zones), static_cast<int>(z[0][3][2] * 10), static_cast<const int32_t*>(ints)[1]});
         xar_free(&zones);
         xar_free(&ints);
         return r;
       },
       0, "1,125,9", "pointer(item)", [] { return std::string("[null]"); }},
      // facets, sections and cross sections: a visit registering its action,
      // entities counted by a later argument, an offset cross section's
      // segments and four points
      {5902, "enum", "[0]",
       [](std::string*) {
         const ZelModelitem set{77, 3, 9};
         return ZelFacetsetFacetVisit_clnt(&set, table_fn(), nullptr, &word);
       },
       0, "", "item, int, int, handle",
       [] { return "[[77, 3, 9], " + std::to_string(counted_slot(table_fn(), &word)) + ", -1, 0]"; }},
      {6300, "enum, int", "[-4, 77]",
       [](std::string* o) {
         // Three entities stand in the array but the count given is 2. The request must therefore
         // hold 21 and 22 and nothing of the 23.
         const uint32_t entities[] = {21, 22, 23};
         int32_t id = 0;
         const int r = ZelSectionConstraintCreate_clnt(4, entities, 2, 5, &id);
         *o = peer_ints({id});
         return r;
       },
       -4, "77", "handle, counted(handle, n=3), int, enum", [] { return std::string("[4, [21, 22], 2, 5]"); }},
      {6586, "enum, array(xdr_ZelOffsetXsecSegment), xdr_ZelPoint3dQuad, enum, enum",
       "[0, [[1, [0.5, 1], [2, 3]]], [[0, 0, 0], [1, 0, 0], [1, 1, 5], [0, 1, 0]], 6, 7]",
       [](std::string* o) {
         // A local layout of 32 wide units and an owner is enough, since the stub takes the cross
         // section by address. The members have to keep this order and size, as the record is read
         // from the raw memory.
         const struct {
           char16_t name[32];
           uint32_t owner;
         } xsec = {u"A-A", 8};
         ZelOffsetXsecSegment* segments = nullptr;
         double quad[4][3] = {};
         int32_t kinds[2] = {};
         const int r = ZelOffsetXsecGet_clnt(&xsec, 5, &segments, quad, &kinds[0], &kinds[1]);
         *o = peer_ints({segments[0].type, static_cast<int>(segments[0].end[1]), static_cast<int>(quad[2][2]),
                         kinds[0], kinds[1]});
         xar_free(reinterpret_cast<void**>(&segments));
         return r;
       },
       0, "1,3,5,6,7", "pointer(xdr_ZelXsec), handle", [] { return std::string(R"([["A-A", 8], 5])"); }},
      // the newest functions: the union frame, an input buffer read to its
      // terminator, no parameters, a registration with data, an optional
      // output, an array freed, records by value and copied out, a pointer
      // array, a blocking call and the plot-driver context
      {2800, "enum", "[-4]",
       [](std::string*) {
         const int32_t one[] = {3, 4};
         void* ids = xar_alloc(0, sizeof(int32_t), 1);
         xar_append(&ids, 2, one);
         const int r = ZelVktMarkAsOutOfDate_clnt(8, ids);
         xar_free(&ids);
         return r;
       },
       -4, "", "handle, array(int)", [] { return std::string("[8, [3, 4]]"); }},
      {2801, "enum", "[0]", [](std::string*) { return ZelVktRelink_clnt(8, 2, u"new.asm"); }, 0, "",
       "handle, int, wtext[260]", [] { return std::string(R"([8, 2, "new.asm"])"); }},
      {6768, "enum", "[-4]", [](std::string*) { return ZelUIExposedRefresh_clnt(); }, -4, "", "none",
       [] { return std::string("[]"); }},
      {6801, "enum", "[0]", [](std::string*) { return ZelTKUIActionSet_clnt("dlg", "pb", 2, table_fn(), &data); }, 0,
       "", "cstr, cstr, enum, int, handle",
       [] { return R"(["dlg", "pb", 2, )" + std::to_string(counted_slot(table_fn(), &data)) + ", 0]"; }},
      {6717, "enum, double, double, enum, vector(double, 6)", "[0, 1.5, 9.5, 3, [1, 2, 3, 4, 5, 6]]",
       [](std::string* o) {
         double first = 0, six[6] = {};
         int32_t kind = -1;
         // The second output is passed as null. The reply still holds its 9.5, which must be read
         // over so that the kind 3 and the six numbers after it come out right.
         const int r = ZelFitClearanceCompute_clnt(1, 2, 3, 4, 5, 6, 7, &first, nullptr, &kind, six);
         *o = peer_ints({static_cast<int>(first * 10), kind, static_cast<int>(six[5])});
         return r;
       },
       0, "15,3,6", "handle, enum, handle, enum, enum, handle, enum", [] { return std::string("[1, 2, 3, 4, 5, 6, 7]"); }},
      {6707, "enum", "[0]",
       [](std::string*) {
         const uint32_t ids[] = {5, 6};
         void* images = xar_alloc(0, sizeof(uint32_t), 1);
         xar_append(&images, 2, ids);
         // The array is handed over here; the stub frees it after the call, so the row must not
         // touch it again.
         return ZelImageZelarrayFree_clnt(images);
       },
       0, "", "array(handle)", [] { return std::string("[[5, 6]]"); }},
      {6835, "enum", "[0]",
       [](std::string*) { return ZelTKUIDrawArc_clnt("dlg", "da", ZelTKUIArc{{1, 2, 3, 4}, {5, 6}, {7, 8}}); }, 0, "",
       "cstr, cstr, xdr_ZelTKUIRect, int, int, int, int",
       [] { return std::string(R"(["dlg", "da", [1, 2, 3, 4], 5, 6, 7, 8])"); }},
      {7020, "enum, xdr_ZelColor", "[0, [1, 7]]",
       [](std::string* o) {
         ZelColor color{-1, {-1}};
         const int r = ZelElementEcadAreaZelColorGet_clnt(4, &color);
         *o = peer_ints({color.method, color.value.index});
         return r;
       },
       0, "1,7", "handle", [] { return std::string("[4]"); }},
      {6817, "enum", "[0]",
       [](std::string*) {
         static ZelTKUICell setting{};
         setting.row = 3;
         setting.value.type = 1;
         setting.value.value.i_val = 42;
         void* list = xar_alloc(0, sizeof(void*), 1);
         // The list holds pointers to cells and not the cells themselves, so the element appended
         // is the address. Freeing the list afterwards does not touch the cell, which is static.
         void* slot = &setting;
         xar_append(&list, 1, &slot);
         const int r = ZelTKUIColumnIndexModify_internal_clnt("dlg", "tbl", 2, list);
         xar_free(&list);
         return r;
       },
       0, "", "cstr, cstr, int, ptrs({int, xdr_ZelTKUIValue, int})",
       [] { return std::string(R"(["dlg", "tbl", 2, [[3, [1, 42], 0]]])"); }},
      {7131, "enum, wtext[260]", R"([0, "/w/a.prt"])",
       [](std::string* o) {
         char16_t path[260] = {};
         const int r = ZelFileMdlnameOpen_clnt(u"a.prt", u"/w", nullptr, nullptr, u"", u"t", path);
         *o = peer_ints({path[1], blocking_call_value()});
         return r;
       },
       0, "119,0", "wstr, wstr, array(wtext[260]), array(wtext[32]), wstr, wstr",
       [] { return std::string(R"(["a.prt", "/w", null, null, "", "t"])"); }},
      {6754, "enum", "[-4]",
       [](std::string* o) {
         const int r = ZelPlotdriverExecute_clnt(u"hpgl", 41);
         *o = peer_ints({plot_driver_data() == nullptr ? 0 : 1});
         return r;
       },
       -4, "0", "wstr, handle", [] { return std::string(R"(["hpgl", 41])"); }},
      // records derived from rows: a command value behind its presence
      // flag, a family instance and table item copied whole, an optional
      // simplified representation's data
      {6616, "enum, enum", "[-4, 1]",
       [](std::string* o) {
         // A command value of type 3 carries a double and two ints. All of them go into the
         // request behind the flag that says the value is present.
         ZelMenuItemId value{};
         value.type = 3;
         value.value.d_val = 1.5;
         value.first = 7;
         value.second = 8;
         int32_t state = -1;
         const int r = ZelCmdChkbuttonValueGet_clnt(&value, &state);
         *o = peer_ints({state});
         return r;
       },
       -4, "1", "pointer(xdr_ZelMenuItemId)", [] { return std::string("[[3, 1.5, 7, 8]]"); }},
      {6438, "enum, enum", "[0, 1]",
       [](std::string* o) {
         ZelFaminstance instance{};
         // sizeof of the wide literal counts its terminator, so the copy brings it along; the rest
         // of the name is already zero.
         std::memcpy(instance.name, u"FAM_A", sizeof u"FAM_A");
         instance.owner = {1, 2, 3};
         ZelFamtableItem column{};
         column.type = 4;
         std::memcpy(column.name, u"D", sizeof u"D");
         column.owner = 6;
         int32_t is_default = -1;
         const int r = ZelFaminstanceFamtableItemIsDefault_clnt(&instance, &column, &is_default);
         *o = peer_ints({is_default});
         return r;
       },
       0, "1", "xdr_ZelFaminstance, xdr_ZelFamtableItem",
       [] { return std::string(R"([["FAM_A", [1, 2, 3]], [4, "D", 6]])"); }},
      {6623, "enum, handle", "[0, 55]",
       [](std::string* o) {
         ZelSimprepdata rep{};
         std::memcpy(rep.name, u"REP1", sizeof u"REP1");
         rep.flag_a = 2;
         rep.flag_b = 3;
         int32_t model = -1;
         const int r = ZelMdlRepresentationLoad_clnt(u"top.asm", 1, u"light", &rep, &model);
         *o = peer_ints({model});
         return r;
       },
       0, "55", "wstr, enum, wstr, pointer(xdr_ZelSimprepdata)",
       [] { return std::string(R"(["top.asm", 1, "light", ["REP1", 2, 3, 0]])"); }},
      {7150, "enum", "[0]",
       [](std::string*) {
         static const int32_t ids[] = {3, 4};
         // The count is passed by address while the ids are a plain array. The pointer 9 stands
         // for a handle and is sent as a number, never read through.
         static const int32_t count = 2;
         return ZelOutputFileMdlnameWrite_clnt(8, u"box.prt", 28, ids, &count, reinterpret_cast<const void*>(9), 10);
       },
       0, "", "xdr_ZelOutputFileMdlnameWrite_in", [] { return std::string(R"([[8, "box.prt", 28, [3, 4], 2, 9, 10]])"); }},
      {7266, "enum, array(item)", "[0, [[1, 7, 8], [1, 9, 10]]]",
       [](std::string* o) {
         void* found = nullptr;
         const int r = ZelCableLocationsOnSegEndGet_clnt(ZelModelitem{2, 3, 4}, &found);
         const auto* items = static_cast<const ZelModelitem*>(found);
         *o = found == nullptr ? "" : peer_ints({xar_count(&found), items[1].id, static_cast<int>(items[1].owner)});
         xar_free(&found);
         return r;
       },
       0, "2,9,10", "item", [] { return std::string("[[2, 3, 4]]"); }},
  };
  run_table_calls(calls);
}

// The release-gated records at an older release than the client's own, end
// to end: the children as one optional handle, no save flag, no pane
// resources, the layer items as an extensible array.
TEST_F(StandInSession, GatedRecordsTravelInTheirOlderForms) {
  ASSERT_EQ(started_, 1);
  // The setter returns the release that was in force. Record layouts follow this number, for the
  // stubs and for the oracle alike, since run_table_calls passes it on, so it has to be changed
  // before the table runs.
  const int own = set_cur_frnpgm_version(292008000);
  const std::vector<TableCall> calls = {
      {6239, "enum, pointer(handle), int", "[0, 7, 1]",
       [](std::string* o) {
         uint32_t* children = nullptr;
         int32_t count = 0;
         const int r = ZelDrawingViewChildrenGet_clnt(3, 4, &children, &count);
         *o = peer_ints({count, static_cast<int>(children[0])});
         // In this older form the child is a single handle behind a pointer and no extensible
         // array. It is therefore released by running the result record of 6239 over the free
         // stream, and while the older release is still set, since that decides the layout.
         ZelDrawingViewChildrenGet_out record{0, children, count};
         api_result_dispatch(zel_xdr_free_stream(), &record, 6239);
         return r;
       },
       0, "1,7", "handle, handle", [] { return std::string("[3, 4]"); }},
      {6320, "enum", "[-5]",
       [](std::string*) {
         const ZelModelitem table{5, 6, 7};
         return ZelDwgtableSave_clnt(&table, u"/t/table.csv", 2, 1);
       },
       -5, "", "item, wtext[260], enum", [] { return std::string(R"([[5, 6, 7], "/t/table.csv", 2])"); }},
      {6327, "enum", "[0]", [](std::string*) { return ZelNavigatorpanePHolderAdd_clnt("holder", nullptr, "grid"); },
       0, "", "charbuf[32], cstr, cstr", [] { return std::string(R"(["holder", null, "grid"])"); }},
      {6507, "enum, array(xdr_ZelLayerItem), int", "[0, [[4, 41, [0, 9]]], 1]",
       [](std::string* o) {
         ZelLayerItem* items = nullptr;
         int32_t count = 0;
         const int r = ZelLayerItemsPopulate_clnt(nullptr, &items, &count);
         *o = peer_ints({count, items[0].id, static_cast<int>(items[0].owner.who.handle)});
         // The counterpart of the freemem in the newer form: here the items are an extensible
         // array, whose block begins before the pointer that the caller holds.
         xar_free(reinterpret_cast<void**>(&items));
         return r;
       },
       0, "1,41,9", "pointer(item)", [] { return std::string("[null]"); }},
  };
  run_table_calls(calls);
  // Must come after the table has run, because the requests are packed by the oracle at the end of
  // it and need the older release too.
  set_cur_frnpgm_version(own);
}

namespace {

// What the plot driver's line function was given.
struct PlotLine {
  // The start values differ from what the callback brings: a null context, pen -1 and no calls. A
  // function that is never called leaves them standing.
  void* context = nullptr;
  double from[3] = {};
  double to[3] = {};
  int32_t pen = -1;
  int calls = 0;
};
PlotLine g_plot_line;
int32_t plot_line(void* context, const double* from, const double* to, int32_t pen) {
  // The points are copied, because the pointers given to a callback need not stay valid once it
  // has returned. The test looks at them after the whole plot is over.
  g_plot_line.context = context;
  std::copy(from, from + 3, g_plot_line.from);
  std::copy(to, to + 3, g_plot_line.to);
  g_plot_line.pen = pen;
  ++g_plot_line.calls;
  return 6;
}

}  // namespace

// The plot driver's line function registers without data; while the plot
// runs the session calls it back (266) and it receives the plot's context
// first; the carried plot clears the context.
TEST_F(StandInSession, PlotDriverDrawsWithItsContext) {
  ASSERT_EQ(started_, 1);
  void* const line = reinterpret_cast<void*>(&plot_line);
  // One reply for the registration 6757 and one for the plot 6754, status 0 and -4. The plot has
  // to clear its context although it ends with an error.
  const std::vector<std::string> reply = byte_oracle({{"enum", "[0]"}, {"enum", "[-4]"}}, get_cur_frnpgm_version());
  const std::string bytes = files_->file("session/plot-bytes");
  zvt::FileText(bytes) << "6757 " << reply[0] << "\n6754 " << reply[1] << "\n";
  set_knobs("bytes=" + bytes);
  g_plot_line = PlotLine{};
  size_t before = read_session("report").size();
  ASSERT_EQ(ZelPlotdriverLinefunctionSet_clnt(u"hpgl", line), 0);
  // The function is registered without data, so the search is for a null one. The slot is needed
  // both for the expected request and for the callback that the session sends; at the end the
  // references to it are released until none is left.
  const int slot = counted_slot(line, nullptr);
  ASSERT_GE(slot, 0);
  std::vector<std::string> calls;
  for (const std::string& l : report_from(before))
    if (l.rfind("call ", 0) == 0) calls.push_back(call_body(l));
  // Three records in one run of the oracle: args[0] is the registration's request, args[1] the
  // arguments of callback 266 and args[2] the plot's request. They can be packed only now, because
  // the first contains the slot.
  const std::vector<std::string> args =
      byte_oracle({{"wstr, int", R"(["hpgl", )" + std::to_string(slot) + "]"},
                   {"pnt3, pnt3, int", "[[1.5, 2.5, 3.5], [4.5, 5.5, 6.5], 7]"},
                   {"wstr, handle", R"(["hpgl", 41])"}},
                  get_cur_frnpgm_version());
  EXPECT_EQ(calls, std::vector<std::string>{args[0]});
  const std::string callbacks = files_->file("session/plot-callbacks");
  zvt::FileText(callbacks) << "266 " << slot << " " << args[1] << "\n";
  // Both files are named together, since new knobs replace the old ones. Without the byte file the
  // plot would not get its -4.
  set_knobs("bytes=" + bytes + "\ncallbacks=" + callbacks);
  before = read_session("report").size();
  EXPECT_EQ(ZelPlotdriverExecute_clnt(u"hpgl", 41), -4);
  calls.clear();
  for (const std::string& l : report_from(before))
    if (l.rfind("call ", 0) == 0) calls.push_back(call_body(l));
  EXPECT_EQ(calls, std::vector<std::string>{args[2]});
  EXPECT_EQ(g_plot_line.calls, 1);
  // The handle 41 given to the plot is what the line function receives as its first argument,
  // though nothing was registered as data and the callback's own record does not contain it.
  EXPECT_EQ(g_plot_line.context, reinterpret_cast<void*>(uintptr_t{41}));
  EXPECT_EQ(std::vector<double>(g_plot_line.to, g_plot_line.to + 3), std::vector<double>({4.5, 5.5, 6.5}));
  EXPECT_EQ(g_plot_line.pen, 7);
  EXPECT_EQ(plot_driver_data(), nullptr);
  set_knobs("");
  while (callback_registry_use_count(slot) > 0) callback_registry_release(slot);
}

// Each sequence's replies become the session's byte file; its calls must
// reach the session as the oracle's bytes of its requests, in order.
void StandInSession::run_sequences(const std::vector<CallSequence>& cases) {
  for (const CallSequence& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> records;
    for (const auto& r : c.replies) records.push_back(r.second);
    const std::vector<std::string> reply = byte_oracle(records, get_cur_frnpgm_version());
    std::string file;
    // The byte file holds each listed function once. A sequence without replies, such as the
    // refused check-out, gives an empty file.
    for (size_t k = 0; k < c.replies.size(); ++k) file += std::to_string(c.replies[k].first) + " " + reply[k] + "\n";
    const std::string path = files_->file("session/sequence-bytes");
    zvt::FileText(path) << file;
    set_knobs("bytes=" + path);
    const size_t before = read_session("report").size();
    std::string outputs;
    EXPECT_EQ(c.call(&outputs), c.want);
    EXPECT_EQ(outputs, c.want_outputs);
    // Cleared before the requests are compared, because the ASSERT on their number may leave the
    // function and the next test should not find this byte file still in force.
    set_knobs("");
    std::vector<std::pair<std::string, std::string>> requests;
    for (const auto& r : c.requests) requests.push_back(r.second);
    const std::vector<std::string> want = byte_oracle(requests, get_cur_frnpgm_version());
    std::vector<std::string> lines;
    for (const std::string& line : report_from(before))
      if (line.rfind("call ", 0) == 0) lines.push_back(line);
    // Guards the indexing in the loop below and at the same time checks the sequences that must
    // send nothing, whose list of requests is empty.
    ASSERT_EQ(lines.size(), c.requests.size());
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(call_function(lines[k]), c.requests[k].first) << k;
      EXPECT_EQ(call_body(lines[k]), want[k]) << k;
    }
  }
}

// The message lookup and a row that registers its message file first, through
// the stand-in session in byte mode: every call in its order, each request
// the oracle's bytes.
TEST_F(StandInSession, MessageLookupRegistersTheFileWithTheSession) {
  ASSERT_EQ(started_, 1);
  run_sequences({
      {"known key",
       {{200, {"xdr_msg_find_out", R"([7, "%0w %1d"])"}}},
       [](std::string* o) {
         // The sixth argument type is set to 9 beforehand and comes back as 0: the lookup clears
         // the table and does not just write the arguments it found. "%0w %1d" gives a count of 2
         // with the types 3 and 1.
         zel_msg_arg_table t{};
         t.args[5].type = 9;
         const int r = msg_find(u"menus.txt", "menu_title", &t);
         *o = peer_ints({t.count, t.args[0].type, t.args[1].type, t.args[5].type});
         return r;
       },
       0, "2,3,1,0", {{200, {"string", R"(["menu_title"])"}}}},
      {"unknown key: the file registered, still unknown",
       {{200, {"xdr_msg_find_out", "[0]"}}, {215, {"int", "[0]"}}},
       [](std::string*) {
         // The first lookup answers 0, so the file is registered with 215 and the key is looked up
         // again. The single reply for 200 serves both lookups, the second fails too and the
         // result is -28.
         zel_msg_arg_table t{};
         return msg_find(u"menus.txt", "menu_title", &t);
       },
       -28, "",
       {{200, {"string", R"(["menu_title"])"}},
        {215, {"wstr, int, xdr_ZelAnnotationReference", R"(["menus.txt", 0, [0, 0]])"}},
        {200, {"string", R"(["menu_title"])"}}}},
      {"menu row: its file registered already, then its call",
       {{215, {"int", "[105]"}}, {1487, {"enum", "[0]"}}},
       [](std::string*) { return ZelMenubarMenuAdd_clnt("File", "Tools", "help", 1, u"menu.txt"); }, 0, "",
       {{215, {"wstr, int, xdr_ZelAnnotationReference", R"(["menu.txt", 0, [0, 0]])"}},
        {1487, {"xdr_ZelMenubarMenuAdd_in", R"(["File", "Tools", "help", 1, "menu.txt"])"}}}},
      {"command designated: its file registered now, then its call",
       {{215, {"int", "[0]"}}, {2576, {"enum", "[-4]"}}},
       [](std::string*) { return ZelCmdDesignate_clnt(4, "label", "help", "desc", u"cmd.txt"); }, -4, "",
       {{215, {"wstr, int, xdr_ZelAnnotationReference", R"(["cmd.txt", 0, [0, 0]])"}},
        {2576, {"handle, xdr_char_str_transcode, xdr_char_str_transcode, xdr_char_str_transcode, wtext",
                R"([4, ["label"], ["help"], ["desc"], "cmd.txt"])"}}}},
      {"radio group designated: its file known already, then its call with the text arrays",
       {{215, {"int", "[105]"}}, {6618, {"enum", "[-3]"}}},
       [](std::string*) {
         // Elements of 32 and 81 bytes, the sizes of the records sent. xar_append copies a whole
         // element, so the local buffers below need the full sizes and not just room for their
         // texts.
         void* names = xar_alloc(0, 32, 1);
         void* labels = xar_alloc(0, 81, 1);
         char name[32] = "opt_a";
         char label[81] = "Option A";
         xar_append(&names, 1, name);
         xar_append(&labels, 1, label);
         // The labels' array is passed in two places and null in the last one. The request must
         // then hold the same text twice and a null array, and the arrays stay the caller's to
         // free.
         const int r = ZelCmdRadiogrpDesignate_clnt(4, 1, names, labels, labels, nullptr, "radio_cmd", u"radio.txt");
         xar_free(&names);
         xar_free(&labels);
         return r;
       },
       -3, "",
       {{215, {"wstr, int, xdr_ZelAnnotationReference", R"(["radio.txt", 0, [0, 0]])"}},
        {6618, {"handle, int, array(charbuf[32]), array(charbuf[81]), array(charbuf[81]), array(charbuf[81]), cstr, wstr",
                R"([4, 1, ["opt_a"], ["Option A"], ["Option A"], null, "radio_cmd", "radio.txt"])"}}}},
      {"command icon: loaded here, sent with the resource directory",
       {{2577, {"enum", "[0]"}}},
       [](std::string*) { return ZelCmdIconSet_clnt(4, "icon.png"); }, 0, "",
       {{2577, {"handle, xdr_char_str_transcode, [>252002450: wchar[260]]", icon_values("icon.png")}}}},
  });
}

// One public entry of each group that has entries reaches the session
// through its stub: the request the oracle packs, the reply's status and
// outputs handed back.
TEST_F(StandInSession, OneEntryOfEachGroupReachesTheSession) {
  ASSERT_EQ(started_, 1);
  run_sequences({
      {"group 1: a blocking regeneration", {{613, {"enum", "[-4]"}}},
       [](std::string*) { return ZelSolidRegenerate(5, 2); }, -4, "", {{613, {"handle, enum", "[5, 2]"}}}},
      {"group 2: a section's hatch erased", {{7106, {"enum", "[-4]"}}},
       [](std::string*) {
         // The section is passed by address and sent behind a pointer record of its name and
         // owner. The name is copied with its terminator into zeroed memory.
         ZelNamedOwner xsec{};
         std::memcpy(xsec.name, u"S1", sizeof u"S1");
         xsec.owner = 5;
         return ZelXsecCompXhatchErase(&xsec, 2, 3);
       },
       -4, "", {{7106, {"pointer({wtext[32], handle}), int, handle", R"([["S1", 5], 2, 3])"}}}},
      {"group 3: a drawing's dimensions cleaned up", {{7177, {"enum", "[0]"}}},
       [](std::string*) { return ZelDrawingDimensionsCleanup(6, 7); }, 0, "", {{7177, {"handle, handle", "[6, 7]"}}}},
      {"group 4: a drawing's current solid", {{2996, {"enum", "[0]"}}},
       [](std::string*) { return ZelDrawingCurrentsolidSet(3, 4); }, 0, "", {{2996, {"handle, handle", "[3, 4]"}}}},
      {"group 5: the session's language", {{1287, {"int", "[3]"}}}, [](std::string*) { return zel_get_language(); }, 3,
       "", {{1287, {"", ""}}}},
      {"group 6: a naked window hidden", {{6023, {"enum", "[-4]"}}},
       [](std::string*) { return ZelUINakedwindowHide("dlg", "win"); }, -4, "",
       {{6023, {"cstr, cstr", R"(["dlg", "win"])"}}}},
      {"group 7: a dialog attached", {{3948, {"enum", "[0]"}}}, [](std::string*) { return ZelUIDialogAttachTop("dlg"); },
       0, "", {{3948, {"cstr", R"(["dlg"])"}}}},
      {"group 8: a button's position", {{4546, {"enum, int, int", "[0, 12, 34]"}}},
       [](std::string* o) {
         int32_t x = -1, y = -1;
         const int r = ZelUIPushbuttonPositionGet("dlg", "ok", &x, &y);
         *o = peer_ints({x, y});
         return r;
       },
       0, "12,34", {{4546, {"cstr, cstr", R"(["dlg", "ok"])"}}}},
  });
}

// The local decisions of the object areas, through the stand-in session: the
// check-out's name test follows the version code the session gave at its
// start, the curve evaluator asks the curve's type before a derivative, and
// a solid of a session from version code 180000 comes back as its handle.
TEST_F(StandInSession, LocalDecisionsFollowTheSessionsAnswers) {
  ASSERT_EQ(started_, 1);
  ASSERT_GE(version_info_code(), 231999391) << "the stand-in announces a session that takes long entries";
  // 40 units per name, of which 32 are filled next, so the zeros after them end the text. Static
  // storage lets the lambdas below use the names without capturing them.
  static char16_t names[1][40] = {};
  std::fill_n(names[0], 32, u'A');
  static const int32_t ids[1] = {5};
  // Shared by the rows as point, first and second derivative. Each row reads just the part that
  // its own call asked for, so what an earlier row left does not disturb it.
  static double pts[3][3] = {};
  const char* const checkout = "enum, wtext[32], int, counted(wtext[40], n=3), int, [if 5=1: counted(int, n=3)], int";
  const std::string entry = "[1, \"Model\", 1, [\"" + std::string(32, 'A') + "\"], 1, [5], 0]";
  const char* const points = "pnt3, pnt3, pnt3, enum [4, 1, 2, 3]";
  run_sequences({
      {"check-out of a 32-character entry: sent to this session",
       {{1454, {"enum", "[-4]"}}},
       [](std::string*) { return ZelObjModelsCheckOut_clnt(1, u"Model", 1, names, ids, 0); }, -4, "",
       {{1454, {checkout, entry}}}},
      {"a point alone: the evaluation only",
       {{551, {points, "[[1, 2, 3], [4, 5, 6], [7, 8, 9], 0]"}}},
       [](std::string* o) {
         // Without a derivative there is no question about the curve's type: 551 is the one call
         // made. The derivatives in the reply have no place to go and are passed over, and the
         // point's third number, 3, is the output.
         const int r = ZelCurveXyzdataEval_clnt(7, 0.5, pts[0], nullptr, nullptr);
         *o = peer_ints({static_cast<int>(pts[0][2])});
         return r;
       },
       0, "3", {{551, {"handle, double", "[7, 0.5]"}}}},
      {"a derivative on a curve of type 41: the type query, then -9",
       {{554, {"enum, enum [2, 1]", "[41, 0]"}}},
       [](std::string*) { return ZelCurveXyzdataEval_clnt(7, 0.5, pts[0], pts[1], nullptr); }, ZEL_TK_NOT_IMPLEMENTED,
       "", {{554, {"handle", "[7]"}}}},
      {"a derivative on another curve: the type query, then the evaluation",
       {{554, {"enum, enum [2, 1]", "[2, 0]"}}, {551, {points, "[[1, 2, 3], [4, 5, 6], [7, 8, 9], -4]"}}},
       [](std::string* o) {
         // Here the point is null and just the second derivative is wanted. The type 2 lets the
         // evaluation go on; its status -4 is passed on, and the 7 of the third vector still
         // arrives.
         const int r = ZelCurveXyzdataEval_clnt(7, 0.25, nullptr, nullptr, pts[2]);
         *o = peer_ints({static_cast<int>(pts[2][0])});
         return r;
       },
       -4, "7", {{554, {"handle", "[7]"}}, {551, {"handle, double", "[7, 0.25]"}}}},
      {"a solid of this session: its handle from the reply, no lookup",
       {{608, {"handle, enum", "[77, 0]"}}},
       [](std::string* o) {
         // The handle 77 stands in the reply itself, so 608 is the one request expected. A further
         // call to look the solid up by name would make the number of requests wrong.
         uint32_t solid = 0;
         const int r = ZelSolidInit_clnt(u"BOLT", 2, &solid);
         *o = peer_ints({static_cast<int>(solid)});
         return r;
       },
       0, "77", {{608, {"name, enum", R"(["BOLT", 2])"}}}},
  });
  // an older session refuses the same entry here: nothing reaches it
  char version[64] = {}, build[64] = {};
  // Keeps the session's own version texts, because the next line replaces them for the whole
  // process.
  get_peer_version_text(version, build);
  // The code is the version times 10000000 plus the build: 21 and 1999370 give 211999370, which
  // lies below the 231999391 that a 32-character entry needs.
  parse_version_info("21", "1999370");
  run_sequences({{"check-out at version 211999370: -2, nothing sent", {},
                  [](std::string*) { return ZelObjModelsCheckOut_clnt(1, u"Model", 1, names, ids, 0); },
                  ZEL_TK_BAD_INPUTS, "", {}}});
  // Parsed again from the saved texts, so the tests that run after this one see the version that
  // the session announced.
  parse_version_info(version, build);
}
