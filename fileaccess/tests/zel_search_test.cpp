// Searches along search-path components through file objects.
#include "coreservices/spath.h"
#include "fa_test_support.h"
#include "fileaccess/zelsearch.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"

namespace {

// Two directories bound to the components ZT_A and ZT_B.
class TwoDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zel_search_component_set_path(u"ZT_A", w(a.path() + "/").c_str()), 1);
    ASSERT_EQ(zel_search_component_set_path(u"ZT_B", w(b.path() + "/").c_str()), 1);
  }
  zvt::TempDir a, b;
};

void free_list(search_dir_list* list) {
  for (int i = 0; i < list->count; ++i) zfa_free_zel_file(&list->objects[i]);
  xar_free(&list->paths);
  xar_free(&list->objects);
  list->count = -1;
}

}  // namespace

TEST_F(TwoDirs, SearchNoVerFindsTheFirstExistingFileInKeyOrder) {
  write_bytes(a.file("both.txt"), "a");
  write_bytes(b.file("both.txt"), "b");
  write_bytes(b.file("cfg.txt"), "b");
  write_bytes(a.file("a.dat"), "a");
  std::filesystem::create_directory(b.file("sub"));
  write_bytes(b.file("sub/deep.txt"), "b");
  WCHAR result[260];
  EXPECT_EQ(zel_perform_search_no_ver_default(u"both", u".txt", "ZT_A,ZT_B", 0, result), 1);
  EXPECT_EQ(n(result), a.file("both.txt"));
  EXPECT_EQ(zel_perform_search_no_ver_default(u"both.txt", nullptr, "ZT_B,ZT_A", 0, result), 1);
  EXPECT_EQ(n(result), b.file("both.txt"));
  EXPECT_EQ(zel_perform_search_no_ver_default(u"cfg", u".txt", "NO_SUCH_KEY,zt_a,ZT_B", 0, result), 1);
  EXPECT_EQ(n(result), b.file("cfg.txt"));
  EXPECT_EQ(zel_perform_search_no_ver_default(u"CFG.TXT", nullptr, "ZT_A,ZT_B", 1, result), 1);
  EXPECT_EQ(n(result), b.file("cfg.txt"));
  EXPECT_EQ(zel_perform_search_no_ver_default(u"sub/deep", u".txt", "ZT_A,ZT_B", 0, result), 1);
  EXPECT_EQ(n(result), b.file("sub/deep.txt"));
  EXPECT_EQ(zel_perform_search_no_ver_default(u"absent", u".txt", "ZT_A,ZT_B", 0, result), 0);
  // An absolute name is answered as given.
  EXPECT_EQ(zel_perform_search_no_ver_default(u"/nowhere/x", u".txt", "ZT_A", 0, result), 1);
  EXPECT_EQ(n(result), "/nowhere/x.txt");
  // Bad arguments.
  EXPECT_EQ(zel_perform_search_no_ver_default(u"cfg", u"txt", "ZT_A", 0, result), 0);
  EXPECT_EQ(zel_perform_search_no_ver_default(u"cfg", u".txt", "", 0, result), 0);
  EXPECT_EQ(zel_perform_search_no_ver_default(u"", u".txt", "ZT_A", 0, result), 0);
  // A different extension: searched as named interactively, refused in a run mode.
  EXPECT_EQ(zel_perform_search_no_ver_default(u"a.dat", u".txt", "ZT_A", 0, result), 1);
  EXPECT_EQ(n(result), a.file("a.dat"));
  {
    RunModeScope mode(1);
    zvt::CaptureStd capture(1);
    EXPECT_EQ(zel_perform_search_no_ver_default(u"a.dat", u".txt", "ZT_A", 0, result), 0);
    capture.text();
  }
}

TEST_F(TwoDirs, SearchNoVerWithAnyVersionTakesTheHighest) {
  write_bytes(b.file("m.prt.2"), "2");
  write_bytes(b.file("m.prt.4"), "4");
  WCHAR result[260];
  EXPECT_EQ(zel_perform_search_no_ver(u"m.prt", nullptr, "ZT_A,ZT_B", 0, result, 0), 0);
  EXPECT_EQ(zel_perform_search_no_ver(u"m.prt", nullptr, "ZT_A,ZT_B", 0, result, 1), 1);
  EXPECT_EQ(n(result), b.file("m.prt.4"));
}

