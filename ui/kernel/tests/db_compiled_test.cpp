// Compiled images: the byte stream's primitives and the key records written
// from resource keys and read back into the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/db_internal.h"
#include "fileaccess/zfaio.h"
#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"
#include "rtlcore/xar.h"
#include "uik_classes.h"
#include "uikernel/compiled_upcalls.h"
#include "uikernel/db_compiled.h"
#include "uikernel/genclass.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DbcBytes = Bytes;

// Rebuilds the stderr text of an internal error, newline included, so the output expected from
// several failures is just these strings joined in order.
std::string dbc_internal(const std::string& text) { return "%UIMSG-UI-INTERNAL-ERROR, " + text + "\n"; }

// ---- DbcStream primitives --------------------------------------------------------------

struct DbcStream {
  // The 0xAA fill makes bytes that were never written differ from written zeros. The stream works
  // directly on the storage of bytes, so that vector must not be resized while s is open.
  explicit DbcStream(size_t n) : bytes(n, 0xAA) { EXPECT_EQ(db_stream_open(bytes.data(), static_cast<int>(n), &s), 1); }
  explicit DbcStream(Bytes b) : bytes(std::move(b)) {
    EXPECT_EQ(db_stream_open(bytes.data(), static_cast<int>(bytes.size()), &s), 1);
  }
  // A test may close the stream itself. db_stream_close sets the pointer to null, and the check
  // here then keeps the stream from being closed a second time.
  ~DbcStream() {
    if (s != nullptr) db_stream_close(&s, nullptr);
  }
  // Copies what lies between the stream's start and its current position, not the whole buffer. It
  // reads through s, so it has to be called before the stream is closed.
  Bytes written() const { return Bytes(bytes.begin(), bytes.begin() + (s->current - s->start)); }
  Bytes bytes;
  db_stream* s = nullptr;
};

// Writes one value of each kind, compares the bytes, then reads them back in the same order. The
// records carry no type marks, so a reader that changes the order gets other values.
TEST(DbStream, NumbersAreBigEndianAndTextsEndWithZero) {
  DbcStream w(64);
  ASSERT_EQ(db_stream_write_int(w.s, 0x01020304), 1);
  ASSERT_EQ(db_stream_write_short(w.s, -2), 1);
  ASSERT_EQ(db_stream_write_char(w.s, 0x7F), 1);
  ASSERT_EQ(db_stream_write_double(w.s, 1.5), 1);
  ASSERT_EQ(db_stream_write_string(w.s, "ab"), 1);
  ASSERT_EQ(db_stream_write_wstring(w.s, u"\u00e9"), 1);
  // The short -2 is FF FE, the double 1.5 is 3F F8 followed by six zeros, and the one wide
  // character U+00E9 becomes the two UTF-8 bytes C3 A9 before its terminator.
  EXPECT_EQ(w.written(), (Bytes{1, 2, 3, 4, 0xFF, 0xFE, 0x7F, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 'a', 'b', 0, 0xC3, 0xA9, 0}));

  DbcStream r(w.written());
  int32_t i = 0;
  int16_t h = 0;
  uint8_t c = 0;
  double d = 0;
  char* text = nullptr;
  char16_t* wide = nullptr;
  ASSERT_EQ(db_stream_read_int(r.s, &i), 1);
  ASSERT_EQ(db_stream_read_short(r.s, &h), 1);
  ASSERT_EQ(db_stream_read_char(r.s, &c), 1);
  ASSERT_EQ(db_stream_read_double(r.s, &d), 1);
  // The narrow text is read with a last argument of 0 and is not released here; the wide one is
  // read with 1 and has to go back through freemem.
  ASSERT_EQ(db_stream_read_string(r.s, &text, 0), 1);
  EXPECT_EQ(std::string(text), "ab");
  ASSERT_EQ(db_stream_read_wstring(r.s, &wide, 1), 1);
  EXPECT_EQ(std::u16string(wide), u"\u00e9");
  freemem(wide);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(h, -2);
  EXPECT_EQ(c, 0x7F);
  EXPECT_EQ(d, 1.5);
  int used = -1;
  ASSERT_EQ(db_stream_close(&r.s, &used), 1);
  // The count is the sum of the fields: 4 + 2 + 1 + 8 for the numbers, 3 for "ab" and 3 for the
  // two-byte character, both with their terminators.
  EXPECT_EQ(used, 21);
  EXPECT_EQ(r.s, nullptr);
}

