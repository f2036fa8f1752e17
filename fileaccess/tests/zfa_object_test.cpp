// The file object: life cycle, components, accessors, dump and the
// allocation registry.
#include "fa_test_support.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "intl/i18n.h"
#include "testkit/capture.h"
#include "testkit/tempdir.h"

// As the program's static initialisers do: native text is UTF-8 from the start.
static const int g_started = (i18n_static_start(), 0);

// Disposing, unlike freeing, also works on an object that is still open, so a test may end with an
// open file in its holder.
ZfaHolder::~ZfaHolder() {
  if (z != nullptr) zfa_dispose(&z);
}

TEST(ZfaObject, FreshObjectState) {
  Zfa* z = nullptr;
  EXPECT_EQ(zfa_alloc_zel_file(nullptr), ZFA_ERR_INVALID);
  ASSERT_EQ(zfa_alloc_zel_file(&z), ZFA_OK);
  EXPECT_EQ(z->magic, ZFA_MAGIC);
  EXPECT_EQ(z->name[0], '\0');
  // Undecided is the state before a name is given. It differs from the unknown type, which a
  // parsed name gets when its extension is not recognised.
  EXPECT_EQ(zfa_get_obj_type(z), ZFA_TYPE_UNDECIDED);
  EXPECT_EQ(zfa_get_version(z), 0);
  EXPECT_EQ(zfa_get_encode(z), ZFA_ENC_UNDETERMINED);
  EXPECT_EQ(z->location_type, 1);
  EXPECT_EQ(z->stream, nullptr);
  // A new object has no components at all; asking for one is allowed and answers that it is not
  // there.
  for (int i = 0; i < ZFA_COMPONENTS; ++i) EXPECT_FALSE(zfa_component_present(z, i));
  EXPECT_EQ(zfa_free_zel_file(&z), ZFA_OK);
  EXPECT_EQ(z, nullptr);
}

TEST(ZfaObject, FreeRefusesOpenObjectAndCurrentDirectory) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "x");
  Zfa* z = zfa_open_for_read(dir.file("a.txt").c_str());
  ASSERT_NE(z, nullptr);
  // Freeing an open object is refused and leaves both pointer and object intact, so the caller can
  // still close it. zfa_dispose then succeeds on the same object.
  EXPECT_EQ(zfa_free_zel_file(&z), ZFA_ERR_BUSY);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->magic, ZFA_MAGIC);
  EXPECT_TRUE(zfa_is_open(z));
  EXPECT_EQ(zfa_dispose(&z), ZFA_OK);
  EXPECT_EQ(z, nullptr);

  Zfa* cur = zfa_cur_dir();
  ASSERT_NE(cur, nullptr);
  // The attempt goes through a copy of the pointer, so the test can see that a refused free does
  // not clear the caller's variable.
  Zfa* alias = cur;
  EXPECT_EQ(zfa_free_zel_file(&alias), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(alias, cur);

  Zfa* none = nullptr;
  EXPECT_EQ(zfa_free_zel_file(&none), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_free_zel_file(nullptr), ZFA_ERR_INVALID);
  // A null object is an error for zfa_free_zel_file but not for zfa_dispose, which lets cleanup
  // code call the latter unconditionally.
  EXPECT_EQ(zfa_dispose(&none), ZFA_OK);
}