TEST_F(TwoDirs, SearchFopenOpensInTheFirstDirectoryThatWorks) {
  write_bytes(b.file("cfg.txt"), "from b");
  ZfaHolder z(zfa_new_from_name("cfg.txt"));
  ASSERT_TRUE(zfa_valid(z));
  ASSERT_EQ(zfa_search_fopen(z, u"ZT_A,ZT_B", "r", 0), 0);
  char name[ZFA_NAME_SIZE];
  zfa_get_full_name(z, name);
  EXPECT_EQ(std::string(name), b.file("cfg.txt"));
  char line[32];
  int count = 0;
  EXPECT_EQ(zfa_fgets(z, sizeof line, &count, line), 0);
  EXPECT_STREQ(line, "from b");
  zfa_close(z);

  ZfaHolder missing(zfa_new_from_name("nope.txt"));
  EXPECT_EQ(zfa_search_fopen(missing, u"ZT_A,ZT_B", "r", 0), 1);
  EXPECT_EQ(zfa_search_fopen(missing, u"NO_SUCH_KEY", "r", 0), 1);

  ZfaHolder out(zfa_new_from_name("new.txt"));
  ASSERT_EQ(zfa_search_fopen(out, u"ZT_A,ZT_B", "w", 0), 0);
  zfa_fputs(out, "made");
  zfa_close(out);
  EXPECT_EQ(without_bom(read_bytes(a.file("new.txt"))), "made");

  // A name with a directory part ignores the keys.
  write_bytes(a.file("direct.txt"), "x");
  ZfaHolder direct(zfa_new_from_name(a.file("direct.txt").c_str()));
  EXPECT_EQ(zfa_search_fopen(direct, u"ZT_B", "r", 0), 0);
  zfa_close(direct);
}

TEST_F(TwoDirs, DirectoryListsStoreValidDirectoriesOnce) {
  search_dir_list list{nullptr, nullptr, -1};
  EXPECT_EQ(add_path_to_array_low(nullptr, nullptr, 1, 0), 92);
  EXPECT_EQ(add_path_to_array_low(nullptr, &list, 1, 0), 0);
  EXPECT_EQ(list.count, 0);
  std::string text = a.path() + ";" + b.path() + " /no/such/dir," + a.path();
  EXPECT_EQ(add_path_to_array_low(w(text).c_str(), &list, 1, 0), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(n(list.paths[0]), a.path() + "/");
  EXPECT_EQ(n(list.paths[1]), b.path() + "/");
  EXPECT_NE(list.objects[0], nullptr);
  EXPECT_EQ(add_path_to_array_low(u"/no/such/dir", &list, 1, 1), 100);
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(n(list.paths[2]), "/no/such/dir");
  EXPECT_EQ(list.objects[2], nullptr);
  // Without split the whole text is one directory.
  EXPECT_EQ(add_path_to_array_low(w(a.path() + ";x").c_str(), &list, 0, 0), 0);
  EXPECT_EQ(list.count, 3);

  EXPECT_EQ(zel_search_list_add_paths(u"ZT_NONE", u"/tmp", 1, 0), 4);
  EXPECT_EQ(zel_search_list_add_paths(u"ZT_A", u"/tmp", 1, 0), 92);
  EXPECT_EQ(zel_search_list_add_paths_narrow(nullptr, u"/tmp", 1), 92);
  ASSERT_EQ(zel_search_component_set(u"ZT_LIST", nullptr, SEARCH_KIND_LIST, nullptr), 1);
  EXPECT_EQ(zel_search_list_add_paths(u"ZT_LIST", u"/tmp", 1, 0), 0);
  ASSERT_EQ(zel_search_component_set(u"ZT_LIST", nullptr, SEARCH_KIND_LIST, &list), 1);
  write_bytes(b.file("inlist.txt"), "x");
  EXPECT_EQ(zel_search_list_add_paths_narrow("zt_list", w(b.path()).c_str(), 1), 0);

  // A listed directory serves zfa_search_fopen.
  ZfaHolder z(zfa_new_from_name("inlist.txt"));
  EXPECT_EQ(zfa_search_fopen(z, u"ZT_LIST", "r", 0), 0);
  zfa_close(z);
  zel_search_component_set(u"ZT_LIST", nullptr, SEARCH_KIND_LIST, nullptr);
  free_list(&list);
}

TEST_F(TwoDirs, TracesInSearchPathRunMode) {
  write_bytes(b.file("cfg.txt"), "b");
  WCHAR result[260];
  std::string said;
  {
    RunModeScope mode(1958);
    zvt::CaptureStd capture(1);
    EXPECT_EQ(zel_perform_search_no_ver_default(u"cfg", u".txt", "ZT_A,ZT_B", 0, result), 1);
    ZfaHolder z(zfa_new_from_name("cfg.txt"));
    EXPECT_EQ(zfa_search_fopen(z, u"ZT_B", "r", 0), 0);
    zfa_close(z);
    said = capture.text();
  }
  EXPECT_NE(said.find("zel_perform_search_no_ver:  searching for cfg.txt\n    in ZT_A,ZT_B\n\n"), std::string::npos) << said;
  EXPECT_NE(said.find("\tsearching " + b.file("cfg.txt") + "\n\t\tkey ZT_B)\n\n"), std::string::npos) << said;
  EXPECT_NE(said.find("zfa_search_fopen 2 : opening " + b.file("cfg.txt") + "\n"), std::string::npos) << said;
}