TEST(DbStream, ThreeBytesLeftRefuseWhatDoesNotFit) {
  DbcStream r(Bytes{'a', 'b', 'c'});
  // The 7 is a marker: a refused read must leave the caller's variable as it was.
  int32_t i = 7;
  double d = 0;
  char* text = nullptr;
  EXPECT_EQ(db_stream_read_int(r.s, &i), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(db_stream_read_double(r.s, &d), 0);
  EXPECT_EQ(db_stream_read_string(r.s, &text, 1), 0) << "no terminator before the end";
  EXPECT_EQ(r.s->current, r.s->start) << "a refusal moves nothing";
  // After three refusals the position is still at the first byte, so the short is made of 'a' and
  // 'b', 0x61 and 0x62.
  int16_t h = 0;
  EXPECT_EQ(db_stream_read_short(r.s, &h), 1);
  EXPECT_EQ(h, 0x6162);

  DbcStream w(3);
  EXPECT_EQ(db_stream_write_int(w.s, 1), 0);
  EXPECT_EQ(db_stream_write_string(w.s, "abc"), 0) << "the text needs one byte more";
  // "ab" and its terminator fill the three bytes exactly. It succeeds because the two refused
  // writes before it used up no room.
  EXPECT_EQ(db_stream_write_string(w.s, "ab"), 1);
}

// None of these calls yields a stream, so there is nothing to close at the end.
TEST(DbStream, OpenAndCloseRefuseNullsAndEmptyBuffers) {
  uint8_t buffer[4];
  db_stream* s = nullptr;
  EXPECT_EQ(db_stream_open(nullptr, 4, &s), 0);
  EXPECT_EQ(db_stream_open(buffer, 0, &s), 0);
  EXPECT_EQ(db_stream_open(buffer, 4, nullptr), 0);
  EXPECT_EQ(db_stream_close(nullptr, nullptr), 0);
}

// Upper and lower case digits are both accepted, and ffffffff comes out as -1 because the id is a
// signed 32-bit number. The refused rows have seven digits, nine digits, a letter that is no hex
// digit, and no carriage return.
TEST(DbStream, MessageReferencesAreCarriageReturnAndEightHexDigits) {
  const struct {
    const char16_t* text;
    int ok;
    int32_t id;
  } rows[] = {{u"\r0000abCD", 1, 0xABCD}, {u"\rffffffff", 1, -1}, {u"\r0000abc", 0, 0},
              {u"\r0000abcde", 0, 0},    {u"\r0000abcg", 0, 0},  {u"x0000abcd", 0, 0}};
  for (const auto& row : rows) {
    int32_t id = 0;
    EXPECT_EQ(db_wstr_message_ref(row.text, &id), row.ok);
    // The id is compared just for accepted rows; for refused ones the test makes no demand on what
    // it holds.
    if (row.ok != 0) {
      EXPECT_EQ(id, row.id);
    }
  }
}

TEST(DbStream, VersionReaderNamesItsFailures) {
  UikMsgScope messages{{UI_MSG_AUDIENCE_OPTION, "HOOKWORM"}};
  // The first four bytes are the version, 29. The single byte left over cannot form another
  // integer, which brings about the read failure below.
  DbcStream r(Bytes{0, 0, 0, 29, 0});
  EXPECT_EQ(db_read_compiled_file_version(r.s), 29);
  const std::string err = uik_stderr_of([&] {
    EXPECT_EQ(db_read_compiled_file_version(r.s), -1);
    EXPECT_EQ(db_read_compiled_file_version(nullptr), -1);
  });
  EXPECT_EQ(err, dbc_internal("db_read_compiled_file_version: Failed to read version number") +
                     dbc_internal("db_read_compiled_file_version: NULL file pointer"));
}

// ---- Key records --------------------------------------------------------------------

constexpr int kDialog = 4;
// Like kDialog, this number serves twice: the provider is registered under it, and it is the class
// id stored in a key's record.
constexpr int kPushButton = 20;

// Dialog defaults of every value type; a button's few.
int dbc_dialog_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  // The tests rely on the types behind these ids: 2 and 25 hold wide texts, 68 and 41 arrays of
  // them, 47 integers, 463 doubles, 67 narrow texts, and 3 a one-bit flag. A changed default also
  // changes which attributes count as different from the class and so get written.
  static const ui_attr_default list[] = {
      {2, reinterpret_cast<intptr_t>(u"dlabel")}, {25, 0}, {68, 0}, {41, 0}, {752, 0}, {13, 5}, {252, 0},
      {1, reinterpret_cast<intptr_t>("bm")}, {47, 0}, {463, 0}, {67, 0}, {3, 1}, {10, 2}, {11, 3}, {243, 0},
      {UI_ATTR_LIST_END, 0}};
  return _ui_create_genclass_attrs(class_key, list);
}
int dbc_button_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  // No arrays here, and 2 and 25 have no text, so a button with a label of its own differs from
  // its class in exactly that attribute.
  static const ui_attr_default list[] = {{2, 0}, {25, 0}, {3, 1}, {UI_ATTR_LIST_END, 0}};
  return _ui_create_genclass_attrs(class_key, list);
}

