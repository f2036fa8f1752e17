// The wide system-call wrappers. The wide functions are reached through the
// wrapper table, so a hook record both observes what they receive and
// proves when no system call is made.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "intl/i18n.h"
#include "intl/widecalls.h"
#include "intl_rt.h"
#include "plat/dir.h"
#include "plat/env.h"
#include "plat/error.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "testkit/tempdir.h"
#include "intl_env.h"

namespace {

int g_calls = 0;
std::u16string g_seen[3];
bool g_null_seen = false;

class WideCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    intl_test::clean_env();
    i18n_static_start();
    // The wrappers go in as the override record does it.
    btk_wrapper_record r{};
    i18n_wide_wrappers_fill(&r);
    btk_wrappers_override(&r);
    g_calls = 0;
    g_null_seen = false;
    for (auto& s : g_seen) s.clear();
  }
  void TearDown() override { btk_wrappers_restore(); }
};

void seen(int i, const WCHAR* w) {
  if (w == nullptr) {
    g_null_seen = true;
    return;
  }
  g_seen[i] = w;
}

// A name is bytes: one that is not UTF-8 reaches the system call with each
// such byte as U+DC00 + byte, which the platform takes back as the byte.
TEST_F(WideCalls, AccessOfANameThatIsNotUtf8KeepsItsBytes) {
  btk_wrapper_record hooks{};
  hooks.waccess = [](const WCHAR* w, int) {
    ++g_calls;
    seen(0, w);
    return 0;
  };
  btk_wrappers_hook(&hooks);
  EXPECT_EQ(btk_access("bad\xFF" "name", 0), 0);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_seen[0], (std::u16string{u'b', u'a', u'd', char16_t(0xDCFF), u'n', u'a', u'm', u'e'}));
  EXPECT_EQ(btk_access("caf\xC3\xA9", 0), 0);
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(g_seen[0], u"caf\u00E9");
  btk_wrappers_restore();
  // And through the real call: the file of that name is found.
  zvt::TempDir dir("zv_wide");
  const std::string name = dir.file("caf\xE9");
  dir.write("caf\xE9", "x");
  EXPECT_EQ(btk_access(name.c_str(), 0), 0);
  FILE* f = btk_fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char c = 0;
  EXPECT_EQ(btk_fread(&c, 1, 1, f), 1u);
  EXPECT_EQ(c, 'x');
  btk_fclose(f);
}

TEST_F(WideCalls, LongNamesAreAllocated) {
  btk_wrapper_record hooks{};
  hooks.waccess = [](const WCHAR* w, int) {
    seen(0, w);
    errno = ENOENT;
    return -1;
  };
  btk_wrappers_hook(&hooks);
  std::string name(600, 'x');
  name += "\xC3\xA9";
  errno = 0;
  EXPECT_EQ(btk_access(name.c_str(), 0), -1);
  EXPECT_EQ(errno, ENOENT);  // the system's error survives the freeing
  EXPECT_EQ(g_seen[0].size(), 601u);
  btk_wrappers_restore();
  // And through the real call.
  errno = 0;
  EXPECT_EQ(btk_access(("/tmp/" + name).c_str(), 0), -1);
  EXPECT_NE(errno, EILSEQ);
}

TEST_F(WideCalls, TwoNamesAndCommands) {
  btk_wrapper_record hooks{};
  hooks.wrename = [](const WCHAR* a, const WCHAR* b) {
    ++g_calls;
    seen(0, a);
    seen(1, b);
    return 0;
  };
  hooks.wsystem = [](const WCHAR*) {
    ++g_calls;
    return 0;
  };
  btk_wrappers_hook(&hooks);
  EXPECT_EQ(btk_rename("\xC3\xA9", "\xE2\x82\xAC"), 0);
  EXPECT_EQ(g_seen[0], u"\u00E9");
  EXPECT_EQ(g_seen[1], u"\u20AC");
  // An encoded surrogate is no UTF-8: its bytes go as they are.
  EXPECT_EQ(btk_rename("ok", "\xED\xA0\x80"), 0);
  EXPECT_EQ(g_seen[1], (std::u16string{char16_t(0xDCED), char16_t(0xDCA0), char16_t(0xDC80)}));
  EXPECT_EQ(btk_system("echo \xC0"), 0);
  EXPECT_EQ(g_calls, 3);
}

