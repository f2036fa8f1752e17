// Rows of the simulation's interfaces and their four data objects: each
// function's form follows from its name (an interface item's setting or data
// object, a data object's allocation or release, a property as a word, a
// double or a value text), read here, never from its row. Every call is
// carried below call_client and judged by the oracle's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtlcore/xar.h"
#include "zelapi/zel_launcher_api.h"
#include "zel_stub_clnt.h"
#include "zelstubs/zel_stub_engine.h"
#include "scripted_peer.h"

namespace interfacerows {

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool ends(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

enum Form { kAlloc, kRelease, kItemGet, kItemSet, kItemRefs, kDefaultSet, kPropGet, kPropSet };
enum Value { kWord, kDouble, kText };

Form form_of(const std::string& name) {
  if (ends(name, "Alloc")) return kAlloc;
  if (ends(name, "Free") || ends(name, "DefaultFreeSet")) return kRelease;
  if (ends(name, "DefaultBondedSet")) return kDefaultSet;
  if (ends(name, "ReferencesSet")) return kItemRefs;
  if (name.rfind("ZelStrninterface", 0) == 0) return ends(name, "Get") ? kItemGet : kItemSet;
  return ends(name, "Get") ? kPropGet : kPropSet;
}

// A data object's property: the value texts, the two doubles, or a word.
Value value_of(const std::string& name) {
  if (has(name, "Expr") || has(name, "Coefffriction") || has(name, "Conductivity")) return kText;
  if (has(name, "Anglebetweensurfaces") || has(name, "Separationdistance")) return kDouble;
  return kWord;
}

const char* kind_of(Value v) { return v == kText ? "wtext[81]" : v == kDouble ? "double" : "enum"; }

// A text in a heap block of exactly its characters and terminator, so that
// reading past the terminator is an AddressSanitizer error.
std::unique_ptr<char16_t[]> exact(const std::u16string& text) {
  auto block = std::make_unique<char16_t[]>(text.size() + 1);
  std::memcpy(block.get(), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return block;
}

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::pair<std::string, int> carry(const std::string& reply, int number, void* const* params) {
  return scripted::carry(reply, [&] { return zel_stub_call(number, params); });
}

const std::pair<std::string, int> kRefused{"-", ZEL_TK_BAD_INPUTS};

// Every function: its request, its output written from a reply of any
// status (a text getter copies its whole buffer), and -2 with nothing sent
// for each missing pointer the function refuses.
TEST(InterfaceRows, EveryForm) {
  const auto rows = scripted::table_rows("stubs-5189-6401.idl");
  ASSERT_EQ(rows.size(), 49u);
  const std::string item_values = "[9, 90, 3]";
  std::vector<std::pair<std::string, std::string>> records;
  for (const auto& [number, name] : rows) {
    const std::string n = std::to_string(number), status = std::to_string(-(number % 3));
    const Value value = value_of(name);
    // a text setter's odd rows send 100 characters, of which 80 travel
    const std::string text = number % 2 ? std::string(80, 'c') : "v" + n;
    const std::string sent = value == kText ? "\"" + text + "\"" : value == kDouble ? n + ".25" : n;
    const std::string got = value == kText ? "\"r" + n + "\"" : value == kDouble ? n + ".75" : "-" + n;
    switch (form_of(name)) {
      case kAlloc: records.push_back({"none", "[]"}); records.push_back({"status, handle", "[" + status + ", " + n + "]"}); break;
      case kRelease: records.push_back({"handle", "[" + n + "]"}); records.push_back({"status", "[" + status + "]"}); break;
      case kItemGet:
        records.push_back({"item", "[" + item_values + "]"});
        records.push_back({"status, handle", "[" + status + ", " + n + "]"});
        break;
      case kItemSet:
        records.push_back({"item, handle", "[" + item_values + ", " + n + "]"});
        records.push_back({"status", "[" + status + "]"});
        break;
      case kItemRefs:
        records.push_back({"item, array(handle)", "[" + item_values + ", [3, " + n + "]]"});
        records.push_back({"status", "[" + status + "]"});
        break;
      case kDefaultSet:
        records.push_back({"handle, enum", "[7, " + n + "]"});
        records.push_back({"status", "[" + status + "]"});
        break;
      case kPropGet:
        records.push_back({"handle", "[7]"});
        records.push_back({std::string("status, ") + kind_of(value), "[" + status + ", " + got + "]"});
        break;
      case kPropSet:
        records.push_back({std::string("handle, ") + kind_of(value), "[7, " + sent + "]"});
        records.push_back({"status", "[" + status + "]"});
        break;
    }
  }
  const std::vector<std::string> bytes = scripted::oracle(records);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [number, name] = rows[i];
    SCOPED_TRACE(name);
    const std::string n = std::to_string(number);
    const std::pair<std::string, int> want{bytes[2 * i], -(number % 3)};
    const std::string& reply = bytes[2 * i + 1];
    const Form form = form_of(name);
    const Value value = value_of(name);
    const ZelModelitem interface_item = {9, 90, 3};
    const ZelModelitem* item = &interface_item;
    int32_t word = number, seven = 7;
    double dbl = number + 0.25;
    const auto text = exact(number % 2 ? std::u16string(100, u'c') : wide("v" + n));
    const char16_t* text_ptr = text.get();
    // the output's room: a value text's 81 characters and a guard behind them
    alignas(8) char16_t room[82];
    std::memset(room, 0x5a, sizeof room);
    void* out = room;
    // a handle written from the reply, then -2 without the output
    const auto handle_then_refused = [&](void* const* params) {
      EXPECT_EQ(carry(reply, number, params), want);
      int32_t handle = 0;
      std::memcpy(&handle, room, 4);
      EXPECT_EQ(handle, number);
      out = nullptr;
      EXPECT_EQ(carry(reply, number, params), kRefused);
    };
    switch (form) {
      case kAlloc: {
        void* params[] = {&out};
        handle_then_refused(params);
        break;
      }
      case kRelease: {
        void* params[] = {&word};
        EXPECT_EQ(carry(reply, number, params), want);
        break;
      }
      case kItemGet: {
        void* params[] = {&item, &out};
        handle_then_refused(params);
        // a missing item is refused, with or without the output
        item = nullptr;
        EXPECT_EQ(carry(reply, number, params), kRefused);
        out = room;
        EXPECT_EQ(carry(reply, number, params), kRefused);
        break;
      }
      case kItemSet:
      case kItemRefs: {
        const int32_t two[2] = {3, number};
        void* references = xar_alloc(0, sizeof(int32_t), 1);
        xar_append(&references, 2, two);
        void* params[] = {&item, form == kItemRefs ? static_cast<void*>(&references) : &word};
        EXPECT_EQ(carry(reply, number, params), want);
        item = nullptr;
        EXPECT_EQ(carry(reply, number, params), kRefused);
        xar_free(&references);
        break;
      }
      case kDefaultSet: {
        void* params[] = {&seven, &word};
        EXPECT_EQ(carry(reply, number, params), want);
        break;
      }
      case kPropGet: {
        void* params[] = {&seven, &out};
        EXPECT_EQ(carry(reply, number, params), want);
        if (value == kText) {
          EXPECT_EQ(std::u16string(room), wide("r" + n));
          // the whole buffer is copied: zeros up to its end, the guard kept
          for (size_t k = 1 + n.size(); k < 81; ++k) EXPECT_EQ(room[k], 0) << k;
          EXPECT_EQ(room[81], 0x5a5a);
        } else if (value == kDouble) {
          double got = 0;
          std::memcpy(&got, room, 8);
          EXPECT_EQ(got, number + 0.75);
          EXPECT_EQ(room[4], 0x5a5a);
        } else {
          int32_t got = 0;
          std::memcpy(&got, room, 4);
          EXPECT_EQ(got, -number);
          EXPECT_EQ(room[2], 0x5a5a);
        }
        out = nullptr;
        EXPECT_EQ(carry(reply, number, params), kRefused);
        break;
      }
      case kPropSet: {
        void* params[] = {&seven, value == kText ? static_cast<void*>(&text_ptr)
                                  : value == kDouble ? static_cast<void*>(&dbl)
                                                     : &word};
        EXPECT_EQ(carry(reply, number, params), want);
        if (value != kText) break;
        text_ptr = nullptr;
        EXPECT_EQ(carry(reply, number, params), kRefused);
        break;
      }
    }
  }
}

// The same property as a double and as a value text travels in two
// different records; a failed call writes no output.
TEST(InterfaceRows, DoubleAndTextOfOneProperty) {
  const std::vector<std::string> bytes = scripted::oracle(
      {{"handle, double", "[5, 2.5]"}, {"handle, wtext[81]", R"([5, "2.5 mm"])"}, {"status", "[0]"}});
  EXPECT_EQ(scripted::carry(bytes[2], [] { return ZelStrncontactinterfacedataSeparationdistanceSet_clnt(5, 2.5); }),
            std::make_pair(bytes[0], 0));
  EXPECT_EQ(scripted::carry(bytes[2], [] { return ZelStrncontactinterfacedataSeparationdistanceExprSet_clnt(5, u"2.5 mm"); }),
            std::make_pair(bytes[1], 0));
  EXPECT_NE(bytes[0], bytes[1]);
  double distance = -1;
  EXPECT_EQ(scripted::carry("-", [&] { return ZelStrncontactinterfacedataSeparationdistanceGet_clnt(5, &distance); }).second,
            ZEL_TK_COMM_ERROR);
  EXPECT_EQ(distance, -1);
}

}  // namespace interfacerows