// Gives the tests a resource root and two registered classes, and wraps writing to and reading
// from memory so that a test can compare images as byte vectors.
class DbCompiled : public UikClassTest {
 protected:
  // The order matters: the base class is set up before ui_ is used, and the upcalls and both class
  // providers are in place before the classes are initialised from them.
  void SetUp() override {
    UikClassTest::SetUp();
    resources() = db_add_subkey(ui_, "UI_RESOURCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return instances(); };
    mgr.resource_db_root = [] { return resources(); };
    ui_mgr_upcalls_install(mgr);
    _ui_krn_set_class_provider(kDialog, dbc_dialog_setup);
    _ui_krn_set_class_provider(kPushButton, dbc_button_setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
  }
  // Static, so that the upcall lambda, which captures nothing, can reach the root. The handle
  // outlives a single test, and SetUp assigns it anew for the next one.
  static DBHandle& resources() {
    static DBHandle root = DB_HANDLE_ERROR;
    return root;
  }
  // A resource key of the class under parent, with the class's values.
  static DBHandle make(int class_id, DBHandle parent, const char* name) {
    // The parent may be the resource root or another resource key, which is how the tests build
    // trees of dialogs and buttons.
    const DBHandle key =
        _ui_create_genclass_resource(_ui_krn_class_key_by_id(class_id), parent, name, DB_HANDLE_ERROR);
    EXPECT_NE(key, DB_HANDLE_ERROR);
    return key;
  }
  // The pointers passed on belong to the strings in texts and are valid for the duration of the
  // call. A failed assertion leaves this helper, not the test that called it.
  static void set_texts(DBHandle key, int id, const std::vector<std::u16string>& texts) {
    std::vector<const char16_t*> p;
    for (const auto& t : texts) p.push_back(t.c_str());
    ASSERT_EQ(db_modify_value_array_by_name(key, id, p.data(), static_cast<int>(p.size())), 1);
  }
  // Returns the bytes actually written, or an empty vector after a failure, which is also reported
  // as a test failure. Images larger than size count as such a failure.
  static Bytes write(DBHandle key, std::vector<const char*> includes = {}, int size = 4096) {
    DbcStream w(static_cast<size_t>(size));
    const int ok = db_write_key_information_to_file(key, w.s, 1, 0, includes.data(), static_cast<int>(includes.size()));
    EXPECT_EQ(ok, 1);
    return ok == 1 ? w.written() : Bytes{};
  }
  // Reads image into a new plain key under the resource root; 1 or 0.
  static int read(const Bytes& image, DBHandle* key, const char* name = "dlg") {
    // The handle is stored in key before the reading starts, so after a refused image the caller
    // can still inspect the key or delete it.
    const DBHandle holder = db_add_subkey(resources(), "holder", DB_STORAGE_PLAIN);
    *key = db_add_subkey(holder, name, DB_STORAGE_PLAIN);
    DbcStream r(image);
    return db_read_key_information_from_file(*key, r.s, -1, 1, 0);
  }
  // The text "(null)" keeps a missing text apart from an empty one, a difference that matters for
  // values copied from the class.
  static std::u16string wtext(DBHandle key, int id) {
    const char16_t* text = nullptr;
    db_retrieve_value(db_value_by_name(key, id), &text);
    return text != nullptr ? text : u"(null)";
  }
  // Takes the length from the value's information and copies the elements into strings. With a
  // count of zero the array pointer is never followed.
  static std::vector<std::u16string> warray(DBHandle key, int id) {
    std::vector<std::u16string> out;
    int count = 0;
    const DBHandle v = db_value_by_name(key, id);
    db_value_info_count(v, &count);
    char16_t** texts = nullptr;
    db_retrieve_value(v, &texts);
    for (int i = 0; i < count; ++i) out.emplace_back(texts[i] != nullptr ? texts[i] : u"(null)");
    return out;
  }
};

// The image's int32 at offset.
int32_t dbc_int_at(const Bytes& b, size_t at) {
  // Joins four bytes, highest first, so 0 0 0 29 gives 29. The shifts are done unsigned to keep a
  // high top byte from overflowing a signed integer. The caller must make sure that four bytes
  // exist at the offset.
  return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                              b[at + 3]);
}
// The int16 ids of the attribute records that follow the count at offset.
size_t dbc_find(const Bytes& b, const Bytes& what) {
  // Returns the offset of the first place where the bytes of what occur, or npos. Adding on the
  // left side instead of subtracting on the right avoids a wrap-around when what is longer than b.
  for (size_t i = 0; i + what.size() <= b.size(); ++i) {
    if (std::equal(what.begin(), what.end(), b.begin() + static_cast<long>(i))) return i;
  }
  return std::string::npos;
}

// Values equal to the class's defaults are left out of the image, so an untouched dialog consists
// of its fixed fields alone, 40 bytes with one include name.
TEST_F(DbCompiled, AKeyLikeItsClassIsWrittenWithNoAttributes) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  const Bytes image = write(dialog, {"inc_a"});
  // version, signature, one include, class id, name, layout, position, m, children
  ASSERT_EQ(image.size(), 4u + 4 + 4 + 6 + 4 + 4 + 2 + 4 + 4 + 4);
  EXPECT_EQ(dbc_int_at(image, 0), 29);
  EXPECT_EQ(dbc_int_at(image, 4), 998001);
  EXPECT_EQ(dbc_int_at(image, 8), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[12])), "inc_a");
  // The offset is 12 for version, signature and include count plus 6 for "inc_a" and its
  // terminator.
  EXPECT_EQ(dbc_int_at(image, 18), kDialog);
  // The last eight bytes are the attribute count and the number of children; with no records and
  // no subkeys nothing stands between or after them.
  EXPECT_EQ(dbc_int_at(image, image.size() - 8), 0) << "attribute count";
  EXPECT_EQ(dbc_int_at(image, image.size() - 4), 0) << "children";

  // A non-empty array always counts, even one equal to... nothing to compare.
  const int32_t stops[] = {4, 8};
  ASSERT_EQ(db_modify_value_array_by_name(dialog, 47, stops, 2), 1);
  EXPECT_EQ(db_count_diff_attr_in_key(dialog, _ui_krn_class_key_by_id(kDialog)), 1);
}

