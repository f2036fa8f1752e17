// Property maps: values set from text and written back, the statuses of the
// finding operations, the tagged text (exact bytes, nesting, malformed
// input), deep copies, pattern selection, files, and a derived map that
// restricts its names.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <filesystem>
#include <string>

#include "baselib/btkpropmap.h"
#include "rtlcore/rtlcore.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

class PropMaps : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(rtlcore_acquire(), 0); }
  void TearDown() override { rtlcore_release(); }
};

std::string text_of(btkPropertyMap& map, const char* name) {
  btkString out;
  int status = map.Format(name, &out);
  return status == 0 ? std::string(out.Text()) : "<status " + std::to_string(status) + ">";
}

int32_t type_of(btkPropertyMap& map, const char* name) {
  int32_t type = 999;
  map.GetType(name, &type);
  return type;
}

std::string tagged(btkPropertyMap& map, char open, char close, int* status = nullptr) {
  btkString out;
  int st = map.ToText(&out, open, close);
  if (status != nullptr) *status = st;
  return out.Text();
}

// A map with one field of every scalar type, set the way a caller would.
void fill_every_type(btkPropertyMap& map) {
  const struct {
    const char* name;
    int32_t type;
  } fields[] = {{"byte", BTK_TYPE_BYTE},  {"short", BTK_TYPE_SHORT},   {"int", BTK_TYPE_INT},
                {"long", BTK_TYPE_LONG64}, {"ulong", BTK_TYPE_ULONG64}, {"double", BTK_TYPE_DOUBLE},
                {"bool", BTK_TYPE_BOOL},   {"char", BTK_TYPE_CHAR},     {"ptr", BTK_TYPE_POINTER}};
  for (const auto& field : fields) {
    int st = 0;
    map.FindOrCreate(field.name, field.type, &st);
  }
  ASSERT_EQ(map.SetFromText("byte", "-128"), 0);
  ASSERT_EQ(map.SetFromText("short", "-32768"), 0);
  ASSERT_EQ(map.SetFromText("int", "2147483647"), 0);
  ASSERT_EQ(map.SetFromText("long", "-9223372036854775807"), 0);
  ASSERT_EQ(map.SetFromText("ulong", "9223372036854775807"), 0);
  ASSERT_EQ(map.SetFromText("double", "0.1"), 0);
  ASSERT_EQ(map.SetFromText("bool", "yes"), 0);
  ASSERT_EQ(map.SetFromText("char", "Q"), 0);
  ASSERT_EQ(map.SetFromText("text", "two words\nand a line\r\nend"), 0);
}

