// The hand-off entries and their stubs without a session to call: rejected
// parameters give -2 before any call is tried (a call would give -11), and a
// call that cannot be carried gives -11 and leaves every output as it was.
// Also the callback registries the stubs register functions in.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "intl/conv.h"
#include "testkit/capture.h"
#include "testkit/env.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelstubs/zel_client_setup.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_conn_table.h"
#include "testkit/tempdir.h"
#include "zelapi/zel_launcher_api.h"
#include "zelmarshal/zel_peer_version.h"
#include "zelstubs/zel_session_api.h"
#include "zelstubs/zel_session_start.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zel_gen_callbacks.h"
#include "scripted_peer.h"

namespace {

struct StubCase {
  const char* what;
  int expected;
  int (*run)(int* out, char16_t* name);  // out and name hold sentinels
};

const StubCase kStubCases[] = {
    {"load of a null path", ZEL_TK_BAD_INPUTS,
     [](int* out, char16_t*) { return ZelMdlLoad(nullptr, -1, 0, reinterpret_cast<ZelMdl*>(out)); }},
    {"name into a null buffer", ZEL_TK_BAD_INPUTS, [](int*, char16_t*) { return ZelMdlNameGet(7, nullptr); }},
    {"window for a null name", ZEL_TK_BAD_INPUTS,
     [](int* out, char16_t*) { return ZelObjectwindowCreate(nullptr, 2, out); }},
    {"window into a null address", ZEL_TK_BAD_INPUTS,
     [](int*, char16_t* name) { return ZelObjectwindowCreate(name, 2, nullptr); }},
    {"current window into a null address", ZEL_TK_BAD_INPUTS,
     [](int*, char16_t*) { return ZelWindowCurrentGet(nullptr); }},
    {"load", ZEL_TK_COMM_ERROR,
     [](int* out, char16_t* name) { return ZelMdlLoad(name, -1, 0, reinterpret_cast<ZelMdl*>(out)); }},
    {"window of a model", ZEL_TK_COMM_ERROR, [](int* out, char16_t*) { return ZelMdlWindowGet(7, out); }},
    {"name", ZEL_TK_COMM_ERROR, [](int*, char16_t* name) { return ZelMdlNameGet(7, name); }},
    {"type", ZEL_TK_COMM_ERROR, [](int* out, char16_t*) { return ZelMdlTypeGet(7, out); }},
    {"display", ZEL_TK_COMM_ERROR, [](int*, char16_t*) { return ZelMdlDisplay(7); }},
    {"object window", ZEL_TK_COMM_ERROR,
     [](int* out, char16_t* name) { return ZelObjectwindowCreate(name, 2, out); }},
    {"current window", ZEL_TK_COMM_ERROR, [](int* out, char16_t*) { return ZelWindowCurrentGet(out); }},
    {"set the current window", ZEL_TK_COMM_ERROR, [](int*, char16_t*) { return ZelWindowCurrentSet(3); }},
    {"activate", ZEL_TK_COMM_ERROR, [](int*, char16_t*) { return ZelWindowActivate(3); }},
    {"browser size", ZEL_TK_COMM_ERROR, [](int*, char16_t*) { return ZelWindowBrowserSizeSet(3, 99.0); }},
    {"show a URL", ZEL_TK_COMM_ERROR,
     [](int*, char16_t*) { return ZelWindowURLShow(3, u"https://example.org/"); }},
    {"the session's files", -1,
     [](int* out, char16_t* name) { return zeldev_pass_zeldevdat_info(name, name, name, name, out, out); }},
    {"the client's release", -1, [](int*, char16_t*) { return zeldev_pass_version_info(332013180); }},
    {"the session's port", -1,
     [](int* out, char16_t* name) { return get_zeld_port_info(reinterpret_cast<char*>(name), 8, out); }},
    {"the language", ZEL_TK_COMM_ERROR, [](int*, char16_t*) { return zel_get_language(); }},
    {"run mode into a null address", ZEL_TK_BAD_INPUTS, [](int*, char16_t*) { return ZelRunmodeGet(nullptr); }},
    {"run mode", ZEL_TK_COMM_ERROR, [](int* out, char16_t*) { return ZelRunmodeGet(out); }},
    {"unicode flag into a null address", ZEL_TK_BAD_INPUTS,
     [](int*, char16_t*) { return ZelToolkitUnicodeencodingIsEnabled(nullptr); }},
    {"encodings into a null list", ZEL_TK_BAD_INPUTS,
     [](int* out, char16_t*) { return ZelTK_AppUnicodeencoding_Set(1, out, out, nullptr); }},
    {"encodings", ZEL_TK_COMM_ERROR,
     [](int* out, char16_t* name) {
       return ZelTK_AppUnicodeencoding_Set(1, out, out, reinterpret_cast<char***>(name));
     }},
    {"word size", ZEL_TK_COMM_ERROR, [](int* out, char16_t*) { return ZelWordsizeSwap(32, out); }},
    {"display version", ZEL_TK_COMM_ERROR,
     [](int*, char16_t* name) { return ZelvoDisplayversionGet(reinterpret_cast<char**>(name)); }},
    {"resource path", ZEL_TK_COMM_ERROR,
     [](int*, char16_t*) { return ZelUIResourcepathStore(u"/opt/zel/text/resource"); }},
};

}  // namespace