// Gives attributes values that differ from the defaults, so that they have to travel through the
// image, and adds children at two levels to exercise the recursion.
TEST_F(DbCompiled, EveryValueTypeComesBackAndRewritesByteForByte) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  ASSERT_EQ(db_modify_value_by_name(dialog, 2, u"Hello \u00e9", 0), 1);
  // -70000 does not fit in 16 bits and -300 further down not in 8, so a value cut to a narrower
  // type or read without its sign would show.
  ASSERT_EQ(db_modify_value_by_name(dialog, 13, uik_int(-70000), 0), 1);
  const double d = -2.25;
  ASSERT_EQ(db_modify_value_by_name(dialog, 252, &d, 0), 1);
  ASSERT_EQ(db_modify_value_by_name(dialog, 1, "icon.png", 0), 1);
  const int32_t stops[] = {1, -2, 3};
  ASSERT_EQ(db_modify_value_array_by_name(dialog, 47, stops, 3), 1);
  const double doubles[] = {0.5, 1e300};
  ASSERT_EQ(db_modify_value_array_by_name(dialog, 463, doubles, 2), 1);
  // The empty text in the middle checks that a lone terminator counts as an element and does not
  // shift the ones after it.
  const char* names[] = {"a", "", "ccc"};
  ASSERT_EQ(db_modify_value_array_by_name(dialog, 67, names, 3), 1);
  // The class default is 1, so it takes a 0 to make this flag differ and appear in the image.
  ASSERT_EQ(db_modify_value_by_name(dialog, 3, uik_int(0), 0), 1);
  ASSERT_EQ(db_modify_value_by_name(dialog, 10, uik_int(-3), 0), 1);
  ASSERT_EQ(db_modify_value_by_name(dialog, 11, uik_int(-300), 0), 1);
  const int32_t states[] = {1, 0};
  ASSERT_EQ(db_modify_value_array_by_name(dialog, 243, states, 2), 1);
  // This button keeps its class's values and is written with no attributes, while the next one has
  // a single changed label and a child of its own.
  make(kPushButton, dialog, "ok");
  const DBHandle cancel = make(kPushButton, dialog, "cancel");
  ASSERT_EQ(db_modify_value_by_name(cancel, 2, u"Cancel", 0), 1);
  make(kPushButton, cancel, "inner");

  const Bytes image = write(dialog, {"inc_a", "inc_b"});
  DBHandle back = DB_HANDLE_ERROR;
  ASSERT_EQ(read(image, &back), 1);
  EXPECT_EQ(wtext(back, 2), u"Hello \u00e9");
  // Attribute 25 was never changed and so is not in the image; reading has to fill it from the
  // class.
  EXPECT_EQ(wtext(back, 25), u"") << "copied from the class";
  int i = 0;
  db_retrieve_value(db_value_by_name(back, 13), &i);
  EXPECT_EQ(i, -70000);
  db_retrieve_value(db_value_by_name(back, 10), &i);
  EXPECT_EQ(i, -3);
  db_retrieve_value(db_value_by_name(back, 11), &i);
  EXPECT_EQ(i, -300);
  db_retrieve_value(db_value_by_name(back, 3), &i);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(child_names(back), "okcancel");
  EXPECT_EQ(wtext(db_subkey_by_name(back, "cancel"), 2), u"Cancel");
  EXPECT_EQ(db_num_subkeys(db_subkey_by_name(back, "cancel")), 1);
  // Writing the key that was read covers what the single checks leave out, such as the arrays and
  // the double: a value lost or altered on the way would change the bytes.
  EXPECT_EQ(write(back, {"inc_a", "inc_b"}), image);
}