TEST_F(PropMaps, ValuesFromTextConvertByTheFieldsType) {
  btkPropertyMap map;
  // A new name becomes a text field.
  ASSERT_EQ(map.SetFromText("name", "hello world"), 0);
  EXPECT_EQ(type_of(map, "name"), BTK_TYPE_STRING);
  EXPECT_EQ(text_of(map, "name"), "hello world");

  int st = 0;
  ASSERT_NE(map.FindOrCreate("n", BTK_TYPE_INT, &st), nullptr);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(map.SetFromText("n", "1.5"), 0);  // conversion stops at the point
  EXPECT_EQ(text_of(map, "n"), "1");
  EXPECT_EQ(map.SetFromText("n", "x"), BTK_PROP_BAD_INT);
  EXPECT_EQ(text_of(map, "n"), "1");  // the old value stays

  st = 0;
  map.FindOrCreate("flag", BTK_TYPE_BOOL, &st);
  for (const char* word : {"yes", "True", "t", "Y"}) {
    ASSERT_EQ(map.SetFromText("flag", word), 0) << word;
    EXPECT_EQ(text_of(map, "flag"), "t") << word;
  }
  for (const char* word : {"f", "NO", "false", "n"}) {
    ASSERT_EQ(map.SetFromText("flag", word), 0) << word;
    EXPECT_EQ(text_of(map, "flag"), "f") << word;
  }
  EXPECT_EQ(map.SetFromText("flag", "1"), BTK_PROP_BAD_BOOL);
  EXPECT_EQ(map.SetFromText("flag", "yess"), BTK_PROP_BAD_BOOL);

  // Each type's own status for text that does not convert.
  struct Case {
    const char* name;
    int32_t type;
    const char* bad;
    int status;
  };
  const Case cases[] = {
      {"b", BTK_TYPE_BYTE, "x", BTK_PROP_BAD_BYTE},     {"s", BTK_TYPE_SHORT, "-", BTK_PROP_BAD_SHORT},
      {"l", BTK_TYPE_LONG64, "z", BTK_PROP_BAD_LONG64}, {"d", BTK_TYPE_DOUBLE, "q", BTK_PROP_BAD_DOUBLE},
      {"p", BTK_TYPE_POINTER, "zz", BTK_PROP_BAD_POINTER}, {"u", BTK_TYPE_ULONG64, "", BTK_PROP_BAD_POINTER},
      {"c", BTK_TYPE_CHAR, "", BTK_PROP_BAD_CHAR},
  };
  for (const Case& c : cases) {
    st = 0;
    map.FindOrCreate(c.name, c.type, &st);
    EXPECT_EQ(map.SetFromText(c.name, c.bad), c.status) << c.name;
  }
  // A failed conversion of a new field leaves no field behind: a plain
  // map's new fields are text and always convert, so derive one.
  class IntMap : public btkPropertyMap {
   public:
    int32_t DefaultType(const char*) override { return BTK_TYPE_INT; }
  } ints;
  EXPECT_EQ(ints.SetFromText("fresh", "nope"), BTK_PROP_BAD_INT);
  EXPECT_FALSE(ints.HasField("fresh"));
  EXPECT_EQ(ints.SetFromText("fresh", " -42 rest"), 0);
  EXPECT_EQ(text_of(ints, "fresh"), "-42");

  // Narrow integers keep their width: 300 wraps into a byte as C's scanf has it.
  EXPECT_EQ(map.SetFromText("b", "127"), 0);
  EXPECT_EQ(text_of(map, "b"), "127");
  EXPECT_EQ(map.SetFromText("c", " x"), 0);  // %c takes the blank itself
  EXPECT_EQ(text_of(map, "c"), " ");
}

TEST_F(PropMaps, FindingOperationsAndTheirStatuses) {
  btkPropertyMap map;
  int st = 0;
  EXPECT_EQ(map.FindOrCreate("", BTK_TYPE_INT, &st), nullptr);
  EXPECT_EQ(st, BTK_E_INVALID_ARG);
  st = 0;
  btkPropertyMap::MapPropField* a = map.FindOrCreate("a", BTK_TYPE_INT, &st);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(st, 0);
  st = 0;
  EXPECT_EQ(map.FindOrCreate("a", BTK_TYPE_INT, &st), a);
  EXPECT_EQ(st, BTK_PROP_EXISTS);
  st = 0;
  EXPECT_EQ(map.FindOrCreate("a", BTK_TYPE_STRING, &st), a);  // still returned
  EXPECT_EQ(st, BTK_E_TYPE_MISMATCH);
  // A non-zero incoming status does nothing.
  st = BTK_E_TYPE_MISMATCH;
  EXPECT_EQ(map.FindOrCreate("b", BTK_TYPE_INT, &st), nullptr);
  EXPECT_FALSE(map.HasField("b"));
  EXPECT_EQ(map.FindTyped("a", BTK_TYPE_INT, &st), nullptr);
  EXPECT_EQ(map.GetOrCreateMap("m", &st), nullptr);
  EXPECT_FALSE(map.HasField("m"));

  st = 0;
  EXPECT_EQ(map.FindTyped("a", BTK_TYPE_STRING, &st), nullptr);
  EXPECT_EQ(st, BTK_E_TYPE_MISMATCH);
  st = 0;
  EXPECT_EQ(map.FindTyped("zz", BTK_TYPE_INT, &st), nullptr);
  EXPECT_EQ(st, BTK_E_NOT_FOUND);

  st = 0;
  btkPropertyMap* nested = map.GetOrCreateMap("m", &st);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(nested->GetRefCount(), 1);  // held by its field
  st = 0;
  EXPECT_EQ(map.GetOrCreateMap("m", &st), nested);
  EXPECT_EQ(st, BTK_PROP_EXISTS);
  st = 0;
  EXPECT_EQ(map.GetMap("m", &st), nested);
  EXPECT_EQ(st, 0);
  st = 0;
  EXPECT_EQ(map.GetMap("a", &st), nullptr);
  EXPECT_EQ(st, BTK_E_TYPE_MISMATCH);
  st = 0;
  EXPECT_EQ(map.GetMap("none", &st), nullptr);
  EXPECT_EQ(st, BTK_E_NOT_FOUND);
  st = 0;
  EXPECT_EQ(map.GetOrCreateMap("a", &st), nullptr);
  EXPECT_EQ(st, BTK_E_TYPE_MISMATCH);

  // Nested maps are not set from text or written as a value.
  EXPECT_EQ(map.SetFromText("m", "x"), BTK_E_WRONG_TYPE);
  btkString out;
  EXPECT_EQ(map.Format("m", &out), BTK_E_WRONG_TYPE);
  EXPECT_EQ(map.Format("", &out), BTK_E_INVALID_ARG);
  EXPECT_EQ(map.Format("none", &out), BTK_E_NOT_FOUND);
  int32_t type = 0;
  EXPECT_EQ(map.GetType("m", &type), 0);
  EXPECT_EQ(type, BTK_TYPE_PROPERTIES);
  EXPECT_EQ(map.GetType("a", nullptr), BTK_E_INVALID_ARG);
  EXPECT_EQ(map.GetType("none", &type), BTK_E_NOT_FOUND);
  EXPECT_EQ(map.GetParentMap(&st), nullptr);
  EXPECT_EQ(st, 0);

  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.RemoveField(""), BTK_E_INVALID_ARG);
  EXPECT_EQ(map.Remove("none"), BTK_E_NOT_FOUND);
  EXPECT_EQ(map.Remove("m"), 0);
  EXPECT_EQ(map.Count(), 1);

  // SetFromLine: the first word names the field, the rest is its text.
  EXPECT_EQ(map.SetFromLine("  key   value with  blanks  ", " \t"), 0);
  EXPECT_EQ(text_of(map, "key"), "value with  blanks");
  EXPECT_EQ(map.SetFromLine("", " "), BTK_E_INVALID_ARG);
  EXPECT_EQ(map.SetFromLine("   ", " "), BTK_E_INVALID_ARG);
}

