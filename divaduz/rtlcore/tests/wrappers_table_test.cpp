// The wrapper table: lazy start, fillers, override and hook records, the
// base entries, and fault injection through hooks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "plat/crtfile.h"
#include "plat/event.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "rtlcore_internal.h"
#include "test_support.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "wrappers_internal.h"

namespace {

// Every slot of the table as a flat list of pointers: the current slot of
// each function, then the base slot of each two-slot function.
std::vector<void*> snapshot() {
  btk_wrapper_record cur{}, base{};
  btk_wrappers_current(&cur);
  btk_wrappers_base(&base);
  std::vector<void*> all(2 * BTK_WRAPPER_FIELDS);
  std::memcpy(all.data(), &cur, sizeof cur);
  std::memcpy(all.data() + BTK_WRAPPER_FIELDS, &base, sizeof base);
  return all;
}

constexpr size_t field_of(size_t offset) { return offset / sizeof(void*); }

// Which slots differ between two snapshots, as "current N" / "base N".
std::vector<std::string> changed(const std::vector<void*>& a, const std::vector<void*>& b) {
  std::vector<std::string> out;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      out.push_back((i < BTK_WRAPPER_FIELDS ? "current " : "base ") + std::to_string(i % BTK_WRAPPER_FIELDS));
  return out;
}

char* fake_getenv(const char*) { return const_cast<char*>("from the override"); }
FILE* hook_fopen(const char*, const char*) {
  errno = EACCES;
  return nullptr;
}
FILE* replacement_fopen(const char*, const char*) {
  errno = ENOSPC;
  return nullptr;
}
int replacement_iswalpha(btk_wint) { return 42; }
int64_t hook_time(int64_t* out) {
  if (out != nullptr) *out = 7;
  return 7;
}

int g_passed_on = 0;
// A hook that counts and passes the call on to whatever lies beneath it.
FILE* passing_fopen(const char* path, const char* mode) {
  ++g_passed_on;
  return btk_fopen_base(path, mode);
}

class WrapperTable : public ::testing::Test {
 protected:
  void SetUp() override {
    rtlcore_acquire();
    // The run-time start fills the table; without that step every entry
    // would only reach its own lazy stub again.
    ASSERT_EQ(btk_wrappers.getenv_base.get(), &btk_def_getenv)
        << "the run-time start does not fill the wrapper table (btk_wrappers_fill_wide, "
           "btk_wrappers_init_narrow)";
  }
  void TearDown() override {
    btk_wrappers_fill_wide();
    btk_wrappers_init_narrow();
    rtlcore_release();
  }
};

}  // namespace

TEST(WrapperTableStart, FirstGetenvStartsTheRunTimeAndAnswers) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("ZV_WRAP_FIRST", "first value");
    EXPECT_EQ(rtlcore_gate.uses(), 0);
    const char* v = btk_getenv("ZV_WRAP_FIRST");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "first value");
    EXPECT_EQ(rtlcore_gate.state(), BTK_E_OK);
    EXPECT_EQ(btk_wrappers.getenv.get(), &btk_def_getenv);
  });
}

TEST(WrapperTableStart, CloseHandleNeverStartsTheRunTime) {
  ZVT_IN_FRESH_PROCESS({
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(btk_CloseHandle(event), TRUE);
    FILETIME ft{};
    btk_GetSystemTimeAsFileTime(&ft);
    EXPECT_NE(ft.dwHighDateTime, 0u);
    EXPECT_EQ(rtlcore_gate.uses(), 0);
    EXPECT_EQ(btk_get_libs_ctx(), nullptr);
  });
}

TEST(WrapperTableStart, RecordFieldsSitAtTheirNumbers) {
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, btowc)), 39u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, getenv)), 128u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, CopyFileA)), 247u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, CopyFileW)), 347u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, time)), 455u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, wide_to_native_buf)), 482u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, getnameinfo)), 493u);
  EXPECT_EQ(field_of(offsetof(btk_wrapper_record, native_to_wide_flags)), 503u);
  EXPECT_EQ(sizeof(btk_wrapper_record), 504 * sizeof(void*));
}

TEST(WrapperTableStart, HookInstalledBeforeTheStartStaysOnTop) {
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(rtlcore_gate.uses(), 0);
    btk_wrapper_record hook{};
    hook.fopen = passing_fopen;
    hook.time = hook_time;
    btk_wrappers_hook(&hook);
    // The hook passes the call on through the base slot, whose lazy stub
    // starts the run time and so fills the table under the running hook.
    FILE* f = btk_fopen("/dev/null", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(rtlcore_gate.state(), BTK_E_OK);
    EXPECT_EQ(btk_wrappers.fopen.get(), &passing_fopen);
    EXPECT_EQ(btk_wrappers.fopen_base.get(), &btk_def_fopen);
    EXPECT_EQ(btk_time(nullptr), 7);
    f = btk_fopen("/dev/null", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(g_passed_on, 2);

    btk_wrappers_restore();
    EXPECT_EQ(btk_wrappers.fopen.get(), &btk_def_fopen);
    EXPECT_GT(btk_time(nullptr), 1600000000);
  });
}

