// The atom table and window properties.
#include <gtest/gtest.h>

#include "plat/atom.h"
#include "plat/error.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

// Walks one named atom through its count: two adds in different case give the same atom, so the
// first delete leaves it findable and the second removes it.
TEST(Atom, NamesAreKeptOnceWithoutCaseAndCounted) {
  const ATOM a = AddAtomW(u"ZvAtomName");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(AddAtomW(u"zvatomNAME"), a);
  EXPECT_EQ(FindAtomW(u"ZVATOMNAME"), a);
  WCHAR buffer[64];
  EXPECT_EQ(GetAtomNameW(a, buffer, 64), 10u);
  EXPECT_EQ(std::u16string(buffer), u"ZvAtomName") << "as first added";
  // Room for four characters means three and the terminator, so the name is cut to "ZvA" and the
  // result is the 3 characters copied.
  EXPECT_EQ(GetAtomNameW(a, buffer, 4), 3u);
  EXPECT_EQ(std::u16string(buffer), u"ZvA");
  // DeleteAtom answers 0 on success and hands the atom back on failure, which is why the third
  // delete further down expects a itself.
  EXPECT_EQ(DeleteAtom(a), 0);
  EXPECT_EQ(FindAtomW(u"ZvAtomName"), a) << "added twice, deleted once";
  EXPECT_EQ(DeleteAtom(a), 0);
  SetLastError(0);
  EXPECT_EQ(FindAtomW(u"ZvAtomName"), 0);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(DeleteAtom(a), a);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetAtomNameW(a, buffer, 64), 0u);

  struct Case {
    LPCWSTR name;
    ATOM expected;  // 0: refused
  };
  const std::u16string long_name(256, u'x');
  // "#" and decimal digits give an integer atom, good from 1 to 0xBFFF. 49151 is that top value,
  // while 49152 is 0xC000, where named atoms begin, and is refused.
  const Case cases[] = {
      {u"#123", 123},       {MAKEINTATOM(77), 77},  {u"#49151", 0xBFFF}, {u"#49152", 0},
      {u"#0", 0},           {MAKEINTATOM(0xC000), 0}, {u"", 0},        {long_name.c_str(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AddAtomW(c.name), c.expected);
  EXPECT_NE(AddAtomW(u"#12x"), 0) << "not a number: a name";
  EXPECT_EQ(GetAtomNameW(123, buffer, 64), 4u);
  EXPECT_EQ(std::u16string(buffer), u"#123");
}

class WmProp : public WmTest {};

TEST_F(WmProp, PropertiesByNameOrAtom) {
  HWND w = windows_.make(recording_class(u"ZvProp"), 0, 0, 0, 1, 1);
  HWND other = windows_.make(recording_class(u"ZvProp"), 0, 0, 0, 1, 1);
  int one = 1, two = 2;
  ASSERT_TRUE(SetPropW(w, u"First", &one));
  const ATOM atom = AddAtomW(u"ZvPropAtom");
  ASSERT_TRUE(SetPropW(w, MAKEINTATOM(atom), &two));
  EXPECT_EQ(GetPropW(w, u"FIRST"), &one);
  EXPECT_EQ(GetPropW(w, u"zvpropatom"), &two) << "an atom names its text";
  EXPECT_EQ(GetPropW(other, u"First"), nullptr);
  ASSERT_TRUE(SetPropW(w, u"first", &two));
  EXPECT_EQ(GetPropW(w, u"First"), &two) << "replaced";

  struct Seen {
    std::vector<std::u16string> names;
    std::vector<ATOM> atoms;
  } seen;
  auto walk = [](HWND, LPWSTR name, HANDLE, ULONG_PTR p) -> BOOL {
    auto* s = reinterpret_cast<Seen*>(p);
    // A value below 0x10000 is an atom in place of a pointer, so it must be sorted out before the
    // other branch reads it as text.
    if (reinterpret_cast<uintptr_t>(name) < 0x10000)
      s->atoms.push_back(static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)));
    else
      s->names.push_back(name);
    return TRUE;
  };
  EXPECT_TRUE(EnumPropsExW(w, walk, reinterpret_cast<LPARAM>(&seen)));
  // Setting the property again as "first" replaced its value but kept the one entry and its first
  // spelling.
  EXPECT_EQ(seen.names, std::vector<std::u16string>{u"First"});
  EXPECT_EQ(seen.atoms, std::vector<ATOM>{atom});
  EXPECT_EQ(EnumPropsExW(other, walk, reinterpret_cast<LPARAM>(&seen)), -1) << "none";

  EXPECT_EQ(RemovePropW(w, MAKEINTATOM(atom)), &two);
  EXPECT_EQ(GetPropW(w, u"ZvPropAtom"), nullptr);
  EXPECT_EQ(RemovePropW(w, u"nothing"), nullptr);
  DeleteAtom(atom);
  DestroyWindow(w);
  EXPECT_EQ(GetPropW(w, u"First"), nullptr) << "properties go with the window";
}

}  // namespace
