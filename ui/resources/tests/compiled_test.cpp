// Compiled resource files: whole images written from resource trees with
// grids, the image limit, files read from a path and resource libraries
// built by the build's own helper and loaded for real.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/resource.h"
#include "rtlcore/memmgr.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db_compiled.h"
#include "uikernel/genclass.h"
#include "uikernel/global.h"
#include "uikernel/mgr_upcalls.h"
#include "testkit/tempdir.h"
#include "uir_test_support.h"
#include "uiresources/compiled.h"
#include "uiresources/grid.h"
#include "uiresources/resbuild.h"
#include "uiresources/restext.h"

namespace {

constexpr int kCpDialog = 4;
constexpr int kCpButton = 20;
constexpr int kCpList = 12;

int cp_dialog_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{2, 0}, {68, 0}, {752, 0}, {13, 0}, {UI_ATTR_LIST_END, 0}};
  return _ui_create_genclass_attrs(class_key, list);
}
int cp_button_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{2, 0}, {UI_ATTR_LIST_END, 0}};
  return _ui_create_genclass_attrs(class_key, list);
}
// A List names its items and labels them.
int cp_list_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{67, 0}, {68, 0}, {UI_ATTR_LIST_END, 0}};
  return _ui_create_genclass_attrs(class_key, list);
}

struct CpRoots {
  static DBHandle& resources() {
    static DBHandle k = DB_HANDLE_ERROR;
    return k;
  }
  static DBHandle& pholders() {
    static DBHandle k = DB_HANDLE_ERROR;
    return k;
  }
};

class Compiled : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
    CpRoots::resources() = db_add_subkey(ui, "_UI_RESOURCE_DB", DB_STORAGE_PLAIN);
    CpRoots::pholders() = db_add_subkey(ui, "_UI_PHOLDER_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.resource_db_root = [] { return CpRoots::resources(); };
    mgr.placeholder_db_root = [] { return CpRoots::pholders(); };
    saved_ = ui_mgr_upcalls_install(mgr);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes);
    _ui_krn_set_class_provider(kCpDialog, cp_dialog_setup);
    _ui_krn_set_class_provider(kCpButton, cp_button_setup);
    _ui_krn_set_class_provider(kCpList, cp_list_setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    _ui_compiled_install();
  }
  void TearDown() override {
    for (ui_grid_t* g : grids_) _ui_grid_free(&g);
    _ui_compiled_withdraw();
    _ui_free_resource_libraries();
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(kCpDialog, nullptr);
    _ui_krn_set_class_provider(kCpButton, nullptr);
    _ui_krn_set_class_provider(kCpList, nullptr);
    ui_mgr_upcalls_install(saved_);
    db_terminate();
  }
  static DBHandle make(int class_id, DBHandle parent, const char* name) {
    const DBHandle key =
        _ui_create_genclass_resource(_ui_krn_class_key_by_id(class_id), parent, name, DB_HANDLE_ERROR);
    EXPECT_NE(key, DB_HANDLE_ERROR);
    return key;
  }
  static std::vector<uint8_t> image_of(DBHandle top, std::string* err = nullptr) {
    uint8_t* image = nullptr;
    int size = 0;
    int result = 0;
    const std::string e = uir_stderr_of([&] { result = _ui_write_compiled_image(top, 0, nullptr, 0, &image, &size); });
    if (err != nullptr) *err = e;
    std::vector<uint8_t> out;
    if (result == 0 && image != nullptr) out.assign(image, image + size);
    if (result != 0) {
      EXPECT_EQ(image, nullptr);
    }
    freemem(image);
    return out;
  }
  // The Layout grid of key (owned by the test's list for the tear-down).
  static ui_grid_t* layout(DBHandle key) {
    ui_grid_t* g = nullptr;
    db_retrieve_value(db_value_by_name(key, 752), &g);
    return g;
  }
  // A dialog with two buttons placed by name in a grid: "ok" spans two
  // columns, a named sub-grid holds "cancel".
  DBHandle dialog(const char* name) {
    const DBHandle d = make(kCpDialog, CpRoots::resources(), name);
    const DBHandle ok = make(kCpButton, d, "ok");
    const DBHandle cancel = make(kCpButton, d, "cancel");
    ui_grid_t* g = nullptr;
    EXPECT_EQ(_ui_grid_insert_component(&g, ok, 0, 0, 2, 1, 1, 1), 0);
    EXPECT_EQ(_ui_grid_insert_component_ext(&g, "side", 1, 1, 1, 1, 1, 1), 0);
    int k = 0;
    ui_grid_t* side = _ui_grid_find_subgrid(g, "side", &k);
    EXPECT_EQ(_ui_grid_insert_component(&side, cancel, 0, 0, 1, 1, 1, 1), 0);
    ui_grid_t* names = _ui_copy_grid(g);  // name cells, as a built resource holds
    _ui_grid_free(&g);
    grids_.push_back(names);
    EXPECT_EQ(db_modify_value_by_name(d, 752, &names, 0), 1);
    EXPECT_EQ(db_modify_value_by_name(d, 2, u"Title", 0), 1);
    return d;
  }
  std::vector<ui_grid_t*> grids_;
  ui_mgr_upcalls saved_{};
};

