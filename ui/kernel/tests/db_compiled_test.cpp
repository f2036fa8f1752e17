// Compiled images: the byte stream's primitives and the key records written
// from resource keys and read back into the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "uik_classes.h"
#include "uikernel/db_compiled.h"
#include "uikernel/genclass.h"

namespace {

using Bytes = std::vector<uint8_t>;
using DbcBytes = Bytes;

std::string dbc_internal(const std::string& text) { return "%UIMSG-UI-INTERNAL-ERROR, " + text + "\n"; }

// ---- DbcStream primitives --------------------------------------------------------------

struct DbcStream {
  explicit DbcStream(size_t n) : bytes(n, 0xAA) { EXPECT_EQ(db_stream_open(bytes.data(), static_cast<int>(n), &s), 1); }
  explicit DbcStream(Bytes b) : bytes(std::move(b)) {
    EXPECT_EQ(db_stream_open(bytes.data(), static_cast<int>(bytes.size()), &s), 1);
  }
  ~DbcStream() {
    if (s != nullptr) db_stream_close(&s, nullptr);
  }
  Bytes written() const { return Bytes(bytes.begin(), bytes.begin() + (s->current - s->start)); }
  Bytes bytes;
  db_stream* s = nullptr;
};

TEST(DbStream, NumbersAreBigEndianAndTextsEndWithZero) {
  DbcStream w(64);
  ASSERT_EQ(db_stream_write_int(w.s, 0x01020304), 1);
  ASSERT_EQ(db_stream_write_short(w.s, -2), 1);
  ASSERT_EQ(db_stream_write_char(w.s, 0x7F), 1);
  ASSERT_EQ(db_stream_write_double(w.s, 1.5), 1);
  ASSERT_EQ(db_stream_write_string(w.s, "ab"), 1);
  ASSERT_EQ(db_stream_write_wstring(w.s, u"\u00e9"), 1);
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
  EXPECT_EQ(used, 21);
  EXPECT_EQ(r.s, nullptr);
}

TEST(DbStream, ThreeBytesLeftRefuseWhatDoesNotFit) {
  DbcStream r(Bytes{'a', 'b', 'c'});
  int32_t i = 7;
  double d = 0;
  char* text = nullptr;
  EXPECT_EQ(db_stream_read_int(r.s, &i), 0);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(db_stream_read_double(r.s, &d), 0);
  EXPECT_EQ(db_stream_read_string(r.s, &text, 1), 0) << "no terminator before the end";
  EXPECT_EQ(r.s->current, r.s->start) << "a refusal moves nothing";
  int16_t h = 0;
  EXPECT_EQ(db_stream_read_short(r.s, &h), 1);
  EXPECT_EQ(h, 0x6162);

  DbcStream w(3);
  EXPECT_EQ(db_stream_write_int(w.s, 1), 0);
  EXPECT_EQ(db_stream_write_string(w.s, "abc"), 0) << "the text needs one byte more";
  EXPECT_EQ(db_stream_write_string(w.s, "ab"), 1);
}

TEST(DbStream, OpenAndCloseRefuseNullsAndEmptyBuffers) {
  uint8_t buffer[4];
  db_stream* s = nullptr;
  EXPECT_EQ(db_stream_open(nullptr, 4, &s), 0);
  EXPECT_EQ(db_stream_open(buffer, 0, &s), 0);
  EXPECT_EQ(db_stream_open(buffer, 4, nullptr), 0);
  EXPECT_EQ(db_stream_close(nullptr, nullptr), 0);
}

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
    if (row.ok != 0) {
      EXPECT_EQ(id, row.id);
    }
  }
}

