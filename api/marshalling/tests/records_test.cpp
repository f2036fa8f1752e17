// The shared records against the oracle: each case fills a record, encodes
// it (the oracle's bytes are the judge), decodes the oracle's bytes into an
// empty record, encodes that again and releases it.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coreservices/runmode.h"
#include "ctwcfun/services.h"
#include "marshal_support.h"
#include "rtlcore/xar.h"
#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_records.h"

using namespace martest;

namespace {

using Fill = void (*)(void* record);

struct RecordCase {
  const char* routine;  // the oracle's record, and the routine under test
  zel_xdr_proc run;
  Fill fill;
  std::string values;
  int release;
  bool free_filled;  // the filled record owns memory of the memory manager
};

#define ZEL_ROUTINE(fn, T) [](XDR* x, void* r) { return fn(x, static_cast<T*>(r)); }

template <typename T>
T& as(void* r) {
  return *static_cast<T*>(r);
}

void put(char16_t* buffer, const char16_t* text) { std::memcpy(buffer, text, 2 * (std::char_traits<char16_t>::length(text) + 1)); }

std::string json_run(char c, int n) { return "\"" + std::string(static_cast<size_t>(n), c) + "\""; }

constexpr int kOldWide = 252002190;      // names as 16-byte units
constexpr int kChunked = 282006280;      // fixed wide text as narrow chunks
constexpr int kNarrowCounted = 282006341;
constexpr int kOldPath = 240000000;      // paths one unit at a time

std::vector<RecordCase> record_cases() {
  std::vector<RecordCase> cases = {
      {"xdr_ZelPoint", ZEL_ROUTINE(xdr_ZelPoint, double),
       [](void* r) {
         double* p = static_cast<double*>(r);
         p[0] = 1.5, p[1] = -2.0, p[2] = 3.0;
       },
       "[[1.5, -2.0, 3.0]]", kNewest, false},
      {"xdr_ZelPointSet4", [](XDR* x, void* r) { return xdr_ZelPointSet4(x, static_cast<double(*)[3]>(r)); },
       [](void* r) {
         double* p = static_cast<double*>(r);
         for (int i = 0; i < 12; ++i) p[i] = i + 0.5;
       },
       "[[0.5,1.5,2.5],[3.5,4.5,5.5],[6.5,7.5,8.5],[9.5,10.5,11.5]]", kNewest, false},
      {"xdr_ZelText40", ZEL_ROUTINE(xdr_ZelText40, char16_t),
       [](void* r) { put(static_cast<char16_t*>(r), u"forty"); }, "[\"forty\"]", kNewest, false},
      {"xdr_ZelText40", ZEL_ROUTINE(xdr_ZelText40, char16_t),
       [](void* r) { put(static_cast<char16_t*>(r), u"forty"); }, "[\"forty\"]", kOldWide, false},
      {"xdr_ZelText256", ZEL_ROUTINE(xdr_ZelText256, char16_t),
       [](void* r) { put(static_cast<char16_t*>(r), u"long text"); }, "[\"long text\"]", kNewest,
       false},
      {"xdr_ZelCharLine81", ZEL_ROUTINE(xdr_ZelCharLine81, char),
       [](void* r) { std::strcpy(static_cast<char*>(r), "line"); }, "[\"line\"]", kNewest, false},
      {"xdr_ZelHandlePair", ZEL_ROUTINE(xdr_ZelHandlePair, uint32_t),
       [](void* r) {
         static_cast<uint32_t*>(r)[0] = 7;
         static_cast<uint32_t*>(r)[1] = 0xFFFFFFFF;
       },
       "[7, 4294967295]", kNewest, false},
      {"xdr_ZelModelitemArg", ZEL_ROUTINE(xdr_ZelModelitemArg, ZelModelitem),
       [](void* r) { as<ZelModelitem>(r) = {3, 17, 16}; }, "[[3, 17, 16]]", kNewest, false},
      {"xdr_ZelWideTextArg", ZEL_ROUTINE(xdr_ZelWideTextArg, char16_t),
       [](void* r) { put(static_cast<char16_t*>(r), u"wide"); }, "[\"wide\"]", kNewest, false},
      {"xdr_ZelWideTextArg", ZEL_ROUTINE(xdr_ZelWideTextArg, char16_t),
       [](void* r) { put(static_cast<char16_t*>(r), u"wide"); }, "[\"wide\"]", kChunked, false},
      {"xdr_ZelTypedInt", ZEL_ROUTINE(xdr_ZelTypedInt, ZelTypedInt),
       [](void* r) { as<ZelTypedInt>(r) = {5, -9}; }, "[5, -9]", kNewest, false},
      {"xdr_ZelTypedHandle", ZEL_ROUTINE(xdr_ZelTypedHandle, ZelTypedHandle),
       [](void* r) { as<ZelTypedHandle>(r) = {0xCAFE, 4}; }, "[4, 51966]", kNewest, false},
      {"xdr_ZelStringPair", ZEL_ROUTINE(xdr_ZelStringPair, ZelStringPair),
       [](void* r) { as<ZelStringPair>(r) = {const_cast<char16_t*>(u"one"), nullptr}; },
       "[\"one\", null]", kNewest, false},
      {"xdr_ZelStringPairInt", ZEL_ROUTINE(xdr_ZelStringPairInt, ZelStringPairInt),
       [](void* r) {
         as<ZelStringPairInt>(r) = {const_cast<char16_t*>(u"a"), const_cast<char16_t*>(u"bc"), 12};
       },
       "[\"a\", \"bc\", 12]", 282006390, false},
      {"xdr_ZelEnumUlong", ZEL_ROUTINE(xdr_ZelEnumUlong, ZelEnumUlong),
       [](void* r) { as<ZelEnumUlong>(r) = {2, 0x80000000u}; }, "[2, 2147483648]", kNewest, false},
      {"xdr_ZelTool", ZEL_ROUTINE(xdr_ZelTool, ZelTool),
       [](void* r) {
         put(as<ZelTool>(r).name, u"drill");
         as<ZelTool>(r).owner = 16;
       },
       "[\"drill\", 16]", kNewest, false},
      {"xdr_ZelAsmcomppath", ZEL_ROUTINE(xdr_ZelAsmcomppath, ZelAsmcomppath),
       [](void* r) {
         auto& p = as<ZelAsmcomppath>(r);
         p.owner = 9;
         p.table_num = 3;
         p.comp_id_table[0] = 1, p.comp_id_table[1] = 2, p.comp_id_table[2] = 3;
         p.comp_id_table[24] = 99;  // past the length, still sent
       },
       "[[9, 3, [1,2,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,99]]]", kNewest, false},
      {"xdr_ZelExtobjClass", ZEL_ROUTINE(xdr_ZelExtobjClass, ZelExtobjClass),
       [](void* r) {
         put(as<ZelExtobjClass>(r).name, u"cls");
         as<ZelExtobjClass>(r).type = 4;
       },
       "[\"cls\", 4]", kNewest, false},
      {"xdr_ZelExtdataClass", ZEL_ROUTINE(xdr_ZelExtdataClass, ZelExtdataClass),
       [](void* r) {
         as<ZelExtdataClass>(r).owner = 5;
         put(as<ZelExtdataClass>(r).name, u"data");
       },
       "[5, \"data\"]", kOldWide, false},
      {"xdr_ZelFeatureErrors", ZEL_ROUTINE(xdr_ZelFeatureErrors, ZelFeatureErrors),
       [](void* r) {
         auto& e = as<ZelFeatureErrors>(r);
         e.count = 2;
         e.items = static_cast<ZelFeatureError*>(xar_alloc(2, sizeof(ZelFeatureError), 1));
         e.items[0] = {1, 2, 3};
         e.items[1] = {4, 5, 6};
       },
       "[2, [[1,2,3],[4,5,6]]]", kNewest, true},
      {"xdr_ZelFeatureErrors", ZEL_ROUTINE(xdr_ZelFeatureErrors, ZelFeatureErrors),
       [](void*) {}, "[0, null]", kNewest, false},
      {"xdr_ZelFaminstance", ZEL_ROUTINE(xdr_ZelFaminstance, ZelFaminstance),
       [](void* r) {
         put(as<ZelFaminstance>(r).name, u"inst");
         as<ZelFaminstance>(r).owner = {2, 5, 6};
       },
       "[\"inst\", [2, 5, 6]]", kNewest, false},
      {"xdr_ZelLayer", ZEL_ROUTINE(xdr_ZelLayer, ZelLayer),
       [](void* r) {
         as<ZelLayer>(r).owner = 3;
         put(as<ZelLayer>(r).name, u"layer");
       },
       "[3, \"layer\"]", kNewest, false},
      {"xdr_ZelFamtableItem", ZEL_ROUTINE(xdr_ZelFamtableItem, ZelFamtableItem),
       [](void* r) {
         auto& i = as<ZelFamtableItem>(r);
         i.type = 1;
         put(i.name, u"col");
         i.owner = 8;
       },
       "[1, \"col\", 8]", kOldWide, false},
      {"xdr_ZelPattern", ZEL_ROUTINE(xdr_ZelPattern, ZelPattern),
       [](void* r) { as<ZelPattern>(r) = {2, 3, 4}; }, "[2, 3, 4]", kNewest, false},
      {"xdr_ZelPatternLeader", ZEL_ROUTINE(xdr_ZelPatternLeader, ZelPattern),
       [](void* r) { as<ZelPattern>(r) = {7, 0, 1}; }, "[7, 0, 1]", kNewest, false},
      {"xdr_ZelDgmNode", ZEL_ROUTINE(xdr_ZelDgmNode, ZelDgmNode),
       [](void* r) {
         as<ZelDgmNode>(r).item = {1, 2, 3};
         put(as<ZelDgmNode>(r).text, u"node");
       },
       "[[1, 2, 3], \"node\"]", kOldPath, false},
      {"xdr_ZelDtlsymgroup", ZEL_ROUTINE(xdr_ZelDtlsymgroup, ZelDtlsymgroup),
       [](void* r) { as<ZelDtlsymgroup>(r) = {{1, 2, 3}, 9}; }, "[[1, 2, 3], 9]", kNewest, false},
      {"xdr_ZelRGB", ZEL_ROUTINE(xdr_ZelRGB, double),
       [](void* r) {
         double* c = static_cast<double*>(r);
         c[0] = 0.25, c[1] = 0.5, c[2] = 1.0;
       },
       "[0.25, 0.5, 1.0]", kNewest, false},
      {"xdr_ZelParamPair", ZEL_ROUTINE(xdr_ZelParamPair, double),
       [](void* r) {
         static_cast<double*>(r)[0] = -1e300;
         static_cast<double*>(r)[1] = 2.0;
       },
       "[-1e300, 2.0]", kNewest, false},
      {"xdr_ZelIntPair", ZEL_ROUTINE(xdr_ZelIntPair, int32_t),
       [](void* r) {
         static_cast<int32_t*>(r)[0] = -2147483647 - 1;
         static_cast<int32_t*>(r)[1] = 1;
       },
       "[-2147483648, 1]", kNewest, false},
      {"xdr_ZelPathWhole", ZEL_ROUTINE(xdr_ZelPathWhole, char16_t),
       [](void* r) { put(static_cast<char16_t*>(r), u"whole"); }, "[\"whole\"]", kNewest, false},
      {"xdr_ZelPathAlloc", ZEL_ROUTINE(xdr_ZelPathAlloc, char16_t*),
       [](void* r) { as<char16_t*>(r) = const_cast<char16_t*>(u"alloc"); }, "[\"alloc\"]",
       kNewest, false},
      // 300 characters in the caller's buffer: 259 of them travel.
      {"xdr_ZelPathTrunc", ZEL_ROUTINE(xdr_ZelPathTrunc, char16_t),
       [](void* r) {
         auto* p = static_cast<char16_t*>(r);
         for (int i = 0; i < 300; ++i) p[i] = u'p';
       },
       "[" + json_run('p', 259) + "]", kNewest, false},
  };
  // Unions through each arm.
  cases.insert(cases.end(), {
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue),
       [](void* r) { as<ZelParamvalue>(r) = {50, {.d_val = 0.75}}; }, "[[50, 0.75]]", kNewest, false},
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue),
       [](void* r) {
         as<ZelParamvalue>(r).type = 51;
         put(as<ZelParamvalue>(r).value.s_val, u"text");
       },
       "[[51, \"text\"]]", kOldPath, false},
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue),
       [](void* r) { as<ZelParamvalue>(r) = {52, {.i_val = -4}}; }, "[[52, -4]]", kNewest, false},
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue),
       [](void* r) { as<ZelParamvalue>(r) = {53, {.short_val = -300}}; }, "[[53, -300]]", kNewest,
       false},
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue),
       [](void* r) { as<ZelParamvalue>(r) = {54, {.i_val = 1}}; }, "[[54, 1]]", kNewest, false},
      {"xdr_ZelParameter", ZEL_ROUTINE(xdr_ZelParameter, ZelParameter),
       [](void* r) {
         auto& p = as<ZelParameter>(r);
         p.type = 3;
         put(p.name, u"d0");
         p.owner.type = 1;
         p.owner.who.item = {2, 40, 7};
       },
       "[3, \"d0\", [1, [2, 40, 7]]]", kNewest, false},
      {"xdr_ZelParameter", ZEL_ROUTINE(xdr_ZelParameter, ZelParameter),
       [](void* r) {
         auto& p = as<ZelParameter>(r);
         p.type = 1;
         put(p.name, u"len");
         p.owner.who.handle = 12;
       },
       "[1, \"len\", [0, 12]]", kOldWide, false},
      {"xdr_ZelElempathItem", ZEL_ROUTINE(xdr_ZelElempathItem, ZelElempathItem),
       [](void* r) { as<ZelElempathItem>(r) = {2, 77}; }, "[[2, 77]]", kNewest, false},
      {"xdr_ZelLayerItem", ZEL_ROUTINE(xdr_ZelLayerItem, ZelLayerItem),
       [](void* r) {
         auto& l = as<ZelLayerItem>(r);
         l = {4, 5, {}};
         l.owner.type = 1;
         l.owner.who.path.owner = 8;
         l.owner.who.path.table_num = 1;
         l.owner.who.path.comp_id_table[0] = 31;
       },
       "[4, 5, [1, [8, 1, [31,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]]]", kNewest,
       false},
      {"xdr_ZelLayerItem", ZEL_ROUTINE(xdr_ZelLayerItem, ZelLayerItem),
       [](void* r) {
         as<ZelLayerItem>(r) = {4, 6, {}};
         as<ZelLayerItem>(r).owner.who.handle = 3;
       },
       "[4, 6, [0, 3]]", kNewest, false},
      {"xdr_ZelColor", ZEL_ROUTINE(xdr_ZelColor, ZelColor),
       [](void* r) { as<ZelColor>(r) = {0, {}}; }, "[[0]]", kNewest, false},
      {"xdr_ZelColor", ZEL_ROUTINE(xdr_ZelColor, ZelColor),
       [](void* r) { as<ZelColor>(r) = {1, {.index = 9}}; }, "[[1, 9]]", kNewest, false},
      {"xdr_ZelColor", ZEL_ROUTINE(xdr_ZelColor, ZelColor),
       [](void* r) { as<ZelColor>(r) = {2, {.rgb = {0.5, 0.25, 1.0}}}; },
       "[[2, [0.5, 0.25, 1.0]]]", kNewest, false},
      {"xdr_ZelAnnotationReference", ZEL_ROUTINE(xdr_ZelAnnotationReference, ZelAnnotationReference),
       [](void* r) { as<ZelAnnotationReference>(r) = {2, 0xABCD}; }, "[[2, 43981]]", kNewest, false},
      {"xdr_ZelGtolsetdatumValue", ZEL_ROUTINE(xdr_ZelGtolsetdatumValue, ZelGtolsetdatumValue),
       [](void* r) { as<ZelGtolsetdatumValue>(r) = {1, {.item = {1, 2, 3}}}; }, "[[1, [1, 2, 3]]]",
       kNewest, false},
      {"xdr_ZelGtolsetdatumValue", ZEL_ROUTINE(xdr_ZelGtolsetdatumValue, ZelGtolsetdatumValue),
       [](void* r) { as<ZelGtolsetdatumValue>(r) = {2, {.handle = 5}}; }, "[[2, 5]]", kNewest, false},
      {"xdr_ZelGtolsetdatumValue", ZEL_ROUTINE(xdr_ZelGtolsetdatumValue, ZelGtolsetdatumValue),
       [](void* r) { as<ZelGtolsetdatumValue>(r) = {3, {}}; }, "[[3]]", kNewest, false},
  });
  // Owner and name records in each layout of their name.
  for (int release : {kNewest, kOldPath}) {
    for (auto [routine, run] : {std::pair{"xdr_ZelMaterial", zel_xdr_proc(ZEL_ROUTINE(xdr_ZelMaterial, ZelNamedOwner))},
                                {"xdr_ZelSpool", ZEL_ROUTINE(xdr_ZelSpool, ZelNamedOwner)},
                                {"xdr_ZelLnstk", ZEL_ROUTINE(xdr_ZelLnstk, ZelNamedOwner)}}) {
      cases.push_back({routine, run,
                       [](void* r) {
                         put(as<ZelNamedOwner>(r).name, u"steel");
                         as<ZelNamedOwner>(r).owner = 4;
                       },
                       "[\"steel\", 4]", release, false});
    }
  }
  for (int release : {kNewest, kChunked}) {
    cases.push_back({"xdr_ZelXsec", ZEL_ROUTINE(xdr_ZelXsec, ZelNamedOwner),
                     [](void* r) {
                       put(as<ZelNamedOwner>(r).name, u"xs");
                       as<ZelNamedOwner>(r).owner = 6;
                     },
                     "[\"xs\", 6]", release, false});
    for (auto [routine, run] : {std::pair{"xdr_ZelUnit", zel_xdr_proc(ZEL_ROUTINE(xdr_ZelUnit, ZelOwnerName))},
                                {"xdr_ZelUnitsystem", ZEL_ROUTINE(xdr_ZelUnitsystem, ZelOwnerName)}}) {
      cases.push_back({routine, run,
                       [](void* r) {
                         as<ZelOwnerName>(r).owner = 6;
                         put(as<ZelOwnerName>(r).name, u"mm");
                       },
                       "[6, \"mm\"]", release, false});
    }
  }
  // Narrow fixed names on each side of their gate.
  for (int release : {kNewest, kNarrowCounted, kNarrowCounted - 1, 200000000}) {
    cases.push_back({"xdr_ZelAppName", ZEL_ROUTINE(xdr_ZelAppName, char),
                     [](void* r) { std::strcpy(static_cast<char*>(r), "app"); }, "[\"app\"]",
                     release, false});
    cases.push_back({"xdr_ZelText32", ZEL_ROUTINE(xdr_ZelText32, char),
                     [](void* r) { std::strcpy(static_cast<char*>(r), "thirty-one characters at most"); },
                     "[\"thirty-one characters at most\"]", release, false});
    cases.push_back({"xdr_ZelLine81", ZEL_ROUTINE(xdr_ZelLine81, char),
                     [](void* r) { std::strcpy(static_cast<char*>(r), "a line"); }, "[\"a line\"]",
                     release, false});
    cases.push_back({"xdr_ZelFeatref", ZEL_ROUTINE(xdr_ZelFeatref, ZelFeatref),
                     [](void* r) {
                       auto& f = as<ZelFeatref>(r);
                       f.item = {1, 2, 3};
                       std::strcpy(f.text, "ref");
                       f.id = 7;
                     },
                     "[[1, 2, 3], \"ref\", 7]", release, false});
  }
  return cases;
}

