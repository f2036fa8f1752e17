// The name hash: buckets, newest-first lookups, removal by name and value,
// the entry pool and the notes on suspicious names.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "testkit/child.h"
#include "uikernel/name_hash.h"
#include "uikernel/platform_upcalls.h"

namespace {

// Every toolkit message of these tests is printed: the option reader answers
// the audience option with the internal audience, before the first message.
const char* nh_options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

class NameHashOptions : public ::testing::Environment {
 public:
  void SetUp() override {
    ui_platform_upcalls fake{};
    fake._ui_getenv_hidden = nh_options;
    ui_platform_upcalls_install(fake);
  }
};
[[maybe_unused]] const auto* const kNameHashOptions = ::testing::AddGlobalTestEnvironment(new NameHashOptions);

template <typename F>
std::string nh_stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

TEST(NameHashBucket, TheDocumentedBuckets) {
  EXPECT_EQ(_ui_name_hash_bucket("ab", 509), 198);  // (98 + 97 * 64) mod 509
  EXPECT_EQ(_ui_name_hash_bucket("", 509), 0);
  EXPECT_EQ(_ui_name_hash_bucket("anything", 1), 0);
}

// python3 computes the same formula in unbounded integers, byte by byte.
TEST(NameHashBucket, AgreesWithPythonForLongAndHighByteNames) {
  const std::vector<std::string> names = {
      "a", "PushButton_17", std::string(300, 'z'), "\xC3\xA9t\xC3\xA9", "\xFF\x80\x81",
      "\x7F\x80", std::string(64, '\xFE') + "tail", "UI_CLASS/Dialog", "ok_btn_1999"};
  const std::vector<int> sizes = {509, 7, 1021, 65521, 2};
  std::string script =
      "import sys\n"
      "sizes = [int(s) for s in sys.argv[1].split(',')]\n"
      "for name in sys.argv[2:]:\n"
      "    data = bytes.fromhex(name)\n"
      "    out = []\n"
      "    for n in sizes:\n"
      "        h = 0\n"
      "        for c in data:\n"
      "            h = (c + h * 64) % n\n"
      "        out.append(str(h))\n"
      "    print(' '.join(out))\n";
  std::vector<std::string> argv = {"python3", "-I", "-S", "-c", script, "509,7,1021,65521,2"};
  for (const std::string& name : names) {
    std::string hex;
    for (unsigned char c : name) {
      static const char kDigits[] = "0123456789abcdef";
      hex += kDigits[c >> 4];
      hex += kDigits[c & 15];
    }
    argv.push_back(hex);
  }
  const zvt::ChildResult python = zvt::run_child(argv);
  ASSERT_EQ(python.exit_code, 0) << python.err;
  std::istringstream lines(python.out);
  for (const std::string& name : names) {
    for (int n : sizes) {
      int expected = -1;
      lines >> expected;
      EXPECT_EQ(_ui_name_hash_bucket(name.c_str(), n), expected) << name.size() << " bytes, n = " << n;
    }
  }
}

class NameHash : public ::testing::Test {
 protected:
  void SetUp() override { table_ = _ui_name_hash_create(509); }
  void TearDown() override { _ui_name_hash_delete(&table_, 0); }
  ui_name_hash* table_ = nullptr;
};

TEST_F(NameHash, EntriesGoToTheFrontOfTheirBucket) {
  ASSERT_NE(table_, nullptr);
  EXPECT_EQ(_ui_name_hash_put(table_, "ab", 1), 0);
  EXPECT_EQ(table_->heads[198]->value, 1);
  EXPECT_EQ(_ui_name_hash_put(table_, "x", 10), 0);
  EXPECT_EQ(_ui_name_hash_put(table_, "x", 20), 0);
  EXPECT_EQ(_ui_name_hash_lookup(table_, "x"), 20);  // the newer first
  EXPECT_EQ(_ui_name_hash_remove(table_, "x", 10), 0);
  EXPECT_EQ(_ui_name_hash_lookup(table_, "x"), 20);
  EXPECT_EQ(_ui_name_hash_remove(table_, "x", 20), 0);
  EXPECT_EQ(_ui_name_hash_lookup(table_, "x"), static_cast<int>(DB_HANDLE_ERROR));
  EXPECT_EQ(_ui_name_hash_find_entry(table_, "ab")->value, 1);
  EXPECT_EQ(_ui_name_hash_lookup(table_, "a"), static_cast<int>(DB_HANDLE_ERROR));
}

TEST_F(NameHash, RemovingNeedsTheNameAndTheValue) {
  _ui_name_hash_put(table_, "dlg", 5);
  const struct {
    const char* name;
    int value;
  } rows[] = {{"dlg", 6}, {"dl", 5}, {"dlg2", 5}};
  for (const auto& row : rows) {
    const std::string err = nh_stderr_of([&] { EXPECT_EQ(_ui_name_hash_remove(table_, row.name, row.value), -1); });
    EXPECT_EQ(err, std::string("%UIMSG-UI-INTERNAL-ERROR, _ui_name_hash_remove: Could not find entry <") + row.name +
                       "> on hash table\n");
  }
  EXPECT_EQ(_ui_name_hash_lookup(table_, "dlg"), 5);
}

// By value: every entry of it goes, under any name, and no other; its
// names are not read (they may be gone).
TEST_F(NameHash, RemovingAValueTakesEveryEntryOfIt) {
  std::string gone = "gone";
  ASSERT_EQ(_ui_name_hash_put(table_, gone.c_str(), 5), 0);
  ASSERT_EQ(_ui_name_hash_put(table_, "other", 5), 0);
  ASSERT_EQ(_ui_name_hash_put(table_, "other", 6), 0);
  gone.assign(gone.size(), '\xff');
  EXPECT_EQ(_ui_name_hash_remove_value(table_, 5), 2);
  EXPECT_EQ(_ui_name_hash_lookup(table_, "other"), 6);
  EXPECT_EQ(_ui_name_hash_remove_value(table_, 5), 0);
}

TEST_F(NameHash, HighBytesHashAlikeInEveryOperation) {
  const std::vector<std::string> names = {"\xC3\xA9t\xC3\xA9", "\x80", "\xFE\xFE\xFE", "caf\xC3\xA9"};
  for (size_t i = 0; i < names.size(); ++i) _ui_name_hash_put(table_, names[i].c_str(), static_cast<int>(i));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(_ui_name_hash_lookup(table_, names[i].c_str()), static_cast<int>(i));
    EXPECT_EQ(_ui_name_hash_remove(table_, names[i].c_str(), static_cast<int>(i)), 0);
  }
}