TEST_F(PropMaps, NestedMapsAreCountedAndOutliveTheirFieldWhenHeld) {
  auto* map = new btkPropertyMap;
  map->AddRef();
  int st = 0;
  btkPropertyMap* nested = map->GetOrCreateMap("inner", &st);
  ASSERT_NE(nested, nullptr);
  nested->AddRef();  // a second holder
  ASSERT_EQ(nested->SetFromText("x", "1"), 0);
  EXPECT_EQ(map->Remove("inner"), 0);
  EXPECT_EQ(nested->GetRefCount(), 1);
  EXPECT_EQ(text_of(*nested, "x"), "1");
  // SetMap shares the map; SetProperties shares without a map view.
  EXPECT_EQ(map->SetMap("again", nested), 0);
  EXPECT_EQ(map->SetProperties("opaque", nested), 0);
  EXPECT_EQ(nested->GetRefCount(), 3);
  st = 0;
  EXPECT_EQ(map->GetMap("again", &st), nested);
  st = 0;
  EXPECT_EQ(map->GetMap("opaque", &st), nullptr);
  EXPECT_EQ(st, 0);
  map->Release();  // both fields let go
  EXPECT_EQ(nested->GetRefCount(), 1);
  nested->Release();
}

TEST_F(PropMaps, IteratorVisitsInByteOrderAndSurvivesRemoval) {
  btkPropertyMap map;
  for (const char* name : {"b", "B", "a", "_", "c"}) ASSERT_EQ(map.SetFromText(name, name), 0);
  btkPropIter* it = map.NewIterator();
  ASSERT_NE(it, nullptr);
  std::string order;
  for (it->First(); !it->AtEnd(); it->Next()) {
    auto* field = static_cast<btkPropertyMap::Iter*>(it)->Field();
    const char* key = *static_cast<const char**>(it->Key());
    EXPECT_STREQ(key, field->name.Text());
    order += key;
    if (std::string(key) == "_") it->RemoveCurrent();
  }
  EXPECT_EQ(order, "B_abc");
  EXPECT_FALSE(map.HasField("_"));
  EXPECT_EQ(map.Count(), 4);
  it->Release();
}