TEST(HandoffStubs, RejectOrFailWithoutTouchingOutputs) {
  for (const StubCase& c : kStubCases) {
    SCOPED_TRACE(c.what);
    int out = kUntouched;
    char16_t name[ZEL_NAME_SIZE];
    for (char16_t& ch : name) ch = u'n';
    name[ZEL_NAME_SIZE - 1] = 0;
    const std::u16string before(name);
    EXPECT_EQ(c.run(&out, name), c.expected);
    EXPECT_EQ(out, kUntouched);
    EXPECT_EQ(std::u16string(name), before);
  }
}

// No connection is set up, or it is asynchronous: the client's own mode,
// without a call (a call would give -11).
TEST(HandoffStubs, UnicodeFlagAnsweredLocallyWithoutASession) {
  for (const int async : {0, 1}) {
    SCOPED_TRACE(async);
    set_rpc_entry_async_flag(0, async);
    int enabled = kUntouched;
    EXPECT_EQ(ZelToolkitUnicodeencodingIsEnabled(&enabled), ZEL_TK_NO_ERROR);
    EXPECT_EQ(enabled, 1);
  }
  set_rpc_entry_async_flag(0, 0);
}

// Legacy mode is for good: a process of its own.
TEST(HandoffStubs, UnicodeFlagFollowsLegacyMode) {
  btk_unicode_disable();
  int enabled = kUntouched;
  EXPECT_EQ(ZelToolkitUnicodeencodingIsEnabled(&enabled), ZEL_TK_NO_ERROR);
  EXPECT_EQ(enabled, 0);
}

namespace {

int registry_first(int) { return 1; }
int registry_second(int) { return 2; }
int registry_third(int) { return 3; }

void* fn_of(int (*f)(int)) { return reinterpret_cast<void*>(f); }

}  // namespace

// The only test of this program that registers: the tables start empty.
TEST(CallbackRegistry, CountedSlotsAreCountedFreedAndReused) {
  int data = 0;
  int a = -2;
  int b = -2;
  register_call_callback(fn_of(registry_first), &a, &data);
  register_call_callback(fn_of(registry_first), &b, &data);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(callback_registry_use_count(0), 2);
  int other_data = -2;
  register_call_callback(fn_of(registry_first), &other_data, nullptr);
  EXPECT_EQ(other_data, 1);  // other user data: an entry of its own
  int none = 0;
  register_call_callback(nullptr, &none, &data);
  EXPECT_EQ(none, -1);
  EXPECT_EQ(callback_registry_use_count(2), -1);  // nothing registered

  callback_registry_release(0);
  callback_registry_release(0);
  callback_registry_release(0);  // not below 0
  EXPECT_EQ(callback_registry_use_count(0), 0);
  EXPECT_EQ(callback_registry_function(0), fn_of(registry_first));  // kept until reused
  for (int outside : {-1, 2, 1 << 30}) callback_registry_release(outside);
  EXPECT_EQ(callback_registry_use_count(1), 1);
  EXPECT_EQ(callback_registry_function(-1), nullptr);
  EXPECT_EQ(callback_registry_function(2), nullptr);

  int reused = -2;
  register_call_callback(fn_of(registry_second), &reused, nullptr);
  EXPECT_EQ(reused, 0);
  EXPECT_EQ(callback_registry_function(0), fn_of(registry_second));
  EXPECT_EQ(callback_registry_use_count(0), 1);
}

