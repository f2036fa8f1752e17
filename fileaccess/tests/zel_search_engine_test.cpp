// The target-based search on real directories and catalog files.
#include "fileaccess/zelsearch_engine.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "fa_test_support.h"
#include "fileaccess/zfafs.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wrappers.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"

namespace {

std::u16string u(const std::string& s) { return w(s); }

// Components made for one test and emptied again at its end.
struct Components {
  std::vector<std::u16string> names;
  void set(const std::string& name, const std::string& path, int kind, void* extra = nullptr) {
    names.push_back(u(name));
    ASSERT_EQ(zel_search_component_set(names.back().c_str(), u(path).c_str(), kind, extra), 1) << name;
  }
  ~Components() {
    for (const auto& n : names) zel_search_component_set(n.c_str(), u"", SEARCH_KIND_DIR, nullptr);
  }
};

// A catalog: header "CTG count width" in 65 bytes, records padded to the
// width the reader uses, each ended by a line end.
std::string catalog_text(int header_width, int width, const std::vector<std::string>& records, int count = -1) {
  std::string header = "CTG " + std::to_string(count < 0 ? records.size() : count) + " " + std::to_string(header_width);
  header.resize(64, ' ');
  std::string text = header + "\n";
  for (std::string r : records) {
    r.resize(static_cast<size_t>(width), ' ');
    text += r + "\n";
  }
  return text;
}

std::vector<std::string> found_of(search_info* info, int target = 0) {
  std::vector<std::string> out;
  for (const auto& f : info->targets[static_cast<size_t>(target)]->found) out.push_back(n(f.c_str()));
  return out;
}

TEST(SearchEngine, WildcardsFirstMatchAndListOrder) {
  zvt::TempDir dir;
  for (const char* d : {"one", "two"}) {
    std::filesystem::create_directories(dir.file(d));
    for (const char* f : {"b1.prt", "b2.prt", "c1.prt"}) write_bytes(dir.file(std::string(d) + "/" + f), "x");
  }
  Components c;
  c.set("SE_ONE", dir.file("one"), SEARCH_KIND_DIR);
  c.set("SE_TWO", dir.file("two"), SEARCH_KIND_DIR);
  c.set("SE_HERE", "", SEARCH_KIND_CURRENT);  // the same directory as SE_TWO while the test runs there
  struct InTwo {
    std::string before = std::filesystem::current_path().string();
    explicit InTwo(const std::string& to) { zfafs_set_current_dir(to.c_str()); }
    ~InTwo() { zfafs_set_current_dir(before.c_str()); }
  } in_two(dir.file("two"));
  struct Case {
    const char* name;
    int first_only;
    const char* keys;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"b*.prt", 1, "SE_ONE,SE_TWO", {"one/b"}},
      {"b*.prt", 0, "SE_ONE,SE_TWO", {"one/b", "one/b", "two/b", "two/b"}},
      {"b*.prt", 0, "se_here,SE_TWO", {"two/b", "two/b"}},  // any case; tested once
      {"c1.prt", 0, "SE_ONE,SE_TWO", {"one/c1.prt", "two/c1.prt"}},
      {"c1", 1, "SE_MISSING,SE_TWO", {"two/c1.prt"}},  // the type's extension is added
      {"d*.prt", 0, "SE_ONE,SE_TWO", {}},
  };
  for (const Case& k : cases) {
    search_info* info = nullptr;
    const std::u16string name = u(k.name);
    const WCHAR* names[] = {name.c_str()};
    ASSERT_EQ(zel_search_setup(&info, names, 1, 2), 1) << k.name;
    info->first_match_only = k.first_only;
    EXPECT_EQ(zel_perform_search_low(k.keys, info), k.found.empty() ? 0 : 1) << k.name << " " << k.keys;
    std::vector<std::string> seen;
    for (const std::string& f : found_of(info)) {
      std::string rel = f.substr(dir.path().size() + 1);
      seen.push_back(rel.substr(0, k.found.empty() ? rel.size() : std::min(rel.size(), k.found[0].size())));
    }
    EXPECT_EQ(seen, k.found) << k.name << " " << k.keys;
    ASSERT_EQ(search_op_end(&info), 1);
    EXPECT_EQ(info, nullptr);
  }
}