TEST_F(PropMaps, TaggedTextIsExactAndReadsBack) {
  btkPropertyMap map;
  ASSERT_EQ(map.SetFromText("a", "hello"), 0);
  int st = 0;
  map.FindOrCreate("n", BTK_TYPE_INT, &st);
  ASSERT_EQ(map.SetFromText("n", "5"), 0);
  EXPECT_EQ(tagged(map, '<', '>'), "<a:s>hello</a><n:i>5</n>");

  btkPropertyMap back;
  ASSERT_EQ(back.FromText("<a:s>hello</a><n:i>5</n>", '<', '>'), 0);
  EXPECT_EQ(back.Count(), 2);
  EXPECT_EQ(type_of(back, "a"), BTK_TYPE_STRING);
  EXPECT_EQ(type_of(back, "n"), BTK_TYPE_INT);
  EXPECT_EQ(text_of(back, "a"), "hello");
  EXPECT_EQ(text_of(back, "n"), "5");

  // Text around and between elements is ignored; blanks inside a value stay.
  ASSERT_EQ(back.FromText("junk <a:s>  padded  </a>\r\n\t <b:b>t</b> tail", '<', '>'), 0);
  EXPECT_EQ(text_of(back, "a"), "  padded  ");
  EXPECT_EQ(text_of(back, "b"), "t");
  EXPECT_EQ(back.Count(), 2);  // FromText replaces the contents

  btkPropertyMap none;
  EXPECT_EQ(tagged(none, '<', '>'), "");
}

TEST_F(PropMaps, EveryTypeSurvivesTheTaggedText) {
  btkPropertyMap map;
  fill_every_type(map);
  int marker = 0;
  btkPropertyMap::MapPropField* ptr = map.FindField("ptr", nullptr);
  ASSERT_NE(ptr, nullptr);
  ptr->value.p = &marker;
  double tricky = DBL_MIN * 3;
  btkPropertyMap::MapPropField* dbl = map.FindField("double", nullptr);
  dbl->value.d = tricky;

  int status = -1;
  std::string text = tagged(map, '[', ']', &status);
  ASSERT_EQ(status, 0);
  btkPropertyMap back;
  ASSERT_EQ(back.FromText(text.c_str(), '[', ']'), 0) << text;
  ASSERT_EQ(back.Count(), map.Count());
  for (const char* name : {"byte", "short", "int", "long", "ulong", "bool", "char", "text", "ptr", "double"}) {
    EXPECT_EQ(type_of(back, name), type_of(map, name)) << name;
    EXPECT_EQ(text_of(back, name), text_of(map, name)) << name;
  }
  EXPECT_EQ(back.FindField("ptr", nullptr)->value.p, &marker);
  EXPECT_EQ(back.FindField("double", nullptr)->value.d, tricky);  // %.17e is exact
  EXPECT_EQ(back.FindField("long", nullptr)->value.i, -9223372036854775807LL);
  EXPECT_EQ(text_of(back, "byte"), "-128");
  EXPECT_EQ(text_of(back, "text"), "two words\nand a line\r\nend");
}

TEST_F(PropMaps, NestedMapsUseTheirOwnSeparatorsAndReadBack) {
  btkPropertyMap map;
  int st = 0;
  btkPropertyMap* inner = map.GetOrCreateMap("inner", &st);
  ASSERT_EQ(inner->SetFromText("k", "v"), 0);
  st = 0;
  btkPropertyMap* deeper = inner->GetOrCreateMap("deeper", &st);
  ASSERT_EQ(deeper->SetFromText("z", "9"), 0);
  ASSERT_EQ(map.SetFromText("top", "1"), 0);

  std::string text = tagged(map, '<', '>');
  EXPECT_EQ(text,
            "<inner:g>\x05"
            "deeper:g\x06\x05z:s\x06"
            "9\x05/z\x06\x05/deeper\x06\x05k:s\x06v\x05/k\x06</inner><top:s>1</top>");

  btkPropertyMap back;
  ASSERT_EQ(back.FromText(text.c_str(), '<', '>'), 0);
  st = 0;
  btkPropertyMap* inner_back = back.GetMap("inner", &st);
  ASSERT_NE(inner_back, nullptr);
  EXPECT_EQ(text_of(*inner_back, "k"), "v");
  st = 0;
  btkPropertyMap* deeper_back = inner_back->GetMap("deeper", &st);
  ASSERT_NE(deeper_back, nullptr);
  EXPECT_EQ(text_of(*deeper_back, "z"), "9");
  EXPECT_EQ(text_of(back, "top"), "1");

  // With the nested separators outside too, the text reads back the same.
  std::string same = tagged(map, BTK_PROP_OPEN, BTK_PROP_CLOSE);
  btkPropertyMap again;
  ASSERT_EQ(again.FromText(same.c_str(), BTK_PROP_OPEN, BTK_PROP_CLOSE), 0);
  EXPECT_EQ(tagged(again, '<', '>'), text);
}