TEST(CallbackRegistry, PersistentEntriesDifferInAnyField) {
  struct {
    void* fn;
    int use_count;
    intptr_t last_data;
  } rows[] = {
      {fn_of(registry_third), 0, 0},
      {fn_of(registry_third), 1, 0},  // the use count counts here
      {fn_of(registry_third), 0, 5},
      {fn_of(registry_second), 0, 0},
  };
  std::vector<int> indices;
  for (const auto& r : rows) {
    callback_registry_entry e = callback_registry_make(r.fn, nullptr);
    e.use_count = r.use_count;
    e.more_data[4] = r.last_data;
    indices.push_back(callback_registry_index(&e));
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3}));
  for (size_t i = 0; i < std::size(rows); ++i) {
    callback_registry_entry again = callback_registry_make(rows[i].fn, nullptr);
    again.use_count = rows[i].use_count;
    again.more_data[4] = rows[i].last_data;
    EXPECT_EQ(callback_registry_index(&again), indices[i]);
  }
  ASSERT_NE(callback_registry_persistent(3), nullptr);
  EXPECT_EQ(callback_registry_persistent(3)->function, fn_of(registry_second));
  EXPECT_EQ(callback_registry_persistent(4), nullptr);
}

TEST(HandoffText, NativeTextToWide) {
  // The destination holds twice the text's length plus 2 bytes.
  struct {
    const char* text;
    const char16_t* wide;  // null: the text does not convert
  } rows[] = {
      {"", u""},
      {"/models/bracket.prt", u"/models/bracket.prt"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", u"Gr\u00fc\u00dfe \u20ac"},
      {"bad \xFF end", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    std::vector<char16_t> wide(std::char_traits<char>::length(r.text) + 1, u'#');
    char16_t* got = ZelCharstringToWidestring(wide.data(), r.text);
    if (r.wide == nullptr) {
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_EQ(got, wide.data());
      EXPECT_EQ(std::u16string(wide.data()), r.wide);
    }
  }
  char16_t one[2] = {};
  EXPECT_EQ(ZelCharstringToWidestring(nullptr, "x"), nullptr);
  EXPECT_EQ(ZelCharstringToWidestring(one, nullptr), nullptr);
}

namespace {

void sync_count(void* data) { ++*static_cast<int*>(data); }

}  // namespace

TEST(SynchronizedExec, RunsAtOnceOrFailsWithoutASession) {
  int runs = 0;
  int status = -1;
  ASSERT_EQ(get_rpc_entry_async_flag(0), 0);
  EXPECT_EQ(zeldev_synchronized_exec(sync_count, &runs, &status), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(status, 0);

  // Asynchronous without a session: the request fails, the function stays
  // unrun and its entry is taken off again.
  set_rpc_entry_async_flag(0, 1);
  status = -1;
  EXPECT_EQ(zeldev_synchronized_exec(sync_count, &runs, &status), -2);
  set_rpc_entry_async_flag(0, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(status, 0);
  zvt::CaptureStd err(2);
  exec_sync_function();
  EXPECT_EQ(err.text(), "exec_sync_function: stack is empty\n");
  EXPECT_EQ(runs, 1);
}

namespace {

std::u16string start_wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

TEST(SessionStart, StopsAtTheFirstFailingStepWithoutASession) {
  // Without a session the asynchronous connection's text-encoding step
  // fails; the synchronous one answers it locally and stops at the release
  // check (-98: these majors are older than the client's). What came before the
  // failing step has taken effect, nothing after it has.
  struct {
    int async;
    const char* version;
    const char* build;
    int code;
    int status;
  } rows[] = {
      {0, "G-03x", "2012120", 172012120, -98},
      {1, "17.1", "12", 170000012, ZEL_TK_COMM_ERROR},
      {0, "16.0", "189647", 160189647, -98},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    set_frnpgm_ready(0);
    set_rpc_entry_async_flag(0, r.async);
    char first[] = "zelvo";
    char* arguments[] = {first};
    user_initialize_args args{1, arguments, const_cast<char*>(r.version), const_cast<char*>(r.build), 0};
    client_to_server_in16 request{};
    request.record = &args;
    client_to_server_out16* reply = user_initialize(&request);
    set_rpc_entry_async_flag(0, 0);
    ASSERT_NE(reply, nullptr);
    const auto* result = static_cast<const user_initialize_result*>(reply->record);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(reply->status, 0);
    EXPECT_EQ(result->status, r.status);
    EXPECT_EQ(result->text[0] != 0, r.async == 0);  // the release check's message
    EXPECT_EQ(user_initialize_status(), r.status);
    ASSERT_NE(user_initialize_version(), nullptr);
    EXPECT_STREQ(user_initialize_version(), r.version);
    EXPECT_EQ(version_info_code(), r.code);
    EXPECT_EQ(get_frnpgm_ready(), 0);
    EXPECT_EQ(peer_word_size_relation(), 0);
  }
  EXPECT_TRUE(zel_is_bound("get_cur_frnpgm_version"));
  EXPECT_TRUE(zel_is_bound("get_cur_frnpgm_transcode"));
  EXPECT_EQ(app_set_compat_info(7000), 0);  // no last caller
}

TEST(SessionStart, TextPathsFromTheRoot) {
  // Language 3 is "german"; 6 is the fallback "usascii".
  struct {
    const char* made;      // directory made under the root, or null
    int language;
    const char* text_dir;  // expected under the root; null: none derived
    const char* help_dir;  // likewise, the full help
  } rows[] = {
      {"text/german", 3, "/text/german", "/text/german/fullhelp"},
      {"text/usascii", 3, "/text/usascii", "/text/usascii/fullhelp"},
      {"text", 3, "/text", "/fullhelp"},
      {nullptr, 0, "/text", "/fullhelp"},
      {"text/german", -2, nullptr, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.language);
    zvt::TempDir root("start");
    if (r.made != nullptr) root.write(std::string(r.made) + "/x", "");
    const std::u16string wroot = start_wide(root.path());
    const std::u16string before = u"#unset";
    set_frnpgm_text_paths(u"", before.c_str(), -2);
    // The resource directory cannot be stored without a session.
    EXPECT_EQ(set_frnpgm_text_paths(u"/opt/zelvo/bin/zelvo", wroot.c_str(), r.language), r.text_dir != nullptr ? 0 : 1);
    EXPECT_EQ(std::u16string(get_frnpgm_text_root()), wroot);
    EXPECT_EQ(std::u16string(get_frnpgm_exe_path()), u"/opt/zelvo/bin/zelvo");
    if (r.text_dir == nullptr) {
      EXPECT_NE(std::u16string(get_frnpgm_text_dir()).rfind(wroot, 0), 0u);
      continue;
    }
    const std::u16string dir = wroot + start_wide(r.text_dir);
    EXPECT_EQ(std::u16string(get_frnpgm_text_dir()), dir);
    EXPECT_EQ(std::u16string(get_frnpgm_menus_dir()), dir + u"/menus");
    EXPECT_EQ(std::u16string(get_frnpgm_resource_dir()), dir + u"/resource");
    // The same directories under their search-path numbers.
    const std::pair<int, std::u16string> numbered[] = {{SEARCH_PATH_TEXT, dir},
                                                       {SEARCH_PATH_MENUS, dir + u"/menus"},
                                                       {SEARCH_PATH_FULLHELP, wroot + start_wide(r.help_dir)},
                                                       {SEARCH_PATH_RESOURCE, dir + u"/resource"}};
    for (const auto& [kind, want] : numbered) {
      char16_t got[SEARCH_PATH_SIZE] = u"#";
      EXPECT_EQ(get_search_path(kind, got), 0);
      EXPECT_EQ(std::u16string(got), want) << kind;
    }
  }
}

namespace {

std::string callback_hex(const char* bytes, unsigned n) {
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
    hex += two;
  }
  return hex;
}

std::string callback_bytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

TEST(CallbackRecords, SessionStartArgumentsOnTheWire) {
  // The count, its strings (none for 0), the two texts of at most 10
  // characters and a word.
  char zelvo[] = "zelvo";
  char flag[] = "-g";
  char* two[] = {zelvo, flag};
  char v17[] = "17.1";
  char b12[] = "12";
  char eleven[] = "16.0123456x";
  struct {
    user_initialize_args args;
    const char* hex;  // null: encoding fails
  } rows[] = {
      {{2, two, v17, b12, 0},
       "00000002" "000000057a656c766f000000" "000000022d670000" "0000000431372e31" "0000000231320000" "00000000"},
      {{0, nullptr, v17, b12, 7}, "00000000" "0000000431372e31" "0000000231320000" "00000007"},
      {{1, two, eleven, b12, 0}, nullptr},
      {{101, two, v17, b12, 0}, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args.count);
    char bytes[256];
    ZelXdrMemory x(bytes, sizeof bytes, ZEL_XDR_ENCODE);
    user_initialize_args sent = r.args;
    const int ok = callback_args_dispatch(x.stream(), &sent, 2);
    const unsigned n = x.position();
    if (r.hex == nullptr) {
      EXPECT_EQ(ok, 0);
      continue;
    }
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(callback_hex(bytes, n), r.hex);
    // Decoded back into an empty record, then released.
    const std::string wire = callback_bytes(r.hex);
    ZelXdrMemory back(const_cast<char*>(wire.data()), static_cast<uint32_t>(wire.size()), ZEL_XDR_DECODE);
    user_initialize_args got{};
    ASSERT_EQ(callback_args_dispatch(back.stream(), &got, 2), 1);
    ASSERT_EQ(got.count, r.args.count);
    for (int i = 0; i < got.count; ++i) EXPECT_STREQ(got.arguments[i], r.args.arguments[i]);
    EXPECT_STREQ(got.version, r.args.version);
    EXPECT_STREQ(got.build, r.args.build);
    EXPECT_EQ(got.unused, r.args.unused);
    EXPECT_EQ(callback_args_dispatch(zel_xdr_free_stream(), &got, 2), 1);
    EXPECT_EQ(got.arguments, nullptr);
  }
}

TEST(CallbackRecords, EmptyRowsSendNothingAndFailuresNameTheReader) {
  for (int n : {3, 123, 0, 33, 999, -1}) {
    SCOPED_TRACE(n);
    char bytes[16];
    ZelXdrMemory x(bytes, sizeof bytes, ZEL_XDR_ENCODE);
    int word = 5;
    EXPECT_EQ(callback_args_dispatch(x.stream(), &word, n), 1);
    EXPECT_EQ(callback_result_dispatch(x.stream(), &word, n), 1);
    EXPECT_EQ(x.position(), 0u);
  }
  EXPECT_NE(callback_service_rows()[2].routine, nullptr);
  EXPECT_NE(callback_service_rows()[3].routine, nullptr);
  EXPECT_NE(callback_service_rows()[123].routine, nullptr);
  EXPECT_EQ(callback_service_rows()[1].routine, nullptr);

  // A truncated record: with bit 4 the failing reader is named, without it
  // nothing is written.
  const std::string wire = callback_bytes("00000001");
  struct {
    int mask;
    bool result;
    const char* line;
  } rows[] = {
      {4, false, "Foreign program : [user_initialize] (Receiving) Failed\n"},
      {4, true, "Zelvo : [user_initialize] (Receiving) Failed\n"},
      {0, false, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line != nullptr ? r.line : "quiet");
    const int saved = callback_debug_mask;
    callback_debug_mask = r.mask;
    ZelXdrMemory x(const_cast<char*>(wire.data()), static_cast<uint32_t>(wire.size()), ZEL_XDR_DECODE);
    user_initialize_args args{};
    user_initialize_result result{};
    zvt::CaptureStd out(1);
    const int ok = r.result ? callback_result_dispatch(x.stream(), &result, 2) : callback_args_dispatch(x.stream(), &args, 2);
    const std::string text = out.text();
    callback_debug_mask = saved;
    callback_args_dispatch(zel_xdr_free_stream(), &args, 2);
    EXPECT_EQ(ok, 0);
    if (r.line == nullptr) {
      EXPECT_EQ(text.find("Failed"), std::string::npos);
    } else {
      EXPECT_NE(text.find(r.line), std::string::npos) << text;
    }
  }
}

// A text path becomes the text root: trimmed, expanded, absolute, without
// a trailing '/' or a last component "text" in any case.
TEST(ClientSetup, TextPathsBecomeTextRoots) {
  zvt::TempDir dir("setup");
  const std::string top = dir.path();
  zvt::ScopedEnv var("ZV_SETUP_ROOT", (top + "/v").c_str());
  const std::string cwd = std::filesystem::current_path().string();
  const std::string too_long = top + "/" + std::string(260, 'x');
  struct {
    const char* what;
    std::string text_path;  // "<null>" for none
    int want;
    std::string want_root;
  } rows[] = {
      {"none", "<null>", 0, "."},
      {"blanks", " \t ", 0, "."},
      {"trimmed, Text cut", "  " + top + "/a/Text ", 0, top + "/a"},
      {"TEXT with a slash", top + "/a/TEXT/", 0, top + "/a"},
      {"texts stays", top + "/a/texts", 0, top + "/a/texts"},
      {"subtext stays", top + "/subtext", 0, top + "/subtext"},
      {"variable", "$ZV_SETUP_ROOT/text", 0, top + "/v"},
      {"relative", "rel/text", 0, cwd + "/rel"},
      {"too long", too_long, -15, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    char out[260] = "#";
    EXPECT_EQ(normalize_text_path(r.text_path == "<null>" ? nullptr : r.text_path.c_str(), out), r.want);
    if (r.want == 0) {
      EXPECT_EQ(std::string(out), r.want_root);
    }
  }
  EXPECT_EQ(normalize_text_path("/x", nullptr), ZEL_TK_BAD_INPUTS);
  // Without the asynchronous serving side there is no start argument.
  char arg[ZEL_START_ARG_SIZE] = "#";
  EXPECT_EQ(make_rpc_start_arg(arg), 0);
  EXPECT_EQ(std::string(arg), "");
}

// A root whose directories would be cut derives none.
TEST(ClientSetup, RootsWhoseDirectoriesDoNotFitAreRefused) {
  for (size_t length : {size_t{250}, size_t{259}, size_t{260}}) {
    SCOPED_TRACE(length);
    const std::u16string root = u"/" + std::u16string(length - 1, u'r');
    set_frnpgm_text_paths(u"", u"/before", -2);
    EXPECT_EQ(set_frnpgm_text_paths(u"/bin/zelvo", root.c_str(), 6), -15);
    EXPECT_EQ(std::u16string(get_frnpgm_text_dir()), u"");
    EXPECT_EQ(std::u16string(get_frnpgm_resource_dir()), u"");
  }
}

// A wait for an application that was there before queues the session
// request again in this process's message module first: without a module
// it gives up at once, not after WAIT_FRZELVO. A start kind other than the
// two is refused before anything is set up or printed.
TEST(ClientSetup, WaitAndStartKindsGiveUpEarly) {
  const struct {
    int first;
    const char* seconds;
    const char* want;  // the lines of wait_for_zelvo and of the request, in order
  } rows[] = {
      {0, "60", "fake_session_request: Failed to get message module channel\n"},
      {1, "0", "wait_for_zelvo: going to call app_service_peer_call\nwait_for_zelvo: app_service_peer_call timed out\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.first);
    zvt::TempDir logs("setuplog");
    {
      zvt::ScopedEnv wait("WAIT_FRZELVO", r.seconds);
      zvt::ScopedEnv log("ZEL_NET_LOG", logs.path().c_str());
      zel_comm_log_restart();
      zel_log_status_update(3, 1, 0, zel_comm_log_stream(), "test", "");
      EXPECT_EQ(wait_for_zelvo(r.first), 0);
      zel_comm_log_restart();
    }
    zel_comm_log_restart();
    std::string text;
    for (const auto& f : std::filesystem::directory_iterator(logs.path()))
      text += logs.read(f.path().filename().string());
    std::string lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = text.substr(at, end + 1 - at);
      const size_t from = line.find(" < ");
      if (from == std::string::npos) continue;
      const std::string said = line.substr(from + 3);
      if (said.rfind("wait_for_zelvo", 0) == 0 || said.rfind("fake_session_request", 0) == 0) lines += said;
    }
    EXPECT_EQ(lines, r.want) << text;
  }
  for (int kind : {0, 16, 19}) {
    zvt::CaptureStd out(1);
    EXPECT_EQ(ZelvoStartKind("true", kind), 0) << kind;
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(ZelvoStartKind(nullptr, ZEL_START_KIND_FIRST), 0);
}

TEST(ClientSetup, FailedConnectionSetUpsBecomeApiStatuses) {
  const int rows[][2] = {{101, -33}, {102, -23}, {103, -39}, {104, -25}, {105, -48},
                         {106, -24}, {107, -25}, {0, -11},   {100, -11}, {108, -11}};
  for (const auto& r : rows) EXPECT_EQ(connect_setup_status(r[0]), r[1]) << r[0];
}

// The common service of a counted callback (93): a released entry still
// answers until its slot is reused, then the new function does; an index
// outside the counted table answers -11 without reaching past it. A
// persistent callback (4) whose index is outside its table gets no reply.
TEST(CallbackService, RegistryIndicesFindTheirFunctionsOrAnswerTheRow) {
  static std::vector<int32_t> seen;
  seen.clear();
  auto visit = +[](int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, void* data) {
    seen = {a, b, c, d, e, data != nullptr ? 1 : 0};
    return 5;
  };
  auto other = +[](int32_t, int32_t, int32_t, int32_t, int32_t, void*) { return 6; };
  int marker = 0;
  callback_registry_entry first = callback_registry_make(reinterpret_cast<void*>(visit), &marker);
  const int index = callback_registry_add_ref(&first);
  callback_registry_release(index);
  zel_cb93_in args{11, 12, 13, 14, 15};
  client_to_server_in16 request{};
  request.function_code = (10 << 16) | 93;
  request.record = &args;
  auto serve = [&](int n, int at) {
    request.function_code = (10 << 16) | n;
    request.function = static_cast<uint32_t>(at);
    return static_cast<client_to_server_out16*>(callback_service_rows()[n].routine(&request));
  };
  client_to_server_out16* reply = serve(93, index);
  ASSERT_NE(reply, nullptr);
  ASSERT_NE(reply->record, nullptr);
  EXPECT_EQ(static_cast<zel_cb93_out*>(reply->record)->status, 5) << "the released slot's function";
  EXPECT_EQ(seen, (std::vector<int32_t>{11, 12, 13, 14, 15, 1}));
  callback_registry_entry second = callback_registry_make(reinterpret_cast<void*>(other), nullptr);
  EXPECT_EQ(callback_registry_add_ref(&second), index) << "the free slot is taken again";
  EXPECT_EQ(static_cast<zel_cb93_out*>(serve(93, index)->record)->status, 6);
  callback_registry_release(index);
  for (int outside : {-1, 1 << 20}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(static_cast<zel_cb93_out*>(serve(93, outside)->record)->status, ZEL_TK_COMM_ERROR);
    EXPECT_EQ(serve(4, outside), nullptr);
  }
}