// How a name and an asked type become what is looked for.
TEST(SearchEngine, TargetPreparation) {
  const std::string long_name(40, 'q');
  struct Case {
    std::string name;
    int type, keep_type, record_generic, run_mode;
    int active;
    const char* pattern;  // "" when inactive
    int decided;
    const char* instance;
    int generic_built, exact, verify;
  };
  const Case cases[] = {
      {"bolt.prt", 2, 0, 0, 0, 1, "bolt.prt", 2, "", 0, 0, 0},
      {"BOLT.PRT", 0, 0, 0, 0, 1, "bolt.prt", 2, "", 0, 0, 0},  // versioned types are lower-cased
      {"M8<BOLT>.prt", 2, 0, 1, 0, 1, "bolt.prt", 2, "m8", 1, 0, 0},  // an instance lives in its generic
      {"m8<bolt>.prt", 2, 0, 0, 0, 1, "bolt.prt", 2, "m8", 0, 0, 0},
      {"data.csv", 146, 0, 0, 0, 1, "data.csv.txt", 146, "", 0, 0, 0},  // the odd extension joins the name
      {"bolt.asm", 2, 0, 0, 0, 1, "bolt.asm", 1, "", 0, 0, 0},
      {"bolt.asm", 2, 0, 0, 1, 0, "", 0, "", 0, 0, 0},                  // refused in a run mode
      {"bolt.prt", 1, 0, 0, 1, 1, "bolt.prt", 2, "", 0, 0, 0},          // a part asked as an assembly
      {"Bolt.CATPart", 2, 0, 0, 0, 1, "Bolt.CATPart", 1013, "", 0, 1, 0},  // a foreign model stands in
      {"frame", 33, 1, 0, 0, 1, "frame.frm", 33, "", 0, 0, 0},
      {"x.frm", 11, 1, 0, 0, 1, "x.sec", 11, "", 0, 0, 0},  // the asked type's extension replaces it
      {long_name + ".prt", 0, 0, 0, 0, 1, "", 2, "", 0, 0, 1},  // too long for a part: verified
      {long_name + ".prt", 2, 0, 0, 0, 0, "", 0, "", 0, 0, 0},
      {"a.prt|B.1", 2, 0, 0, 0, 1, "a.prt|B.1", 2, "", 0, 0, 0},
      {"noext", -1, 0, 0, 0, 1, "noext", -1, "", 0, 0, 0},
      {"a.prt.3", 2, 0, 0, 0, 1, "a.prt.3", 2, "", 0, 0, 0},
  };
  for (const Case& k : cases) {
    RunModeScope mode(k.run_mode);
    search_info info{};
    info.record_generic = k.record_generic;
    search_target t{};
    const std::u16string name = u(k.name);
    zvt::CaptureStd quiet(1);
    EXPECT_EQ(zel_search_set_target(&info, &t, name.c_str(), k.type, 0, k.keep_type), k.active) << k.name;
    quiet.text();
    EXPECT_EQ(t.active, k.active) << k.name;
    if (!k.active) continue;
    if (k.pattern[0] != '\0') {
      EXPECT_EQ(n(t.pattern), k.pattern) << k.name;
    }
    EXPECT_EQ(t.type, k.decided) << k.name;
    EXPECT_EQ(n(t.instance), k.instance) << k.name;
    EXPECT_EQ(t.generic_file_built, k.generic_built) << k.name;
    EXPECT_EQ(t.exact_name, k.exact) << k.name;
    EXPECT_EQ(t.verify_foreign_part, k.verify) << k.name;
  }
}