// A text that is a message reference is stored as a number under a second attribute id: 455 for 2,
// 457 for 68 and 458 for 41. Reading turns the number back into a carriage return and eight
// digits.
TEST_F(DbCompiled, MessageReferencesTravelUnderTheirCompanionIds) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  ASSERT_EQ(db_modify_value_by_name(dialog, 2, u"\r0001e240", 0), 1);
  set_texts(dialog, 68, {u"\r00000001", u"\r00000002"});
  set_texts(dialog, 41, {u"plain", u"\r00000003"});
  const Bytes image = write(dialog);
  // 01 C7 is 455, and 00 01 E2 40 is the hex number 1e240 from the label.
  EXPECT_NE(dbc_find(image, {0x01, 0xC7, 0x00, 0x01, 0xE2, 0x40}), std::string::npos) << "455, then 123456";
  EXPECT_EQ(dbc_find(image, {0x00, 0x02, 0x0D}), std::string::npos) << "no plain Label";
  EXPECT_NE(dbc_find(image, {0x01, 0xC9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}), std::string::npos) << "457 once";
  EXPECT_EQ(dbc_find(image, {0x00, 0x44, 0, 0, 0, 2}), std::string::npos) << "no plain Labels";
  // 00 29 is 41 with two texts, "plain" and an empty one in the reference's place. 01 CA is 458
  // with two numbers, 0 in the plain text's place and then 3. The gaps keep both lists at full
  // length, so the elements can be merged by index.
  EXPECT_NE(dbc_find(image, {0x00, 0x29, 0, 0, 0, 2, 'p', 'l', 'a', 'i', 'n', 0, 0, 0x01, 0xCA, 0, 0, 0, 2, 0, 0, 0, 0, 0,
                             0, 0, 3}),
            std::string::npos)
      << "a mixed array twice: plain texts, then references";
  // One record for the label, one for the array of pure references and two for the mixed array.
  EXPECT_EQ(db_count_diff_attr_in_key(dialog, _ui_krn_class_key_by_id(kDialog)), 4);

  DBHandle back = DB_HANDLE_ERROR;
  ASSERT_EQ(read(image, &back), 1);
  EXPECT_EQ(wtext(back, 2), u"\r0001e240");
  EXPECT_EQ(warray(back, 68), (std::vector<std::u16string>{u"\r00000001", u"\r00000002"}));
  EXPECT_EQ(warray(back, 41), (std::vector<std::u16string>{u"plain", u"\r00000003"}));
  EXPECT_EQ(write(back), image);
}

TEST_F(DbCompiled, AnImageThatDoesNotFitFailsTheWrite) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  make(kPushButton, dialog, "ok");
  const Bytes image = write(dialog);
  // Tries each size below the full image, so that the space runs out in every field once. It
  // starts at 1 because a stream cannot be opened on an empty buffer.
  for (size_t n = 1; n < image.size(); ++n) {
    DbcStream w(n);
    uik_stderr_of([&] { EXPECT_EQ(db_write_key_information_to_file(dialog, w.s, 1, 0, nullptr, 0), 0) << n; });
  }
}