TEST_F(WideCalls, SpawnConvertsTheVector) {
  const char* argv[] = {"/bin/sh", "-c", "test \"$1\" = \"\xC3\xA9\" && exit 3", "sh",
                        "\xC3\xA9", nullptr};
  // The program name is the very pointer of argv[0].
  EXPECT_EQ(btk_spawnv(_P_WAIT, argv[0], argv), 3);
  // Arguments are bytes: those that are not UTF-8 arrive as they are.
  const char* bytes[] = {"/bin/sh", "-c", "test \"$1\" = \"$(printf '\\377x')\" && exit 4", "sh", "\xFFx", nullptr};
  EXPECT_EQ(btk_spawnv(_P_WAIT, bytes[0], bytes), 4);
}

TEST_F(WideCalls, TemporaryNames) {
  btk_wrapper_record hooks{};
  hooks.wtmpnam = [](WCHAR*) -> WCHAR* {
    static WCHAR name[] = u"/tmp/s\u00E9quence";
    return name;
  };
  btk_wrappers_hook(&hooks);
  char buf[32];
  errno = 0;
  EXPECT_EQ(btk_tmpnam(buf), nullptr);  // 15 bytes do not fit 14
  EXPECT_EQ(errno, E2BIG);
  char* a = btk_tmpnam(nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, "/tmp/s\xC3\xA9quence");
  char* b = btk_tmpnam(nullptr);  // the first one is freed
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b, "/tmp/s\xC3\xA9quence");
  btk_wrappers_restore();
  char* t = btk_tempnam("/tmp", "z\xC3\xA9");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::strncmp(t, "/tmp/z\xC3\xA9", 8), 0);
  std::free(t);
}