TEST(SearchEngine, TracesOfPreparationAndInstancesCheckedWhereTheyStand) {
  zvt::TempDir dir;
  write_bytes(dir.file("bolt.prt.2"), "x");
  search_info info{};
  info.record_generic = 1;
  search_target t{};
  const std::u16string name = u(dir.file("M8<bolt>.prt"));
  std::string said;
  {
    RunModeScope mode(1958);
    zvt::CaptureStd capture(1);
    ASSERT_EQ(zel_search_set_target(&info, &t, name.c_str(), 2, 0, 0), 1);
    search_target adjusted{};
    ASSERT_EQ(zel_search_set_target(&info, &adjusted, u"data.csv|r1", 146, 0, 0), 1);
    said = capture.text();
  }
  // Found where it stands, in the generic's file, and named as the instance.
  ASSERT_EQ(t.found.size(), 1u);
  EXPECT_EQ(n(t.found[0].c_str()), dir.file("m8<bolt>.prt.2"));
  EXPECT_EQ(t.checked_directly, 1);
  EXPECT_EQ(t.active, 0);
  for (const char* trace : {"adjusted name data.csv", "adding r1", "zel_search_set_target:  searching for data.csv.txt|r1\n"})
    EXPECT_NE(said.find(trace), std::string::npos) << trace << "\n" << said;
  delete info.part_flags;
}

// Listings of settled directories are kept between searches; a change of
// the directory, even one that puts its time back, is seen at once.
TEST(SearchEngine, KeptListingsSeeEveryChange) {
  zvt::TempDir dir;
  std::filesystem::create_directories(dir.file("kept"));
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(dir.file("kept"), old);
  Components c;
  c.set("SE_KEPT", dir.file("kept"), SEARCH_KIND_DIR);
  struct Step {
    const char* make;    // file written before the search, or null
    const char* remove;  // file removed before the search, or null
    bool back;           // the directory's time is put back to the old one
    const char* found;   // "" none
  };
  const Step steps[] = {
      {nullptr, nullptr, false, ""},     {"bolt.prt.2", nullptr, false, "bolt.prt.2"},
      {"bolt.prt.3", nullptr, true, "bolt.prt.3"}, {nullptr, "bolt.prt.3", true, "bolt.prt.2"},
      {nullptr, nullptr, false, "bolt.prt.2"},
  };
  for (const Step& k : steps) {
    if (k.make != nullptr) write_bytes(dir.file(std::string("kept/") + k.make), "x");
    if (k.remove != nullptr) std::filesystem::remove(dir.file(std::string("kept/") + k.remove));
    if (k.back) std::filesystem::last_write_time(dir.file("kept"), old);
    WCHAR result[260] = u"untouched";
    EXPECT_EQ(zel_search_result_to_buff(u"bolt", u".prt", "SE_KEPT", result), k.found[0] != '\0' ? 1 : 0) << k.found;
    EXPECT_EQ(n(result), k.found[0] != '\0' ? dir.file(std::string("kept/") + k.found) : "untouched");
  }
}

