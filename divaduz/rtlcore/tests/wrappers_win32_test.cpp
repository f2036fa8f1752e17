// The Win32 defaults of the wrapper table: file, directory and registry
// round trips through the entries, last errors passed on, and a hook that
// injects a fault in front of a default.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/registry.h"
#include "plat/text.h"
#include "rtlcore/wrappers.h"
#include "testkit/tempdir.h"

namespace {

class Win32Defaults : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::set_registry_directory(dir_.path() + "/registry");
  }
  void TearDown() override {
    btk_wrappers_restore();
    plat::set_registry_directory("");
  }
  std::string path(const std::string& name) const { return dir_.file(name); }
  std::u16string wpath(const std::string& name) const { return plat::to_utf16(path(name)); }
  zvt::TempDir dir_{"zv_w32"};
};

TEST_F(Win32Defaults, FileRoundTripThroughTheTable) {
  const std::u16string f = wpath("round.txt");
  HANDLE h = btk_CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "through the table", 17, &n, nullptr));
  EXPECT_TRUE(btk_CloseHandle(h));

  // The system's last error comes back through the entry unchanged.
  SetLastError(0);
  EXPECT_EQ(btk_CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(btk_CreateFileA(path("none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  h = btk_CreateFileA(path("round.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[32];
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "through the table");
  FILETIME written{};
  EXPECT_TRUE(btk_GetFileTime(h, nullptr, nullptr, &written));
  EXPECT_NE(written.dwHighDateTime, 0u);
  btk_CloseHandle(h);

  EXPECT_EQ(btk_GetFileAttributesW(f.c_str()), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(btk_SetFileAttributesA(path("round.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(btk_DeleteFileW(f.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(btk_SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL));

  ASSERT_TRUE(btk_CreateDirectoryW(wpath("sub").c_str(), nullptr));
  ASSERT_TRUE(btk_CopyFileA(path("round.txt").c_str(), path("sub/copy.kcf").c_str(), TRUE));
  ASSERT_TRUE(btk_MoveFileExW(wpath("round.txt").c_str(), wpath("sub/moved.txt").c_str(), 0));
  WIN32_FIND_DATAW data;
  HANDLE find = btk_FindFirstFileW(wpath("sub/*.kcf").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"copy.kcf");
  EXPECT_EQ(data.nFileSizeLow, 17u);
  EXPECT_FALSE(btk_FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(btk_FindClose(find));
  WIN32_FIND_DATAA narrow;
  find = btk_FindFirstFileA(path("sub/moved*").c_str(), &narrow);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(narrow.cFileName, "moved.txt");
  btk_FindClose(find);

  EXPECT_FALSE(btk_RemoveDirectoryW(wpath("sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(btk_DeleteFileA(path("sub/copy.kcf").c_str()));
  EXPECT_TRUE(btk_DeleteFileW(wpath("sub/moved.txt").c_str()));
  EXPECT_TRUE(btk_RemoveDirectoryA(path("sub").c_str()));

  char temp[MAX_PATH];
  EXPECT_NE(btk_GetTempFileNameA(dir_.path().c_str(), "zv", 0, temp), 0u);
  EXPECT_NE(btk_GetFileAttributesA(temp), INVALID_FILE_ATTRIBUTES);
  WCHAR full[MAX_PATH];
  EXPECT_EQ(btk_GetFullPathNameW(u"/a/./b/../c", MAX_PATH, full, nullptr), 4u);
  EXPECT_EQ(std::u16string(full), u"/a/c");
  EXPECT_EQ(btk_GetLogicalDrives(), 0u);
  EXPECT_EQ(btk_GetDriveTypeW(u"/"), btk_GetDriveTypeA("/"));
}

LSTATUS disk_full_set_value(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_DISK_FULL; }

TEST_F(Win32Defaults, RegistryRoundTripThroughTheTable) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(btk_RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VRQ\\Table", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &k, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  const char text[] = "value";
  ASSERT_EQ(btk_RegSetValueExA(k, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  const DWORD port = 900;
  ASSERT_EQ(btk_RegSetValueExW(k, u"rpc:300:1", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), 4), ERROR_SUCCESS);

  char out[4];
  DWORD size = sizeof out, type = 0;
  EXPECT_EQ(btk_RegQueryValueExA(k, "filename", nullptr, &type, reinterpret_cast<BYTE*>(out), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof text);
  char big[16];
  size = sizeof big;
  ASSERT_EQ(btk_RegQueryValueExA(k, "filename", nullptr, &type, reinterpret_cast<BYTE*>(big), &size), ERROR_SUCCESS);
  EXPECT_STREQ(big, "value");
  EXPECT_EQ(btk_RegQueryValueExA(k, "missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

  DWORD values = 0;
  ASSERT_EQ(btk_RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                                 nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 2u);
  char name[32];
  DWORD name_size = sizeof name, got = 0;
  size = 4;
  ASSERT_EQ(btk_RegEnumValueA(k, 1, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(name, "rpc:300:1");
  EXPECT_EQ(got, 900u);

  // A hook in front of the default: its answer, until the hooks go.
  btk_wrapper_record hook{};
  hook.RegSetValueExA = disk_full_set_value;
  btk_wrappers_hook(&hook);
  EXPECT_EQ(btk_RegSetValueExA(k, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_DISK_FULL);
  btk_wrappers_restore();
  EXPECT_EQ(btk_RegSetValueExA(k, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);

  HKEY opened = nullptr;
  ASSERT_EQ(btk_RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\vrq", 0, KEY_READ, &opened), ERROR_SUCCESS);
  name_size = sizeof name;
  ASSERT_EQ(btk_RegEnumKeyExA(opened, 0, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Table");
  EXPECT_EQ(btk_RegDeleteKeyA(opened, "Table"), ERROR_SUCCESS);
  EXPECT_EQ(btk_RegQueryValueExA(k, "FileName", nullptr, &type, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(btk_RegCloseKey(opened), ERROR_SUCCESS);
  EXPECT_EQ(btk_RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(btk_RegCloseKey(k), ERROR_INVALID_HANDLE);
}

TEST_F(Win32Defaults, WhatThePlatformCannotDoFailsCleanly) {
  SetLastError(0);
  EXPECT_FALSE(btk_SetVolumeLabelW(u"/", u"label"));
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  HKEY k = nullptr;
  EXPECT_EQ(btk_RegConnectRegistryW(u"\\\\far.example", HKEY_LOCAL_MACHINE, &k), ERROR_BAD_NETPATH);
}

}  // namespace