TEST_F(WideCalls, StreamsGetTheDefaultRecord) {
  zvt::TempDir dir("widecalls");
  dir.write("stream", "");
  const std::string name = dir.file("stream");
  const char* path = name.c_str();
  FILE* f = btk_fopen(path, "rb");
  ASSERT_NE(f, nullptr);
  btk_stream_ops* rec = btk_stream_record(f);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(std::memcmp(rec, btk_stream_ops_default(), sizeof *rec), 0);
  rec->fputs = nullptr;  // as another module may have left it
  EXPECT_EQ(btk_fclose(f), 0);
  EXPECT_EQ(std::memcmp(rec, btk_stream_ops_default(), sizeof *rec), 0);
  // A mode that cannot be converted opens nothing.
  errno = 0;
  EXPECT_EQ(btk_fopen(path, "r\xFF"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(btk_fopen("/nonexistent/\xFF", "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WideCalls, CurrentDirectory) {
  char* own = btk_getcwd(nullptr, 0);  // allocated to the length
  ASSERT_NE(own, nullptr);
  char buf[4096];
  ASSERT_EQ(btk_getcwd(buf, sizeof buf), buf);
  EXPECT_STREQ(own, buf);
  errno = 0;
  EXPECT_EQ(btk_getcwd(buf, 2), nullptr);
  EXPECT_EQ(errno, ERANGE);
  const DWORD len = btk_GetCurrentDirectoryA(sizeof buf, buf);
  EXPECT_EQ(len, std::strlen(own));
  EXPECT_STREQ(buf, own);
  EXPECT_EQ(btk_GetCurrentDirectoryA(2, buf), len + 1);  // the size needed
  std::free(own);
}

TEST_F(WideCalls, FindRecordsCutLongNames) {
  static intptr_t closed = 0;
  btk_wrapper_record hooks{};
  hooks.wfindfirst64 = [](const WCHAR* pattern, btk_wfinddata64_t* d) -> intptr_t {
    seen(0, pattern);
    d->attrib = 0x20;
    d->size = 1234;
    for (int i = 0; i < 259; ++i) d->name[i] = u'\u00E9';  // 518 bytes of UTF-8
    d->name[259] = 0;
    return 77;
  };
  hooks.wfindfirst = [](const WCHAR*, btk_wfinddata_t* d) -> intptr_t {
    d->name[0] = 0xD800;  // no text
    d->name[1] = 0;
    return 78;
  };
  hooks.findclose = [](intptr_t h) {
    closed = h;
    return 0;
  };
  btk_wrappers_hook(&hooks);
  btk_finddata64_t d{};
  EXPECT_EQ(btk_findfirst64("/tmp/\xC3\xA9*", &d), 77);
  EXPECT_EQ(g_seen[0], u"/tmp/\u00E9*");
  EXPECT_EQ(d.size, 1234);
  EXPECT_EQ(d.attrib, 0x20u);
  EXPECT_EQ(std::strlen(d.name), 258u);  // 259 bytes would split a character
  EXPECT_EQ(std::string(d.name, 2), "\xC3\xA9");
  btk_finddata_t e{};
  errno = 0;
  EXPECT_EQ(btk_findfirst("x", &e), -1);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(closed, 78);  // the handle the caller never saw is closed
}

TEST_F(WideCalls, FindFileRecords) {
  btk_wrapper_record hooks{};
  hooks.FindFirstFileW = [](LPCWSTR pattern, WIN32_FIND_DATAW* d) -> HANDLE {
    seen(0, pattern);
    d->dwFileAttributes = 0x10;
    d->nFileSizeLow = 42;
    for (int i = 0; i < 259; ++i) d->cFileName[i] = u'x';
    d->cFileName[259] = 0;
    const WCHAR alt[] = u"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9";  // 14 bytes of UTF-8
    std::memcpy(d->cAlternateFileName, alt, sizeof alt);
    return reinterpret_cast<HANDLE>(intptr_t{5});
  };
  hooks.FindNextFileW = [](HANDLE, WIN32_FIND_DATAW* d) -> BOOL {
    const WCHAR name[] = u"n\u00E9";
    std::memcpy(d->cFileName, name, sizeof name);
    return TRUE;
  };
  btk_wrappers_hook(&hooks);
  WIN32_FIND_DATAA a{};
  const HANDLE h = btk_FindFirstFileA("/d\xC3\xA9/*", &a);
  EXPECT_EQ(h, reinterpret_cast<HANDLE>(intptr_t{5}));
  EXPECT_EQ(g_seen[0], u"/d\u00E9/*");
  EXPECT_EQ(a.dwFileAttributes, 0x10u);
  EXPECT_EQ(a.nFileSizeLow, 42u);
  EXPECT_EQ(std::strlen(a.cFileName), 259u);
  // Fourteen bytes: six characters and the terminator.
  EXPECT_STREQ(a.cAlternateFileName, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_TRUE(btk_FindNextFileA(h, &a));
  EXPECT_STREQ(a.cFileName, "n\xC3\xA9");
}

TEST_F(WideCalls, Win32NamesAndLastError) {
  btk_wrapper_record hooks{};
  hooks.CopyFileW = [](LPCWSTR a, LPCWSTR b, BOOL) -> BOOL {
    seen(0, a);
    seen(1, b);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  };
  hooks.DeleteFileW = [](LPCWSTR p) -> BOOL {
    seen(0, p);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  };
  hooks.GetTempFileNameW = [](LPCWSTR, LPCWSTR, UINT, LPWSTR out) -> UINT {
    ++g_calls;
    const WCHAR name[] = u"/tmp/\u00E9.tmp";
    std::memcpy(out, name, sizeof name);
    return 7;
  };
  btk_wrappers_hook(&hooks);
  SetLastError(0);
  EXPECT_FALSE(btk_CopyFileA("\xC3\xA9", "b", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(g_seen[0], u"\u00E9");
  EXPECT_EQ(g_seen[1], u"b");
  // A name that is not UTF-8 reaches the system with its bytes.
  EXPECT_FALSE(btk_DeleteFileA("\xFF"));
  EXPECT_EQ(g_seen[0], std::u16string(1, char16_t(0xDCFF)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  char out[260];
  const std::string long_dir(247, 'd');
  EXPECT_EQ(btk_GetTempFileNameA(long_dir.c_str(), "p", 0, out), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(btk_GetTempFileNameA(long_dir.substr(1).c_str(), "p", 0, out), 7u);
  EXPECT_STREQ(out, "/tmp/\xC3\xA9.tmp");
}

TEST_F(WideCalls, CreateProcessConvertsTheRecord) {
  btk_wrapper_record hooks{};
  hooks.CreateProcessW = [](LPCWSTR app, LPWSTR cmd, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                            BOOL, DWORD, LPVOID, LPCWSTR dir, LPSTARTUPINFOW si,
                            LPPROCESS_INFORMATION) -> BOOL {
    seen(0, cmd);
    seen(1, si->lpTitle);
    seen(2, dir);
    g_calls = si->dwFlags + (app == nullptr ? 100 : 0);
    return TRUE;
  };
  btk_wrappers_hook(&hooks);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.lpTitle = const_cast<char*>("T\xC3\xAEtle");
  si.dwFlags = 5;
  char cmd[] = "prog \xE2\x82\xAC";
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(btk_CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, "/d\xC3\xA9",
                                 &si, &pi));
  EXPECT_EQ(g_seen[0], u"prog \u20AC");
  EXPECT_EQ(g_seen[1], u"T\u00EEtle");
  EXPECT_EQ(g_seen[2], u"/d\u00E9");
  EXPECT_EQ(g_calls, 105);
}

TEST_F(WideCalls, RegistryStringData) {
  btk_wrapper_record hooks{};
  hooks.RegQueryValueExW = [](HKEY, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                              LPDWORD size) -> LSTATUS {
    seen(0, name);
    static const WCHAR multi[] = u"\u00E9\0ab\0";  // and the final terminator
    const DWORD bytes = sizeof multi;
    if (type) *type = 7;
    if (data && *size >= bytes) std::memcpy(data, multi, bytes);
    const LSTATUS r = data && *size < bytes ? ERROR_MORE_DATA : ERROR_SUCCESS;
    *size = bytes;
    return r;
  };
  hooks.RegSetValueExW = [](HKEY, LPCWSTR, DWORD, DWORD type, const BYTE* data,
                            DWORD size) -> LSTATUS {
    g_calls = static_cast<int>(size) * 10 + static_cast<int>(type);
    seen(1, reinterpret_cast<const WCHAR*>(data));
    return ERROR_SUCCESS;
  };
  btk_wrappers_hook(&hooks);
  BYTE data[16];
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(btk_RegQueryValueExA(nullptr, "n\xC3\xA4me", nullptr, &type, data, &size), 0);
  EXPECT_EQ(g_seen[0], u"n\u00E4me");
  EXPECT_EQ(type, 7u);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 7), std::string("\xC3\xA9\0ab\0\0", 7));
  size = 3;
  EXPECT_EQ(btk_RegQueryValueExA(nullptr, "x", nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  // REG_SZ written with its wide size: units times two, plus the terminator.
  const char text[] = "\xC3\xA9t\xC3\xA9";
  ASSERT_EQ(btk_RegSetValueExA(nullptr, "v", 0, 1, reinterpret_cast<const BYTE*>(text),
                               sizeof text),
            0);
  EXPECT_EQ(g_calls, 8 * 10 + 1);
  EXPECT_EQ(g_seen[1], u"\u00E9t\u00E9");
}

TEST_F(WideCalls, RegistryNamesOut) {
  btk_wrapper_record hooks{};
  hooks.RegEnumKeyExW = [](HKEY, DWORD, LPWSTR name, LPDWORD size, LPDWORD, LPWSTR, LPDWORD,
                           PFILETIME) -> LSTATUS {
    static const WCHAR k[] = u"cl\u00E9";
    std::memcpy(name, k, sizeof k);
    *size = 3;
    return ERROR_SUCCESS;
  };
  btk_wrappers_hook(&hooks);
  char name[8];
  DWORD size = sizeof name;
  ASSERT_EQ(btk_RegEnumKeyExA(nullptr, 0, name, &size, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "cl\xC3\xA9");
  EXPECT_EQ(size, 4u);
  size = 4;  // the native text and its terminator need five
  EXPECT_EQ(btk_RegEnumKeyExA(nullptr, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  char klass[4];
  EXPECT_EQ(btk_RegQueryInfoKeyA(nullptr, klass, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(WideCalls, ExpandEnvironmentStrings) {
  btk_wrapper_record hooks{};
  hooks.ExpandEnvironmentStringsW = [](LPCWSTR src, LPWSTR dst, DWORD size) -> DWORD {
    const std::u16string out = std::u16string(src) + u"\u00E9";
    if (dst && size > out.size()) std::memcpy(dst, out.c_str(), (out.size() + 1) * 2);
    return static_cast<DWORD>(out.size() + 1);
  };
  btk_wrappers_hook(&hooks);
  char buf[16];
  EXPECT_EQ(btk_ExpandEnvironmentStringsA("ab", buf, 16), 4u);
  EXPECT_STREQ(buf, "ab\xC3\xA9");
  // Cut at the caller's size (the wide count still comes back).
  EXPECT_EQ(btk_ExpandEnvironmentStringsA("ab", buf, 4), 4u);
  EXPECT_STREQ(buf, "ab");
}

TEST(WideEnvironment, NativeCopy) {
  i18n_static_start();
  const std::u16string big(300, u'\u00E9');
  const WCHAR* env[] = {u"A=1", u"B=\u00E9", big.c_str(), nullptr};
  char** n = i18n_environ_to_native(env);
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n[0], "A=1");
  EXPECT_STREQ(n[1], "B=\xC3\xA9");
  EXPECT_EQ(std::strlen(n[2]), 600u);
  EXPECT_EQ(n[3], nullptr);
  i18n_environ_free(n);
}

}  // namespace