TEST_F(PropMaps, MalformedTaggedTextLeavesTheMapEmpty) {
  struct Case {
    const char* text;
    int status;
  };
  const Case cases[] = {
      {"<a:s>x</b>", BTK_PROP_BAD_TEXT},            // closing name differs
      {"<a:s>x</a", BTK_PROP_BAD_TEXT},             // a tag without its closing character
      {"<a:s>x", BTK_PROP_BAD_TEXT},                // still open at the end
      {"</a>", BTK_PROP_BAD_TEXT},                  // nothing open
      {"<ok:s>1</ok><a>x</a>", BTK_PROP_BAD_TEXT},  // an opening tag without a letter
      {"<:s>x</>", BTK_PROP_BAD_TEXT},              // no name
      {"<a:s>x</A>", BTK_PROP_BAD_TEXT},            // names match byte for byte
      {"<ok:s>1</ok><n:i>seven</n>", BTK_PROP_BAD_INT},
      {"<m:g>\x05q:b\x06maybe\x05/q\x06</m>", BTK_PROP_BAD_BOOL},  // a nested failure
  };
  for (const Case& c : cases) {
    btkPropertyMap map;
    ASSERT_EQ(map.SetFromText("old", "kept?"), 0);
    EXPECT_EQ(map.FromText(c.text, '<', '>'), c.status) << c.text;
    EXPECT_EQ(map.Count(), 0) << c.text;
  }
  // A letter outside the table leaves a field without a type or value; it
  // cannot be written back.
  btkPropertyMap map;
  ASSERT_EQ(map.FromText("<odd:Q>?</odd><s:s>x</s>", '<', '>'), 0);
  EXPECT_EQ(type_of(map, "odd"), BTK_TYPE_PENDING);
  EXPECT_EQ(map.SetFromText("odd", "anything"), 0);  // left unchanged
  btkString out;
  EXPECT_EQ(map.Format("odd", &out), BTK_E_IO_FAILURE);
  int status = 0;
  EXPECT_EQ(tagged(map, '<', '>', &status), "<s:s>x</s>");
  EXPECT_EQ(status, BTK_E_IO_FAILURE);

  // Deeper than 64 open elements is refused, not overrun.
  std::string deep;
  for (int i = 0; i < 65; ++i) deep += "<e:g>";
  for (int i = 0; i < 65; ++i) deep += "</e>";
  EXPECT_EQ(map.FromText(deep.c_str(), '<', '>'), BTK_E_LIMIT_REACHED);
  EXPECT_EQ(map.Count(), 0);
}

TEST_F(PropMaps, ClonesAreDeepAndSkipFlaggedFields) {
  btkPropertyMap map;
  fill_every_type(map);
  int st = 0;
  btkPropertyMap* inner = map.GetOrCreateMap("inner", &st);
  ASSERT_EQ(inner->SetFromText("k", "v"), 0);
  ASSERT_EQ(map.SetFromText("secret", "s"), 0);
  map.FindField("secret", nullptr)->flags = btkPropertyMap::kNoCopy;

  btkPropertyMap* copy = map.Clone();
  ASSERT_NE(copy, nullptr);
  copy->AddRef();
  EXPECT_FALSE(copy->HasField("secret"));
  EXPECT_EQ(copy->Count(), map.Count() - 1);
  EXPECT_EQ(tagged(map, '<', '>').find("secret"), std::string::npos);
  EXPECT_EQ(tagged(*copy, '<', '>'), tagged(map, '<', '>'));  // flagged fields are not written either
  // Changing the copy leaves the original alone, nested maps included.
  ASSERT_EQ(copy->SetFromText("text", "changed"), 0);
  st = 0;
  btkPropertyMap* inner_copy = copy->GetMap("inner", &st);
  ASSERT_NE(inner_copy, nullptr);
  EXPECT_NE(inner_copy, inner);
  ASSERT_EQ(inner_copy->SetFromText("k", "changed"), 0);
  EXPECT_EQ(text_of(map, "text"), "two words\nand a line\r\nend");
  EXPECT_EQ(text_of(*inner, "k"), "v");
  // Through the counted object's clone as well.
  btkObject* object = static_cast<btkObject*>(&map)->Clone();
  ASSERT_NE(dynamic_cast<btkPropertyMap*>(object), nullptr);
  delete object;
  copy->Release();
}