std::string cp_temp_file(const std::vector<uint8_t>& bytes) {
  static int made = 0;
  const std::string path =
      "/tmp/zv_compiled_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++made);
  FILE* f = plat::open_file_stream(path.c_str(), "wbx");  // a name of its own: refused when it exists
  EXPECT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

TEST_F(Compiled, ImagesReadBackAndRewriteByteForByte) {
  const DBHandle d = dialog("about");
  const std::vector<uint8_t> image = image_of(d);
  ASSERT_FALSE(image.empty());
  // Read back under another parent with the same name: the same tree.
  const DBHandle other = db_add_subkey(CpRoots::resources(), "other", DB_STORAGE_PLAIN);
  DBHandle back = DB_HANDLE_ERROR;
  uir_stderr_of([&] { back = _ui_read_compiled_image(image.data(), static_cast<int>(image.size()), other, "about", 0); });
  ASSERT_NE(back, DB_HANDLE_ERROR);
  ui_grid_t* g = layout(back);
  ASSERT_NE(g, nullptr);
  grids_.push_back(g);
  ASSERT_EQ(g->ncols * g->nrows, 4);
  EXPECT_STREQ(g->cells[0].content.name, "ok");
  EXPECT_STREQ(g->cells[1].content.name, "ok") << "both cells of the span hold the name";
  EXPECT_STREQ(_ui_grid_name(g->cells[3].content.grid), "side");
  EXPECT_EQ(db_num_subkeys(back), 2);
  EXPECT_EQ(image_of(back), image);
}

TEST_F(Compiled, WhatCannotBeWrittenGivesNoImage) {
  const DBHandle d = dialog("big");
  std::string err;
  // A grid numbered -1 has no record.
  _ui_grid_set_name(layout(d), nullptr, -1);
  EXPECT_TRUE(image_of(d, &err).empty());
  EXPECT_NE(err.find("WriteCompiledResourceFile: Error writing output file"), std::string::npos) << err;
  _ui_grid_set_name(layout(d), nullptr, 2);
  // Texts of more than 1,048,576 bytes do not fit.
  const std::u16string half(600000, u'x');
  const char16_t* labels[] = {half.c_str(), half.c_str()};
  ASSERT_EQ(db_modify_value_array_by_name(d, 68, labels, 2), 1);
  EXPECT_TRUE(image_of(d, &err).empty());
  EXPECT_NE(err.find("WriteCompiledResourceFile: Error writing output file"), std::string::npos) << err;
}

TEST_F(Compiled, FilesFromAPathAndTheirVersions) {
  const std::vector<uint8_t> image = image_of(dialog("about"));
  const std::string good = cp_temp_file(image);
  std::vector<uint8_t> old = image;
  old[3] = 28;
  const std::string stale = cp_temp_file(old);
  int current = -1;
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_read_compiled_resource_file_version(good.c_str(), "copy", &current), 29); });
  EXPECT_EQ(current, 1);
  const DBHandle copy = db_subkey_by_name(CpRoots::resources(), "copy");
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  grids_.push_back(layout(copy));
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_read_compiled_resource_file_version(stale.c_str(), "stale", &current), -1); });
  EXPECT_NE(err.find("Wrong compiled resource version 28 - file version 29 - Abort loading"), std::string::npos) << err;
  EXPECT_EQ(db_subkey_by_name(CpRoots::resources(), "stale"), DB_HANDLE_ERROR) << "nothing stays";
  EXPECT_EQ(db_subkey_by_name(CpRoots::pholders(), "stale"), DB_HANDLE_ERROR);
  plat::remove_name(good.c_str());
  plat::remove_name(stale.c_str());
}