TEST(DbStream, VersionReaderNamesItsFailures) {
  UikMsgScope messages{{UI_MSG_AUDIENCE_OPTION, "HOOKWORM"}};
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
constexpr int kLabelClass = 10;
constexpr int kPushButton = 20;

class DbCompiled : public UikClassTest {
 protected:
  void SetUp() override {
    UikClassTest::SetUp();
    resources() = db_add_subkey(ui_, "UI_RESOURCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_neighbour mgr{};
    mgr.instance_db = [] { return instances(); };
    mgr.resource_db = [] { return resources(); };
    ui_mgr_neighbour_install(mgr);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
  }
  static DBHandle& resources() {
    static DBHandle root = DB_HANDLE_ERROR;
    return root;
  }
  // A resource key of the class under parent with the source's values.
  static DBHandle make(int class_id, DBHandle parent, const char* name,
                       const std::vector<std::pair<int, std::vector<std::u16string>>>& texts = {}) {
    const DBHandle source = db_add_subkey(DB_ROOT_KEY, "src", DB_STORAGE_PLAIN);
    for (const auto& [id, values] : texts) {
      int type = 0;
      _ui_krn_attr_type_number(id, &type);
      if (type == DB_TYPE_WCHAR) {
        db_add_value(source, id, type, values[0].c_str(), 0);
      } else {
        std::vector<const char16_t*> p;
        for (const auto& v : values) p.push_back(v.c_str());
        const DBHandle v = db_add_value(source, id, type, nullptr, 0);
        db_append_to_value_array(v, p.data(), static_cast<int>(p.size()));
      }
    }
    const DBHandle key = _ui_create_genclass_resource(_ui_krn_class_key_by_id(class_id), parent, name, source);
    db_del_key(source);
    EXPECT_NE(key, DB_HANDLE_ERROR);
    return key;
  }
  static Bytes write(DBHandle key, std::vector<const char*> includes = {}, int size = 4096) {
    DbcStream w(static_cast<size_t>(size));
    const int ok = db_write_key_information_to_file(key, w.s, 1, 0, includes.data(), static_cast<int>(includes.size()));
    EXPECT_EQ(ok, 1);
    return ok == 1 ? w.written() : Bytes{};
  }
  // Reads image into a new key under the resource root; 1 or 0.
  static int read(const Bytes& image, DBHandle* key, const char* name = "back") {
    *key = db_add_subkey(resources(), name, DB_STORAGE_PLAIN);
    DbcStream r(image);
    return db_read_key_information_from_file(*key, r.s, -1, 1, 0);
  }
  static std::u16string wtext(DBHandle key, int id) {
    const char16_t* text = nullptr;
    db_retrieve_value(db_value_by_name(key, id), &text);
    return text != nullptr ? text : u"(null)";
  }
  static std::vector<std::u16string> warray(DBHandle key, int id) {
    std::vector<std::u16string> out;
    int count = 0;
    const DBHandle v = db_value_by_name(key, id);
    db_value_info_count(v, &count);
    for (int i = 0; i < count; ++i) {
      const char16_t* text = nullptr;
      db_inquire_value(v, &text, i);
      const auto* got = static_cast<const char16_t* const*>(db_inquire_value(v, nullptr, i));
      out.emplace_back(got != nullptr && *got != nullptr ? *got : u"");
    }
    return out;
  }
};

// The image's int32 at offset.
int32_t dbc_int_at(const Bytes& b, size_t at) {
  return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                              b[at + 3]);
}

TEST_F(DbCompiled, AKeyLikeItsClassIsWrittenWithNoAttributes) {
  const DBHandle dialog = make(kDialog, resources(), "dlg");
  const DBHandle key = db_key_by_name("/UI/UI_RESOURCE_DB/dlg");
  ASSERT_EQ(key, dialog);
  const Bytes image = write(dialog, {"inc_a"});
  // version, signature, one include, class id, name, layout, position, m, children
  ASSERT_EQ(image.size(), 4u + 4 + 4 + 6 + 4 + 4 + 2 + 4 + 4 + 4);
  EXPECT_EQ(dbc_int_at(image, 0), 29);
  EXPECT_EQ(dbc_int_at(image, 4), 998001);
  EXPECT_EQ(dbc_int_at(image, 8), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[12])), "inc_a");
  EXPECT_EQ(dbc_int_at(image, 18), kDialog);
  EXPECT_EQ(dbc_int_at(image, image.size() - 8), 0) << "attribute count";
  EXPECT_EQ(dbc_int_at(image, image.size() - 4), 0) << "children";
}

}  // namespace