TEST_F(PropMaps, SelectCopiesTheNestedMapsThatMatch) {
  btkPropertyMap map;
  struct Case {
    const char* name;
    const char* type;  // null: no type field
  };
  for (Case e : {Case{"one", "Alpha"}, Case{"two", "Beta"}, Case{"three", "Apex"}, Case{"four", nullptr}}) {
    int st = 0;
    btkPropertyMap* m = map.GetOrCreateMap(e.name, &st);
    ASSERT_NE(m, nullptr);
    if (e.type != nullptr) {
      ASSERT_EQ(m->SetFromText("type", e.type), 0);
    }
  }
  ASSERT_EQ(map.SetFromText("plain", "not a map"), 0);

  btkPropertyMap empty;
  btkPropertyMap* all = map.Select(&empty);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Count(), 4);
  EXPECT_FALSE(all->HasField("plain"));
  int st = 0;
  EXPECT_NE(all->GetMap("one", &st), map.GetMap("one", &st));  // copies
  all->Release();

  btkPropertyMap pattern;
  ASSERT_EQ(pattern.SetFromText("type", "A*"), 0);
  btkPropertyMap* some = map.Select(&pattern);
  ASSERT_NE(some, nullptr);
  std::string names;
  for (int i = 0; i < some->Fields().Count(); ++i) names += std::string(some->Fields().KeyAt(i)) + " ";
  EXPECT_EQ(names, "four one three ");  // Alpha, Apex, and the one without a type
  some->Release();

  ASSERT_EQ(pattern.SetFromText("type", "[B-C]?t\\a"), 0);
  some = map.Select(&pattern);
  ASSERT_NE(some, nullptr);
  EXPECT_TRUE(some->HasField("two"));
  EXPECT_TRUE(some->HasField("four"));
  EXPECT_EQ(some->Count(), 2);
  some->Release();

  // A nested pattern needs a nested map of that name that matches.
  st = 0;
  btkPropertyMap* sub = map.GetMap("two", &st)->GetOrCreateMap("sub", &st);
  ASSERT_EQ(sub->SetFromText("x", "yes"), 0);
  btkPropertyMap deep;
  st = 0;
  ASSERT_EQ(deep.GetOrCreateMap("sub", &st)->SetFromText("x", "y*"), 0);
  some = map.Select(&deep);
  ASSERT_NE(some, nullptr);
  EXPECT_EQ(some->Count(), 1);
  EXPECT_TRUE(some->HasField("two"));
  some->Release();
  ASSERT_EQ(deep.GetMap("sub", &st)->SetFromText("x", "n*"), 0);
  EXPECT_EQ(map.Select(&deep), nullptr);  // nothing matches
}