struct alignas(16) Storage {
  unsigned char bytes[1024];
};

TEST(SharedRecords, AgreeWithTheOracleAndReadBack) {
  bind_registered_release();
  std::vector<RecordCase> cases = record_cases();
  std::vector<OracleRequest> requests;
  for (const auto& c : cases) requests.push_back({c.routine, c.values, c.release});
  std::vector<std::string> expected = oracle_bytes(requests);

  for (size_t i = 0; i < cases.size(); ++i) {
    const RecordCase& c = cases[i];
    SCOPED_TRACE(std::string(c.routine) + " at " + std::to_string(c.release));
    ASSERT_EQ(expected[i].rfind("ERR", 0), std::string::npos) << expected[i];
    Release release(c.release);

    Storage filled{};
    c.fill(filled.bytes);
    Storage before = filled;
    {
      Encoder enc;
      ASSERT_EQ(c.run(&enc.xdr, filled.bytes), 1);
      EXPECT_EQ(enc.bytes(), expected[i]);
    }
    // Encoding leaves the caller's record as it was.
    EXPECT_EQ(std::memcmp(&before, &filled, sizeof filled), 0);
    if (c.free_filled) {
      Freer freer;
      EXPECT_EQ(c.run(&freer.xdr, filled.bytes), 1);
    }

    Storage back{};
    {
      Decoder dec(expected[i]);
      ASSERT_EQ(c.run(&dec.xdr, back.bytes), 1);
      EXPECT_EQ(dec.read(), unhex(expected[i]).size());
    }
    {
      Encoder again;
      EXPECT_EQ(c.run(&again.xdr, back.bytes), 1);
      EXPECT_EQ(again.bytes(), expected[i]);
    }
    Freer freer;
    EXPECT_EQ(c.run(&freer.xdr, back.bytes), 1);
  }
}