TEST_F(NameHash, SuspiciousNamesAreNotedNotFatal) {
  const std::string freed = "\xFF\xFF\xFF";
  _ui_name_hash_put(table_, freed.c_str(), 3);
  std::string err = nh_stderr_of([&] { EXPECT_EQ(_ui_name_hash_lookup(table_, freed.c_str()), 3); });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-INFO, _ui_name_hash_find_entry: Memory has been freed\n");
  err = nh_stderr_of([&] {
    EXPECT_EQ(_ui_name_hash_lookup(table_, "caf\xC3\xA9"), static_cast<int>(DB_HANDLE_ERROR));
  });
  EXPECT_EQ(err, "%UIMSG-UI-INTERNAL-INFO, _ui_name_hash_find_entry: Potential for uninitialized memory\n");
  err = nh_stderr_of([&] { _ui_name_hash_lookup(table_, "plain"); });
  EXPECT_EQ(err, "");
}

TEST_F(NameHash, DeletingReportsWhatIsLeftOnce) {
  const std::vector<std::string> names = {"left", "behind", "left"};
  for (const std::string& n : names) _ui_name_hash_put(table_, n.c_str(), 1);
  _ui_name_hash_remove(table_, "left", 1);
  const std::string err = nh_stderr_of([&] { _ui_name_hash_delete(&table_, 1); });
  EXPECT_EQ(table_, nullptr);
  EXPECT_NE(err.find("_ui_name_hash_delete: Entry 'left' still on hash queue\n"), std::string::npos) << err;
  EXPECT_NE(err.find("_ui_name_hash_delete: Entry 'behind' still on hash queue\n"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  ui_name_hash* none = nullptr;
  _ui_name_hash_delete(&none, 1);
  _ui_name_hash_delete(nullptr, 1);
  EXPECT_EQ(_ui_name_hash_create(0), nullptr);
}

TEST_F(NameHash, ThePoolGrowsAndEntriesComeBack) {
  // More entries than the first pool blocks hold, in two tables at once.
  ui_name_hash* other = _ui_name_hash_create(7);
  std::vector<std::string> names;
  for (int i = 0; i < 1600; ++i) names.push_back("n" + std::to_string(i));
  for (int i = 0; i < 1600; ++i) _ui_name_hash_put(i % 2 ? other : table_, names[i].c_str(), i);
  for (int i = 0; i < 1600; ++i) ASSERT_EQ(_ui_name_hash_lookup(i % 2 ? other : table_, names[i].c_str()), i);
  _ui_name_hash_delete(&other, 0);
  for (int i = 0; i < 1600; i += 2) ASSERT_EQ(_ui_name_hash_remove(table_, names[i].c_str(), i), 0);
  for (int i = 0; i < 1600; ++i) _ui_name_hash_put(table_, names[i].c_str(), -i);
  for (int i = 0; i < 1600; ++i) ASSERT_EQ(_ui_name_hash_lookup(table_, names[i].c_str()), -i);
}

}  // namespace
