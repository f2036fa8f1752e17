// The registry port table: registrations, tokens, stale entries, several
// processes, and the per-component string reader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "coreservices/regpmap.h"
#include "cs_test_support.h"
#include "plat/console.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/fatal.h"
#include "testkit/forked.h"
#include "testkit/tempdir.h"

namespace {

// A private registry and runtime directory (volatile keys, named mutexes).
class RegPmap : public ::testing::Test {
 protected:
  // The registry path is set before any registry call of the test. The runtime directory is
  // created first, then XDG_RUNTIME_DIR points to it for as long as run_ lives; child processes
  // inherit it.
  void SetUp() override {
    plat::set_registry_directory(dir_ + "/reg");
    ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/run"));
    run_.emplace("XDG_RUNTIME_DIR", (dir_ + "/run").c_str());
  }
  // Takes the private path back, so the next test in this process does not go on using it. The
  // environment variable is restored later, when run_ is destroyed with the fixture.
  void TearDown() override { plat::set_registry_directory(""); }
  // The value's type and data, or type REG_NONE when it is missing.
  static DWORD value(const char* key, const char* name, DWORD* type) {
    *type = REG_NONE;
    HKEY k = nullptr;
    // A missing key returns with the type still REG_NONE, so callers see it just like a missing
    // value.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return 0;
    DWORD data = 0, size = sizeof data;
    // A failed query can have written the type already, for instance for a value longer than four
    // bytes, so the type is set back to REG_NONE.
    if (RegQueryValueExA(k, name, nullptr, type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
      *type = REG_NONE;
    RegCloseKey(k);
    return data;
  }
  // Gives 0 for a missing value and for one that is not a REG_DWORD, so 0 is no proof that a port
  // of 0 was stored.
  static DWORD port_of(const char* key, const char* name) {
    DWORD type;
    DWORD v = value(key, name, &type);
    return type == REG_DWORD ? v : 0;
  }
  // The probe closes its handle at once; a handle left open would keep the mutex alive and spoil
  // later checks. A failure to open for whatever reason counts as absent.
  static bool mutex_exists(const char* name) {
    HANDLE h = OpenMutexA(0, FALSE, name);
    if (h != nullptr) CloseHandle(h);
    return h != nullptr;
  }
  // Runs body in a forked child that ends at once, without exit handlers;
  // its exit code.
  template <class F>
  static int in_child(F body) {
    // std::_Exit does not come back, so the return only gives the lambda its int result. The
    // body's result should stay within 0 to 255, the range a process exit code can carry.
    return zvt::exit_code_in_fork([&] {
      std::_Exit(body());
      return 0;
    });
  }
  static std::string file_text(const std::string& path) {
    std::istringstream in(zvt::file_bytes(path));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  zvt::TempDir scratch_{"pmap"};
  // Initialised from scratch_, so it must stay declared after it. run_ comes last and is therefore
  // destroyed first, which restores the environment before the scratch directory object goes.
  std::string dir_ = scratch_.path();
  std::optional<zvt::ScopedEnv> run_;
};

// Holds one value per program and version, named like "rpc:300:1", with the port as its data.
constexpr const char* kTable = "Software\\VRQ\\volatile_portmap";
// Holds one value per program, named by its number alone, so the versions of a program share it.
constexpr const char* kTokens = "Software\\VRQ\\pmap_mutex_list";

// Follows one entry through its life. A set answers 1 for a new registration and 0 when an entry
// was already there; a get answers 0 when there is no port.
TEST_F(RegPmap, RegisterLookUpReplaceAndRemove) {
  EXPECT_EQ(nt_reg_pmap_get(300, 1, 6), 0) << "never registered";
  EXPECT_EQ(nt_reg_pmap_set(300, 1, 6, 900), 1);
  DWORD type;
  EXPECT_EQ(value(kTable, "rpc:300:1", &type), 900u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value(kTokens, "300", &type), 900u);
  EXPECT_EQ(type, REG_DWORD);
  // The token is a mutex named by the program number in decimal, and the registering process keeps
  // it open.
  EXPECT_TRUE(mutex_exists("300"));
  EXPECT_EQ(in_child([] { return mutex_exists("300") ? 0 : 1; }), 0) << "the token is seen by other processes";
  EXPECT_FALSE(mutex_exists("VRQ_PORTMAP_MUTEX")) << "closed after each registration";
  EXPECT_EQ(nt_reg_pmap_get(300, 1, 6), 900);
  EXPECT_EQ(nt_reg_pmap_get(300, 1, 17), 900) << "the protocol does not matter";
  EXPECT_EQ(nt_reg_pmap_get(300, 2, 6), 0);

  // The table is volatile and kept out of the lasting hive file; the open
  // descriptor is recorded on both keys.
  EXPECT_EQ(file_text(dir_ + "/reg/HKEY_CURRENT_USER.reg").find("volatile_portmap"), std::string::npos);
  const std::string vtext = file_text(plat::volatile_registry_directory() + "/HKEY_CURRENT_USER.reg");
  EXPECT_NE(vtext.find(":rpc:300:1"), std::string::npos) << vtext;
  size_t dacls = 0;
  // Counts over the whole file, so a third key with such a line would fail the test as well as a
  // missing one.
  for (size_t at = vtext.find("dacl null"); at != std::string::npos; at = vtext.find("dacl null", at + 1)) ++dacls;
  EXPECT_EQ(dacls, 2u) << vtext;
  EXPECT_EQ(vtext.find("_" + std::to_string(GetCurrentProcessId())), std::string::npos) << "the probe key is gone";

  // Again with another port: no new registration, but both values move.
  EXPECT_EQ(nt_reg_pmap_set(300, 1, 17, 901), 0);
  EXPECT_EQ(port_of(kTable, "rpc:300:1"), 901u);
  EXPECT_EQ(port_of(kTokens, "300"), 901u);

  // Removes the table entry and the token value together; the return value says whether there was
  // anything to delete.
  EXPECT_EQ(nt_reg_pmap_unset(300, 1), 1);
  EXPECT_EQ(value(kTable, "rpc:300:1", &type), 0u);
  EXPECT_EQ(type, REG_NONE);
  EXPECT_EQ(value(kTokens, "300", &type), 0u);
  EXPECT_EQ(type, REG_NONE);
  EXPECT_EQ(nt_reg_pmap_get(300, 1, 6), 0);
  EXPECT_EQ(nt_reg_pmap_unset(300, 1), 0) << "nothing left to delete";
  EXPECT_TRUE(mutex_exists("300")) << "the registrant's own handle keeps its token";
}

// The system drops a mutex with its last handle, while registry values outlive their process; the
// test plays with that difference. A set answers 0 both when it replaces an entry and when it
// keeps it, so the port is read back to tell which happened.
TEST_F(RegPmap, StaleEntriesOfDeadRegistrants) {
  // A registrant that ended left its entry and token value behind.
  ASSERT_EQ(in_child([] { return nt_reg_pmap_set(400, 1, 6, 940) == 1 ? 0 : 1; }), 0);
  EXPECT_FALSE(mutex_exists("400"));
  EXPECT_EQ(nt_reg_pmap_get(400, 1, 6), 940);
  EXPECT_EQ(nt_reg_pmap_set(400, 1, 6, 950), 0);
  EXPECT_EQ(nt_reg_pmap_get(400, 1, 6), 950);
  EXPECT_EQ(port_of(kTokens, "400"), 950u);
  // The process that took the entry over now holds the token as its new registrant.
  EXPECT_TRUE(mutex_exists("400"));

  // So does the token mutex of a registrant that is alive (here held by
  // this process on another's behalf).
  ASSERT_EQ(in_child([] { return nt_reg_pmap_set(410, 2, 6, 941) == 1 ? 0 : 1; }), 0);
  // Created without being owned: that the name exists is enough, nobody has to lock the mutex.
  HANDLE registrant = CreateMutexA(nullptr, FALSE, "410");
  ASSERT_NE(registrant, nullptr);
  EXPECT_EQ(nt_reg_pmap_set(410, 2, 6, 951), 0);
  EXPECT_EQ(nt_reg_pmap_get(410, 2, 6), 941);
  // This was the last handle, so the name is gone and the same call that was held off before now
  // moves the port from 941 to 951.
  CloseHandle(registrant);
  EXPECT_EQ(nt_reg_pmap_set(410, 2, 6, 951), 0);
  EXPECT_EQ(nt_reg_pmap_get(410, 2, 6), 951) << "once the registrant is gone";

  // A mutex named like the entry keeps it as it is.
  HANDLE alive = CreateMutexA(nullptr, FALSE, "rpc:400:1");
  // This name is that of the table entry, not the program number used for the token.
  ASSERT_NE(alive, nullptr);
  EXPECT_EQ(nt_reg_pmap_set(400, 1, 6, 960), 0);
  EXPECT_EQ(nt_reg_pmap_get(400, 1, 6), 950);
  CloseHandle(alive);

  // Without its token value an entry stays too.
  nt_reg_pmap_forget_token(400, 1);
  DWORD type;
  // Only the type matters here; the returned data is ignored.
  value(kTokens, "400", &type);
  EXPECT_EQ(type, REG_NONE);
  EXPECT_EQ(nt_reg_pmap_set(400, 1, 6, 970), 0);
  EXPECT_EQ(nt_reg_pmap_get(400, 1, 6), 950);
  EXPECT_TRUE(mutex_exists("400"));
}

// Must not exceed 100: the workers' program numbers start at 1000 and 1100, and longer ranges
// would overlap.
constexpr int kPmapPrograms = 8;

// One of the two programs of RegPmap.ProcessesRegisteringAtOnceLoseNothing:
// started with ZV_PMAP_WORKER (0 or 1) and the scratch directory in
// ZV_PMAP_DIR, it registers its programs once its standard input ends.
TEST(RegPmapWorker, RegistersItsProgramsWhenLetGo) {
  const std::optional<std::string> worker = zvt::env_get("ZV_PMAP_WORKER");
  const std::optional<std::string> dir = zvt::env_get("ZV_PMAP_DIR");
  // In an ordinary run of all tests the variables are missing, and the worker must not touch a
  // registry.
  if (!worker || !dir) GTEST_SKIP() << "started by RegPmap.ProcessesRegisteringAtOnceLoseNothing";
  // The worker does not use the fixture, so it sets the registry path itself. The runtime
  // directory reaches it through the inherited XDG_RUNTIME_DIR.
  plat::set_registry_directory(*dir + "/reg");
  char go;
  DWORD n = 0;
  // Blocks until the parent closes the write end; bytes that might arrive are thrown away.
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &go, 1, &n, nullptr) && n > 0) {
  }
  const int p = std::stoi(*worker);
  for (int i = 0; i < kPmapPrograms; ++i) EXPECT_EQ(nt_reg_pmap_set(1000 + p * 100 + i, 1, 6, 5000 + p * 100 + i), 1);
  plat::set_registry_directory("");
}

// Starts this test binary twice, filtered to the worker test, and lets both register 8 programs at
// the same time. Afterwards all 16 entries must be there with their own ports.
TEST_F(RegPmap, ProcessesRegisteringAtOnceLoseNothing) {
  // Both programs wait for the end of one pipe, so they start together.
  HANDLE gate_read = nullptr;
  HANDLE gate_write = nullptr;
  ASSERT_TRUE(CreatePipe(&gate_read, &gate_write, nullptr, 0));
  const zvt::ScopedEnv where("ZV_PMAP_DIR", dir_.c_str());
  const std::string self = zvt::self_exe();
  std::string line;
  // Each byte of the path was widened to one 16-bit unit and is cut back to the same byte here, so
  // a path that is not plain ASCII survives too.
  for (char16_t c : plat::join_command_line({std::u16string(self.begin(), self.end()),
                                             u"--gtest_filter=RegPmapWorker.*"}))
    line.push_back(static_cast<char>(c));
  HANDLE children[2] = {nullptr, nullptr};
  for (int p = 0; p < 2; ++p) {
    // Set for this pass only; the child takes its copy of the environment when it is created.
    const zvt::ScopedEnv worker("ZV_PMAP_WORKER", std::to_string(p).c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // output to /dev/null: the exit code tells
    startup.hStdInput = gate_read;
    PROCESS_INFORMATION info{};
    // CreateProcessA takes a writable command line, so each child gets its own copy of the text.
    std::string text = line;
    // The FALSE keeps other handles from being inherited. A child holding gate_write would never
    // see the end of its own input and would wait for ever.
    EXPECT_TRUE(CreateProcessA(self.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &info))
        << GetLastError();
    if (info.hThread != nullptr) CloseHandle(info.hThread);
    children[p] = info.hProcess;
  }
  CloseHandle(gate_read);
  // Nothing is ever written; closing the last write end is the signal that lets both workers go.
  CloseHandle(gate_write);
  for (HANDLE c : children) {
    // A child that could not be started has already failed the expectation above.
    if (c == nullptr) continue;
    // Starts at 1 so that a failed query is not taken for success.
    DWORD code = 1;
    EXPECT_EQ(WaitForSingleObject(c, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(c, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(c);
  }
  // The exit codes alone would not do, as a worker that skipped its test also ends with 0.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kPmapPrograms; ++i) EXPECT_EQ(nt_reg_pmap_get(1000 + p * 100 + i, 1, 6), 5000 + p * 100 + i);
}

TEST_F(RegPmap, ComponentStrings) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\ZEL_COMM_MSG_EXE\\CommVersion2", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const char exe[] = "/opt/zel/bin/commmsg";
  // sizeof counts the terminator, so it is stored with the text.
  ASSERT_EQ(RegSetValueExA(k, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(exe), sizeof exe), ERROR_SUCCESS);
  std::string full(1024, 'x');
  ASSERT_EQ(RegSetValueExA(k, "Full", 0, REG_BINARY, reinterpret_cast<const BYTE*>(full.data()), 1024),
            ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\ZEL_COMM_MSG_EXE", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "Top", 0, REG_SZ, reinterpret_cast<const BYTE*>("top"), 4), ERROR_SUCCESS);
  RegCloseKey(k);

  char out[1024];
  // The version number picks the subkey CommVersion2, and the text comes from its FileName value.
  EXPECT_EQ(zel_get_comm_msg_exe(2, out), 1);
  EXPECT_STREQ(out, exe);
  EXPECT_EQ(zel_get_comm_msg_exe(2, nullptr), 0);
  // The marker tells an untouched buffer from an emptied one; a missing key and a missing value
  // differ in just that.
  std::strcpy(out, "untouched");
  EXPECT_EQ(zel_get_comm_msg_exe(3, out), 0);
  EXPECT_STREQ(out, "untouched") << "a missing key leaves out alone";
  EXPECT_EQ(zel_reg_get_string("ZEL_COMM_MSG_EXE", "CommVersion2", "Missing", out), 0);
  EXPECT_STREQ(out, "") << "a missing value empties out";
  // An empty subkey, like the null one below, reads from the component's own key.
  EXPECT_EQ(zel_reg_get_string("ZEL_COMM_MSG_EXE", "", "Top", out), 1);
  EXPECT_STREQ(out, "top");
  EXPECT_EQ(zel_reg_get_string("ZEL_COMM_MSG_EXE", nullptr, "Top", out), 1);

  std::strcpy(out, "untouched");
  struct Bad {
    const char* component;
    const char* subkey;
    const char* name;
  };
  // Together with "Software\VRQ\" (13), the component (16) and a separator, the path comes to
  // 1,040 characters.
  const std::string long_subkey(1010, 'k');
  for (const Bad& b : {Bad{nullptr, nullptr, "Top"}, Bad{"", nullptr, "Top"}, Bad{"ZEL_COMM_MSG_EXE", nullptr, ""},
                       Bad{"ZEL_COMM_MSG_EXE", nullptr, nullptr}, Bad{"ZEL_COMM_MSG_EXE", long_subkey.c_str(), "Top"}}) {
    EXPECT_EQ(zel_reg_get_string(b.component, b.subkey, b.name, out), 0);
    EXPECT_STREQ(out, "untouched");
  }
  EXPECT_EQ(zel_reg_get_string("ZEL_COMM_MSG_EXE", nullptr, "Top", nullptr), 0);
  // 1,024 bytes without a terminator do not fit out.
  EXPECT_EQ(zel_reg_get_string("ZEL_COMM_MSG_EXE", "CommVersion2", "Full", out), 0);
  // A value that does not fit empties out, as a missing one does.
  EXPECT_STREQ(out, "");
}

TEST_F(RegPmap, AnUnusableRegistryStopsTheProcess) {
  // /dev/null is not a directory, so no path below it can be created or opened.
  plat::set_registry_directory("/dev/null/registry");
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the root is cached per process
  // The death test matches standard error only, so the message from standard output has to be
  // folded into it.
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        nt_reg_pmap_get(300, 1, 6);
      },
      ::testing::ExitedWithCode(2), "Can not use registry for rpc mapping. portmapper must run\n");
}

}  // namespace