std::string g_messages;

int capture_message(const char* format, va_list args) {
  char text[256];
  int n = std::vsnprintf(text, sizeof text, format, args);
  g_messages += text;
  return n;
}

// Message output into g_messages, and a run mode, while it lives.
class MessageCapture {
 public:
  explicit MessageCapture(int run_mode) : saved_(ctw_services_get()) {
    ctw_services capture{};
    capture.message_vprintf = capture_message;
    ctw_services_set(&capture);
    set_run_mode(run_mode);
    g_messages.clear();
  }
  ~MessageCapture() {
    set_run_mode(0);
    ctw_services_set(nullptr);
    ctw_services_set(&saved_);
  }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

 private:
  ctw_services saved_;
};

struct UnknownType {
  const char* routine;
  zel_xdr_proc run;
  int32_t type;
  int run_mode;
  int result;
  const char* message;
};

TEST(SharedRecords, UnknownTypesFollowEachRoutinesRule) {
  const UnknownType cases[] = {
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue), 49, 0, 1,
       "xdr_ZelParamvalue: Unknown entity type 49\n"},
      {"xdr_ZelParamvalue", ZEL_ROUTINE(xdr_ZelParamvalue, ZelParamvalue), 55, 1, 1,
       "xdr_ZelParamvalue: Unknown entity type 55\n"},
      {"xdr_ZelParamowner", ZEL_ROUTINE(xdr_ZelParamowner, ZelParamowner), 5, 0, 1, ""},
      {"xdr_ZelParamowner", ZEL_ROUTINE(xdr_ZelParamowner, ZelParamowner), 5, 1, 1,
       "Unknown type 5 in xdr_ZelParamowner\n"},
      {"xdr_ZelElempathItem", ZEL_ROUTINE(xdr_ZelElempathItem, ZelElempathItem), 3, 0, 1, ""},
      {"xdr_ZelElempathItem", ZEL_ROUTINE(xdr_ZelElempathItem, ZelElempathItem), 0, 2, 1,
       "xdr_ZelElempathItem: unknown type 0\n"},
      {"xdr_ZelLayerItemOwner", ZEL_ROUTINE(xdr_ZelLayerItemOwner, ZelLayerItemOwner), 2, 0, 0, ""},
      {"xdr_ZelLayerItemOwner", ZEL_ROUTINE(xdr_ZelLayerItemOwner, ZelLayerItemOwner), -1, 1, 0,
       "xdr_ZelLayerItemOwner: unknown type -1\n"},
      {"xdr_ZelColor", ZEL_ROUTINE(xdr_ZelColor, ZelColor), 3, 0, 0, ""},
      {"xdr_ZelColor", ZEL_ROUTINE(xdr_ZelColor, ZelColor), 3, 1, 0,
       "xdr_ZelColor: Unknown entity type 3\n"},
      {"xdr_ZelAnnotationReference",
       ZEL_ROUTINE(xdr_ZelAnnotationReference, ZelAnnotationReference), 3, 1, 0, ""},
      {"xdr_ZelGtolsetdatumValue", ZEL_ROUTINE(xdr_ZelGtolsetdatumValue, ZelGtolsetdatumValue),
       4, 1, 0, ""},
  };
  for (const UnknownType& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + " type " + std::to_string(c.type) + " run mode " +
                 std::to_string(c.run_mode));
    Storage record{};
    std::memcpy(record.bytes, &c.type, sizeof c.type);
    std::string type_word;
    {
      MessageCapture capture(c.run_mode);
      Encoder enc;
      EXPECT_EQ(c.run(&enc.xdr, record.bytes), c.result);
      EXPECT_EQ(g_messages, c.message);
      type_word = enc.bytes().substr(0, 8);
      // A type that passes travels alone.
      if (c.result == 1) {
        EXPECT_EQ(enc.bytes().size(), 8u);
      }
    }
    {
      MessageCapture capture(c.run_mode);
      Decoder dec(type_word + "00000001");
      Storage back{};
      EXPECT_EQ(c.run(&dec.xdr, back.bytes), c.result);
      EXPECT_EQ(g_messages, c.message);
      if (c.result == 1) {
        EXPECT_EQ(dec.read(), 4u);
      }
      // Releasing reports nothing.
      g_messages.clear();
      Freer freer;
      EXPECT_EQ(c.run(&freer.xdr, record.bytes), c.result);
      EXPECT_EQ(g_messages, "");
    }
  }
}

