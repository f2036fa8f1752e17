#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "coreservices/objtypes.h"
#include "cs_test_support.h"
#include "testkit/capture.h"

namespace {

TEST(ObjTypeTable, ShapeOfTheTable) {
  ASSERT_EQ(obj_type_table_count(), 457);
  const obj_type_row* rows = obj_type_table();
  EXPECT_EQ(rows[0].type, 2);
  const obj_type_row& last = rows[obj_type_table_count() - 1];
  EXPECT_EQ(last.type, -1);
  EXPECT_STREQ(last.description, "All File");
  // Extensions are stored upper case without a dot; every static type lies
  // below the dynamic base.
  for (int i = 0; i < obj_type_table_count(); ++i) {
    for (const char* e = rows[i].extension; *e != '\0'; ++e) {
      EXPECT_TRUE(*e < 'a' || *e > 'z') << rows[i].type;
      EXPECT_NE(*e, '.') << rows[i].type;
    }
    EXPECT_LT(rows[i].type, OBJ_TYPE_DYNAMIC_BASE);
    EXPECT_GE(rows[i].author, 0);
    EXPECT_LT(rows[i].author, 16);
  }
}

TEST(ObjTypeSearch, FirstRowOfATypeAndTheAllFileRowForUnknownTypes) {
  const obj_type_row* part = search_by_type(2);
  EXPECT_STREQ(part->description, "Part");
  EXPECT_STREQ(part->extension, "PRT");
  EXPECT_EQ(part, &obj_type_table()[0]);

  // Another row sharing PRT is its own row, not the part row.
  const obj_type_row* other = search_by_type(10031);
  EXPECT_EQ(other->type, 10031);
  EXPECT_NE(other, part);

  const obj_type_row* unknown = search_by_type(123456);
  EXPECT_EQ(unknown->type, -1);
  EXPECT_STREQ(unknown->description, "All File");
  // An unknown type leaves the remembered row alone: asking again for 2
  // still answers the same row.
  EXPECT_EQ(search_by_type(2), part);

  // Every row is found by its type, and the answer is the first row in
  // table order with that type.
  for (int i = 0; i < obj_type_table_count(); ++i) {
    const obj_type_row* row = &obj_type_table()[i];
    const obj_type_row* found = search_by_type(row->type);
    ASSERT_EQ(found->type, row->type);
    EXPECT_LE(found, row);
    for (const obj_type_row* p = obj_type_table(); p < found; ++p) EXPECT_NE(p->type, row->type);
  }
}

TEST(ObjTypeSearch, TellingRows) {
  struct Row {
    int type;
    const char* ext;
    const char* description;
    int limit;
    int flags;
  };
  const Row rows[] = {
      {2, "PRT", "Part", 32, 0x301},
      {1, "ASM", "Assembly", 32, 0x301},
      {4, "DRW", "Drawing", 32, 0x1},
      {19, "LAY", "Layout", 32, 0x1},
      {11, "SEC", "Sketch", 32, 0x1},
      {33, "FRM", "Format", 32, 0x1},
      {37, "MFG", "Manufacturing", 32, 0x101},
      {316, "CEM", "Conceptual Engineering", 32, 0x1},
      {757, "CSV", "CSV File", 260, 0x2},
      {-5, "DIR", "Directory", 260, 0x2},
      {146, "TXT", "Text File", 256, 0x2},
      {819, "MODEL", "CATIA V4 Model", 260, 0x6},
      {1013, "CATPART", "CATIA V5 CATPart", 260, 0x246},
      {1014, "CATPRODUCT", "CATIA V5 CATProduct", 260, 0x246},
      {1015, "CGR", "CATIA V5 CGR", 260, 0x46},
      {872, "PRT", "NX File", 260, 0x226},
      {886, "SLDPRT", "SolidWorks Part", 260, 0x206},
      {890, "SLDASM", "SolidWorks Assembly", 260, 0x206},
      {737, "SDAC", "Tandemor Assembly", 240, 0x6},
      {930, "XMCDZ", "Calvoid", 32, 0x2},
      {-1, "", "All File", 32, 0x200},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    const obj_type_row* row = search_by_type(r.type);
    EXPECT_EQ(row->type, r.type);
    EXPECT_STREQ(row->extension, r.ext);
    EXPECT_STREQ(row->description, r.description);
    EXPECT_EQ(row->name_limit, r.limit);
    EXPECT_EQ(row->flags, r.flags);
    EXPECT_STREQ(obj_type_extension(r.type), r.ext);
    EXPECT_EQ(obj_type_name_limit(r.type), r.limit);
    EXPECT_EQ(obj_type_not_versioned(r.type), (r.flags & 0x1) ? 0 : 1);
    EXPECT_EQ(obj_type_keeps_foreign_ext(r.type), (r.flags & 0x2) ? 1 : 0);
    EXPECT_EQ(obj_type_is_interchangeable(r.type), (r.flags & 0x4) ? 1 : 0);
    EXPECT_EQ(obj_type_allows_instance(r.type), (r.flags & 0x200) ? 1 : 0);
  }
  EXPECT_EQ(obj_type_model_class(2), 2);
  EXPECT_EQ(obj_type_model_class(1), 4);
  EXPECT_EQ(obj_type_model_class(4), 5);
  EXPECT_EQ(obj_type_model_class(146), -1);
  EXPECT_EQ(search_by_type(2)->author, 1);
  EXPECT_EQ(search_by_type(1013)->author, 5);
  EXPECT_EQ(search_by_type(886)->author, 7);
  EXPECT_EQ(search_by_type(872)->author, 8);
}

TEST(ObjTypeExt, LookupByExtension) {
  struct Case {
    const char* ext;
    int type;
  };
  const Case cases[] = {
      {"prt", 2},  // the part row comes first among the PRT rows
      {"PRT", 2},       {"Prt", 2},     {"SLDPRT", 886}, {"sldprt", 886}, {"asm", 1},
      {"csv", 757},     {"dir", -5},    {"catpart", 1013}, {"3dxml", 1051}, {"txt", 146},
      {"x_t", 837},     {"xyz", -2},    {"", -1},        {"PRT.", -2},    {".PRT", -2},
      {"averyveryveryverylongextensionthatnorowhas", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(obj_type_from_ext(c.ext), c.type) << c.ext;
  EXPECT_EQ(obj_type_from_ext(nullptr), -2);

  EXPECT_EQ(obj_type_from_wext(u"sldasm"), 890);
  EXPECT_EQ(obj_type_from_wext(u""), -1);
  EXPECT_EQ(obj_type_from_wext(u"nope"), -2);
  EXPECT_EQ(obj_type_from_wext(nullptr), -2);
}

TEST(ObjTypeExt, EveryExtensionAnswersTheFirstRowInTableOrder) {
  for (int i = 0; i < obj_type_table_count(); ++i) {
    const obj_type_row& row = obj_type_table()[i];
    if (row.extension[0] == '\0') continue;
    int first = -3;
    for (int j = 0; j < obj_type_table_count(); ++j)
      if (std::strcmp(obj_type_table()[j].extension, row.extension) == 0) {
        first = obj_type_table()[j].type;
        break;
      }
    EXPECT_EQ(obj_type_from_ext(row.extension), first) << row.extension;
  }
}

TEST(ObjTypeExt, CopyExtensionAsWideText) {
  WCHAR buffer[16] = u"junk";
  EXPECT_EQ(obj_type_copy_extension(1014, buffer), 1);
  EXPECT_EQ(std::u16string(buffer), u"CATPRODUCT");
  EXPECT_EQ(obj_type_copy_extension(821, buffer), 1);  // in the table, no extension
  EXPECT_EQ(std::u16string(buffer), u"");
  EXPECT_EQ(obj_type_copy_extension(123456, buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"");
  EXPECT_EQ(obj_type_copy_extension(2, nullptr), 0);
}

TEST(ObjType, ForeignModels) {
  std::set<int> foreign;
  for (int i = 0; i < obj_type_table_count(); ++i)
    if (obj_type_is_foreign_model(obj_type_table()[i].type)) foreign.insert(obj_type_table()[i].type);
  EXPECT_EQ(foreign, (std::set<int>{1013, 1014, 1015, 819, 886, 890, 872}));
  EXPECT_EQ(obj_type_is_foreign_model(2), 0);
  EXPECT_EQ(obj_type_is_foreign_model(-1), 0);
}

std::vector<int> g_mapped;
int record_and_answer_ugc(int type) {
  g_mapped.push_back(type);
  return search_by_type(type)->ugc_type;
}
int always_zero(int type) {
  g_mapped.push_back(type);
  return 0;
}

TEST(ObjType, VerifyUgcTypesVisitsEveryRowInTypeOrder) {
  g_mapped.clear();
  EXPECT_EQ(obj_type_verify_ugc_types(record_and_answer_ugc), 1);
  ASSERT_EQ(static_cast<int>(g_mapped.size()), obj_type_table_count());
  for (size_t i = 1; i < g_mapped.size(); ++i) EXPECT_LE(g_mapped[i - 1], g_mapped[i]);
  EXPECT_EQ(g_mapped.front(), -7);

  // Differences are reported, never fatal.
  g_mapped.clear();
  EXPECT_EQ(obj_type_verify_ugc_types(always_zero), 1);
  EXPECT_EQ(static_cast<int>(g_mapped.size()), obj_type_table_count());
  EXPECT_EQ(obj_type_verify_ugc_types(nullptr), 1);
}

TEST(Author, NamesAndTheirIndexes) {
  struct Case {
    const char* name;
    int index;
  };
  const Case cases[] = {
      {"ZELVO", 1},   {"Zelvo", 1},    {"SYLVAWORD", 2}, {"ACAD", 4},      {"CATIAV5", 5},
      {"INVENTOR", 6}, {"SOLIDWORKS", 7}, {"UG", 8},      {"KELMO5", 9},    {"TDMRDRAFT", 10},
      {"TDMRMOD", 11}, {"MSTATION", 12}, {"SEDGE", 13},   {"CATIA", 14},    {"CATIAV6", 15},
      {"ug", 0},      {"zelvo", 0},    {"", 0},          {"UNKNOWN", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(string_to_author(c.name), c.index) << c.name;
  EXPECT_EQ(string_to_author(nullptr), 0);
}

TEST(Author, MessagesInARunMode) {
  RunModeScope mode(9998);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(string_to_author("ug"), 0);
  EXPECT_EQ(string_to_author("Zelvo"), 1);
  EXPECT_EQ(capture.text(),
            "string_to_author:ug not found (INFO MESSAGE)\n"
            "string_to_author:variant Zelvo author (INFO MESSAGE)\n");
}

}  // namespace