TEST(WrapperTableStart, ARestartKeepsOnlyHooksInstalledWhileStopped) {
  ZVT_IN_FRESH_PROCESS({
    btk_wrapper_record early{};
    early.fopen = hook_fopen;
    btk_wrappers_hook(&early);
    btk_wrappers_restore();  // taken away again before the start
    rtlcore_acquire();
    EXPECT_EQ(btk_wrappers.fopen.get(), &btk_def_fopen);

    btk_wrapper_record during{};
    during.fopen = hook_fopen;
    btk_wrappers_hook(&during);  // a hook of this run
    rtlcore_release();           // the shut-down leaves the slots alone
    EXPECT_EQ(btk_wrappers.fopen.get(), &hook_fopen);
    btk_wrapper_record stopped{};
    stopped.time = hook_time;
    btk_wrappers_hook(&stopped);  // a hook for the next run
    rtlcore_acquire();
    EXPECT_EQ(btk_wrappers.fopen.get(), &btk_def_fopen);
    EXPECT_EQ(btk_time(nullptr), 7);
    btk_wrappers_restore();
    rtlcore_release();
  });
}

TEST_F(WrapperTable, OverrideOfGetenvAloneChangesOnlyGetenv) {
  std::vector<void*> before = snapshot();
  btk_wrapper_record r{};
  r.getenv = fake_getenv;
  btk_wrappers_override(&r);
  EXPECT_STREQ(btk_getenv("PATH"), "from the override");
  EXPECT_STREQ(btk_getenv_base("PATH"), "from the override");
  EXPECT_EQ(changed(before, snapshot()), (std::vector<std::string>{"current 128", "base 128"}));
}

TEST_F(WrapperTable, HookStaysOnTopOfAnOverrideUntilRestored) {
  btk_wrapper_record hook{};
  hook.fopen = hook_fopen;
  btk_wrappers_hook(&hook);
  btk_wrapper_record over{};
  over.fopen = replacement_fopen;
  btk_wrappers_override(&over);

  errno = 0;
  EXPECT_EQ(btk_fopen("/", "r"), nullptr);
  EXPECT_EQ(errno, EACCES);  // the hook
  errno = 0;
  EXPECT_EQ(btk_fopen_base("/", "r"), nullptr);
  EXPECT_EQ(errno, ENOSPC);  // the replacement beneath it

  btk_wrappers_restore();
  errno = 0;
  EXPECT_EQ(btk_fopen("/", "r"), nullptr);
  EXPECT_EQ(errno, ENOSPC);  // overrides survive the removal of hooks
}

TEST_F(WrapperTable, FillNarrowDropsOverridesButKeepsHooks) {
  btk_wrapper_record over{};
  over.fopen = replacement_fopen;
  over.iswalpha = replacement_iswalpha;
  btk_wrappers_override(&over);
  EXPECT_EQ(btk_iswalpha('a'), 42);

  btk_wrappers_fill_narrow();
  EXPECT_EQ(btk_wrappers.fopen.get(), &btk_def_fopen);
  EXPECT_EQ(btk_wrappers.fopen_base.get(), &btk_def_fopen);
  EXPECT_EQ(btk_wrappers.iswalpha.get(), &btk_def_iswalpha);
  EXPECT_NE(btk_iswalpha('a'), 0);
  EXPECT_NE(btk_iswalpha('a'), 42);

  btk_wrapper_record hook{};
  hook.fopen = hook_fopen;
  btk_wrappers_hook(&hook);
  btk_wrappers_override(&over);
  btk_wrappers_fill_narrow();
  EXPECT_EQ(btk_wrappers.fopen.get(), &hook_fopen);
  EXPECT_EQ(btk_wrappers.fopen_base.get(), &btk_def_fopen);
}

TEST_F(WrapperTable, RecordsDoNotReachOtherGroups) {
  std::vector<void*> before = snapshot();
  btk_wrapper_record hook{};
  hook.iswalpha = replacement_iswalpha;  // character group: out of a hook's reach
  btk_wrappers_hook(&hook);
  btk_wrapper_record over{};
  over.time = hook_time;  // fixed group: out of an override's reach
  btk_wrappers_override(&over);
  EXPECT_TRUE(changed(before, snapshot()).empty());
}

TEST_F(WrapperTable, RestoreReturnsHookedFixedFunctionsToTheirDefaults) {
  btk_wrapper_record hook{};
  hook.time = hook_time;
  btk_wrappers_hook(&hook);
  EXPECT_EQ(btk_time(nullptr), 7);
  EXPECT_EQ(btk_wrappers.time_base.get(), &btk_def_time);
  btk_wrappers_restore();
  EXPECT_GT(btk_time(nullptr), 1600000000);
}

