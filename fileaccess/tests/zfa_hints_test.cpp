// Content hints and the small location queries.
#include "fa_test_support.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "testkit/capture.h"

// Stores content hints on a file object and reads them back from the object, from a copy and from
// its dump; the later tests ask small location queries and climb from a file to the root. The
// paths are made up and no test creates the files it names. In the first test one object is set
// several times, and each accepted set replaces what the earlier one stored, so the order of its
// steps matters.
TEST(ZfaHints, SetGetCopyAndDump) {
  ZfaHolder z(zfa_new_from_name_exact("/w/a.txt"));
  ZfaHolder model(zfa_new_from_name_exact("/m/Top.ASM.3"));
  const WCHAR* name = nullptr;
  const WCHAR* category = nullptr;
  const ZfaHintProperty* properties = nullptr;
  // The start value -1 shows that the zeros expected below were really written, even by the get
  // that fails.
  int type = -1, flags = -1, count = -1, has = -1;
  EXPECT_EQ(zfa_get_content_hints(z, &name, &type, &flags, &category, &count, &properties), ZFA_ERR_ABSENT);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(zfa_has_content_hints(z, &has), ZFA_OK);
  EXPECT_EQ(has, 0);
  ZfaHintProperty given[2] = {{7, u"seven"}, {8, u"eight"}};
  // Hints of type 3 are refused without a model, while type 1 is accepted without one further
  // down.
  EXPECT_EQ(zfa_set_content_hints(z, nullptr, 3, 0, u"cat", 0, nullptr), ZFA_ERR_BAD_NAME);  // needs a model
  ASSERT_EQ(zfa_set_content_hints(z, model, 3, 5, u"parts", 2, given), ZFA_OK);
  ASSERT_EQ(zfa_get_content_hints(z, &name, &type, &flags, &category, &count, &properties), ZFA_OK);
  EXPECT_EQ(std::u16string(name), u"top.asm");  // a versioned type folds
  EXPECT_EQ(std::u16string(category), u"parts");
  EXPECT_EQ(type, 3);
  EXPECT_EQ(flags, 5);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(properties[1].key, 8);
  EXPECT_EQ(std::u16string(properties[1].value), u"eight");

  ZfaHolder copy(zfa_duplicate(z));
  ASSERT_EQ(zfa_get_content_hints(copy, &name, &type, &flags, &category, &count, &properties), ZFA_OK);
  EXPECT_EQ(std::u16string(properties[0].value), u"seven");
  // This compares pointers, not text: the copy must not lean on the caller's array, whose lifetime
  // it does not control.
  EXPECT_NE(properties[0].value, given[0].value);

  // A dump with a null target goes to standard output, so the capture has to begin first.
  zvt::CaptureStd capture(1);
  zfa_dump(z, nullptr);
  std::string out = capture.text();
  EXPECT_NE(out.find(" modelname: top.asm\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  category: parts\n"), std::string::npos) << out;

  // Ten properties are refused and none kept; the rest is stored.
  ZfaHintProperty ten[10] = {};
  ASSERT_EQ(zfa_set_content_hints(z, nullptr, 1, 0, u"c", 10, ten), ZFA_OK);
  ASSERT_EQ(zfa_get_content_hints(z, &name, &type, &flags, &category, &count, &properties), ZFA_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(properties, nullptr);
  EXPECT_EQ(name, nullptr);
  // A count of 2 without an array is accepted, and so is a null category.
  EXPECT_EQ(zfa_set_content_hints(z, nullptr, 1, 0, nullptr, 2, nullptr), ZFA_OK);
  EXPECT_EQ(zfa_get_content_hints(nullptr, &name, &type, &flags, &category, &count, &properties), ZFA_ERR_BAD_NAME);
}

TEST(ZfaHints, SmallLocationQueries) {
  ZfaHolder z(zfa_new_from_name_exact("/w/a.txt"));
  EXPECT_EQ(zfa_server_loc_kind(z), 0);
  WCHAR server[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_server_name(z, server), ZFA_ERR_BAD_NAME);
  int value = 0;
  EXPECT_EQ(zfa_get_property(z, 1, &value), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_get_property(z, 17, &value), ZFA_ERR_BAD_NAME);
  ZfaHolder dir(zfa_new_from_dir_name("/w"));
  // A second argument of 0 is turned down as a bad argument, while 1 gets the answer that this
  // location has no such method.
  EXPECT_EQ(zfa_library_search(dir, 0, nullptr, nullptr, nullptr), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_library_search(dir, 1, nullptr, nullptr, nullptr), ZFA_NO_METHOD);
  EXPECT_EQ(zfa_loc_case_sensitive(z), 1);
  EXPECT_EQ(zfa_is_remote_mounted(z), 0);
  EXPECT_EQ(zfa_unc_check_disabled(), 0);
  EXPECT_EQ(zfa_path_is_relative(u"a/b.txt"), 1);
  EXPECT_EQ(zfa_path_is_relative(u"/a/b.txt"), 0);
}

TEST(ZfaHints, ParentDirectories) {
  ZfaHolder file(zfa_new_from_name_exact("/a/b/c.prt.2"));
  ZfaHolder dir(zfa_new_parent_dir(file));
  ASSERT_NE(dir.z, nullptr);
  char name[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_full_name(dir, name), ZFA_OK);
  EXPECT_STREQ(name, "/a/b/");
  EXPECT_TRUE(zfa_is_dir_object(dir));
  // A directory object yields the directory above it and not itself: /a/b/ leads to /a/.
  ZfaHolder up(zfa_new_parent_dir(dir));
  ASSERT_NE(up.z, nullptr);
  EXPECT_EQ(zfa_get_full_name(up, name), ZFA_OK);
  EXPECT_STREQ(name, "/a/");
  ZfaHolder root(zfa_new_from_dir_name("/"));
  // The climb ends with null at the root, so a loop going upward has a stopping point.
  EXPECT_EQ(zfa_new_parent_dir(root), nullptr);
}