// Builds images by hand: a header and records.
struct DbcImage {
  // The builders append to this vector and return the object itself, so an image can be written as
  // one chain in the order of its fields.
  Bytes b;
  DbcImage& i32(int32_t v) {
    // Sends the highest byte first, as the stream does: 29 becomes 0 0 0 29. The cast to unsigned
    // gives negative values such as -1 a defined shift.
    for (int k = 3; k >= 0; --k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return *this;
  }
  DbcImage& i16(int16_t v) {
    // 999, for example, is 0x03E7 and becomes 03 E7.
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  DbcImage& text(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
};

// Each row spoils one thing in an otherwise plausible image. The reader must refuse it, and where
// a message is given, print exactly that one.
TEST_F(DbCompiled, RefusalsNameTheirCause) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  make(kPushButton, dialog, "ok");
  const Bytes good = write(dialog);
  // The layout number is asked from the class rather than written out, since a record is accepted
  // only with the layout that belongs to its class id.
  const int16_t layout = static_cast<int16_t>(_ui_krn_class_keyclass(_ui_krn_class_key_by_id(kDialog)));
  const int16_t button = static_cast<int16_t>(_ui_krn_class_keyclass(_ui_krn_class_key_by_id(kPushButton)));
  // Writes everything up to and including the position, with no includes. The caller appends the
  // attribute count, the records and the number of children.
  auto header = [&](int32_t version, int32_t signature, int32_t class_id, int16_t storage) {
    DbcImage im;
    im.i32(version).i32(signature).i32(0).i32(class_id).text("dlg").i16(storage).i32(0);
    return im;
  };
  // A chain of nested buttons n deep below the dialog.
  auto nested = [&](int n) {
    // Child records begin with the signature; version and includes appear once, at the top. The
    // dialog is a level itself, so nested(63) is 64 keys deep.
    DbcImage im = header(29, 998001, kDialog, layout);
    im.i32(0).i32(1);
    // Each button announces one child, except the innermost, which announces none and ends the
    // chain.
    for (int k = 0; k < n; ++k) im.i32(998001).i32(kPushButton).text("b").i16(button).i32(0).i32(0).i32(k + 1 < n ? 1 : 0);
    return im.b;
  };
  // An empty err means that just the refusal is checked, not the output. In the row with the long
  // array, attribute 47 promises three integers, 12 bytes, but 8 follow.
  const struct {
    const char* name;
    Bytes image;
    std::string err;
  } rows[] = {
      {"version 28", header(28, 998001, kDialog, layout).i32(0).i32(0).b,
       "%UIMSG-USER-ERROR, Wrong compiled resource version 28 - file version 29 - Abort loading\n"},
      {"signature", header(29, 998000, kDialog, layout).i32(0).i32(0).b,
       dbc_internal("db_read_key_information_from_file: signature error")},
      {"class id past the classes", header(29, 998001, 127, layout).i32(0).i32(0).b,
       dbc_internal("db_read_key_information_from_file: class_id error")},
      {"class id below -1", header(29, 998001, -2, layout).i32(0).i32(0).b,
       dbc_internal("db_read_key_information_from_file: class_id error")},
      {"another class's layout", header(29, 998001, kDialog, button).i32(0).i32(0).b,
       dbc_internal("db_read_key_information_from_file: DBValue information")},
      {"a plain key with values", header(29, 998001, -1, -1).i32(0).i32(0).b,
       dbc_internal("db_read_key_information_from_file: DBValue information")},
      {"more records than bytes", header(29, 998001, kDialog, layout).i32(1000).i32(0).b, ""},
      {"a record no slot takes", header(29, 998001, kDialog, layout).i32(1).i16(999).i32(0).i32(0).b,
       dbc_internal("db_read_attr_information_from_file: Wrong attr 999")},
      {"records out of layout order",
       header(29, 998001, kDialog, layout).i32(2).i16(11).i16(7).i16(13).i32(1).i32(0).b, ""},
      {"more children than bytes", header(29, 998001, kDialog, layout).i32(0).i32(100).b,
       dbc_internal("db_read_key_information_from_file: Error allocating subkey memory")},
      {"an array longer than its bytes", header(29, 998001, kDialog, layout).i32(1).i16(47).i32(3).i32(1).i32(0).b,
       dbc_internal("db_read_attr_information_from_file: Wrong attr 47")},
      {"an unterminated text", header(29, 998001, kDialog, layout).i32(1).i16(1).text("ab").b,
       dbc_internal("db_read_attr_information_from_file: Wrong attr 1")},
      {"a path as include name", DbcImage().i32(29).i32(998001).i32(1).text("../x").b, ""},
      {"nesting deeper than 64", nested(65), ""},
  };
  for (const auto& row : rows) {
    Bytes image = row.image;
    // The text builder always appends a terminator, so this row's image loses its last byte here
    // and ends right after "ab".
    if (std::string(row.name) == "an unterminated text") image.pop_back();
    DBHandle back = DB_HANDLE_ERROR;
    const std::string err = uik_stderr_of([&] { EXPECT_EQ(read(image, &back, row.name), 0) << row.name; });
    if (!row.err.empty()) {
      EXPECT_EQ(err, row.err) << row.name;
    }
    // A refused reading still leaves the key that was created for it, so it is removed before the
    // next row.
    db_del_key(back);
  }
  DBHandle back = DB_HANDLE_ERROR;
  ASSERT_EQ(read(nested(63), &back), 1) << "64 levels are allowed";
  db_del_key(back);
  const std::string err = uik_stderr_of([&] {
    DBHandle k = DB_HANDLE_ERROR;
    ASSERT_EQ(read(header(28, 998001, kDialog, layout).i32(0).i32(0).b, &k, "v28"), 0);
    // The version is checked before anything is put into the key, which therefore stays without
    // values and children.
    EXPECT_EQ(db_num_values(k), 0) << "nothing was read";
    EXPECT_EQ(db_num_subkeys(k), 0);
  });
  // Every truncation of a good image fails cleanly.
  for (size_t n = 1; n < good.size(); ++n) {
    DBHandle k = DB_HANDLE_ERROR;
    uik_stderr_of([&] { EXPECT_EQ(read(Bytes(good.begin(), good.begin() + static_cast<long>(n)), &k), 0) << n; });
    db_del_key(k);
  }
}

// The translation layer's part: every text gets "!" and its place.
std::vector<std::string>& dbc_translated() {
  // The hook is a plain function without a context argument, so it notes its calls in this shared
  // list. A test has to clear the list before it starts.
  static std::vector<std::string> calls;
  return calls;
}
// The hook owns the replacement: it builds the new text first, allocates with getmem, frees the
// old block and then stores the new pointer. "Hello" becomes "Hello!", seven characters with the
// terminator, 14 bytes.
int dbc_translate(const char* component, int id, int index, char16_t** text) {
  dbc_translated().push_back(std::string(component) + "." + std::to_string(id) + "." + std::to_string(index));
  std::u16string t = std::u16string(*text) + u"!";
  auto* copy = static_cast<char16_t*>(getmem((t.size() + 1) * sizeof(char16_t)));
  std::memcpy(copy, t.c_str(), (t.size() + 1) * sizeof(char16_t));
  freemem(*text);
  *text = copy;
  return 1;
}
std::u16string& dbc_prefixed() {
  static std::u16string label;
  return label;
}

TEST_F(DbCompiled, TextsAreTranslatedAfterReading) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  ASSERT_EQ(db_modify_value_by_name(dialog, 2, u"Hello", 0), 1);
  ASSERT_EQ(db_modify_value_by_name(dialog, 25, u"h", 0), 1);
  set_texts(dialog, 68, {u"a", u"b"});
  const Bytes image = write(dialog);
  db_compiled_upcalls hooks{};
  // These hooks are called while an image is read, so they are installed after the image has been
  // written, and the previous ones are put back after the reading.
  hooks.translate = dbc_translate;
  hooks.show_labels = [] { return 1; };
  // Keeps the label it is given. The label must be copied, as the pointer is valid for certain
  // just during the call.
  hooks.prefix_help = [](DBHandle, const char16_t* label) {
    dbc_prefixed() = label;
    return 0;
  };
  const db_compiled_upcalls old = db_compiled_upcalls_install(hooks);
  dbc_translated().clear();
  DBHandle back = DB_HANDLE_ERROR;
  ASSERT_EQ(read(image, &back), 1);
  db_compiled_upcalls_install(old);
  EXPECT_EQ(wtext(back, 2), u"Hello!");
  EXPECT_EQ(wtext(back, 25), u"h!");
  EXPECT_EQ(warray(back, 68), (std::vector<std::u16string>{u"a!", u"b!"}));
  // The hook saw "Hello" without the mark, although the label ends up as "Hello!".
  EXPECT_EQ(dbc_prefixed(), u"Hello") << "the label as read goes in front of the help";
  // An entry is the component, the attribute id and the index; a single text has index -1, array
  // elements count from 0.
  EXPECT_EQ(dbc_translated(), (std::vector<std::string>{"dlg.2.-1", "dlg.25.-1", "dlg.68.0", "dlg.68.1"}))
      << "an empty array (ItemHelpText, copied from the class) has nothing to translate";
}

// ---- Statistics ---------------------------------------------------------------------

TEST_F(DbCompiled, StatisticsCountKeysMemoryAndAttributes) {
  // One plain key and one dialog below it, because the two store values differently: the first in
  // a 24-byte record per value, the second in one block laid out by its class.
  const DBHandle plain = db_add_subkey(resources(), "p", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(plain, 13, DB_TYPE_INT32, uik_int(4), 0), DB_HANDLE_ERROR);
  const int32_t stops[] = {1, 2, 3};
  const DBHandle v = db_add_value(plain, 47, DB_TYPE_INT_ARRAY, nullptr, 0);
  ASSERT_EQ(db_append_to_value_array(v, stops, 3), 1);
  const DBHandle dialog = make(kDialog, plain, "dlg");
  ASSERT_EQ(db_modify_value_array_by_name(dialog, 47, stops, 2), 1);

  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  db_dbug_print_statistics(out, "/UI/UI_RESOURCE_DB/p");
  // The memory stream sets text and length when it is flushed or closed, so they are read after
  // this line. The buffer comes from malloc and is released with free.
  std::fclose(out);
  const std::string printed(text, length);
  std::free(text);

  const DBKey* p = db_key_record(plain);
  const DBKey* d = db_key_record(dialog);
  db_keyclass_layout l{};
  ASSERT_EQ(db_keyclass_info(d->storage, &l), 1);
  // Counts the reserved slots, not the used ones, since the report measures memory held. The
  // function wants the address of the array pointer, hence the local copy.
  const auto xar_values = [](const DBKey* k) {
    void* values = k->values;
    return static_cast<double>(xar_reserved_size(&values)) * sizeof(DBValue);
  };
  const auto block = [](const void* b) { return b != nullptr ? static_cast<double>(memmgr_block_size(b)) : 0.0; };
  // The dialog's own values: fifteen, one flag and six arrays among them.
  double dialog_values = 0;
  for (int i = 0; i < l.value_count; ++i) {
    const int id = l.values[i];
    const int type = l.types[id];
    // types and offsets are indexed by attribute id, while values lists the ids themselves. Flags
    // have no byte offset of their own to use here, so they stay at the start and are counted as
    // an eighth of a byte.
    const uint8_t* at = static_cast<const uint8_t*>(d->values) + (type == DB_TYPE_INT1 ? 0 : l.offsets[id]);
    if (type == DB_TYPE_INT1) {
      dialog_values += 0.125;
    } else if (db_type_is_array(type)) {
      // An array takes 4 bytes plus its elements, so the dialog's two tab stops make 4 + 2 * 4 =
      // 12.
      dialog_values += 4 + db_slot_count(type, at) * db_type(type)->size;
    } else {
      dialog_values += db_type(type)->size;
      if (db_type_is_text(type)) {
        void* t = nullptr;
        // Copies the pointer out of the block bytewise, which does not depend on its alignment
        // there.
        std::memcpy(&t, at, sizeof t);
        dialog_values += block(t);
      }
    }
  }
  // Per key: 32 for the record, then name, child list and values. The plain key's values are two
  // records of 24 and three integers, 12 bytes; the dialog adds its block and what that block's
  // values refer to.
  const double memory = 32 + block(p->name) + block(p->children) + xar_values(p) + 24 + 24 + 12 + 32 +
                        block(d->name) + block(d->children) + l.data_size + dialog_values;
  char head[160];
  std::snprintf(head, sizeof head, "Total # of keys: %12d\nTotal memory use (bytes): %12f\nHandle table size = %d\n", 2,
                memory, static_cast<int>(g_db_entries * 8));
  EXPECT_EQ(printed.substr(0, std::strlen(head)), head);
  const std::string dashes = "---------------------------------------------------------------------\n";
  EXPECT_NE(printed.find("Attribute data:\nAttribute                         : count       child size  total size  binary? \n" +
                         dashes),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("MaxLen (13)                       : 2           0           28          N       \n"),
            std::string::npos)
      << "24 for the plain record, 4 in the block\n" << printed;
  EXPECT_NE(printed.find("TabStops (47)                     : 2           20          48          N       \n"),
            std::string::npos)
      << "24 and 4 for the records, 12 and 8 of data\n" << printed;
  EXPECT_NE(printed.find("Visible (3)                       : 1           0           0.125       N       \n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.substr(printed.size() - dashes.size()), dashes);
}


// The report written through the file access layer is the printed one;
// the collected figures are those the report's lines show.
TEST_F(DbCompiled, StatisticsAreCollectedAndWrittenToAFile) {
  const DBHandle plain = db_add_subkey(resources(), "w", DB_STORAGE_PLAIN);
  ASSERT_NE(db_add_value(plain, 13, DB_TYPE_INT32, uik_int(4), 0), DB_HANDLE_ERROR);
  const int32_t stops[] = {1, 2, 3};
  const DBHandle v = db_add_value(plain, 47, DB_TYPE_INT_ARRAY, nullptr, 0);
  ASSERT_EQ(db_append_to_value_array(v, stops, 3), 1);
  // Has no values, so it raises the key count to 2 and leaves the value figures alone.
  ASSERT_NE(db_add_subkey(plain, "leaf", DB_STORAGE_DIRECT), DB_HANDLE_ERROR);

  int keys = -1;
  db_value_statistics* numbers = nullptr;
  double totals[2] = {-1, -1};
  // The result is the length of the array, which is indexed by attribute id and belongs to the
  // caller, who releases it with freemem.
  ASSERT_EQ(db_collect_statistics(plain, &keys, &numbers, totals), DB_MAX_VALUE_NUMBER + 1);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(numbers[13].count, 1);
  EXPECT_EQ(numbers[13].record_bytes, 24);
  EXPECT_EQ(numbers[47].data_bytes, 12) << "three ints";
  EXPECT_EQ(numbers[3].count, 0);
  EXPECT_EQ(totals[1], 24 + 24 + 12) << "the values: two plain records and the array's data";
  // A lower bound, because names and child lists add amounts that depend on the allocator.
  EXPECT_GE(totals[0], 2 * 32) << "each key's record";
  freemem(numbers);
  // A key that is gone counts nothing.
  const DBHandle gone = db_add_subkey(plain, "gone", DB_STORAGE_PLAIN);
  db_del_key(gone);
  db_value_statistics stale{};
  // Starts from a pointer that is not null, and from the counts of the call before, to show that a
  // failed collection resets all its outputs.
  numbers = &stale;
  EXPECT_EQ(db_collect_statistics(gone, &keys, &numbers, totals), -1);
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(numbers, nullptr);
  EXPECT_EQ(totals[0] + totals[1], 0);

  char* text = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&text, &length);
  db_dbug_print_statistics(out, "/UI/UI_RESOURCE_DB/w");
  std::fclose(out);
  const std::string printed(text, length);
  std::free(text);
  zvt::TempDir dir("dbstats");
  const std::string file = dir.file("report.txt");
  Zfa* z = zfa_new_from_name(file.c_str());
  ASSERT_NE(z, nullptr);
  zfa_put_encode(z, ZFA_ENC_NATIVE);
  ASSERT_EQ(zfa_fopen(z, 0, "w"), 0);
  EXPECT_EQ(db_write_statistics(z, "/UI/UI_RESOURCE_DB/w"), 0);
  // A path that leads to no key is reported on stderr but is no failure: the call returns 0 and
  // appends a second report, all zero, to the file.
  const std::string err = uik_stderr_of([&] { EXPECT_EQ(db_write_statistics(z, "/UI/UI_RESOURCE_DB/nothing"), 0); });
  EXPECT_NE(err.find("No such path"), std::string::npos) << err;
  // The file is read back after the handle has been disposed of, when the output is no longer held
  // by it.
  zfa_dispose(&z);
  const std::string written = zvt::file_bytes(file);
  // Stops the test on a mismatch, since the substr further down would throw if the file were
  // shorter than the printed report.
  ASSERT_EQ(written.substr(0, printed.size()), printed);
  EXPECT_NE(printed.find("TabStops (47)                     : 1           12          36          N       \n"),
            std::string::npos)
      << printed;
  // 35 characters cover the first line, 16 for its caption, 13 for the padded number and a
  // newline, plus the first word of the next.
  EXPECT_EQ(written.substr(printed.size(), 35), "Total # of keys:            0\nTotal") << "a path without a key";
  EXPECT_EQ(db_write_statistics(nullptr, "/UI"), -1);
}

}  // namespace

