// Model classes, their limits, header text, per-path answers and the
// colour record of a model's solid-retrieval information.
#include "coreservices/ugcclass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "coreservices/objtypes.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wstr.h"
#include "intl/encconv.h"
#include "intl/i18n.h"
#include "testkit/child.h"

namespace {

// The mappings are not inverses of each other: PART and PARTX both give 1, and SECTIONS gives 3
// although class 3 calls itself SECTION. Unknown, empty and null names give 0.
TEST(UgcClasses, LookupsBothWays) {
  struct NameCase {
    const char* name;
    int number;
  };
  for (const NameCase& c : {NameCase{"ASSEMBLY", 2}, NameCase{"PARTX", 1}, NameCase{"XYZ", 0}, NameCase{"PART", 1},
                            NameCase{"INTEGR_PROJ", 39}, NameCase{"PRINT3D_CONF", 69}, NameCase{"NEUTRAL", 7},
                            NameCase{"TEXT", 0}, NameCase{"SECTIONS", 3}, NameCase{"", 0}})
    EXPECT_EQ(ugc_class_of_name(c.name), c.number) << c.name;
  EXPECT_EQ(ugc_class_of_name(nullptr), 0);

  struct NumberCase {
    int number;
    int object_type;
    const char* name;
  };
  // An object type of -2 belongs to a class that has a name but no object type; -1 with a null
  // name means the number has no row.
  for (const NumberCase& c : {NumberCase{2, 1, "ASSEMBLY"}, NumberCase{3, 16, "SECTION"}, NumberCase{7, 198, "NEUTRAL"},
                              NumberCase{11, -2, "USER_SYMBOL"}, NumberCase{39, 303, "INTEGR_PROJ"},
                              NumberCase{69, -2, "PRINT3D_CONF"}, NumberCase{12, -1, nullptr},
                              NumberCase{68, -1, nullptr}, NumberCase{70, -1, nullptr}}) {
    EXPECT_EQ(ugc_class_object_type(c.number), c.object_type) << c.number;
    const char* name = ugc_class_name(c.number);
    // Null is turned into text on both sides, since neither a string nor a stream may be given a
    // null pointer.
    EXPECT_EQ(name != nullptr ? std::string(name) : "(null)", c.name != nullptr ? c.name : "(null)") << c.number;
  }
  struct TypeCase {
    int object_type, number;
  };
  // Several object types can share a class, as 315 and 316 do with 2. The -2 that some classes
  // carry is not a type to search for, so it gives 0.
  for (const TypeCase& c : {TypeCase{316, 2}, TypeCase{315, 2}, TypeCase{2, 1}, TypeCase{7, 3}, TypeCase{303, 39},
                            TypeCase{-2, 0}, TypeCase{999, 0}})
    EXPECT_EQ(ugc_class_of_object_type(c.object_type), c.number) << c.object_type;

  // The object-type table's ugc column agrees with the first row of each type.
  for (int i = 0; i < obj_type_table_count(); ++i) {
    const obj_type_row& row = obj_type_table()[i];
    // A type may have more than one row, and the lookup returns one of them; the other rows are
    // skipped because the class mapping is compared with that row alone.
    if (search_by_type(row.type) == &row) {
      EXPECT_EQ(ugc_class_of_object_type(row.type), row.ugc_type) << row.type;
    }
  }
  EXPECT_EQ(ugc_class_max(), 69);
  // Every class number with a row names a class, and each gap has none.
  std::string gaps;
  for (int n = 1; n <= ugc_class_max(); ++n)
    if (ugc_class_name(n) == nullptr) gaps += std::to_string(n) + " ";
  // Pins the exact gaps, so a row added or dropped by mistake shows up here as well as in the
  // maximum.
  EXPECT_EQ(gaps, "12 17 21 29 35 40 41 43 44 48 53 68 ");
}

TEST(UgcClasses, SizeLimits) {
  struct Case {
    int number, second, first;
  };
  // The fields run number, second, first, matching the order of the checks below. Number 0 has
  // limits, the same as class 1, while a gap such as 12 and numbers outside the table give 0 for
  // both.
  for (const Case& c : {Case{7, 1000, 440}, Case{1, 1162, 1160}, Case{39, 260, 260}, Case{69, 1162, 1160},
                        Case{0, 1162, 1160}, Case{12, 0, 0}, Case{-1, 0, 0}, Case{70, 0, 0}}) {
    EXPECT_EQ(get_long_term_comp_num_in(c.number), c.second) << c.number;
    EXPECT_EQ(get_comp_num_in(c.number), c.first) << c.number;
  }
}

// The -1 defaults show whether the callback ran: a header without a name still reports 0 and 0.
struct Seen {
  std::string name;
  int class_number = -1, first = -1, second = -1;
};

// The parser hands the data pointer through untouched. The name is copied into a string, so it can
// be compared after the parse has returned.
void remember(const char* name, int class_number, int first, int second, void* data) {
  auto* seen = static_cast<Seen*>(data);
  *seen = {name, class_number, first, second};
}

// Texts of releases 0 to 799 are in the legacy code page (Latin-1 for the
// English language); python3 judges the conversion. Later releases keep
// their bytes.
TEST(UgcHeader, OldReleasesTextsInTheLegacyCodePage) {
  i18n_static_start();  // as the program's static initialisers do
  constexpr int kLatin1Row = 11;
  // The expected texts below come from a Latin-1 decoder, so they hold only when the library picks
  // the same code page.
  if (btk_encoding_row(BTK_ROW_LEGACY) != kLatin1Row) GTEST_SKIP() << "the language's legacy code page is not Latin-1";
  // The hex arguments given to python3 spell these same bytes, so the two have to be changed
  // together.
  const std::string prod = "Caf\xe9", model = "b\xf6lt";
  const zvt::ChildResult judge = zvt::run_child(
      {"python3", "-c",
       "import sys\nfor a in sys.argv[1:]: sys.stdout.buffer.write(bytes.fromhex(a).decode('latin-1').encode()+b'\\n')",
       "436166e9", "62f66c74"});
  // Stops here when the converter could not run, before its output is cut up.
  ASSERT_EQ(judge.exit_code, 0) << judge.err;
  const std::string judged_prod = judge.out.substr(0, judge.out.find('\n'));
  // The output is two lines. The length leaves out the first line's newline and the last one: with
  // 12 bytes and the first newline at 5, 12 - 5 - 2 = 5 bytes, the UTF-8 form of the model name.
  const std::string judged_model = judge.out.substr(judge.out.find('\n') + 1, judge.out.size() - judge.out.find('\n') - 2);
  // 799 and 800 stand on both sides of the limit.
  for (int release : {700, 0, 799, 800, 1200}) {
    const bool legacy = release <= 799;
    // After the @ come two numbers of five characters each, 00012 and 00345, and then the name
    // directly. The name and the PROD record take different routes through the parser, so both are
    // checked for conversion.
    const std::string text = "#UGC:2 PART " + std::to_string(release) + " 1 2 3 4 5 6 7 @0001200345" + model +
                             "\n#- PROD " + prod + "\n#-END_OF_UGC_HEADER\n";
    ugc_header_info info;
    Seen seen;
    ASSERT_EQ(ugc_header_parse(text.c_str(), &info, remember, &seen), 1) << release;
    EXPECT_EQ(std::string(info.prod), legacy ? judged_prod : prod) << release;
    EXPECT_EQ(seen.name, legacy ? judged_model : model) << release;
  }
}

// The data-file engine's record, filled through the setters.
TEST(UgcHeader, RecordSetters) {
  ugc_header_record record{};
  ugc_header_info info;
  // The library's own setter callback is used here, with the record as its data. The second number
  // is padded with blanks to five characters and still reads as 345.
  ASSERT_EQ(ugc_header_parse("#UGC:2 PART 1200 1 2 3 4 5 6 7 @00012  345bolt\n", &info, ugc_header_fill_record,
                             &record), 1);
  EXPECT_EQ(std::u16string(record.name), u"bolt");
  EXPECT_EQ(record.class_number, 1);
  EXPECT_EQ(record.first, 12);
  EXPECT_EQ(record.second, 345);
  // The callback is not given the release, so it is set separately from the parsed information.
  EXPECT_EQ(ugc_header_set_release(&record, info.release), 1);
  EXPECT_EQ(record.release, 1200);
  // 32 characters is the longest name that is kept; at 33 the setter refuses and leaves the
  // earlier name in place.
  const std::u16string longest(32, u'n'), too_long(33, u'n');
  struct Case {
    const std::u16string* name;
    int stored;
    const std::u16string* kept;
  };
  for (const Case& c : {Case{&longest, 1, &longest}, Case{&too_long, 0, &longest}}) {
    EXPECT_EQ(ugc_header_set_name(&record, c.name->c_str()), c.stored);
    EXPECT_EQ(std::u16string(record.name), *c.kept);
  }
  EXPECT_EQ(ugc_header_set_name(nullptr, u"x"), 0);
  EXPECT_EQ(ugc_header_set_int(nullptr, 1), 0);
  EXPECT_EQ(ugc_header_set_release(nullptr, 1), 0);
}

TEST(UgcHeader, FirstLineAndRecords) {
  struct Case {
    const char* text;
    int parsed, version, release;
    const char* class_name;
    const char* name;
    int first, second;
  };
  // The first line differs by version: 1 has four values, 2 has seven, and 3 names its origin by
  // two words that are joined as "host:dwg". A name ends at "!", so "bolt!rest" gives bolt. A
  // wrong tag or a missing release fails the parse.
  const Case cases[] = {
      {"#UGC:2 PART 1200 1 2 3 4 5 6 7 0badf00d @00012  345bolt!rest\n#- VERS 3 4\n#-END_OF_UGC_HEADER\n", 1, 2,
       1200, "PART", "bolt", 12, 345},
      {"#UGC:2 PART 1200\n#- VERS 3 4\n#-END_OF_UGC_HEADER\n", 1, 2, 1200, "PART", "", 0, 0},
      {"#UGC:1 ASSEMBLY 950 1 2 3 4 @0000100002top\n", 1, 1, 950, "ASSEMBLY", "top", 1, 2},
      {"#UGC:3 DRAWING 10 host dwg 5 0 0 0\n", 1, 3, 10, "DRAWING", "host:dwg", 5, 0},
      {"#UGC:3 DRAWING 10  \n", 1, 3, 10, "DRAWING", "", 0, 0},
      {"#UGX:2 PART 1200\n", 0, 0, 0, "", "", -1, -1},
      {"#UGC:2 PART\n", 0, 0, 0, "", "", -1, -1},
  };
  for (const Case& c : cases) {
    ugc_header_info info;
    Seen seen;
    EXPECT_EQ(ugc_header_parse(c.text, &info, remember, &seen), c.parsed) << c.text;
    // After a failed parse there is nothing to compare, and info was never given values by the
    // test.
    if (c.parsed == 0) continue;
    EXPECT_EQ(info.version, c.version) << c.text;
    EXPECT_EQ(info.release, c.release) << c.text;
    EXPECT_STREQ(info.class_name, c.class_name) << c.text;
    EXPECT_EQ(seen.name, c.name) << c.text;
    EXPECT_EQ(seen.class_number, ugc_class_of_name(c.class_name)) << c.text;
    EXPECT_EQ(seen.first, c.first) << c.text;
    EXPECT_EQ(seen.second, c.second) << c.text;
  }
  ugc_header_info info;
  // The callback is optional; the header information is filled without it.
  ASSERT_EQ(ugc_header_parse(cases[0].text, &info, nullptr, nullptr), 1);
  EXPECT_EQ(info.value_count, 7);
  EXPECT_EQ(info.values[6], 7);
  EXPECT_EQ(info.stamp, 0xbadf00dul);
  // One bit is set per kind of record found, and the closing line adds none.
  EXPECT_EQ(info.found, 1u << UGC_VERS);
  EXPECT_EQ(info.vers[0], 3);
  EXPECT_EQ(info.vers[1], 4);
}

TEST(UgcHeader, RecordLinesAreBounded) {
  const std::string long_word(600, 'w');
  std::string text = "#UGC:2 PART 1200\n";
  text += "#- PROD " + long_word + "\n";          // cut to its buffer
  // The number before the comma is the length of the text: 999 is limited to the three characters
  // present, and in the next record 2 cuts "abcdef" to "ab".
  text += "#- REVS 999,abc\n";                       // longer than the line holds
  text += "#- RELL 2,abcdef\n";
  text += "#- UOBJ_ID 1 2\n";                        // too few values: skipped
  text += "#- UOBJ_ID 7 8 9\n";
  // A comment starts with a length of three hex digits. Later comments are appended to earlier
  // ones, hence "HelloAnd more " below.
  text += "#- CMNM 005Hello, world\n";               // five characters
  text += "#- CMNM fffAnd more\\\n";                 // clamped to the line; '\' becomes a blank
  text += "#- MACH x86e_linux64\r\n";
  text += "#- HOST\n";                               // no value
  text += "#-END_OF_UGC_HEADER\n";
  ugc_header_info info;
  ASSERT_EQ(ugc_header_parse(text.c_str(), &info, nullptr, nullptr), 1);
  // Lines are cut at 255 bytes before the field scan sees them.
  EXPECT_EQ(std::strlen(info.prod), 255u - std::strlen("#- PROD "));
  EXPECT_STREQ(info.revs, "abc");
  EXPECT_STREQ(info.rell, "ab");
  // 7 comes from the second UOBJ_ID line, so the incomplete one before it did no harm.
  EXPECT_EQ(info.uobj_id[0], 7);
  EXPECT_EQ(info.uobj_id[2], 9);
  EXPECT_STREQ(info.comment, "HelloAnd more ");
  EXPECT_STREQ(info.mach, "x86e_linux64");
  // HOST is missing from the bits, because a record without a value does not count as found.
  EXPECT_EQ(info.found, (1u << UGC_PROD) | (1u << UGC_REVS) | (1u << UGC_RELL) | (1u << UGC_UOBJ_ID) |
                            (1u << UGC_CMNM) | (1u << UGC_MACH));

  // Comments fill their buffer and stop there.
  std::string many = "#UGC:2 PART 1200\n";
  // 0ff is 255, more than the 200 letters that follow, and each line has 211 bytes, so neither
  // limit cuts it. Together the lines offer 8000 characters.
  for (int i = 0; i < 40; ++i) many += "#- CMNM 0ff" + std::string(200, static_cast<char>('a' + i % 26)) + "\n";
  ASSERT_EQ(ugc_header_parse(many.c_str(), &info, nullptr, nullptr), 1);
  EXPECT_EQ(std::strlen(info.comment), static_cast<size_t>(UGC_COMMENT_SIZE - 1));

  // More than 48 lines: the rest is not looked at.
  std::string tall = "#UGC:2 PART 1200\n";
  for (int i = 0; i < 60; ++i) tall += "#- HOST h" + std::to_string(i) + "\n";
  ASSERT_EQ(ugc_header_parse(tall.c_str(), &info, nullptr, nullptr), 1);
  EXPECT_STREQ(info.host, "h46");
}

TEST(PathAnswers, FirstAnswerStays) {
  path_answer_map* map = path_answer_map_new();
  struct Step {
    const char* path;
    const char* answer;
    int inserted;
    const char* kept;
  };
  // The map hands back the very pointer it was given, and the checks compare addresses, so the
  // answers must outlive the map.
  static const char kYes[] = "UG", kNo[] = "NOT UG";
  // The second step offers another answer for a known path and is turned down. Paths are
  // case-sensitive, and the empty path is a key like others.
  for (const Step& s : {Step{"/a/bolt.prt", kYes, 1, kYes}, Step{"/a/bolt.prt", kNo, 0, kYes},
                        Step{"/a/Bolt.prt", kNo, 1, kNo}, Step{"", kNo, 1, kNo}}) {
    EXPECT_EQ(path_answer_set(map, s.path, s.answer), s.inserted) << s.path;
    EXPECT_EQ(path_answer_get(map, s.path), s.kept) << s.path;
  }
  EXPECT_EQ(path_answer_get(map, "/a/nut.prt"), nullptr);
  // Threads racing for one path: exactly one wins.
  path_answer_map* shared = path_answer_map_new();
  std::vector<std::thread> threads;
  // Each thread writes an element of its own, so the results need no lock. A vector of bool would
  // pack them into shared storage.
  std::vector<int> won(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { won[i] = path_answer_set(shared, "/same", i % 2 ? kYes : kNo); });
  // Joined before the results are added up and before the map is freed.
  for (auto& t : threads) t.join();
  int winners = 0;
  for (int w : won) winners += w;
  EXPECT_EQ(winners, 1);
  path_answer_map_free(shared);
  path_answer_map_free(map);
}

TEST(SolidRetrInfo, ColourRecordOfAHandle) {
  // The attachments hang from this pointer, which starts out null; the functions take its address
  // so that they can change it.
  zel_attachment* handle = nullptr;
  ref_color_record record{};
  // Without the information: the default record.
  EXPECT_EQ(solid_retr_color(&handle), nullptr);
  ASSERT_EQ(ref_color_init(&record, nullptr, &handle), 1);
  EXPECT_DOUBLE_EQ(record.appearance[0], 0.8784);

  ref_color_record colour{};
  // A null source is accepted, after which the fields of interest are set one by one.
  ASSERT_EQ(ref_color_copy(&colour, nullptr), 1);
  colour.appearance[0] = 0.25;
  colour.angle = 45;
  colour.name = btk_wcsdup(u"steel");
  // Set to a value that must not travel: the record made from this one is expected to have 0 here.
  colour.cached = 7;
  auto* info = static_cast<zel_solid_retr_info*>(getmem(sizeof(zel_solid_retr_info)));
  *info = {};
  // The information refers to a record on the stack, so that record has to live for as long as the
  // information is read.
  info->colour = &colour;
  ASSERT_EQ(zel_put_solid_retr_info(&handle, info), 1);
  EXPECT_EQ(zel_get_solid_retr_info(&handle), info);
  // Filled a second time from the same handle; the attached colour now takes the place of the
  // default 0.8784.
  ASSERT_EQ(ref_color_init(&record, nullptr, &handle), 1);
  EXPECT_DOUBLE_EQ(record.appearance[0], 0.25);
  EXPECT_EQ(record.angle, 45);
  ASSERT_NE(record.name, nullptr);
  EXPECT_NE(record.name, colour.name);  // its own copy
  EXPECT_EQ(std::u16string(record.name), u"steel");
  EXPECT_EQ(record.cached, 0);
  EXPECT_EQ(ref_color_init(nullptr, nullptr, &handle), 0);
  // Each record holds a name of its own, so both are cleared.
  ref_color_clear(&record);
  ref_color_clear(&colour);
  zel_attachment_free_all(&handle);
  EXPECT_EQ(zel_put_solid_retr_info(nullptr, nullptr), 0);
}

}  // namespace