TEST_F(Compiled, PlaceholderResourcesCarryOnlyTheirSections) {
  const DBHandle file = db_add_subkey(CpRoots::pholders(), "sections", DB_STORAGE_PLAIN);
  const DBHandle first = make(kCpDialog, CpRoots::resources(), "first");
  ASSERT_EQ(db_modify_value_by_name(first, 2, u"One", 0), 1);
  ASSERT_EQ(db_reparent_key(first, file), 1);
  make(kCpButton, file, "second");
  uint8_t* image = nullptr;
  int size = 0;
  ASSERT_EQ(_ui_write_compiled_image(file, 1, nullptr, 0, &image, &size), 0);
  const std::vector<uint8_t> bytes(image, image + size);
  freemem(image);
  // version, signature, no includes, class id, "sections", layout, position, then the sections.
  const size_t top = 4 + 4 + 4 + 4 + 9 + 2 + 4;
  ASSERT_GT(bytes.size(), top + 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + top, bytes.begin() + top + 4), (std::vector<uint8_t>{0, 0, 0, 2}))
      << "no attribute count on the top key";
  // Read back into the existing placeholder key, which stays.
  ASSERT_EQ(db_del_key(db_subkey_by_name(file, "first")), 1);
  ASSERT_EQ(db_del_key(db_subkey_by_name(file, "second")), 1);
  DBHandle back = DB_HANDLE_ERROR;
  uir_stderr_of([&] { back = _ui_read_compiled_image(bytes.data(), size, CpRoots::pholders(), "sections", 1); });
  ASSERT_EQ(back, file);
  ASSERT_EQ(db_num_subkeys(file), 2);
  const char16_t* label = nullptr;
  db_retrieve_value(db_value_by_name(db_subkey_by_name(file, "first"), 2), &label);
  EXPECT_EQ(std::u16string(label), u"One");
  // A broken image drops the sections read so far and keeps the key.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
  uir_stderr_of([&] { back = _ui_read_compiled_image(cut.data(), static_cast<int>(cut.size()), CpRoots::pholders(), "sections", 1); });
  EXPECT_EQ(back, DB_HANDLE_ERROR);
  EXPECT_EQ(db_subkey_by_name(CpRoots::pholders(), "sections"), file);
  EXPECT_EQ(db_num_subkeys(file), 0);
}

// The key builder's part, played by hand: "about.res" builds the fixture
// dialog under the resource root with one include.
TEST_F(Compiled, CompilingBuildsWritesAndRemovesTheResource) {
  static Compiled* self;
  self = this;
  zvt::TempDir dir("cp_write");
  const std::string about = dir.file("about.res");
  dir.write("about.res", "(Dialog about (Components (PushButton ok) (PushButton cancel)) (Resources))");
  dir.write("other.res", "(Dialog other (Components) (Resources))");
  _ui_res_set_class_source(_ui_res_kernel_class_source());
  static std::string wanted;
  wanted = about;
  const ui_compiled_builder old = _ui_compiled_set_builder(
      [](const char* path, const char* name, int* placeholder, std::vector<std::string>* includes) {
        if (path != wanted || std::string(name) != "about") return DB_HANDLE_ERROR;
        *placeholder = 0;
        includes->push_back("common");
        return self->dialog("about");
      });
  void* image = nullptr;
  int size = 0;
  ASSERT_EQ(WriteCompiledResourceFile(about.c_str(), &image, &size), 0);
  EXPECT_EQ(db_subkey_by_name(CpRoots::resources(), "about"), DB_HANDLE_ERROR) << "the built resource is removed";
  const std::string bytes(static_cast<const char*>(image), static_cast<size_t>(size));
  EXPECT_EQ(bytes.substr(8, 11), std::string("\0\0\0\1common\0", 11));
  freemem(image);
  grids_.clear();  // the removed resource's grid went with it
  const std::string other = dir.file("other.res");
  std::string err = uir_stderr_of([&] { EXPECT_EQ(WriteCompiledResourceFile(other.c_str(), &image, &size), -1); });
  EXPECT_EQ(image, nullptr);
  EXPECT_NE(err.find("WriteCompiledResourceFile:Could not create device from res '" + other + "'"), std::string::npos)
      << err;
  err = uir_stderr_of([&] { EXPECT_EQ(WriteCompiledResourceFile(nullptr, &image, &size), -1); });
  EXPECT_NE(err.find("WriteCompiledResourceFile: NULL res name"), std::string::npos) << err;
  _ui_compiled_set_builder(old);
  _ui_res_set_class_source({});
}