TEST(ZfaObject, ComponentReplacementShiftsLaterRanges) {
  ZfaHolder z(zfa_new_from_name_exact("/work/part.prt|B.1"));
  ASSERT_NE(z.z, nullptr);
  ASSERT_EQ(comp_str(z, ZFA_NAME), "part");
  ASSERT_EQ(comp_str(z, ZFA_ITER), "B.1");
  // A length of -1 takes the text up to its terminator. The new name is 7 characters longer than
  // "part", so the ranges of extension and revision must move by 7 to keep naming the same text.
  ASSERT_EQ(zfa_put_component(z, ZFA_NAME, "longer_name", -1, 0), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_NAME), "longer_name");
  EXPECT_EQ(comp_str(z, ZFA_EXT), "prt");
  EXPECT_EQ(comp_str(z, ZFA_ITER), "B.1");
  EXPECT_EQ(z->components[ZFA_ITER].end, static_cast<int>(std::strlen(z->name)));
  // Each range starts where the one before ends.
  for (int i = 1; i < ZFA_COMPONENTS; ++i) EXPECT_EQ(z->components[i].start, z->components[i - 1].end);
  ASSERT_EQ(zfa_put_component(z, ZFA_NAME, "p", 1, 0), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_EXT), "prt");
  EXPECT_EQ(zfa_append_component(z, ZFA_NAME, "art"), ZFA_OK);
  EXPECT_EQ(comp_str(z, ZFA_NAME), "part");
  // Indexes past the last component are refused, so no range outside the table is touched.
  EXPECT_EQ(zfa_put_component(z, 6, "x", 1, 0), ZFA_ERR_BAD_NAME);
}

