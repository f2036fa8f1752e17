// The file-backed registry: keys, typed values, enumeration, sizes, rights,
// and several processes on one hive.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/registry.h"
#include "plat/security.h"
#include "plat/text.h"
#include "test_util.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

// Each test gets a registry directory of its own.
class Registry : public ::testing::Test {
 protected:
  // Runs after the members below are built, so dir_ and XDG_RUNTIME_DIR are already set; this step
  // points the registry at dir_ and creates the runtime directory that the variable names.
  void SetUp() override {
    plat::set_registry_directory(dir_);
    // Volatile keys go to a runtime directory of the test's own too.
    make_dir(dir_ + "/run", 0700);
  }
  // TearDown comes before the members are destroyed, so the registry lets go of dir_ while tmp_
  // still exists.
  void TearDown() override { plat::set_registry_directory(""); }
  // The order of these members matters: dir_ reads tmp_, and run_ reads dir_. Moved apart, an
  // initializer would use a member that is not built yet.
  zvt::TempDir tmp_{"zv_reg"};
  std::string dir_ = tmp_.path();
  zvt::ScopedEnv run_{"XDG_RUNTIME_DIR", (dir_ + "/run").c_str()};
  // A file that cannot be opened gives an empty string, just like an empty file.
  static std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string saved_run_;
  // Reads the hive from disk rather than through the registry calls, so a test sees what was
  // really stored. A hive that was never written reads as empty text.
  std::string hive_text(const char* hive = "HKEY_CURRENT_USER") const {
    std::ifstream in(dir_ + "/" + hive + ".reg");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Creates or opens a key and hands the handle to the caller, who closes it. The check is an
  // EXPECT because a fatal ASSERT cannot be used in a function that returns a value; after a
  // failure the test goes on with whatever handle the call left, null at first.
  static HKEY create(HKEY parent, const std::u16string& path, DWORD* disposition = nullptr,
                     REGSAM sam = KEY_ALL_ACCESS, DWORD options = 0) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path.c_str(), 0, nullptr, options, sam, nullptr, &k, disposition), ERROR_SUCCESS)
        << plat::to_utf8(path);
    return k;
  }
};

// String data is stored with its terminator, two bytes per UTF-16 unit: "default" has 7 units and
// gives (7 + 1) * 2 = 16 bytes. c_str() guarantees that the extra unit can be read.
std::vector<BYTE> bytes_of(const std::u16string& s) {
  std::vector<BYTE> b((s.size() + 1) * 2);
  std::memcpy(b.data(), s.c_str(), b.size());
  return b;
}