class PropFiles : public PropMaps {
 protected:
  void SetUp() override {
    PropMaps::SetUp();
  }
  void TearDown() override {
    PropMaps::TearDown();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string read(const std::string& name) const {
    return zvt::file_bytes(dir_ / name);
  }
  zvt::TempDir scratch_{"zv_propmap"};
  fs::path dir_ = scratch_.path();
};

TEST_F(PropFiles, SaveWritesTheTaggedTextAndLoadReadsItBack) {
  btkPropertyMap map;
  fill_every_type(map);
  int st = 0;
  ASSERT_EQ(map.GetOrCreateMap("inner", &st)->SetFromText("k", "v\nw"), 0);
  ASSERT_EQ(map.SaveToFile(path("props").c_str()), 0);
  // Exactly the text with 0x05 and 0x06, no line end added.
  EXPECT_EQ(read("props"), tagged(map, BTK_PROP_OPEN, BTK_PROP_CLOSE));

  btkPropertyMap back;
  ASSERT_EQ(back.SetFromText("stale", "x"), 0);
  ASSERT_EQ(back.LoadFromFile(path("props").c_str()), 0);
  EXPECT_FALSE(back.HasField("stale"));
  EXPECT_EQ(tagged(back, '<', '>'), tagged(map, '<', '>'));
  EXPECT_EQ(text_of(back, "text"), "two words\nand a line\r\nend");

  // Saving again replaces the file.
  btkPropertyMap small;
  ASSERT_EQ(small.SetFromText("only", "1"), 0);
  ASSERT_EQ(small.SaveToFile(path("props").c_str()), 0);
  EXPECT_EQ(read("props"), "\x05only:s\x06" "1\x05/only\x06");
}

TEST_F(PropFiles, FailuresAreReportedAndLeaveNothingHalfDone) {
  btkPropertyMap map;
  ASSERT_EQ(map.SetFromText("a", "1"), 0);
  EXPECT_EQ(map.LoadFromFile(path("missing").c_str()), BTK_E_NOT_FOUND);
  EXPECT_EQ(map.Count(), 0);

  zvt::FileText(dir_ / "broken") << "\x05" "a:s\x06x\x05/b\x06";
  ASSERT_EQ(map.SetFromText("a", "1"), 0);
  EXPECT_EQ(map.LoadFromFile(path("broken").c_str()), BTK_PROP_BAD_TEXT);
  EXPECT_EQ(map.Count(), 0);

  ASSERT_EQ(map.SetFromText("a", "1"), 0);
  EXPECT_EQ(map.SaveToFile(path("no/such/dir/file").c_str()), BTK_E_OPEN_FAILED);
  EXPECT_EQ(map.SaveToFile(nullptr), BTK_E_INVALID_ARG);

  // A map that cannot be written whole does not replace the file.
  zvt::FileText(dir_ / "keep") << "previous";
  ASSERT_EQ(map.FromText("<odd:Q>?</odd>", '<', '>'), 0);
  EXPECT_EQ(map.SaveToFile(path("keep").c_str()), BTK_E_IO_FAILURE);
  EXPECT_EQ(read("keep"), "previous");
}

// A map that accepts only some names and nests only one kind of map, as
// the logging configurations do.
class RestrictedMap : public btkPropertyMap {
 public:
  bool IsValidName(const char* name) override { return std::string(name) != "forbidden"; }
  btkPropertyMap* NewMap(const char* name, int* status) override {
    if (std::string(name) == "list") return btkPropertyMap::NewMap(name, status);
    *status = BTK_E_UNSUPPORTED;
    return nullptr;
  }
};

TEST_F(PropMaps, DerivedMapsRestrictNamesAndNesting) {
  RestrictedMap map;
  int st = 0;
  EXPECT_EQ(map.SetFromText("forbidden", "x"), BTK_E_UNSUPPORTED);
  int32_t type = 0;
  EXPECT_EQ(map.GetType("forbidden", &type), BTK_E_UNSUPPORTED);
  EXPECT_EQ(map.FindOrCreate("forbidden", BTK_TYPE_INT, &st), nullptr);
  EXPECT_EQ(st, BTK_E_UNSUPPORTED);
  st = 0;
  EXPECT_EQ(map.GetOrCreateMap("other", &st), nullptr);
  EXPECT_EQ(st, BTK_E_UNSUPPORTED);
  EXPECT_FALSE(map.HasField("other"));  // the field made for it is gone again
  st = 0;
  EXPECT_NE(map.GetOrCreateMap("list", &st), nullptr);
  EXPECT_EQ(map.FromText("<fine:s>1</fine><other:g></other>", '<', '>'), BTK_E_UNSUPPORTED);
  EXPECT_EQ(map.Count(), 0);
}

TEST_F(PropMaps, LongTextsGrowThroughTheBlockChain) {
  btkPropertyMap map;
  // Values larger than the first blocks: the joined text must be exact.
  std::string big(3 * 4096 + 17, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(map.SetFromText(("k" + std::to_string(100 + i)).c_str(), big.c_str()), 0);
  int status = -1;
  std::string text = tagged(map, '<', '>', &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(text.size(), 40 * (big.size() + std::string("<k100:s></k100>").size()));
  btkPropertyMap back;
  ASSERT_EQ(back.FromText(text.c_str(), '<', '>'), 0);
  EXPECT_EQ(back.Count(), 40);
  EXPECT_EQ(text_of(back, "k139"), big);
}

}  // namespace