TEST(SearchEngine, CatalogsAndTheDirectoriesInsideThem) {
  zvt::TempDir dir;
  std::filesystem::create_directories(dir.file("lib.v2/bolts"));
  std::filesystem::create_directories(dir.file("lib.v2/nuts"));
  write_bytes(dir.file("lib.v2/bolts/bolt.prt"), "x");
  write_bytes(dir.file("lib.v2/nuts/nut.prt"), "x");
  write_bytes(dir.file("lib.v2/bolts/washer.prt"), "x");  // in no catalog
  // Width 150 is read as 256; sorted by type, then name.
  write_bytes(dir.file("lib.v2/lib_v2.ctg.1"),
              catalog_text(150, 256, {"2 bolt bolts", "2 nut nuts", "11 frame secs"}));
  struct Case {
    int kind;
    const char* name;
    const char* keys;
    const char* found;  // relative to the temporary directory; "" none
  };
  const Case cases[] = {
      {SEARCH_KIND_CATALOG, "nut.prt", "SE_LIB", "lib.v2/nuts/nut.prt"},
      {SEARCH_KIND_CATALOG, "bolt.prt", "SE_LIB", "lib.v2/bolts/bolt.prt"},
      {SEARCH_KIND_CATALOG, "screw.prt", "SE_LIB", ""},
      // After a kind-6 catalog its directories are skipped; after kind 7 not.
      {SEARCH_KIND_CATALOG, "washer.prt", "SE_LIB,SE_BOLTS", ""},
      {SEARCH_KIND_CATALOG_ALL, "washer.prt", "SE_LIB,SE_BOLTS", "lib.v2/bolts/washer.prt"},
  };
  for (const Case& k : cases) {
    Components c;
    c.set("SE_LIB", dir.file("lib.v2"), k.kind);
    c.set("SE_BOLTS", dir.file("lib.v2/bolts"), SEARCH_KIND_DIR);
    WCHAR result[260] = u"untouched";
    const std::u16string name = u(k.name);
    EXPECT_EQ(zel_search_result_to_buff(name.c_str(), nullptr, k.keys, result), k.found[0] != '\0' ? 1 : 0)
        << k.name << " " << k.kind;
    EXPECT_EQ(n(result), k.found[0] != '\0' ? dir.file(k.found) : "untouched") << k.name << " " << k.kind;
  }
}

TEST(SearchEngine, CatalogRecordsFromOutside) {
  zvt::TempDir dir;
  const std::string long_name(40, 'n');
  write_bytes(dir.file("c.ctg"), catalog_text(300, 256, {"2 aa sub", "2 bb sub", "2 " + long_name + " sub", "7 zz sub"},
                                              /*count=*/9));  // more records promised than written
  ZfaHolder z(zfa_new_from_name_exact(dir.file("c.ctg").c_str()));
  ASSERT_EQ(zfa_fopen(z, 0, "rb"), ZFA_OK);
  struct Case {
    int type;
    const char* name;
    int record;
  };
  for (const Case& k : {Case{2, "aa", 2}, Case{2, "bb", 3}, Case{7, "zz", 5}, Case{2, "cc", 0}, Case{99, "aa", 0},
                        Case{2, long_name.c_str(), 0}}) {
    EXPECT_EQ(binary_srch_obj(z, 9, 256, k.type, k.name), k.record) << k.type << " " << k.name;
  }
  int type = 0;
  char name[32], subdir[260];
  EXPECT_EQ(zel_catalog_read_record(z, 256, 3, &type, name, subdir), 1);
  EXPECT_STREQ(name, "bb");
  EXPECT_EQ(zel_catalog_read_record(z, 256, 4, &type, name, subdir), 0);   // a name too long is never copied
  EXPECT_EQ(zel_catalog_read_record(z, 256, 6, &type, name, subdir), 0);   // beyond the end
  EXPECT_EQ(binary_srch_obj(z, 0x7FFFFFF0, 256, 2, "aa"), 2);  // a huge count: no overflow, reads fail, found
  zfa_close(z);

  // A subdirectory that makes the path too long: not found.
  std::filesystem::create_directories(dir.file("deep"));
  write_bytes(dir.file("deep/deep.ctg.1"), catalog_text(256, 256, {"2 pin " + std::string(250, 's')}));
  Components c;
  c.set("SE_DEEP", dir.file("deep"), SEARCH_KIND_CATALOG);
  WCHAR result[260] = u"untouched";
  EXPECT_EQ(zel_search_result_to_buff(u"pin", u".prt", "SE_DEEP", result), 0);
}