// The checker's verdicts and messages, through the global operation; the
// writer refuses what the checker refuses before it builds anything.
TEST_F(Compiled, TheCheckerJudgesAFileBeforeItIsCompiled) {
  zvt::TempDir dir("cp_check");
  dir.write("good.res",
            "(Dialog good (Components (List l) (PushButton ok))\n"
            " (Resources (l.Names \"a\" \"b\") (l.Labels \"A\" \"B\")))");
  dir.write("named.res", "(Dialog other (Components (PushButton ok)) (Resources))");
  dir.write("counts.res",
            "(Dialog counts (Components (List l)) (Resources (l.Names \"a\" \"b\" \"c\") (l.Labels \"A\" \"B\")))");
  dir.write("broken.res", "(Dialog broken (Components (Nonsense x)) (Resources))");
  dir.write("incl.res", "#include \"absent_include\"\n(Dialog incl (Components (SubLayout gone)) (Resources))");
  _ui_res_set_class_source(_ui_res_kernel_class_source());
  const struct {
    std::string path;
    int verdict;
    std::vector<std::string> said;
  } rows[] = {
      {dir.file("good.res"), 1, {}},
      {dir.file("named.res"), 0,
       {"The Dialog name doesn't match the resource file name: " + dir.file("named.res") + "\n"}},
      {dir.file("counts.res"), 0,
       {"Attribute array count mismatch on component l.\n",
        "Attribute Names has count of 3, Attribute Labels has count of 2\n"}},
      {dir.file("broken.res"), 0, {"Failed to parse resource file: " + dir.file("broken.res") + "\n"}},
      {dir.file("incl.res"), 0,
       {"Failed to parse resource file: " + dir.file("incl.res") + "\n",
        "Failed to open included file, make sure that UI_RESCHK_RES_DIRECTORY is set\n"}},
      {dir.file("absent.res"), 0, {"Failed to open resource file: " + dir.file("absent.res") + "\n"}},
      {dir.path() + "/", 0, {"File name/path error\n"}},
  };
  for (const auto& row : rows) {
    int verdict = -1;
    const std::string err = uir_stderr_of([&] {
      std::vector<intptr_t> words{reinterpret_cast<intptr_t>(row.path.c_str()), 0};
      ui_arg_cursor cursor(words.data());
      verdict = _ui_krn_global_do_voperation(6064, &cursor);
    });
    EXPECT_EQ(verdict, row.verdict) << row.path << "\n" << err;
    for (const std::string& s : row.said) EXPECT_NE(err.find(s), std::string::npos) << row.path << "\n" << err;
    if (row.said.empty()) {
      EXPECT_EQ(err, "") << row.path;
    }
  }
  // The writer stops at the checker, before its builder runs.
  static int built;
  built = 0;
  const ui_compiled_builder old =
      _ui_compiled_set_builder([](const char*, const char*, int*, std::vector<std::string>*) {
        ++built;
        return DB_HANDLE_ERROR;
      });
  void* image = nullptr;
  int size = 0;
  const std::string path = dir.file("counts.res");
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(WriteCompiledResourceFile(path.c_str(), &image, &size), -1); });
  EXPECT_NE(err.find("WriteCompiledResourceFile: Error in resource checking"), std::string::npos) << err;
  EXPECT_EQ(built, 0);
  EXPECT_EQ(image, nullptr);
  _ui_compiled_set_builder(old);
  _ui_res_set_class_source({});
}

