// Resource DLLs: PE32 and PE32+ files built here (and confirmed by objdump),
// lookups by id, "#id" and text, and a table of cut and lying files that
// must give null without a read outside the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileaccess/resdll.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/pe_file.h"
#include "testkit/tempdir.h"
#include "zfa_internal.h"

namespace {

namespace fs = std::filesystem;

using namespace zvt::pe;

const std::vector<Resource>& sample() {
  static const std::vector<Resource> r = {
      {id(2), id(105), "bitmap-105"},
      {id(2), named(u"LOGO"), "bitmap-logo"},
      {id(3), id(7), "icon-7"},
      {named(u"STYLE"), named(u"MAIN"), "style-main"},
      {named(u"STYLE"), named(u"ÜBER"), "style-uber"},
      {id(10), id(1), std::string(5000, 'd') + "end"},
  };
  return r;
}

class ResourceDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new zvt::TempDir("zvres"); }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string write(const std::string& name, const std::string& bytes) {
    dir_->write(name, bytes);
    return dir_->file(name);
  }
  static zvt::TempDir* dir_;
};
zvt::TempDir* ResourceDll::dir_ = nullptr;

std::string found(resource_dll* dll, const char* name, const char* type) {
  DWORD size = 0;
  const void* p = resource_dll_find(dll, name, type, &size);
  return p != nullptr ? std::string(static_cast<const char*>(p), size) : std::string("(null)");
}

const char* rid(uintptr_t n) { return reinterpret_cast<const char*>(n); }
bool is_int_name(const char* p) { return reinterpret_cast<uintptr_t>(p) <= 0xFFFF; }
std::u16string plain16(const char* text) { return std::u16string(text, text + std::strlen(text)); }