// The catalog's record reads, counted through the stream record that the
// wrapper table's open hands the catalog file.
struct CatalogReads {
  static inline int reads = 0;
  static inline size_t bytes = 0;
  static inline btk_stream_ops* counted = nullptr;
  static inline decltype(btk_stream_ops::fread) plain = nullptr;
  static inline decltype(btk_wrapper_record::wfopen) open = nullptr;
  static size_t fread(void* buffer, size_t size, size_t count, FILE* f, btk_stream_ops* self) {
    if (std::ftell(f) >= 65) {  // past the header
      ++reads;
      bytes += size * count;
    }
    return plain(buffer, size, count, f, self);
  }
  static FILE* wfopen(const WCHAR* path, const WCHAR* mode) {
    FILE* f = open(path, mode);
    const std::u16string name = path;
    if (f != nullptr && name.size() > 6 && name.substr(name.size() - 6) == u".ctg.1") {
      counted = btk_stream_record(f);
      plain = counted->fread;
      counted->fread = fread;
    }
    return f;
  }
  CatalogReads() {
    btk_wrapper_record base{};
    btk_wrappers_base(&base);
    open = base.wfopen;
    btk_wrapper_record hooks{};
    hooks.wfopen = wfopen;
    btk_wrappers_hook(&hooks);
  }
  ~CatalogReads() {
    btk_wrappers_restore();
    if (counted != nullptr) counted->fread = plain;
  }
};

TEST(SearchEngine, ALargeCatalogIsSearchedNotRead) {
  zvt::TempDir dir;
  std::filesystem::create_directories(dir.file("big"));
  constexpr int kRecords = 100000, kWidth = 200;
  std::string text = "CTG " + std::to_string(kRecords) + " " + std::to_string(kWidth);
  text.resize(64, ' ');
  text += "\n";
  // Record i: "2 n<six digits> s", blank-padded, one line end.
  std::string record = "2 n000000 s";
  record.resize(kWidth, ' ');
  record += "\n";
  const size_t first = text.size();
  text.reserve(first + static_cast<size_t>(kRecords) * record.size());
  for (int i = 0; i < kRecords; ++i) text += record;
  for (int i = 0; i < kRecords; ++i)
    for (int d = 0, v = i; d < 6; ++d, v /= 10)
      text[first + static_cast<size_t>(i) * (kWidth + 1) + 8 - static_cast<size_t>(d)] = static_cast<char>('0' + v % 10);
  write_bytes(dir.file("big/big.ctg.1"), text);
  Components c;
  c.set("SE_BIG", dir.file("big"), SEARCH_KIND_CATALOG);
  for (const char* name : {"n077777", "n000000", "n099999", "n100000"}) {
    CatalogReads counting;
    CatalogReads::reads = 0;
    CatalogReads::bytes = 0;
    WCHAR result[260] = u"untouched";
    const bool present = std::string(name) != "n100000";
    EXPECT_EQ(zel_search_result_to_buff(u(name).c_str(), u".prt", "SE_BIG", result), present ? 1 : 0) << name;
    EXPECT_EQ(n(result), present ? dir.file(std::string("big/s/") + name + ".prt") : "untouched");
    EXPECT_GT(CatalogReads::reads, 0) << name;
    EXPECT_LE(CatalogReads::reads, 18) << name;
    EXPECT_LE(CatalogReads::bytes, 18u * kWidth) << name;
    RecordProperty(std::string("record_reads_") + name, CatalogReads::reads);
  }
}

