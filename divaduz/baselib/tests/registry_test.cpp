// Registry objects, keys and text values over the file-backed registry:
// path checks, missing keys and values, read-only registries, value types,
// a value that changes under a read, enumeration and closing. The
// platform's own registry calls set up and judge the hive.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "baselib/btkregistry.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "testkit/tempdir.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    plat::set_registry_directory(dir_);
  }
  void TearDown() override {
    btk_wrappers_restore();
    plat::set_registry_directory("");
  }
  // Opens a key of the current user's hive directly, or null.
  static HKEY raw(const char* path) {
    HKEY k = nullptr;
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS ? k : nullptr;
  }
  zvt::TempDir scratch_{"zv_breg"};
  std::string dir_ = scratch_.path();
};

TEST_F(Registry, MissingKeyIsCreatedThenOpens) {
  btkUserRegistry registry(0);
  btkRegistryKey missing;
  EXPECT_FALSE(missing.OpenKey(&registry.RootKey(), "Software"));
  EXPECT_EQ(missing.Status(), BTK_REG_E_NO_KEY);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.Registry(), &registry);
  EXPECT_EQ(registry.OpenCount(), 0);

  btkRegistryKey software;
  ASSERT_TRUE(software.CreateKey(&registry.RootKey(), "Software"));
  btkRegistryKey product;
  ASSERT_TRUE(product.CreateKey(&software, "Zelvo\\Transport"));
  EXPECT_EQ(registry.OpenCount(), 2);

  HKEY k = raw("Software\\Zelvo\\Transport");
  ASSERT_NE(k, nullptr);
  RegCloseKey(k);

  // A path of two levels opens in one step; creating an existing key opens it.
  btkRegistryKey again;
  EXPECT_TRUE(again.OpenKey(&registry.RootKey(), "software\\zelvo"));
  btkRegistryKey existing;
  EXPECT_TRUE(existing.CreateKey(&registry.RootKey(), "Software"));
  EXPECT_EQ(registry.OpenCount(), 4);
}