// Asks twice: with no buffer to learn the size, then with a buffer of that size. The final resize
// keeps what the second call reported. An empty value passes through here too and must succeed
// with size 0.
std::vector<BYTE> query(HKEY k, const char16_t* name, DWORD* type) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(k, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
  std::vector<BYTE> data(size);
  EXPECT_EQ(RegQueryValueExW(k, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
  data.resize(size);
  return data;
}

// The steps build on one another: the counts and orders checked further down depend on the values
// and sub-keys made and deleted before them.
TEST_F(Registry, CreateSetQueryEnumerateDelete) {
  DWORD disposition = 0;
  HKEY k = create(HKEY_CURRENT_USER, u"Software\\Zelvo\\Test", &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // Besides the changed case, this path ends in a backslash, which is accepted; a leading or
  // doubled one is not, as RightsPathsAndVolatileKeys shows.
  HKEY again = create(HKEY_CURRENT_USER, u"SOFTWARE\\zelvo\\tEST\\", &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "names compare without case";
  RegCloseKey(again);

  // The bytes of both numbers all differ, so a swapped or lost byte would show in the comparison.
  const DWORD dword = 0x12345678;
  const ULONGLONG qword = 0x0102030405060708ull;
  const std::vector<BYTE> binary = {0, 1, 2, 255};
  // The length is given because the text holds nulls: 3 + 1 + 3 + 1 + 1 = 9 units. Without it the
  // string would end after "one".
  const std::u16string multi(u"one\0two\0\0", 9);
  std::vector<BYTE> multi_bytes(multi.size() * 2);
  std::memcpy(multi_bytes.data(), multi.data(), multi_bytes.size());
  // The order of the entries matters as well: the enumeration below expects the values in the
  // order they were set.
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } values[] = {
      {u"Text", REG_SZ, bytes_of(u"Grüße €")},
      {u"Path", REG_EXPAND_SZ, bytes_of(u"%HOME%/x")},
      {u"List", REG_MULTI_SZ, multi_bytes},
      {u"Number", REG_DWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&dword), reinterpret_cast<const BYTE*>(&dword) + 4)},
      {u"Big", REG_QWORD, std::vector<BYTE>(reinterpret_cast<const BYTE*>(&qword), reinterpret_cast<const BYTE*>(&qword) + 8)},
      {u"Raw", REG_BINARY, binary},
      {u"", REG_SZ, bytes_of(u"default")},
      {u"Empty", REG_BINARY, {}},
  };
  // All values are set before the first is read back, so one that disturbed another would be
  // noticed.
  for (const Case& c : values)
    ASSERT_EQ(RegSetValueExW(k, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
  for (const Case& c : values) {
    DWORD type = 0;
    EXPECT_EQ(query(k, c.name, &type), c.data) << plat::to_utf8(c.name);
    EXPECT_EQ(type, c.type);
  }
  DWORD type = 0;
  EXPECT_EQ(query(k, u"nUmBeR", &type).size(), 4u) << "value names compare without case";
  EXPECT_EQ(query(k, nullptr, &type), bytes_of(u"default")) << "null names the default value";

  // Overwriting keeps the value's place and first spelling.
  const DWORD seven = 7;
  // The type changes here as well, from a string to a DWORD, so the first entry of types must be
  // REG_DWORD while its name stays "Text".
  ASSERT_EQ(RegSetValueExW(k, u"TEXT", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4), ERROR_SUCCESS);
  std::vector<std::u16string> names;
  std::vector<DWORD> types;
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    // name_size goes in as the room in the buffer and comes back as the length without the
    // terminator, so it must be set again for each index.
    DWORD name_size = 64, t = 0;
    LSTATUS r = RegEnumValueW(k, i, name, &name_size, nullptr, &t, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    names.emplace_back(name, name_size);
    types.push_back(t);
  }
  // The default value takes part in the enumeration under an empty name, in the place where it was
  // set.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Text", u"Path", u"List", u"Number", u"Big", u"Raw", u"", u"Empty"}));
  EXPECT_EQ(types, (std::vector<DWORD>{REG_DWORD, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD, REG_BINARY,
                                      REG_SZ, REG_BINARY}));

  // Sub-keys enumerate in case-blind order, each with its own spelling.
  for (const char16_t* name : {u"beta", u"Alpha", u"GAMMA", u"alpha2"}) RegCloseKey(create(k, name));
  names.clear();
  FILETIME written{};
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    DWORD name_size = 64;
    LSTATUS r = RegEnumKeyExW(k, i, name, &name_size, nullptr, nullptr, nullptr, &written);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    names.emplace_back(name, name_size);
  }
  // Comparing plain character codes would give Alpha, GAMMA, alpha2, beta instead.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"GAMMA"}));
  // The high half of a FILETIME is nonzero for any present-day time, while the low half could be
  // zero by chance.
  EXPECT_NE(written.dwHighDateTime, 0u);

  DWORD subkeys = 0, max_subkey = 0, count = 0, max_name = 0, max_data = 0;
  ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &subkeys, &max_subkey, nullptr, &count, &max_name,
                             &max_data, nullptr, nullptr),
            ERROR_SUCCESS);
  // Four sub-keys, the longest name being "alpha2" with 6 characters. There are still eight
  // values, since setting "TEXT" replaced one, and "Number" is the longest value name with 6. Name
  // lengths leave out the terminator, data sizes are in bytes.
  EXPECT_EQ(subkeys, 4u);
  EXPECT_EQ(max_subkey, 6u);
  EXPECT_EQ(count, 8u);
  EXPECT_EQ(max_name, 6u);
  // The list is just as long: 9 units of two bytes.
  EXPECT_EQ(max_data, 18u);  // "%HOME%/x" with its terminator

  // Deleting: values, then keys from the leaves up.
  ASSERT_EQ(RegDeleteValueW(k, u"raw"), ERROR_SUCCESS);
  // With no type, buffer or size asked for, the query is a plain test of whether the value exists.
  EXPECT_EQ(RegQueryValueExW(k, u"Raw", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(k, u"Raw"), ERROR_FILE_NOT_FOUND);
  // This handle stays open while its key is deleted and made again, to show what becomes of it.
  HKEY beta = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\zelvo\\test\\BETA", 0, KEY_READ, &beta), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Zelvo"), ERROR_ACCESS_DENIED) << "it has sub-keys";
  EXPECT_EQ(RegDeleteKeyW(k, u"Beta"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(k, u"Beta"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryInfoKeyW(beta, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED);
  RegCloseKey(create(k, u"beta"));
  EXPECT_EQ(RegQueryInfoKeyW(beta, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED)
      << "a new key of the same name is not the one the handle opened";
  // A handle whose key is gone must still be closed, and closing it once more is an error.
  EXPECT_EQ(RegCloseKey(beta), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(beta), ERROR_INVALID_HANDLE);
  HKEY missing = nullptr;
  // "beta" exists again at this point, so it is the missing last part of the path that gives the
  // error.
  EXPECT_EQ(RegOpenKeyExW(k, u"Beta\\deeper", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);

  // The file holds it all: a copy of it, read afresh, gives the same answers.
  const std::string copy = dir_ + "/copy";
  ASSERT_TRUE(make_dir(copy, 0700));
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before the registry reads it.
  std::ofstream(copy + "/HKEY_CURRENT_USER.reg") << hive_text();
  // Changing the directory makes the next open read the copy, so the answers cannot come from what
  // this process still holds of the first hive.
  plat::set_registry_directory(copy);
  HKEY reread = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelvo\\Test", 0, KEY_READ, &reread), ERROR_SUCCESS);
  EXPECT_EQ(query(reread, u"List", &type), multi_bytes);
  EXPECT_EQ(query(reread, u"Big", &type).size(), 8u);
  EXPECT_EQ(query(reread, u"", &type), bytes_of(u"default"));
  DWORD recount = 0;
  ASSERT_EQ(RegQueryInfoKeyW(reread, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &recount, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 4u);
  // Eight values less the deleted "Raw"; the sub-keys are four again because "beta" was made anew.
  EXPECT_EQ(recount, 7u);
  RegCloseKey(reread);
  plat::set_registry_directory(dir_);

  // The other hive is a file of its own.
  HKEY lm = create(HKEY_LOCAL_MACHINE, u"Software\\Zelvo");
  RegCloseKey(lm);
  HKEY none = nullptr;
  // Back in the first directory, the keys made before the switch are still there.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zelvo\\Test\\Alpha", 0, KEY_READ, &none), ERROR_SUCCESS);
  RegCloseKey(none);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zelvo\\Test", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
  // Text that is not empty shows that the second hive's file exists.
  EXPECT_NE(hive_text("HKEY_LOCAL_MACHINE"), "");
}

TEST_F(Registry, ShortBuffersGiveMoreData) {
  HKEY k = create(HKEY_CURRENT_USER, u"Software\\Short");
  const std::vector<BYTE> text = bytes_of(u"0123456789");  // 22 bytes
  ASSERT_EQ(RegSetValueExW(k, u"LongValueName", 0, REG_SZ, text.data(), 22), ERROR_SUCCESS);
  RegCloseKey(create(k, u"LongSubKeyName"));

  BYTE buf[64];
  // A known filler shows whether a failed call wrote to the buffer.
  std::memset(buf, 0xEE, sizeof buf);
  DWORD size = 10, type = 0;
  EXPECT_EQ(RegQueryValueExW(k, u"LongValueName", nullptr, &type, buf, &size), ERROR_MORE_DATA);
  // The size reported is the size needed, (10 + 1) * 2 bytes, so a caller can allocate that much
  // and ask again.
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(buf[0], 0xEE) << "a short buffer is left alone";
  // A buffer of exactly the right size is enough.
  size = 22;
  EXPECT_EQ(RegQueryValueExW(k, u"LongValueName", nullptr, &type, buf, &size), ERROR_SUCCESS);
  // A buffer without a size is refused, since the call could not know how much room there is.
  EXPECT_EQ(RegQueryValueExW(k, u"LongValueName", nullptr, &type, buf, nullptr), ERROR_INVALID_PARAMETER);

  WCHAR name[8];
  DWORD name_size = 8;
  EXPECT_EQ(RegEnumKeyExW(k, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // The needed length is in characters without the terminator: "LongSubKeyName" has 14.
  EXPECT_EQ(name_size, 14u);
  name_size = 8;
  EXPECT_EQ(RegEnumValueW(k, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  WCHAR long_name[32];
  name_size = 32;
  // Now the name fits and the data does not: 4 bytes of room for 22. The call reports the data
  // size it needs.
  size = 4;
  EXPECT_EQ(RegEnumValueW(k, 0, long_name, &name_size, nullptr, &type, buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 22u);

  // The A forms count UTF-8 bytes.
  const char utf8[] = "Gr\xC3\xBC\xC3\x9F" "e";  // 7 bytes, 5 characters
  // sizeof counts the terminator, so 8 bytes are passed.
  ASSERT_EQ(RegSetValueExA(k, "Narrow", 0, REG_SZ, reinterpret_cast<const BYTE*>(utf8), sizeof utf8), ERROR_SUCCESS);
  DWORD wtype = 0;
  EXPECT_EQ(query(k, u"narrow", &wtype), bytes_of(u"Grüße")) << "stored as UTF-16 with its terminator";
  char abuf[16];
  // One byte short of the 8 needed. The failed call puts 8 into size, and the second call relies
  // on that.
  size = 7;
  EXPECT_EQ(RegQueryValueExA(k, "NARROW", nullptr, &type, reinterpret_cast<BYTE*>(abuf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(RegQueryValueExA(k, "NARROW", nullptr, &type, reinterpret_cast<BYTE*>(abuf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(abuf, utf8);
  char aname[16];
  DWORD aname_size = sizeof aname;
  size = sizeof abuf;
  // Index 1 because "LongValueName" was set first. Both sizes go in as bytes of room, and the name
  // and the data are checked as UTF-8.
  ASSERT_EQ(RegEnumValueA(k, 1, aname, &aname_size, nullptr, &type, reinterpret_cast<BYTE*>(abuf), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(aname, "Narrow");
  EXPECT_EQ(size, 8u);
  DWORD max_data = 0, max_name = 0;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name, &max_data,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(max_name, 13u);
  // The W form would count 22 for the same value; the A form gives the size after conversion.
  // "Narrow" needs just 8.
  EXPECT_EQ(max_data, 11u) << "the 10 digits and their terminator, as UTF-8";
  RegCloseKey(k);
}

// Rights belong to the handle, not to the key: the same key is opened for reading and for setting
// values, and each handle allows just what it was opened for.
TEST_F(Registry, RightsPathsAndVolatileKeys) {
  HKEY k = create(HKEY_CURRENT_USER, u"Software\\Rights");
  RegCloseKey(k);
  HKEY ro = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_READ, &ro), ERROR_SUCCESS);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExW(ro, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(ro, u"x"), ERROR_ACCESS_DENIED);
  HKEY child = nullptr;
  EXPECT_EQ(RegCreateKeyExW(ro, u"child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_ACCESS_DENIED);
  HKEY wo = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Rights", 0, KEY_SET_VALUE, &wo), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(wo, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  // Even a query that asks for nothing back needs the right to read values.
  EXPECT_EQ(RegQueryValueExW(wo, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  // The handle for reading was opened before the value was set, and sees it all the same.
  EXPECT_EQ(RegQueryValueExW(ro, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(wo);

  // An empty part in a path, at the start or in the middle, makes it a bad path for opening and
  // for creating alike.
  for (const char16_t* bad : {u"\\Software", u"Software\\\\Rights"}) {
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, bad, 0, KEY_READ, &h), ERROR_BAD_PATHNAME) << plat::to_utf8(bad);
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_READ, nullptr, &h, nullptr),
              ERROR_BAD_PATHNAME);
  }
  // A handle that is not a key, and a value that is no handle at all.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // The event is a live handle of another kind, so the call has to check what a handle refers to,
  // not just that it exists.
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(event), u"x", 0, KEY_READ, &child), ERROR_INVALID_HANDLE);
  CloseHandle(event);
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(std::uintptr_t{0x7ffffff0}), u"x", 0, KEY_READ, &child),
            ERROR_INVALID_HANDLE);
  // Closing a predefined key succeeds and does not end its use; the calls below go on using it.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  HKEY same = nullptr;
  // No sub-key name gives back the very handle passed in, not a second one, so the two are closed
  // together with a single call.
  EXPECT_EQ(RegOpenKeyW(ro, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, ro);
  RegCloseKey(ro);

  // Volatile keys: below one only volatile keys can be made.
  HKEY vol = create(HKEY_CURRENT_USER, u"Software\\VRQ\\volatile_portmap", nullptr, KEY_ALL_ACCESS,
                    REG_OPTION_VOLATILE);
  EXPECT_EQ(RegCreateKeyExW(vol, u"lasting", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  // A volatile child is allowed, and is deleted again like any other key.
  RegCloseKey(create(vol, u"probe", nullptr, KEY_ALL_ACCESS, REG_OPTION_VOLATILE));
  EXPECT_EQ(RegDeleteKeyW(vol, u"probe"), ERROR_SUCCESS);
  RegCloseKey(vol);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"x", 0, nullptr, 4, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_INVALID_PARAMETER);

  HKEY remote = nullptr;
  EXPECT_EQ(RegConnectRegistryW(nullptr, HKEY_LOCAL_MACHINE, &remote), ERROR_SUCCESS);
  // With no machine name the call returns the predefined key itself, and nothing needs to be
  // closed.
  EXPECT_EQ(remote, HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RegConnectRegistryW(u"\\\\elsewhere.example", HKEY_LOCAL_MACHINE, &remote), ERROR_BAD_NETPATH);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED) << "a hive's root stays";
}

// Two children write different values to one key at the same time. If either stored a hive it had
// read before the other's last change, values would go missing from the final count.
TEST_F(Registry, TwoProcessesWriteOneHive) {
  constexpr int kValues = 25;
  // The pipe is a starting gate: nothing is ever written to it, and a read returns 0 once the last
  // write end is closed.
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      char go;
      // The child closes its own copy of the write end; otherwise its read would wait for ever.
      close(gate[1]);
      if (read(gate[0], &go, 1) != 0) _exit(3);  // both start when the gate closes
      int failures = 0;
      // The key is created or opened anew in each round, so both steps, and not just the writing
      // of values, run against the other process.
      for (int i = 0; i < kValues; ++i) {
        HKEY k = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr) != ERROR_SUCCESS) {
          ++failures;
          continue;
        }
        std::u16string name = plat::to_utf16("p" + std::to_string(p) + "_" + std::to_string(i));
        // The number tells who wrote it: process 1 in round 3 stores 1003 under "p1_3".
        DWORD v = static_cast<DWORD>(p * 1000 + i);
        failures += RegSetValueExW(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != 0;
        RegCloseKey(k);
      }
      // The child reports through its exit status, because test failures recorded in it would not
      // reach the parent. _exit also skips the destructors, so the child does not clean up what
      // the parent still uses.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  close(gate[0]);
  // The parent held the write end until both children existed; closing it lets them go.
  close(gate[1]);
  for (pid_t c : children) {
    int status = 0;
    // Both children must have ended before the values are counted.
    ASSERT_EQ(waitpid(c, &status, 0), c);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // 25 from each process, 50 in all.
  EXPECT_EQ(count, 2u * kValues) << "neither process lost the other's values";
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kValues; ++i) {
      std::u16string name = plat::to_utf16("p" + std::to_string(p) + "_" + std::to_string(i));
      DWORD v = 0, size = 4;
      ASSERT_EQ(RegQueryValueExW(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS);
      EXPECT_EQ(v, static_cast<DWORD>(p * 1000 + i));
    }
  }
  RegCloseKey(k);
}

// One tree is kept in two files: lasting keys in the hive file, volatile ones in a file of the
// same name below the runtime directory. Readers see the two as one.
TEST_F(Registry, VolatileKeysStayOutOfTheHiveFile) {
  const DWORD port = 900;
  HKEY vrq = create(HKEY_CURRENT_USER, u"Software\\VRQ");
  ASSERT_EQ(RegSetValueExW(vrq, u"kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), 4), ERROR_SUCCESS);
  HKEY vol = create(vrq, u"volatile_portmap", nullptr, KEY_ALL_ACCESS, REG_OPTION_VOLATILE);
  ASSERT_EQ(RegSetValueExW(vol, u"rpc:300:1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), 4), ERROR_SUCCESS);
  RegCloseKey(create(vol, u"deeper", nullptr, KEY_ALL_ACCESS, REG_OPTION_VOLATILE));

  const std::string vdir = plat::volatile_registry_directory();
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the path and leaves the rest open.
  EXPECT_EQ(vdir.rfind(dir_ + "/run/zelvo/registry-", 0), 0u) << vdir;
  const std::string vfile = vdir + "/HKEY_CURRENT_USER.reg";
  // Not even the name of a volatile key may appear in the lasting file, though its parent is
  // stored there.
  EXPECT_EQ(hive_text().find("volatile"), std::string::npos) << hive_text();
  EXPECT_NE(hive_text().find(":kept"), std::string::npos);
  const std::string vtext = file_text(vfile);
  EXPECT_NE(vtext.find(":rpc:300:1"), std::string::npos) << vtext;
  EXPECT_NE(vtext.find("volatile_portmap\\deeper"), std::string::npos) << vtext;
  EXPECT_EQ(vtext.find(":kept"), std::string::npos) << "lasting values stay in the hive file";
  EXPECT_EQ(mode_of(vdir), 0700u);
  EXPECT_EQ(mode_of(vfile), 0600u);

  // Another process sees the tree whole.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY k = nullptr;
    DWORD v = 0, size = 4;
    // The chain stops at the first failure, so the handle is used only after the open succeeded.
    bool ok = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VRQ\\volatile_portmap", 0, KEY_READ, &k) == 0 &&
              RegQueryValueExW(k, u"rpc:300:1", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) == 0 &&
              v == 900;
    // The fixture belongs to the parent, so the child leaves without running its destructors.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The session ends: the volatile keys go, the lasting ones stay.
  ASSERT_TRUE(std::filesystem::remove(vfile));
  HKEY gone = nullptr;
  // This process has already read and written the volatile keys, so it has to notice that their
  // file is gone and not answer from memory.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VRQ\\volatile_portmap", 0, KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  DWORD v = 0, size = 4;
  // The handle opened before the file was removed still works, as its key is a lasting one.
  EXPECT_EQ(RegQueryValueExW(vrq, u"kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
  EXPECT_EQ(v, 900u);

  // With the last volatile key deleted, its file goes too.
  RegCloseKey(create(vrq, u"probe", nullptr, KEY_ALL_ACCESS, REG_OPTION_VOLATILE));
  // Making a volatile key after the removal writes the file again.
  EXPECT_TRUE(std::filesystem::exists(vfile));
  EXPECT_EQ(RegDeleteKeyW(vrq, u"probe"), ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(vfile));
  RegCloseKey(vol);
  RegCloseKey(vrq);
}

// The runtime directory itself has mode 0700, but the directory below it is open to other users'
// reading, and volatile keys are not stored there.
TEST_F(Registry, VolatileKeysNeedAPrivateRuntimeDirectory) {
  ASSERT_TRUE(make_dir(dir_ + "/run/zelvo", 0755));
  HKEY k = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\V", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\V", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND)
      << "a change that could not be stored is not kept";
  // This also holds if no hive file was written at all, since its text is then empty.
  EXPECT_EQ(hive_text().find(":Software\\V"), std::string::npos);
}

TEST_F(Registry, ANullDaclIsRecordedAndOpensNothing) {
  // All zero, the descriptor has no valid revision and is refused until it is initialized.
  SECURITY_DESCRIPTOR sd{};
  HKEY k = create(HKEY_CURRENT_USER, u"Software\\VRQ");
  EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &sd), ERROR_INVALID_SECURITY_DESCR);
  // Cleared so that the error checked next comes from the failing call and not from an earlier
  // one.
  SetLastError(0);
  EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  // The list is marked as present but is null, which is not the same as a descriptor without a
  // list.
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
  EXPECT_EQ(sd.Control & SE_DACL_PRESENT, SE_DACL_PRESENT);

  HKEY ro = nullptr;
  // KEY_READ and KEY_WRITE together do not include WRITE_DAC, while KEY_ALL_ACCESS, which k was
  // opened with, does.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VRQ", 0, KEY_READ | KEY_WRITE, &ro), ERROR_SUCCESS);
  EXPECT_EQ(RegSetKeySecurity(ro, DACL_SECURITY_INFORMATION, &sd), ERROR_ACCESS_DENIED) << "needs WRITE_DAC";
  RegCloseKey(ro);
  // The refused calls so far have left no trace in the file.
  EXPECT_EQ(hive_text().find("dacl"), std::string::npos);
  ASSERT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
  EXPECT_NE(hive_text().find("dacl null"), std::string::npos) << hive_text();
  // Elsewhere a null list means access for everyone; here it is recorded and the file mode stays
  // as it was.
  EXPECT_EQ(mode_of(dir_ + "/HKEY_CURRENT_USER.reg"), 0600u) << "the store stays the user's own";
  // The record survives a rewrite by a reader that parsed it back.
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(k, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  EXPECT_NE(hive_text().find("dacl null"), std::string::npos);

  // Only the address counts, not the contents: the call must refuse a list it cannot record and
  // not drop it silently.
  alignas(8) unsigned char list_bytes[64] = {};  // any list but the null one
  ACL* some_list = reinterpret_cast<ACL*>(list_bytes);
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, some_list, FALSE));
  EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, &sd), ERROR_NOT_SUPPORTED);
  RegCloseKey(k);
}

TEST_F(Registry, CorruptHiveIsLeftAlone) {
  const std::string junk = "not a registry\nkey 1 2 - :x\n";
  std::ofstream(dir_ + "/HKEY_CURRENT_USER.reg") << junk;
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
  // Creating must fail too, and not start an empty hive in place of the damaged one.
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_REGISTRY_CORRUPT);
  // The whole text is compared, so even an added line would be noticed.
  EXPECT_EQ(hive_text(), junk) << "nothing is written over a hive that cannot be read";
  // The other hive is not concerned.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(Registry, LivesWhereTheVariablesSay) {
  // The directory chosen in SetUp is dropped first, as this test is about the environment
  // variables.
  plat::set_registry_directory("");
  // With HOME unset, the first path can come only from XDG_CONFIG_HOME.
  zvt::ScopedEnv home("HOME", nullptr);
  // Held in an optional so that emplace can later end this setting and start another within the
  // test.
  std::optional<zvt::ScopedEnv> config(std::in_place, "XDG_CONFIG_HOME", dir_.c_str());
  EXPECT_EQ(plat::registry_directory(), dir_ + "/zelvo/registry");
  HKEY k = create(HKEY_CURRENT_USER, u"Software\\Here");
  RegCloseKey(k);
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(dir_ + "/zelvo/registry/HKEY_CURRENT_USER.reg"));
  // The permissions must be exactly 0700, on a directory the registry made itself when the first
  // key was created.
  EXPECT_EQ(fs::status(dir_ + "/zelvo/registry").permissions(), fs::perms::owner_all);
  config.emplace("XDG_CONFIG_HOME", nullptr);
  zvt::env_set("HOME", dir_.c_str());
  // Without XDG_CONFIG_HOME the path falls back to .config below HOME. Both variables use dir_,
  // yet the two paths differ, so the key made above is not found.
  EXPECT_EQ(plat::registry_directory(), dir_ + "/.config/zelvo/registry");
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Here", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND)
      << "a moved registry is another registry";
}

}  // namespace