TEST(SharedRecords, FeatureErrorsRefuseCountsThatDisagree) {
  bind_registered_release();
  const std::string item = "000000010000000200000003";
  struct Wire {
    const char* what;
    std::string hex;
  };
  const Wire wires[] = {
      {"second count larger", "00000001" "00000002" + item + item},
      {"second count smaller", "00000002" "00000001" + item},
      {"no array after a count", "00000002" "ffffffff"},
      {"count past the array limit", "00000001" "7fffffff"},
  };
  for (const Wire& w : wires) {
    SCOPED_TRACE(w.what);
    Decoder dec(w.hex);
    ZelFeatureErrors errors{};
    EXPECT_EQ(xdr_ZelFeatureErrors(&dec.xdr, &errors), 0);
    Freer freer;
    EXPECT_EQ(xdr_ZelFeatureErrors(&freer.xdr, &errors), 1);
  }
  // A sender whose array holds fewer items than its count sends nothing past it.
  ZelFeatureErrors short_array{3, static_cast<ZelFeatureError*>(xar_alloc(1, sizeof(ZelFeatureError), 1))};
  {
    Encoder enc;
    EXPECT_EQ(xdr_ZelFeatureErrors(&enc.xdr, &short_array), 0);
  }
  void* items = short_array.items;
  xar_free(&items);
}

TEST(SharedRecords, PathModesKeepTheBufferAndRefuseOthers) {
  std::u16string path(300, u'q');
  path.resize(320);
  Encoder enc;
  ASSERT_EQ(xdr_ZelVarPathText(&enc.xdr, path.data(), -1), 1);
  EXPECT_EQ(path[259], u'q');
  EXPECT_EQ(path.find(u'\0'), 300u);
  EXPECT_EQ(xdr_ZelVarPathText(&enc.xdr, path.data(), 2), 0);
  EXPECT_EQ(xdr_ZelVarPathText(&enc.xdr, path.data(), -2), 0);
}

}  // namespace