TEST_F(Registry, BadPathsNeverReachTheRegistry) {
  btkUserRegistry registry(0);
  const char* bad[] = {"\\Software", "a/b", "c:x", "x*", "x?", "x[1]", "y]", "line\nend", "cr\r"};
  for (const char* path : bad) {
    btkRegistryKey key;
    EXPECT_FALSE(key.CreateKey(&registry.RootKey(), path)) << path;
    EXPECT_EQ(key.Status(), BTK_REG_E_PATH) << path;
    EXPECT_FALSE(key.OpenKey(&registry.RootKey(), path)) << path;
    EXPECT_EQ(key.Status(), BTK_REG_E_PATH) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/HKEY_CURRENT_USER.reg"));
  EXPECT_EQ(registry.OpenCount(), 0);

  btkRegistryKey closed, child;
  EXPECT_FALSE(child.OpenKey(&closed, "Software"));
  EXPECT_FALSE(child.OpenKey(nullptr, "Software"));
}

TEST_F(Registry, TextValuesRoundTripAndCheckTheirText) {
  btkUserRegistry registry(0);
  btkRegistryKey key;
  ASSERT_TRUE(key.CreateKey(&registry.RootKey(), "Software\\Zelvo"));

  btkString out;
  EXPECT_FALSE(key.GetValue("device_id", &out));
  EXPECT_EQ(key.Status(), BTK_REG_E_NO_VALUE);
  EXPECT_EQ(key.Node()->LastSystemError(), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  ASSERT_TRUE(key.SetValue("device_id", "Gr\xC3\xBC\xC3\x9F" "e 42"));
  ASSERT_TRUE(key.GetValue("Device_ID", &out));
  EXPECT_STREQ(out.Text(), "Gr\xC3\xBC\xC3\x9F" "e 42");

  EXPECT_FALSE(key.SetValue("bad\nname", "x"));
  EXPECT_EQ(key.Status(), BTK_REG_E_NAME);
  EXPECT_FALSE(key.GetValue("bad\rname", &out));
  EXPECT_EQ(key.Status(), BTK_REG_E_NAME);
  EXPECT_FALSE(key.SetValue("name", "two\nlines"));
  EXPECT_EQ(key.Status(), BTK_REG_E_TEXT);

  // An empty text is stored as its terminator alone.
  ASSERT_TRUE(key.SetValue("empty", ""));
  HKEY k = raw("Software\\Zelvo");
  ASSERT_NE(k, nullptr);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExA(k, "empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 1u);
  ASSERT_TRUE(key.GetValue("empty", &out));
  EXPECT_STREQ(out.Text(), "");

  // Not text: the number stays unread; text without a terminator ends at its size.
  DWORD number = 7;
  ASSERT_EQ(RegSetValueExA(k, "count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_FALSE(key.GetValue("count", &out));
  EXPECT_EQ(key.Status(), BTK_REG_E_NOT_TEXT);
  ASSERT_TRUE(key.GetValue("bare", &out));
  EXPECT_STREQ(out.Text(), "abc");
}

TEST_F(Registry, ReadOnlyRegistryGivesReadOnlyKeys) {
  {
    btkUserRegistry writer(0);
    btkRegistryKey key;
    ASSERT_TRUE(key.CreateKey(&writer.RootKey(), "Software\\Zelvo"));
    ASSERT_TRUE(key.SetValue("id", "one"));
  }
  btkUserRegistry registry(1);
  btkRegistryKey key;
  ASSERT_TRUE(key.OpenKey(&registry.RootKey(), "Software\\Zelvo"));
  btkString out;
  ASSERT_TRUE(key.GetValue("id", &out));
  EXPECT_STREQ(out.Text(), "one");
  EXPECT_FALSE(key.SetValue("id", "two"));
  EXPECT_EQ(key.Status(), BTK_REG_E_FAILED);
  EXPECT_EQ(key.Node()->LastSystemError(), static_cast<LONG>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(key.GetValue("id", &out));
  EXPECT_STREQ(out.Text(), "one");
}

// A value that another writer makes longer between the size question and
// the read is read again, whole.
HKEY g_grow_key = nullptr;
int g_size_questions = 0;
LSTATUS (*g_base_query)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) = nullptr;

LSTATUS growing_query(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  LSTATUS rc = g_base_query(key, name, reserved, type, data, size);
  if (data == nullptr && ++g_size_questions == 1) {
    const char* longer = "a much longer text than before";
    RegSetValueExA(g_grow_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(longer),
                   static_cast<DWORD>(std::strlen(longer) + 1));
  }
  return rc;
}

TEST_F(Registry, ValueThatGrowsDuringTheReadIsReadAgain) {
  btkUserRegistry registry(0);
  btkRegistryKey key;
  ASSERT_TRUE(key.CreateKey(&registry.RootKey(), "Grow"));
  ASSERT_TRUE(key.SetValue("v", "short"));
  g_grow_key = raw("Grow");
  ASSERT_NE(g_grow_key, nullptr);

  btk_wrapper_record base{};
  btk_wrappers_current(&base);
  g_base_query = base.RegQueryValueExA;
  btk_wrapper_record hooks{};
  hooks.RegQueryValueExA = growing_query;
  btk_wrappers_hook(&hooks);

  btkString out;
  EXPECT_TRUE(key.GetValue("v", &out));
  btk_wrappers_restore();
  EXPECT_STREQ(out.Text(), "a much longer text than before");
  EXPECT_GE(g_size_questions, 2);
  RegCloseKey(g_grow_key);
}

TEST_F(Registry, NodeEnumeratesCountsAndDeletes) {
  btkUserRegistry registry(0);
  btkRegistryKey key;
  ASSERT_TRUE(key.CreateKey(&registry.RootKey(), "Enum"));
  btkRegistryNode* node = key.Node();

  btkRegistryNodeMap* none = node->SubKeyNames();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->Count(), 0);
  delete none;

  btkRegistryKey a, b;
  ASSERT_TRUE(a.CreateKey(&key, "Beta"));
  ASSERT_TRUE(b.CreateKey(&key, "alpha"));
  ASSERT_TRUE(key.SetValue("text", "hello"));
  DWORD number = 0x01020304;
  ASSERT_TRUE(node->SetValueData("number", &number, 4, BTK_REG_NUMBER));
  const uint8_t raw_bytes[3] = {0, 0xFF, 7};
  ASSERT_TRUE(node->SetValueData("bytes", raw_bytes, 3, BTK_REG_BYTES));
  ASSERT_TRUE(node->SetValueData("multi", "a\0b\0", 5, static_cast<int>(REG_MULTI_SZ)));

  uint32_t count = 0;
  ASSERT_TRUE(node->SubKeyCount(&count));
  EXPECT_EQ(count, 2u);
  ASSERT_TRUE(node->ValueCount(&count));
  EXPECT_EQ(count, 4u);

  btkRegistryNodeMap* names = node->SubKeyNames();
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(names->Count(), 2);
  EXPECT_TRUE(names->Contains("Beta"));
  EXPECT_TRUE(names->Contains("alpha"));
  delete names;

  btkRegistryDataMap* values = node->ValueList();
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->Count(), 4);
  btkRegistryData data;
  ASSERT_TRUE(values->Lookup("number", &data));
  EXPECT_EQ(data.type, BTK_REG_NUMBER);
  ASSERT_EQ(data.size, 4u);
  EXPECT_EQ(std::memcmp(data.data, &number, 4), 0);
  ASSERT_TRUE(values->Lookup("bytes", &data));
  EXPECT_EQ(data.type, BTK_REG_BYTES);
  ASSERT_EQ(data.size, 3u);
  EXPECT_EQ(std::memcmp(data.data, raw_bytes, 3), 0);
  ASSERT_TRUE(values->Lookup("text", &data));
  EXPECT_EQ(data.type, BTK_REG_TEXT);
  EXPECT_EQ(data.size, 6u);
  ASSERT_TRUE(values->Lookup("multi", &data));
  EXPECT_EQ(data.type, BTK_REG_OTHER);
  delete values;

  uint32_t size = 0;
  int type = -1;
  ASSERT_TRUE(node->GetValueInfo("bytes", &size, &type));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(type, BTK_REG_BYTES);
  ASSERT_TRUE(node->DeleteValue("bytes"));
  EXPECT_FALSE(node->DeleteValue("bytes"));
  EXPECT_EQ(node->Status(), BTK_REG_E_NO_VALUE);
  EXPECT_FALSE(node->GetValueInfo("bytes", &size, &type));
  EXPECT_EQ(node->Status(), BTK_REG_E_NO_VALUE);

  // A missing key cannot be deleted; an empty one can.
  EXPECT_FALSE(node->DeleteSubKey("nothing here"));
  EXPECT_EQ(node->Status(), BTK_REG_E_FAILED);
  ASSERT_TRUE(node->DeleteSubKey("alpha"));
  ASSERT_TRUE(node->SubKeyCount(&count));
  EXPECT_EQ(count, 1u);
}

TEST_F(Registry, CloseDropsOnlyTheRoot) {
  {
    btkUserRegistry registry(0);
    EXPECT_TRUE(registry.Close());
    EXPECT_EQ(registry.RootKey().Node(), nullptr);
    btkRegistryKey key;
    EXPECT_FALSE(key.OpenKey(&registry.RootKey(), "Software"));
  }
  btkUserRegistry registry(0);
  btkRegistryKey key;
  ASSERT_TRUE(key.CreateKey(&registry.RootKey(), "Kept"));
  EXPECT_FALSE(registry.Close());
  EXPECT_EQ(registry.Status(), BTK_REG_E_KEYS_OPEN);
  EXPECT_EQ(registry.RootKey().Node(), nullptr);
  // The key keeps its own handle.
  EXPECT_TRUE(key.SetValue("still", "works"));
  btkString out;
  EXPECT_TRUE(key.GetValue("still", &out));
  EXPECT_STREQ(out.Text(), "works");
}

}  // namespace