#ifdef ZV_UIR_RESOURCES
TEST_F(Compiled, ResourceLibrariesBuiltByTheHelperAreLoaded) {
  // The library holds about.res: a Dialog "about" titled "About".
  ASSERT_EQ(_ui_add_resource_library(3, ZV_UIR_RESOURCES), 0);
  int size = 0;
  std::string err = uir_stderr_of([&] { EXPECT_NE(_ui_find_in_resource_libraries("ABOUT", 3, &size), nullptr); });
  EXPECT_NE(err.find("Found file"), std::string::npos) << err;
  EXPECT_EQ(_ui_find_in_resource_libraries("about", 4, nullptr), nullptr) << "another path's libraries";
  EXPECT_EQ(_ui_find_in_resource_libraries("missing", -1, nullptr), nullptr);
  DBHandle key = DB_HANDLE_ERROR;
  err = uir_stderr_of([&] { key = _ui_read_compiled_resource_file(3, CpRoots::resources(), "about", 0); });
  ASSERT_NE(key, DB_HANDLE_ERROR) << err;
  const char16_t* title = nullptr;
  db_retrieve_value(db_value_by_name(key, 2), &title);
  EXPECT_EQ(std::u16string(title), u"About");
  // The same dialog written here gives the library's bytes.
  const DBHandle holder = db_add_subkey(CpRoots::resources(), "holder", DB_STORAGE_PLAIN);
  const DBHandle mine = make(kCpDialog, holder, "about");
  ASSERT_EQ(db_modify_value_by_name(mine, 2, u"About", 0), 1);
  const std::vector<uint8_t> image = image_of(mine);
  const uint8_t* stored = _ui_find_in_resource_libraries("about.res", -1, &size);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + size), image);

  // The loader's compiled step puts it under the resource root.
  ASSERT_EQ(db_del_key(key), 1);
  err = uir_stderr_of([&] { key = _ui_mgr_parse_compiled_res_file("about", 3, nullptr); });
  EXPECT_EQ(db_parent_key(key), CpRoots::resources()) << err;
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_parse_compiled_res_file("gone", 3, nullptr), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("_ui_mgr_parse_compiled_res_file: Could not parse resource file 'gone'"), std::string::npos) << err;

  // The platform's view of the same library.
  HMODULE module = LoadLibraryA(ZV_UIR_RESOURCES);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, u"About.RES", RT_RCDATA);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(static_cast<int>(SizeofResource(module, found)), size);
  EXPECT_EQ(LockResource(LoadResource(module, found)), stored) << "the bytes stay in the library";
  EXPECT_EQ(FindResourceW(module, u"about.res", reinterpret_cast<LPCWSTR>(uintptr_t{6})), nullptr);
  EXPECT_EQ(GetLastError(), 1813u);
  EXPECT_EQ(FindResourceW(module, u"about", RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);
  EXPECT_EQ(FindResourceA(module, "ABOUT.res", reinterpret_cast<LPCSTR>(RT_RCDATA)), found);
  FreeLibrary(module);

  ASSERT_EQ(_ui_add_resource_library(5, "/nonexistent/none_resources.so"), 0);
  err = uir_stderr_of([&] { EXPECT_EQ(_ui_read_compiled_resource_file(5, CpRoots::resources(), "about", 0), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("Failed to load resource dll /nonexistent/none_resources.so"), std::string::npos) << err;
  EXPECT_NE(err.find("_ui_read_compiled_resource_file : Error parsing file"), std::string::npos) << err;
}

// The library's text source was compiled by the build's tool, which links
// the basic components: a compiled image holding at least what the writer
// gives with the built-in classes alone (the components add their values;
// their own tests compare the tool's bytes with their writer's).
TEST(CompiledLibraryText, TextSourcesAreCompiledByTheWriter) {
  DBHandle ui = DB_HANDLE_ERROR;
  uir_kernel_start(&ui, nullptr);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  _ui_res_set_class_source(_ui_res_kernel_class_source());
  void* image = nullptr;
  int size = 0;
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(WriteCompiledResourceFile(ZV_UIR_TEXT_SOURCE, &image, &size), 0); });
  std::vector<uint8_t> written;
  if (image != nullptr) written.assign(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
  freemem(image);
  _ui_res_set_class_source({});
  uir_kernel_stop();
  ASSERT_FALSE(written.empty()) << err;

  HMODULE module = LoadLibraryA(ZV_UIR_RESOURCES);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, u"notes.res", RT_RCDATA);
  ASSERT_NE(found, nullptr);
  const auto* stored = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  const std::vector<uint8_t> tool(stored, stored + SizeofResource(module, found));
  ASSERT_GE(tool.size(), written.size());
  EXPECT_TRUE(std::equal(written.begin(), written.begin() + 8, tool.begin())) << "version and signature";
  FreeLibrary(module);
}
#endif

}  // namespace
