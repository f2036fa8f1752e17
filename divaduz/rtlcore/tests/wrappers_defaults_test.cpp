// Defaults of the wrapper table that do more than call the library: the
// temporary-name maker, the socket set and select, the find family, the
// process functions, environment, time and the character group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/error.h"
#include "plat/process.h"
#include "plat/signals.h"
#include "plat/time.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "wrappers_internal.h"

namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz_-";

// A scratch directory whose files are made as they are named.
class Scratch : public zvt::TempDir {
 public:
  Scratch() : zvt::TempDir("zv_wrap") {}
  std::string file(const std::string& name, const std::string& body = "") const {
    write(name, body);
    return zvt::TempDir::file(name);
  }
};

class WrapperDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    rtlcore_acquire();
    btk_wrappers_fill_wide();
    btk_wrappers_init_narrow();
  }
  void TearDown() override { rtlcore_release(); }
};

bool all_from_alphabet(const std::string& s) {
  return s.find_first_not_of(kAlphabet) == std::string::npos;
}

}  // namespace

// ---- temporary names --------------------------------------------------------

TEST_F(WrapperDefaults, TempnamPrefersAnExistingTmp) {
  Scratch tmp, other;
  zvt::ScopedEnv guard("TMP", tmp.path().c_str());
  char* name = btk_tempnam(other.path().c_str(), "pre");
  ASSERT_NE(name, nullptr);
  std::string n(name);
  std::free(name);
  std::string expected_dir = tmp.path() + "/pre";
  ASSERT_EQ(n.size(), expected_dir.size() + 8);
  EXPECT_EQ(n.substr(0, expected_dir.size()), expected_dir);
  EXPECT_TRUE(all_from_alphabet(n.substr(expected_dir.size())));
}

TEST_F(WrapperDefaults, TempnamFallsBackToTheArgumentThenTheCurrentDirectory) {
  Scratch dir;
  zvt::ScopedEnv guard("TMP", nullptr);
  std::string with_slash = dir.path() + "/";
  struct Case {
    const char* dir;
    const char* prefix;
    std::string start;
  } cases[] = {
      {dir.path().c_str(), "x", dir.path() + "/x"},
      {with_slash.c_str(), nullptr, dir.path() + "/"},  // no second separator
      {"/no/such/dir", "p", "./p"},
      {nullptr, nullptr, "./"},
  };
  for (const Case& c : cases) {
    errno = 1234;
    char* name = btk_tempnam(c.dir, c.prefix);
    ASSERT_NE(name, nullptr) << c.start;
    EXPECT_EQ(errno, 1234) << "errno must be as before the call";
    std::string n(name);
    std::free(name);
    ASSERT_EQ(n.size(), c.start.size() + 8) << n;
    EXPECT_EQ(n.substr(0, c.start.size()), c.start);
    EXPECT_TRUE(all_from_alphabet(n.substr(c.start.size()))) << n;
  }
}

TEST_F(WrapperDefaults, TempnamDrawsEvenlyOverTheAlphabet) {
  EXPECT_EQ(rtl_wrap::tempnam_pick(0), 0);
  EXPECT_EQ(rtl_wrap::tempnam_pick(RAND_MAX), 37);
  // Every character is reached, each about equally often over rand's range.
  std::vector<int> hits(38, 0);
  const int n = 38 * 4000;
  for (int i = 0; i < n; ++i) {
    int r = static_cast<int>(static_cast<int64_t>(RAND_MAX) * i / (n - 1));
    ++hits[rtl_wrap::tempnam_pick(r)];
  }
  for (int h : hits) EXPECT_NEAR(h, 4000, 2);
  // The old draw (r * 38 / 32767) made nearly every character '-' here.
  std::set<char> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(kAlphabet[rtl_wrap::tempnam_pick(std::rand())]);
  EXPECT_EQ(seen.size(), 38u);
}