TEST_F(WrapperTable, ConversionFieldsGoToTheConversionTable) {
  static const btk_wrapper_record* seen = nullptr;
  btk_wrappers_set_conv_installer([](const btk_wrapper_record* r) { seen = r; });
  btk_wrapper_record r{};
  r.getenv = fake_getenv;
  btk_wrappers_override(&r);
  EXPECT_EQ(seen, nullptr);  // no conversion field: nothing to hand over
  r.native_to_wide_alloc = [](WCHAR**, int*, const char*, int) { return 0; };
  btk_wrappers_override(&r);
  EXPECT_EQ(seen, &r);
  btk_wrappers_set_conv_installer(nullptr);
}

TEST_F(WrapperTable, OpenReadsThePermissionOnlyWithCreate) {
  zvt::TempDir dir("zv_wrap_open");
  const std::string path = dir.file("made");
  int fd = btk_open(path.c_str(), _O_CREAT | _O_WRONLY | _O_EXCL, 0640);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(btk_close(fd), 0);
  // The creation mask applies as to any new file: one made for 0666 shows it.
  dir.write("plain", "");
  namespace fs = std::filesystem;
  const auto masked = fs::status(dir.file("plain")).permissions();
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640) & masked);

  fd = btk_open(path.c_str(), _O_RDONLY);  // no third argument at all
  ASSERT_GE(fd, 0);
  EXPECT_EQ(btk_close(fd), 0);
  fd = btk_sopen(path.c_str(), _O_RDONLY, _SH_DENYNO);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(btk_close(fd), 0);
  EXPECT_EQ(btk_open(path.c_str(), _O_WRONLY | _O_RDWR), -1);  // no such access mode
  EXPECT_EQ(errno, EINVAL);
}

// Fault injection: a test makes fopen fail and a stream read come back
// short, through the hook record and the stream's operation record, and the
// code under test cannot tell them from the real thing.
TEST_F(WrapperTable, FaultsAreInjectedThroughTheTable) {
  btk_wrapper_record faults{};
  faults.fopen = hook_fopen;
  btk_wrappers_hook(&faults);
  errno = 0;
  EXPECT_EQ(btk_fopen("/etc/hostname", "r"), nullptr);
  EXPECT_EQ(errno, EACCES);
  btk_wrappers_restore();

  FILE* f = btk_fopen("/proc/self/cmdline", "r");
  ASSERT_NE(f, nullptr);
  btk_stream_ops* ops = btk_stream_record(f);
  ASSERT_NE(ops, nullptr);
  btk_stream_ops saved = *ops;
  ops->fread = [](void* buffer, size_t size, size_t count, FILE* stream, btk_stream_ops*) -> size_t {
    return std::fread(buffer, size, count > 1 ? 1 : count, stream);  // one element at most
  };
  char buffer[16] = {};
  EXPECT_EQ(btk_fread(buffer, 1, sizeof buffer, f), 1u);
  *ops = saved;
  EXPECT_EQ(btk_fclose(f), 0);
}

TEST_F(WrapperTable, EntriesOfEveryGroupReachTheirDefaults) {
  EXPECT_EQ(btk_towupper('q'), 'Q');
  EXPECT_EQ(btk_iswascii(0x7F), 1);
  EXPECT_EQ(btk_iswascii(0x80), 0);
  EXPECT_EQ(btk_stricmp("ABC", "abc"), 0);
  zvt::env_set("ZV_WRAP_ENTRY", "x");
  EXPECT_STREQ(btk_getenv("ZV_WRAP_ENTRY"), "x");
  btk_socket_set set{};
  EXPECT_EQ(btk_fd_set(5, &set), 0);
  EXPECT_EQ(btk_fd_isset(5, &set), 1);
  EXPECT_EQ(btk_fd_zero(&set)->fd_count, 0u);
}

// Streams opened by name stay with this process: a program it starts does
// not hold them, whichever form of the name and mode opened them.
TEST(WrapperStreams, StreamsOpenedByNameAreNotInherited) {
  ASSERT_EQ(rtlcore_acquire(), 0);
  zvt::TempDir dir("zv_wrap");
  dir.write("f", "x");
  for (const char* mode : {"r", "r+b", "at"}) {
    FILE* f = btk_fopen(dir.file("f").c_str(), mode);
    ASSERT_NE(f, nullptr) << mode;
    const std::string fd = std::to_string(plat::stream_descriptor(f));
    const zvt::ChildResult seen = zvt::run_child({"/bin/sh", "-c", "test -e /proc/self/fd/" + fd + " && echo held"});
    EXPECT_EQ(seen.out, "") << mode;
    btk_fclose(f);
  }
  rtlcore_release();
}