TEST_F(ResourceDll, ObjdumpReadsTheFilesWeBuild) {
  for (int bits : {32, 64}) {
    const std::string path = write("dump" + std::to_string(bits) + ".dll", pe_file(bits, true, sample()));
    auto r = zvt::run_child({"objdump", "-p", path});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(bits == 64 ? "pei-x86-64" : "pei-i386"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("DLL"), std::string::npos);
    EXPECT_NE(r.out.find("Resource Directory"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("STYLE"), std::string::npos);
    EXPECT_NE(r.out.find("LOGO"), std::string::npos);
  }
}

TEST_F(ResourceDll, BitsAndWhatIsRefused) {
  struct Case {
    std::string name, bytes;
    int ok, bits;
  } cases[] = {
      {"a32.dll", pe_file(32, true, sample()), 1, 32},
      {"a64.dll", pe_file(64, true, sample()), 1, 64},
      {"exe.exe", pe_file(64, false, sample()), 0, 0},
      {"text.dll", "just some text, no PE file at all, but long enough for a DOS header........", 0, 0},
      {"empty.dll", "", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string path = write(c.name, c.bytes);
    int bits = -1;
    EXPECT_EQ(resource_dll_pe_bits(path.c_str(), &bits), c.ok) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
    resource_dll* dll = resource_dll_load(path.c_str());
    EXPECT_EQ(dll != nullptr, c.ok == 1) << c.name;
    resource_dll_free(&dll);
  }
  EXPECT_EQ(resource_dll_load(dir_->file("missing.dll").c_str()), nullptr);
}

TEST_F(ResourceDll, LookupsByIdNumberAndText) {
  for (int bits : {32, 64}) {
    const std::string path = write("look" + std::to_string(bits) + ".dll", pe_file(bits, true, sample()));
    resource_dll* dll = resource_dll_load(path.c_str());
    ASSERT_NE(dll, nullptr);
    EXPECT_STREQ(dll->name, path.c_str());
    struct Case {
      const char* name;
      const char* type;
      std::string want;
    } cases[] = {
        {rid(105), rid(2), "bitmap-105"},
        {"#105", rid(2), "bitmap-105"},
        {"#105", "#2", "bitmap-105"},
        {"logo", rid(2), "bitmap-logo"},
        {"LoGo", "#2", "bitmap-logo"},
        {"main", "style", "style-main"},
        {"über", "Style", "style-uber"},
        {rid(7), rid(3), "icon-7"},
        {rid(106), rid(2), "(null)"},
        {"#7", rid(2), "(null)"},
        {"logo", rid(3), "(null)"},
        {rid(105), rid(99), "(null)"},   // a missing type
        {"#", rid(2), "(null)"},
        {"#70000", rid(2), "(null)"},
        {rid(1), rid(10), std::string(5000, 'd') + "end"},
    };
    for (const auto& c : cases) {
      const std::string label = is_int_name(c.name) ? std::to_string(reinterpret_cast<uintptr_t>(c.name)) : c.name;
      EXPECT_EQ(found(dll, c.name, c.type), c.want) << bits << " " << label;
    }
    std::vector<std::string> names;
    resource_dll_enum with{[](void* first, void*, const char* name, void*) {
                             static_cast<std::vector<std::string>*>(first)->push_back(name);
                             return 1;
                           },
                           &names, nullptr, nullptr};
    EXPECT_EQ(dll->enumerate(dll, "STYLE", &with), 1);
    EXPECT_EQ(dll->enumerate(dll, rid(2), &with), 1);  // ids are not reported
    EXPECT_EQ(names, (std::vector<std::string>{"MAIN", "ÜBER", "LOGO"}));
    EXPECT_EQ(resource_dll_free(&dll), 1);
    EXPECT_EQ(dll, nullptr);
  }
  EXPECT_EQ(resource_dll_free(nullptr), 0);
  EXPECT_EQ(resource_dll_find(nullptr, "x", "y", nullptr), nullptr);
}

TEST_F(ResourceDll, SectionTableFollowsTheDeclaredHeaderSize) {
  const std::string path = write("longopt.dll", pe_file(64, true, sample(), nullptr, 16));
  resource_dll* dll = resource_dll_load(path.c_str());
  ASSERT_NE(dll, nullptr);
  EXPECT_EQ(found(dll, "#105", "#2"), "bitmap-105");
  resource_dll_free(&dll);
}

TEST_F(ResourceDll, ImagesComeFromTheFactoryInTypeOrder) {
  const std::string path = write("img.dll", pe_file(64, true, sample()));
  resource_dll* dll = resource_dll_load(path.c_str());
  ASSERT_NE(dll, nullptr);
  EXPECT_EQ(dll->load_bitmap(dll->context, "#105"), nullptr);  // no factory yet
  static std::vector<std::string> made;
  made.clear();
  resource_dll_set_image_factory([](int type, const void* data, DWORD size, DWORD version) {
    made.push_back(std::to_string(type) + ":" + std::string(static_cast<const char*>(data), size) + ":" +
                   std::to_string(version));
    return reinterpret_cast<HANDLE>(uintptr_t{0x10});
  });
  EXPECT_NE(dll->load_bitmap(dll->context, "#105"), nullptr);
  EXPECT_NE(dll->load_icon(dll->context, rid(7)), nullptr);  // no type 14: type 3
  EXPECT_EQ(dll->load_cursor(dll->context, rid(7)), nullptr);
  resource_dll_set_image_factory(nullptr);
  EXPECT_EQ(made, (std::vector<std::string>{"2:bitmap-105:0", "3:icon-7:196608"}));
  resource_dll_free(&dll);
}

TEST_F(ResourceDll, AGroupGivesItsImageThatFitsTheScreen) {
  std::vector<Resource> res = {
      // 32 x 32 at 32 bits, named by text; the group of a cursor writes
      // the height of picture and mask.
      {id(14), named(u"APP"),
       group_directory(1, {{16, 16, 8, 31}, {32, 32, 4, 32}, {32, 32, 32, 33}, {48, 48, 32, 34}})},
      {id(12), id(21), group_directory(2, {{48, 96, 1, 42}, {32, 64, 1, 41}})},
      {id(14), id(22), group_directory(1, {{32, 32, 32, 99}})},     // its image is missing
      {id(14), id(23), group_directory(1, {{32, 32, 32, 31}}, 5)},  // counts more than it holds
      {id(14), id(24), group_directory(2, {{32, 32, 32, 31}})},     // a cursor group as an icon's
      {id(12), id(25), group_directory(2, {})},                      // no image
      {id(3), id(7), "icon-7"},                                      // no group: the image itself
      {id(1), id(8), "cursor-8"},
  };
  for (int n : {31, 32, 33, 34}) res.push_back({id(3), id(static_cast<uint16_t>(n)), "icon-" + std::to_string(n)});
  for (int n : {41, 42}) res.push_back({id(1), id(static_cast<uint16_t>(n)), "cursor-" + std::to_string(n)});
  const std::string path = write("groups.dll", pe_file(64, true, res));
  resource_dll* dll = resource_dll_load(path.c_str());
  ASSERT_NE(dll, nullptr);
  static std::vector<std::string> made;
  resource_dll_set_image_factory([](int type, const void* data, DWORD size, DWORD version) {
    made.push_back(std::to_string(type) + ":" + std::string(static_cast<const char*>(data), size) + ":" +
                   std::to_string(version));
    return reinterpret_cast<HANDLE>(uintptr_t{0x10});
  });
  struct Case {
    const char* name;
    bool cursor;
    std::string want;  // what the factory is given; empty: nothing, null
  };
  const Case cases[] = {
      {"APP", false, "3:icon-33:196608"},     {rid(21), true, "1:cursor-41:196608"}, {rid(22), false, ""},
      {rid(23), false, ""},                   {rid(24), false, ""},                 {rid(25), true, ""},
      {rid(7), false, "3:icon-7:196608"},     {rid(8), true, "1:cursor-8:196608"},  {rid(21), false, ""},
  };
  for (const Case& c : cases) {
    const std::string label = is_int_name(c.name) ? std::to_string(reinterpret_cast<uintptr_t>(c.name)) : c.name;
    made.clear();
    HANDLE image = c.cursor ? dll->load_cursor(dll->context, c.name) : dll->load_icon(dll->context, c.name);
    EXPECT_EQ(image != nullptr, !c.want.empty()) << label;
    EXPECT_EQ(made, c.want.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.want}) << label;
  }
  resource_dll_set_image_factory(nullptr);
  resource_dll_free(&dll);
}

TEST_F(ResourceDll, ViewOfAFileThatWentAwayIsMappedAgain) {
  const std::string bytes = pe_file(64, true, sample());
  const std::string path = write("away.dll", bytes);
  resource_dll* dll = resource_dll_load(path.c_str());
  ASSERT_NE(dll, nullptr);
  // The file is cut short under the view, then a whole copy takes its name.
  fs::resize_file(path, 0x400);
  const std::string fresh = write("away.new", bytes);
  fs::rename(fresh, path);
  zvt::CaptureStd err(2);
  EXPECT_EQ(found(dll, rid(1), rid(10)), std::string(5000, 'd') + "end");
  EXPECT_EQ(err.text(), "EXCEPTION_IN_PAGE_ERROR, count = 10\n");
  resource_dll_free(&dll);
}

// The directory is read at the first load of the process, so this case runs
// in a fresh one.
// The override directory is read from RESOURCE_DLL_PATH anew in each case.
class ResourceDllPath : public ::testing::Test {
 protected:
  void SetUp() override { resource_dll_forget_override(); }
  void TearDown() override { resource_dll_forget_override(); }
};

TEST_F(ResourceDllPath, ADllOfTheSameNameThereWins) {
  zvt::TempDir dir("zvrespath");
  std::vector<Resource> there = {{id(2), id(105), "from the override"}};
  std::vector<Resource> here = {{id(2), id(105), "from the path"}};
  dir.write("over/skin.dll", pe_file(64, true, there));
  dir.write("here/skin.dll", pe_file(32, true, here));
  dir.write("here/other.dll", pe_file(32, true, here));
  zvt::ScopedEnv env("RESOURCE_DLL_PATH", dir.file("over").c_str());
  for (const char* name : {"skin.dll", "other.dll"}) {
    resource_dll* dll = resource_dll_load(dir.file(std::string("here/") + name).c_str());
    ASSERT_NE(dll, nullptr);
    const bool over = std::string(name) == "skin.dll";
    EXPECT_EQ(std::string(dll->name), dir.file(std::string(over ? "over/" : "here/") + name));
    EXPECT_EQ(found(dll, "#105", rid(2)), over ? "from the override" : "from the path");
    resource_dll_free(&dll);
  }
}

// Each case spoils one thing in a good file; the image is a heap block of
// exactly its size, so a read beyond it is caught by the address sanitizer.
TEST_F(ResourceDll, CutAndLyingFilesGiveNull) {
  PeLayout l;
  const std::string good = pe_file(64, true, sample(), &l);
  const size_t o = l.optional, s = l.section, r = kRsrcRaw;
  const size_t count_at = o + 108;
  auto g32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(good[at])) | (static_cast<uint8_t>(good[at + 1]) << 8) |
           (static_cast<uint8_t>(good[at + 2]) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(good[at + 3])) << 24);
  };
  // Follow the good file's tables to type 2 (after the named "STYLE"), its
  // name table ("LOGO" first, then 105), 105's language table and data entry.
  const size_t type2 = r + 16 + 8 * 1;
  const size_t names = r + (g32(type2 + 4) & 0x7FFFFFFF);
  const size_t id105 = names + 16 + 8 * 1;
  const size_t langs = r + (g32(id105 + 4) & 0x7FFFFFFF);
  const size_t data = r + g32(langs + 16 + 4);
  const size_t logo_name = r + (g32(names + 16) & 0x7FFFFFFF);

  auto with32 = [&](size_t at, uint32_t v) {
    std::string b = good;
    put32(b, at, v);
    return b;
  };
  auto with16 = [&](size_t at, uint32_t v) {
    std::string b = good;
    put16(b, at, v);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;  // "LOGO", or null for id 105
  };
  const Case cases[] = {
      {"empty", "", nullptr},
      {"dos header cut", good.substr(0, 63), nullptr},
      {"pe header cut", good.substr(0, l.pe + 10), nullptr},
      {"optional header cut", good.substr(0, o + 100), nullptr},
      {"section table cut", good.substr(0, s + 20), nullptr},
      {"resource directory cut", good.substr(0, r + 8), nullptr},
      {"section data cut", good.substr(0, good.size() - 0x200), nullptr},
      {"pe offset beyond", with32(60, 0xFFFFFFF0u), nullptr},
      {"pe offset zero", with32(60, 0), nullptr},
      {"optional size beyond the file", with16(l.pe + 20, 0xFFFF), nullptr},
      {"optional size short of entry 2", with16(l.pe + 20, 108 + 4 + 16), nullptr},
      {"two directory entries", with32(count_at, 2), nullptr},
      {"magic unknown", with16(o, 0x107), nullptr},
      {"section count huge", with16(l.pe + 6, 0xFFFF), nullptr},
      {"raw data beyond", with32(s + 20, 0xFFFFFF00u), nullptr},
      {"raw size huge", with32(s + 16, 0xFFFFFFFFu), nullptr},
      {"raw size past end", with32(s + 16, static_cast<uint32_t>(good.size())), nullptr},
      {"no section holds the rva", with32(count_at + 4 + 16, 0x9000), nullptr},
      {"root counts huge", with16(r + 12, 0xFFFF), nullptr},
      {"root id count huge", with16(r + 14, 0xFFFF), nullptr},
      {"subdirectory beyond", with32(type2 + 4, 0x8000FFF0u), nullptr},
      {"name level is data", with32(type2 + 4, g32(type2 + 4) & 0x7FFFFFFF), nullptr},
      {"name table counts huge", with16(names + 14, 0xFFFF), nullptr},
      {"language table counts huge", with16(langs + 14, 0xFFFF), nullptr},
      {"language table empty", with16(langs + 14, 0), nullptr},
      {"data entry beyond", with32(langs + 16 + 4, 0x7FFFFFF0u), nullptr},
      {"data rva beyond", with32(data, 0xFFFFFF00u), nullptr},
      {"data rva before the section", with32(data, 0x10), nullptr},
      {"data size huge", with32(data + 4, 0xFFFFFFF0u), nullptr},
      {"name length huge", with16(logo_name, 0xFFFF), "LOGO"},
      {"name offset beyond", with32(names + 16, 0xFFFFFFF0u), "LOGO"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<uint8_t[]> image(new uint8_t[std::max<size_t>(c.bytes.size(), 1)]);
    std::memcpy(image.get(), c.bytes.data(), c.bytes.size());
    const std::u16string text = c.name != nullptr ? plain16(c.name) : std::u16string();
    resource_dll_key n{c.name == nullptr, 105, text.data(), text.size()}, t{true, 2, nullptr, 0};
    DWORD size = 7;
    EXPECT_EQ(resource_dll_image_find(image.get(), c.bytes.size(), n, t, &size), nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
    // The unspoilt file answers the same lookup.
    EXPECT_NE(resource_dll_image_find(reinterpret_cast<const uint8_t*>(good.data()), good.size(), n, t, &size),
              nullptr)
        << c.what;
  }
}

}  // namespace