TEST_F(WrapperDefaults, TempnamSkipsExistingNamesAndGivesUpAfterBoundedTries) {
  Scratch dir;
  zvt::ScopedEnv guard("TMP", nullptr);
  rtl_wrap::tempnam_seeded = 1;  // the test seeds rand itself
  auto predicted = [](unsigned seed, int count) {
    std::srand(seed);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      std::string s;
      for (int k = 0; k < 8; ++k) s.push_back(kAlphabet[rtl_wrap::tempnam_pick(std::rand())]);
      names.push_back(s);
    }
    return names;
  };
  std::vector<std::string> names = predicted(4242, 2);
  dir.file("t" + names[0]);
  std::srand(4242);
  char* name = btk_tempnam(dir.path().c_str(), "t");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), dir.path() + "/t" + names[1]);  // the taken name was skipped
  std::free(name);

  for (const std::string& n : predicted(99, rtl_wrap::kTempnamTries)) dir.file("t" + n);
  std::srand(99);
  errno = 0;
  EXPECT_EQ(btk_tempnam(dir.path().c_str(), "t"), nullptr);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(WrapperDefaults, WideTempnamAndMktemp) {
  Scratch dir;
  zvt::ScopedEnv guard("TMP", nullptr);
  std::u16string wdir(dir.path().begin(), dir.path().end());
  WCHAR* w = btk_wtempnam(wdir.c_str(), u"w");
  ASSERT_NE(w, nullptr);
  std::u16string name(w);
  std::free(w);
  EXPECT_EQ(name.size(), wdir.size() + 2 + 8);
  EXPECT_EQ(name.substr(0, wdir.size() + 2), wdir + u"/w");

  std::string templ = dir.path() + "/fileXXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  ASSERT_EQ(btk_mktemp(buf.data()), buf.data());
  std::string made(buf.data());
  EXPECT_EQ(made.substr(0, made.size() - 6), dir.path() + "/file");
  EXPECT_TRUE(all_from_alphabet(made.substr(made.size() - 6)));
  char bad[] = "noXs";
  EXPECT_EQ(btk_mktemp(bad), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

// ---- sockets ----------------------------------------------------------------

TEST_F(WrapperDefaults, SocketSetKeepsAtMost64Members) {
  btk_socket_set set{};
  for (int s = 100; s < 164; ++s) EXPECT_EQ(btk_fd_set(s, &set), s - 100);
  EXPECT_EQ(set.fd_count, 64u);
  btk_socket_set before = set;
  EXPECT_EQ(btk_fd_set(999, &set), 64);  // full: unchanged
  EXPECT_EQ(std::memcmp(&before, &set, sizeof set), 0);
  EXPECT_EQ(btk_fd_set(130, &set), 30);  // already a member: its index
  EXPECT_EQ(set.fd_count, 64u);

  EXPECT_EQ(btk_fd_clr(999, &set), 64);  // not a member
  EXPECT_EQ(btk_fd_clr(100, &set), 63);
  EXPECT_EQ(set.fd_array[0], 101);  // later members move down
  EXPECT_EQ(btk_fd_isset(100, &set), 0);
  EXPECT_EQ(btk_fd_isset(163, &set), 1);
  EXPECT_EQ(btk_fd_set(100, &set), 63);  // room again, at the end
}

// Two connected stream sockets over loopback.
void connected_pair(btk_sock out[2]) {
  SOCKET p[2];
  ASSERT_TRUE(plat::socket_pair(p));
  out[0] = static_cast<btk_sock>(p[0]);
  out[1] = static_cast<btk_sock>(p[1]);
}

TEST_F(WrapperDefaults, SelectKeepsTheReadySocketsOfEachSet) {
  btk_sock a[2], b[2];
  ASSERT_NO_FATAL_FAILURE(connected_pair(a));
  ASSERT_NO_FATAL_FAILURE(connected_pair(b));
  ASSERT_EQ(btk_send(a[1], "x", 1, 0), 1);

  btk_socket_set rd{}, wr{};
  btk_fd_set(a[0], &rd);
  btk_fd_set(b[0], &rd);
  btk_fd_set(b[1], &wr);
  TIMEVAL tv{1, 0};
  EXPECT_EQ(btk_select(64, &rd, &wr, nullptr, &tv), 2);
  ASSERT_EQ(rd.fd_count, 1u);
  EXPECT_EQ(rd.fd_array[0], a[0]);
  ASSERT_EQ(wr.fd_count, 1u);
  EXPECT_EQ(wr.fd_array[0], b[1]);

  btk_socket_set quiet{};
  btk_fd_set(b[0], &quiet);
  TIMEVAL zero{0, 0};
  EXPECT_EQ(btk_select(64, &quiet, nullptr, nullptr, &zero), 0);
  EXPECT_EQ(quiet.fd_count, 0u);

  // A peer that closed reads as ready (the read then returns 0).
  btk_closesocket(b[1]);
  btk_fd_set(b[0], &quiet);
  EXPECT_EQ(btk_select(64, &quiet, nullptr, nullptr, &tv), 1);
  char c;
  EXPECT_EQ(btk_recv(b[0], &c, 1, 0), 0);

  EXPECT_EQ(btk_select(64, nullptr, nullptr, nullptr, &zero), -1);  // no socket at all
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  btk_closesocket(a[0]);
  btk_closesocket(a[1]);
  btk_closesocket(b[0]);
}

TEST_F(WrapperDefaults, SelectServesDescriptorsBeyondTheClassicLimit) {
  btk_sock p[2];
  ASSERT_NO_FATAL_FAILURE(connected_pair(p));
  int high = plat::duplicate_descriptor(p[0], 1100);
  if (high < 0) GTEST_SKIP() << "descriptor limit too low";
  ASSERT_EQ(btk_send(p[1], "y", 1, 0), 1);
  btk_socket_set rd{};
  btk_fd_set(high, &rd);
  TIMEVAL tv{1, 0};
  EXPECT_EQ(btk_select(64, &rd, nullptr, nullptr, &tv), 1);
  btk_closesocket(high);
  btk_closesocket(p[0]);
  btk_closesocket(p[1]);
}

TEST_F(WrapperDefaults, SendToAClosedPeerFailsInsteadOfRaisingSigpipe) {
  btk_sock p[2];
  ASSERT_NO_FATAL_FAILURE(connected_pair(p));
  btk_closesocket(p[0]);
  // The first sends may still be taken; the peer's reset fails a later one.
  int rc = 0;
  for (int i = 0; i < 50 && rc != -1; ++i) rc = btk_send(p[1], "z", 1, 0);
  EXPECT_EQ(rc, -1);
  EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << errno;
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  btk_closesocket(p[1]);
}

// Whether a child started now finds the descriptor open: children get
// every descriptor that is not closed on starting them.
bool child_sees_descriptor(btk_sock fd) {
  const std::string check = "test -e /dev/fd/" + std::to_string(fd);
  const char* argv[] = {"sh", "-c", check.c_str(), nullptr};
  return btk_spawnvp(_P_WAIT, "sh", argv) == 0;
}

TEST_F(WrapperDefaults, HandleInheritanceAndNonBlockingMode) {
  btk_sock p[2];
  ASSERT_NO_FATAL_FAILURE(connected_pair(p));
  EXPECT_EQ(btk_SetHandleInformation(p[0], 0), 0);
  EXPECT_FALSE(child_sees_descriptor(p[0]));
  EXPECT_EQ(btk_SetHandleInformation(p[0], 1), 0);
  EXPECT_TRUE(child_sees_descriptor(p[0]));
  EXPECT_EQ(btk_SetHandleInformation(-1, 0), -1);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  EXPECT_EQ(btk_socket_set_nonblocking(p[0], 1), 0);
  char c;
  EXPECT_EQ(btk_recv(p[0], &c, 1, 0), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_EQ(btk_send(p[1], "abc", 3, 0), 3);
  btk_socket_set rd{};
  btk_fd_set(p[0], &rd);
  TIMEVAL tv{1, 0};
  ASSERT_EQ(btk_select(64, &rd, nullptr, nullptr, &tv), 1);
  ULONG waiting = 0;
  EXPECT_EQ(btk_socket_nread(p[0], &waiting), 0);
  EXPECT_EQ(waiting, 3u);
  btk_closesocket(p[0]);
  btk_closesocket(p[1]);
}

// ---- files and directories --------------------------------------------------

TEST_F(WrapperDefaults, FindFirstListsMatchingEntries) {
  Scratch dir;
  dir.file("a.kcf", "12345");
  dir.file("b.kcf");
  dir.file("a.txt");
  dir.file("noext");
  std::filesystem::create_directory(dir.path() + "/sub.kcf");

  auto list = [&](const std::string& pattern) {
    std::vector<std::string> names;
    btk_finddata64_t data;
    intptr_t h = btk_findfirst64((dir.path() + "/" + pattern).c_str(), &data);
    if (h == -1) return names;
    do {
      names.push_back(data.name);
      if (names.back() == "a.kcf") {
        EXPECT_EQ(data.size, 5);
      }
      if (names.back() == "sub.kcf") {
        EXPECT_TRUE(data.attrib & _A_SUBDIR);
      }
    } while (btk_findnext64(h, &data) == 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(btk_findclose(h), 0);
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(list("*.kcf"), (std::vector<std::string>{"a.kcf", "b.kcf", "sub.kcf"}));
  EXPECT_EQ(list("?.kcf"), (std::vector<std::string>{"a.kcf", "b.kcf"}));
  EXPECT_EQ(list("a.*"), (std::vector<std::string>{"a.kcf", "a.txt"}));
  std::vector<std::string> all = list("*.*");  // Windows' "everything"
  EXPECT_NE(std::find(all.begin(), all.end(), "noext"), all.end());
  errno = 0;
  btk_finddata_t small;
  EXPECT_EQ(btk_findfirst((dir.path() + "/*.none").c_str(), &small), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(btk_findfirst("/no/such/dir/*", &small), -1);

  std::u16string wpat(dir.path().begin(), dir.path().end());
  wpat += u"/b.*";
  btk_wfinddata64_t wdata;
  intptr_t h = btk_wfindfirst64(wpat.c_str(), &wdata);
  ASSERT_NE(h, -1);
  EXPECT_EQ(std::u16string(wdata.name), u"b.kcf");
  EXPECT_EQ(btk_wfindnext64(h, &wdata), -1);
  EXPECT_EQ(btk_findclose(h), 0);
}

TEST_F(WrapperDefaults, StatFillsTheRunTimeRecord) {
  Scratch dir;
  std::string f = dir.file("s", "hello");
  btk_stat_t st{};
  ASSERT_EQ(btk_stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.size, 5);
  EXPECT_EQ(st.mode & _S_IFMT, _S_IFREG);
  btk_stat64_t st64{};
  ASSERT_EQ(btk_stat64(dir.path().c_str(), &st64), 0);
  EXPECT_EQ(st64.mode & _S_IFMT, _S_IFDIR);
  EXPECT_EQ(btk_stat((dir.path() + "/none").c_str(), &st), -1);
  EXPECT_EQ(errno, ENOENT);
  std::u16string wf(f.begin(), f.end());
  EXPECT_EQ(btk_wstat(wf.c_str(), &st), 0);
  const WCHAR lone[] = {u'/', 0xD800, 0};
  EXPECT_EQ(btk_wstat(lone, &st), -1);  // a lone surrogate has no native form
  EXPECT_EQ(errno, EILSEQ);

  btk_utimbuf_t times{1000000000, 1000000001};
  ASSERT_EQ(btk_utime(f.c_str(), &times), 0);
  ASSERT_EQ(btk_stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.mtime, 1000000001);
}

TEST_F(WrapperDefaults, PutenvCopiesAndAnEmptyValueRemoves) {
  char text[] = "ZV_WRAP_PUT=one";
  ASSERT_EQ(btk_putenv(text), 0);
  std::strcpy(text, "ZV_WRAP_PUT=two");
  EXPECT_STREQ(btk_getenv("ZV_WRAP_PUT"), "one");
  ASSERT_EQ(btk_putenv("ZV_WRAP_PUT="), 0);
  EXPECT_EQ(btk_getenv("ZV_WRAP_PUT"), nullptr);
  EXPECT_EQ(btk_putenv("no equals sign"), -1);
  EXPECT_EQ(errno, EINVAL);

  ASSERT_EQ(btk_wputenv(u"ZV_WRAP_WIDE=\u00e9t\u00e9"), 0);
  const WCHAR* first = btk_wgetenv(u"ZV_WRAP_WIDE");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first), u"\u00e9t\u00e9");
  ASSERT_EQ(btk_wputenv(u"ZV_WRAP_WIDE=later"), 0);
  EXPECT_EQ(std::u16string(btk_wgetenv(u"ZV_WRAP_WIDE")), u"later");
  EXPECT_EQ(std::u16string(first), u"\u00e9t\u00e9");  // an earlier answer stays valid
}

TEST_F(WrapperDefaults, GetcwdAllocatesOrRefusesASmallBuffer) {
  char* cwd = btk_getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  char tiny[2];
  EXPECT_EQ(btk_getcwd(tiny, sizeof tiny), nullptr);
  EXPECT_EQ(errno, ERANGE);
  WCHAR* wcwd = btk_wgetcwd(nullptr, 0);
  ASSERT_NE(wcwd, nullptr);
  EXPECT_EQ(std::u16string(wcwd), std::u16string(cwd, cwd + std::strlen(cwd)));
  EXPECT_EQ(btk_getdcwd(3, tiny, sizeof tiny), nullptr);  // no drives here
  std::free(cwd);
  std::free(wcwd);
}

// ---- processes --------------------------------------------------------------

TEST_F(WrapperDefaults, SpawnWaitsAndAnswersTheExitCode) {
  const char* argv[] = {"/bin/sh", "-c", "exit 3", nullptr};
  EXPECT_EQ(btk_spawnv(_P_WAIT, "/bin/sh", argv), 3);
  const char* argp[] = {"sh", "-c", "kill -TERM $$", nullptr};
  EXPECT_EQ(btk_spawnvp(_P_WAIT, "sh", argp), 128 + plat::kSigTerm);
  const char* env_argv[] = {"sh", "-c", "test \"$ZV_ONLY\" = here", nullptr};
  const char* envp[] = {"ZV_ONLY=here", nullptr};
  EXPECT_EQ(btk_spawnvpe(_P_WAIT, "sh", env_argv, envp), 0);

  intptr_t pid = btk_spawnv(_P_NOWAIT, "/bin/sh", argv);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(plat::wait_child(pid), 3);

  EXPECT_EQ(btk_spawnv(_P_WAIT, "/no/such/program", argv), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(btk_spawnv(42, "/bin/sh", argv), -1);
  EXPECT_EQ(errno, EINVAL);

  const WCHAR* wargv[] = {u"/bin/sh", u"-c", u"exit 4", nullptr};
  EXPECT_EQ(btk_wspawnv(_P_WAIT, u"/bin/sh", wargv), 4);
  EXPECT_EQ(btk_system("exit 5"), 5);
  EXPECT_EQ(btk_wsystem(u"exit 6"), 6);
}

// ---- time -------------------------------------------------------------------

TEST_F(WrapperDefaults, TimeAndFtimeAgreeWithTheClock) {
  int64_t out = 0;
  int64_t now = btk_time(&out);
  EXPECT_EQ(now, out);
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(plat::seconds_now()), 2.0);
  btk_timeb_t tb{};
  EXPECT_EQ(btk_ftime(&tb), 0);
  EXPECT_NEAR(static_cast<double>(tb.time), static_cast<double>(now), 2.0);
  EXPECT_LT(tb.millitm, 1000);
  EXPECT_EQ(btk_ftime(nullptr), 0);

  SYSTEMTIME st{};
  btk_GetSystemTime(&st);
  struct tm utc {};
  ASSERT_TRUE(plat::utc_time(static_cast<int64_t>(now), utc));
  EXPECT_EQ(st.wYear, utc.tm_year + 1900);
}

TEST_F(WrapperDefaults, WindowsOnlyCallsFailCleanly) {
  SetLastError(0);
  EXPECT_FALSE(btk_SetVolumeLabelW(u"/", u"x"));
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  LPBYTE buffer = reinterpret_cast<LPBYTE>(1);
  EXPECT_EQ(btk_NetRemoteTOD(nullptr, &buffer), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(btk_NetApiBufferFree(nullptr), ERROR_SUCCESS);
}

// ---- character group --------------------------------------------------------

TEST_F(WrapperDefaults, CharacterClassesUseTheRunTimeMasks) {
  struct Case {
    btk_wint c;
    btk_wctype_t mask;
    bool expected;
  } cases[] = {
      {'a', 0x103, true}, {'a', 0x01, false}, {'Z', 0x01, true}, {'7', 0x04, true}, {'7', 0x103, false},
      {' ', 0x08, true},  {' ', 0x40, true},  {'\t', 0x20, true}, {'f', 0x80, true}, {'g', 0x80, false},
      {'!', 0x10, true},  {0xFFFF, 0x1FF, false},
  };
  for (const Case& c : cases) EXPECT_EQ(btk_iswctype(c.c, c.mask) != 0, c.expected) << c.c << " " << c.mask;
  EXPECT_NE(btk_iswalnum('5'), 0);
  EXPECT_NE(btk_iswprint(' '), 0);
  EXPECT_EQ(btk_iswgraph(' '), 0);
  EXPECT_EQ(btk_iswrtl(0x05D0), 0);
  EXPECT_EQ(btk_towctrans('a', 1), 'A');
  EXPECT_EQ(btk_towctrans('A', 2), 'a');
  EXPECT_EQ(btk_towupper(0xFFFF), 0xFFFF);
  EXPECT_EQ(btk_wcsicmp(u"Hello", u"hELLO"), 0);
  EXPECT_LT(btk_wcsnicmp(u"abc", u"abd", 3), 0);
  EXPECT_EQ(btk_wcsnicmp(u"abc", u"abd", 2), 0);
}

TEST_F(WrapperDefaults, MultibyteFunctionsConvertThroughTheSecondLevel) {
  WCHAR out[8] = {};
  EXPECT_EQ(btk_mbstowcs(out, "abc", 8), 3u);
  EXPECT_EQ(std::u16string(out), u"abc");
  EXPECT_EQ(btk_mbstowcs(nullptr, "abcd", 0), 4u);
  char narrow[8] = {};
  EXPECT_EQ(btk_wcstombs(narrow, u"xyz", 8), 3u);
  EXPECT_STREQ(narrow, "xyz");
  EXPECT_EQ(btk_wcstombs(narrow, u"long text", 4), 4u);  // full: no terminator counted
  EXPECT_EQ(std::string(narrow, 4), "long");

  // The second level can be replaced on its own.
  btk_wrapper_record r{};
  r.mbstowcs_entry = [](WCHAR*, const char*, size_t) -> size_t { return 77; };
  btk_wrappers_override(&r);
  EXPECT_EQ(btk_mbstowcs(out, "abc", 8), 77u);
  btk_wrappers_fill_narrow();

  WCHAR w = 0;
  EXPECT_EQ(btk_mbtowc(&w, "A", 1), 1);
  EXPECT_EQ(w, u'A');
  char mb[8];
  EXPECT_EQ(btk_wctomb(mb, u'B'), 1);
  EXPECT_EQ(btk_wctomb(mb, static_cast<WCHAR>(0xD800)), -1);
  EXPECT_EQ(btk_mbclen("a"), 1u);
  EXPECT_EQ(btk_mbscspn("hello", "lo"), 2u);
  EXPECT_EQ(btk_mbsspn("hello", "he"), 2u);
  char up[] = "MiXed";
  EXPECT_STREQ(btk_mbslwr(up), "mixed");
  EXPECT_STREQ(btk_strupr(up), "MIXED");
  EXPECT_STREQ(btk_mbsstr("haystack", "st"), "stack");
  EXPECT_EQ(btk_mbsstr("haystack", "needle"), nullptr);
  EXPECT_EQ(btk_mbsnbcnt("abcdef", 3), 3u);
  EXPECT_EQ(btk_mbsnccnt("abcdef", 10), 6u);
  EXPECT_EQ(btk_strnicmp("ABCx", "abcy", 3), 0);
  EXPECT_EQ(btk_stricoll("ABC", "abc"), 0);
  EXPECT_EQ(btk_strncoll("abcx", "abcy", 3), 0);
}