TEST(SearchEngine, DefaultPathAndTheSecondPass) {
  zvt::TempDir dir;
  std::filesystem::create_directories(dir.file("common/usr"));
  std::filesystem::create_directories(dir.file("usr"));
  write_bytes(dir.file("usr/frame.sec"), "x");
  write_bytes(dir.file("common/usr/only.prt"), "x");
  write_bytes(dir.file("usr/bolt.prt"), "x");
  Components c;
  c.set("USR_OBJECT_DIR", dir.file("usr"), SEARCH_KIND_DIR);
  // A format not found is looked for once more as a sketch, unless single pass.
  for (int single : {0, 1}) {
    search_info* info = nullptr;
    const WCHAR* names[] = {u"frame"};
    ASSERT_EQ(zel_search_setup(&info, names, 1, 33), 1);
    info->single_pass = single;
    EXPECT_EQ(zel_perform_search_default(info), 1 - single) << single;
    if (!single) {
      ASSERT_EQ(found_of(info).size(), 1u);
      EXPECT_EQ(found_of(info)[0], dir.file("usr/frame.sec"));
    }
    search_op_end(&info);
  }
  // Two names together: each buffer gets its first match.
  const WCHAR* names[] = {u"bolt", u"frame"};
  const int types[] = {2, 11};
  WCHAR results[2][260] = {u"x", u"y"};
  EXPECT_EQ(zel_search_in_default_path(2, types, names, results, nullptr), 2);
  EXPECT_EQ(n(results[0]), dir.file("usr/bolt.prt"));
  EXPECT_EQ(n(results[1]), dir.file("usr/frame.sec"));
  // A user directory inside the common space is not searched on its own.
  c.set("PDM_COMMONSPACE", dir.file("common/"), SEARCH_KIND_DIR);
  c.set("USR_OBJECT_DIR", dir.file("common/usr"), SEARCH_KIND_DIR);
  const WCHAR* only[] = {u"only"};
  const int part[] = {2};
  WCHAR untouched[1][260] = {u"untouched"};
  EXPECT_EQ(zel_search_in_default_path(1, part, only, untouched, nullptr), 0);
  EXPECT_EQ(n(untouched[0]), "untouched");
  c.set("PDM_COMMONSPACE", dir.file("usr/"), SEARCH_KIND_DIR);
  EXPECT_EQ(zel_search_in_default_path(1, part, only, untouched, nullptr), 1);
  EXPECT_EQ(n(untouched[0]), dir.file("common/usr/only.prt"));
  // A file object found along the default path.
  ZfaHolder wanted(zfa_new_from_name_exact("bolt.prt"));
  ZfaHolder out(nullptr);
  zfa_alloc_zel_file(&out.z);
  c.set("USR_OBJECT_DIR", dir.file("usr"), SEARCH_KIND_DIR);
  EXPECT_EQ(zfa_find_in_default_path(wanted, out), 0);
  char full[ZFA_NAME_SIZE];
  ASSERT_EQ(zfa_get_full_name(out, full), ZFA_OK);
  EXPECT_EQ(std::string(full), dir.file("usr/bolt.prt"));
  ZfaHolder missing(zfa_new_from_name_exact("nothere.prt"));
  EXPECT_EQ(zfa_find_in_default_path(missing, out), 4);
  EXPECT_EQ(zfa_find_in_default_path(nullptr, out), 92);
}

}  // namespace

namespace {

// The host's family table: "m8" in any directory is an instance of "bolt".
int family_of(const WCHAR* directory, const WCHAR* base, WCHAR* generic, int type) {
  if (directory == nullptr || type != 2 || std::u16string(base) != u"m8") return 1;
  std::char_traits<char16_t>::copy(generic, u"BOLT", 5);
  return 0;
}

// The hook is looked up once per process, at the first search: this case
// runs in a process of its own and binds it first.
TEST(SearchFamilies, InstancesThroughTheHostsTable) {
  ASSERT_EQ(zel_bind("find_file_fam_name", reinterpret_cast<zel_function>(family_of)), 1);
  zvt::TempDir dir;
  write_bytes(dir.file("bolt.prt.2"), "x");
  write_bytes(dir.file("bolt.prt.3"), "x");
  Components c;
  c.set("SE_FAMILY", dir.path(), SEARCH_KIND_DIR);
  struct Case {
    const char* name;
    std::string found;  // "" none
  };
  const Case cases[] = {
      {"m8.prt", dir.file("m8<bolt>.prt.3")},
      {"m10.prt", ""},
      {"bolt.prt", dir.file("bolt.prt.3")},
  };
  for (const Case& k : cases) {
    WCHAR result[260] = u"untouched";
    const std::u16string name = u(k.name);
    EXPECT_EQ(zel_search_result_to_buff(name.c_str(), nullptr, "SE_FAMILY", result), k.found.empty() ? 0 : 1)
        << k.name;
    EXPECT_EQ(n(result), k.found.empty() ? "untouched" : k.found) << k.name;
  }
}

}  // namespace