TEST(ZfaObject, NameThatWouldReach260IsRefusedUnchanged) {
  ZfaHolder z(zfa_new_from_name_exact("/d/a.txt"));
  ASSERT_NE(z.z, nullptr);
  std::string before = z->name;
  // With the length of everything but the name known, one replacement brings the text to exactly
  // 259 characters and the other to 260.
  int others = static_cast<int>(before.size()) - 1;  // all but the one-letter name
  std::string fits(static_cast<size_t>(259 - others), 'n');
  std::string too_long(static_cast<size_t>(260 - others), 'n');
  // The length is checked before any text moves; a refused call therefore leaves the old name
  // whole and not half replaced.
  EXPECT_EQ(zfa_put_component(z, ZFA_NAME, too_long.c_str(), -1, 0), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(std::string(z->name), before);
  EXPECT_EQ(zfa_put_component(z, ZFA_NAME, fits.c_str(), -1, 0), ZFA_OK);
  EXPECT_EQ(std::strlen(z->name), 259u);
}

TEST(ZfaObject, SettingAComponentClearsExactCaseAndKindMarks) {
  ZfaHolder z(zfa_new_from_name_exact("/d/a.txt"));
  // Both marks describe the name as it was. Once a component changes they may no longer hold, so
  // setting any component has to drop them.
  z->flags |= ZFA_F_EXACT_CASE | ZFA_F_KIND_CHECKED;
  zfa_put_component(z, ZFA_EXT, "TXT", -1, 0);
  EXPECT_EQ(z->flags & (ZFA_F_EXACT_CASE | ZFA_F_KIND_CHECKED), 0u);
}

TEST(ZfaObject, ComponentPrimitives) {
  ZfaHolder a(zfa_new_from_name_exact("/x/abc.txt"));
  ZfaHolder b(zfa_new_from_name_exact("/x/abcd.TXT"));
  char c = 0;
  EXPECT_EQ(zfa_component_first_char(a, ZFA_NAME, &c), ZFA_OK);
  EXPECT_EQ(c, 'a');
  EXPECT_EQ(zfa_component_last_char(a, ZFA_NAME, &c), ZFA_OK);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(zfa_component_first_char(a, ZFA_ITER, &c), ZFA_ERR_ABSENT);
  EXPECT_EQ(zfa_component_length(a, ZFA_NAME), 3);
  EXPECT_EQ(zfa_compare_component(a, ZFA_NAME, "abc", -1), 0);
  // The shorter text is the smaller one whatever its letters are, so this order is not
  // alphabetical.
  EXPECT_LT(zfa_compare_component(a, ZFA_NAME, "abcd", -1), 0);  // length first
  EXPECT_NE(zfa_compare_components(a, b, ZFA_EXT), 0);
  EXPECT_EQ(zfa_compare_components_nocase(a, b, ZFA_EXT), 0);
  EXPECT_TRUE(zfa_component_is_prefix(a, b, ZFA_NAME));
  EXPECT_FALSE(zfa_component_is_prefix(b, a, ZFA_NAME));
  char buffer[8] = "ab";
  // The fourth argument is the position to write at, the last the buffer size. "abc" goes behind
  // "ab" and takes 6 of 8 bytes with its terminator.
  EXPECT_EQ(zfa_get_component(a, ZFA_NAME, buffer, 2, 8), ZFA_OK);
  EXPECT_STREQ(buffer, "ababc");
  // Position 5 plus 3 characters fills all 8 bytes and leaves none for the terminator, so the copy
  // is refused.
  EXPECT_EQ(zfa_get_component(a, ZFA_NAME, buffer, 5, 8), ZFA_ERR_BAD_NAME);
  EXPECT_EQ(zfa_copy_component(a, b, ZFA_NAME), ZFA_OK);
  EXPECT_EQ(comp_str(b, ZFA_NAME), "abc");
}

TEST(ZfaObject, WrongMagicAnswersInvalid) {
  ZfaHolder z(zfa_new_from_name_exact("/x/a.prt"));
  uint16_t saved = z->magic;
  // The mark at the start of an object tells whether a pointer really leads to one. With it
  // spoiled, getters that return a number answer -1, and calls that return a status answer
  // invalid.
  z->magic = 0x1234;
  EXPECT_EQ(zfa_get_obj_type(z), -1);
  EXPECT_EQ(zfa_get_version(z), -1);
  EXPECT_EQ(zfa_get_encode(z), -1);
  char buffer[ZFA_NAME_SIZE];
  EXPECT_EQ(zfa_get_full_name(z, buffer), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_put_component(z, ZFA_NAME, "x", 1, 0), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_release(z), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_fopen(z, 0, "r"), ZFA_ERR_INVALID);
  Zfa* alias = z.z;
  EXPECT_EQ(zfa_free_zel_file(&alias), ZFA_ERR_INVALID);
  // The mark must be right again before the holder disposes of the object, since an object with a
  // wrong mark is refused by the free call.
  z->magic = saved;
}

TEST(ZfaObject, CopyOfOpenObjectIsClosedWithoutStream) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "abc");
  ZfaHolder z(zfa_open_for_read(dir.file("a.txt").c_str()));
  ASSERT_NE(z.z, nullptr);
  // The stream stays with the original alone. If both objects held it, each would close it, and
  // the second close would hit a stream already gone.
  ZfaHolder copy(zfa_duplicate(z));
  ASSERT_NE(copy.z, nullptr);
  EXPECT_FALSE(zfa_is_open(copy));
  EXPECT_EQ(copy->stream, nullptr);
  EXPECT_STREQ(copy->name, z->name);
  // The copy opens on its own.
  EXPECT_EQ(zfa_fopen(copy, 0, "r"), ZFA_OK);
  char text[8];
  int n = 0;
  // Up to 8 bytes are asked for and 3 arrive. The count, not a terminator, marks the end of the
  // text.
  EXPECT_EQ(zfa_read_file(copy, 8, &n, text), ZFA_OK);
  EXPECT_EQ(std::string(text, static_cast<size_t>(n)), "abc");
}

TEST(ZfaObject, RecycleReinitialises) {
  Zfa* z = nullptr;
  // Recycling a null pointer allocates a new object; recycling an existing one wipes its name,
  // version and type so that it is like new.
  ASSERT_EQ(zfa_recycle_zel_file(&z), ZFA_OK);  // allocates
  ASSERT_EQ(zfa_put_name(z, "/x/a.prt.4"), ZFA_OK);
  ASSERT_EQ(zfa_recycle_zel_file(&z), ZFA_OK);
  EXPECT_EQ(z->name[0], '\0');
  EXPECT_EQ(z->version, 0);
  EXPECT_EQ(z->obj_type, ZFA_TYPE_UNDECIDED);
  EXPECT_EQ(zfa_recycle_zel_file(nullptr), ZFA_ERR_INVALID);
  zfa_free_zel_file(&z);
}

TEST(ZfaObject, TracesAllocationAtRunMode9998) {
  RunModeScope mode(9998);
  // Capturing has to begin before the allocation, because the first message is printed during that
  // call.
  zvt::CaptureStd capture(1);
  Zfa* z = nullptr;
  zfa_alloc_zel_file(&z);
  zfa_free_zel_file(&z);
  std::string out = capture.text();
  EXPECT_NE(out.find("zfa_alloc_zel_file:Created new zfa at: "), std::string::npos) << out;
  EXPECT_NE(out.find("Freeing zfa at: "), std::string::npos) << out;
}

TEST(ZfaObject, AllocationRegistryFindsDoubleFrees) {
  RunModeScope mode(1);
  // The registry is switched on before the allocation so that this object is entered in it.
  zfa_mem_debug_switch(1);
  Zfa* z = nullptr;
  zfa_alloc_zel_file(&z);
  zvt::CaptureStd capture(1);
  zfa_mem_debug(nullptr, 1);
  // The second argument is 1 for an allocation and 0 for a free. Reporting the same address twice
  // gives a message but no second entry, so the total remains 1.
  zfa_mem_debug(z, 1);  // allocated twice
  zfa_mem_debug(nullptr, 0);
  std::string out = capture.text();
  EXPECT_NE(out.find("1 allocated zfas"), std::string::npos) << out;
  EXPECT_NE(out.find("double allocation at"), std::string::npos) << out;
  EXPECT_NE(out.find("total of 1 zfas, 1 entries"), std::string::npos) << out;
  // Freeing clears z, so the address is kept here to report it as freed a second time.
  Zfa* alias = z;
  zfa_free_zel_file(&z);
  zvt::CaptureStd second(1);
  zfa_mem_debug(alias, 0);  // freed again
  // This object never went through the allocator, so the registry has no entry for it, which is a
  // different message from a double free.
  Zfa stranger{};
  zfa_mem_debug(&stranger, 0);
  out = second.text();
  EXPECT_NE(out.find("twice"), std::string::npos) << out;
  EXPECT_NE(out.find("freeing unknown zfa at"), std::string::npos) << out;
  // The switch outlasts the test, so it is turned off again to keep later tests out of the
  // registry.
  zfa_mem_debug_switch(0);
}

TEST(ZfaObject, DumpPrintsUsedFields) {
  ZfaHolder z(zfa_new_from_name_exact("/work/part.prt.3"));
  zvt::CaptureStd capture(1);
  zfa_dump(z, nullptr);
  std::string out = capture.text();
  EXPECT_NE(out.find("The used fields of this file are:\n"), std::string::npos);
  EXPECT_NE(out.find("      loc3: /work/\n"), std::string::npos) << out;
  EXPECT_NE(out.find("      name: part\n"), std::string::npos);
  EXPECT_NE(out.find("       ext: prt\n"), std::string::npos);
  EXPECT_NE(out.find("   version:  3\n"), std::string::npos);
  EXPECT_NE(out.find("      type: 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("End of this file.\n\n"), std::string::npos);
  EXPECT_EQ(out.find("Current Directory"), std::string::npos);
  zvt::CaptureStd again(1);
  // The second argument is the object to be taken as the current directory. When it is the dumped
  // object itself, the heading appears as the very first text.
  zfa_dump(z, z);
  EXPECT_EQ(again.text().rfind("This file represents the Current Directory\n", 0), 0u);
}

TEST(ZfaObject, DumpOfAnOpenObjectShowsItsStream) {
  zvt::TempDir dir;
  write_bytes(dir.file("a.txt"), "abc");
  ZfaHolder z(zfa_open_for_read(dir.file("a.txt").c_str()));
  ASSERT_NE(z.z, nullptr);
  zvt::CaptureStd capture(1);
  zfa_dump(z, nullptr);
  std::string out = capture.text();
  // A file opened for reading is held through its stream, so the separate descriptor field still
  // shows -1 while the file is open.
  EXPECT_NE(out.find("       fid:  -1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    stream:  "), std::string::npos) << out;
}
