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
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_geometry.h"
#include "zelmarshal/zel_xdr_older.h"
#include "zelmarshal/zel_xdr_records.h"

using namespace martest;

namespace {

using Fill = void (*)(void* record);

// One filled record: routine and values tell the oracle what to encode, run is the local routine
// that has to produce the same bytes, and fill writes the data into zeroed storage. fill and
// values are two descriptions of one record and have to be changed together.
struct RecordCase {
  const char* routine;  // the oracle's record, and the routine under test
  zel_xdr_proc run;
  Fill fill;
  std::string values;
  // Set while the row runs and sent to the oracle with it, so both take the layout of the same
  // release. Rows that repeat a record at another release usually keep the values, and the change
  // of layout then shows in the bytes.
  int release;
  // Set on the rows whose fill calls getmem, getmem_null, xar_alloc or har_alloc. Where the
  // pointers lead to literals or static objects it stays false, because the free pass would hand
  // that memory to the memory manager.
  bool free_filled;  // the filled record owns memory of the memory manager
};

// Turns a typed routine into a zel_xdr_proc: a lambda without captures converts to a plain
// function pointer. The cast back to T is unchecked, so T has to be the type that fn takes.
// Routines with further arguments, or with a pointer to rows of three doubles, are wrapped by hand
// in the tables.
#define ZEL_ROUTINE(fn, T) [](XDR* x, void* r) { return fn(x, static_cast<T*>(r)); }

// Reads the start of the storage as a T. Nothing checks the choice, so fill, run and the notation
// in values have to agree on it.
template <typename T>
T& as(void* r) {
  return *static_cast<T*>(r);
}

// Copies the text with its terminator, 2 bytes a unit, and leaves the rest of the buffer as it
// was. There is no bound, so the text must be shorter than the field.
void put(char16_t* buffer, const char16_t* text) { std::memcpy(buffer, text, 2 * (std::char_traits<char16_t>::length(text) + 1)); }

// [from, from + step, ...] of n numbers.
std::string json_list(int from, int n, int step) {
  // The step may be 0 or negative: json_list(5, 25, 0) is twenty-five fives, json_list(0, 27, -1)
  // runs from 0 to -26, and n = 0 gives an empty list.
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + std::to_string(from + i * step);
  return out + "]";
}

// A quoted text of n equal characters, for lengths too long to spell out, such as the 259 that
// travel of a 300-character path.
std::string json_run(char c, int n) { return "\"" + std::string(static_cast<size_t>(n), c) + "\""; }

constexpr int kOldWide = 252002190;      // names as 16-byte units
constexpr int kChunked = 282006280;      // fixed wide text as narrow chunks
// The first release on the newer side of the gate for narrow fixed names; the tables also run
// kNarrowCounted - 1, the last one on the older side.
constexpr int kNarrowCounted = 282006341;
constexpr int kOldPath = 240000000;      // paths one unit at a time

// A surface's fields before and after its shape.
void surface_head(void* r, int type) {
  // Writes the values that surface_json spells out: orientation 1, upper bounds of 1 and the
  // handles 1 to 4. The lower bounds, the marks, the shape and the list are left as they are, so
  // the storage has to be zero for the two to match. A change here needs the same change there.
  auto& s = as<ZelSurfaceData>(r);
  s.type = type;
  s.orientation = 1;
  s.uv_max[0] = s.uv_max[1] = 1;
  s.xyz_max[0] = s.xyz_max[1] = s.xyz_max[2] = 1;
  s.handles[0] = 1, s.handles[1] = 2, s.handles[2] = 3, s.handles[3] = 4;
}

void unit_frame(ZelFrame f) {
  // Row 0 stays the origin and rows 1 to 3 become the unit axes, the rows that kFrame spells out.
  // An array parameter is a pointer, so the writes land in the caller's frame, which has to be
  // zero beforehand.
  f[1][0] = f[2][1] = f[3][2] = 1;
}

// Four rows without a bracket around them: surfaces and the named item of type 176 take them as
// separate values, while the named item of type 25 adds the outer bracket itself.
constexpr const char* kFrame = "[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]";

// Builds the notation of what surface_head fills in. The outer bracket is the argument list and
// the inner one the record; an empty shape leaves out its place and the comma after it. The
// default list, 0 and null, is the count and the absent list. Type 47 without a shape gives 47, 1,
// the four bounds, four zero marks, the handles 1 to 4, 0 and null.
std::string surface_json(int type, const std::string& shape, const std::string& list = "0, null") {
  return "[[" + std::to_string(type) + ", 1, [0, 0], [1, 1], [0, 0, 0], [1, 1, 1], " +
         (shape.empty() ? "" : shape + ", ") + "[0, 0, 0, 0], [1, 2, 3, 4], " + list + "]]";
}

double (*xar_points(int count))[3] {
  // 24 bytes is one point of three doubles. Just the first coordinate is written: xar_points(2)
  // has to match [[1, 0, 0], [2, 0, 0]], so the expected texts count on the other coordinates
  // being 0.
  auto* p = static_cast<double(*)[3]>(xar_alloc(count, 24, 1));
  for (int i = 0; i < count; ++i) p[i][0] = i + 1;
  return p;
}

double* xar_doubles(int count) {
  // xar_doubles(3) is 0, 0.5, 1. The array knows its own length, so a record can send a count for
  // it without having a count field.
  auto* d = static_cast<double*>(xar_alloc(count, 8, 1));
  for (int i = 0; i < count; ++i) d[i] = 0.5 * i;
  return d;
}

void fill_selection(ZelSelection& s) {
  // The braces set the first id to 3 and leave the other 24 at 0. kSelection is the same selection
  // in the oracle's notation, so the two have to change together.
  s = {1, 2, {3}, 0.5, 4, {5, 6, 7, 8}, {9, 10, 11}, 12, {1, 2, 3}, {0.25, 0.75}, 2.5, 13, 14};
}

// Built once, before the tests run. The loop starts at 1 because the first id, 3, is already in
// the text: 24 zeros follow it and make 25 ids. The arrays of four and of three numbers after the
// 4 stand without brackets, as the single values 5 to 11.
const std::string kSelection =
    "[1, 2, [3" + [] {
      std::string zeros;
      for (int i = 1; i < 25; ++i) zeros += ", 0";
      return zeros;
    }() + "], 0.5, 4, 5, 6, 7, 8, 9, 10, 11, 12, [1, 2, 3], [0.25, 0.75], 2.5, 13, 14]";

// Builds the table afresh at each call. The oracle's run and the test call it separately and match
// row and answer by index, so the rows have to come out in the same order each time. Objects that
// a fill points to are literals, static locals or allocated blocks, because the record keeps their
// address and is read after the fill has returned.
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
         // The four points are written as twelve doubles in a row, which is how an array of
         // three-double rows lies in memory: the fourth value, 3.5, is the first coordinate of the
         // second point.
         double* p = static_cast<double*>(r);
         for (int i = 0; i < 12; ++i) p[i] = i + 0.5;
       },
       "[[0.5,1.5,2.5],[3.5,4.5,5.5],[6.5,7.5,8.5],[9.5,10.5,11.5]]", kNewest, false},
      {"xdr_ZelPoint3dQuad", [](XDR* x, void* r) { return xdr_ZelPoint3dQuad(x, static_cast<double(*)[3]>(r)); },
       [](void* r) {
         double* p = static_cast<double*>(r);
         for (int i = 0; i < 12; ++i) p[i] = -i - 0.25;
       },
       "[[-0.25,-1.25,-2.25],[-3.25,-4.25,-5.25],[-6.25,-7.25,-8.25],[-9.25,-10.25,-11.25]]", kNewest, false},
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
         // Handles are unsigned in the notation: all bits set reads 4294967295, not -1.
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
         // The length 3 does not bound what travels: the expected list has all 25 places, so the
         // whole table has to be defined, not just the used part.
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
      {"xdr_ZelExtdataSlot", ZEL_ROUTINE(xdr_ZelExtdataSlot, ZelExtdataSlot),
       [](void* r) {
         put(as<ZelExtdataSlot>(r).name, u"slot");
         as<ZelExtdataSlot>(r).id = 9;
       },
       "[null, \"slot\", 9]", kNewest, false},
      {"xdr_ZelExtdataSlot", ZEL_ROUTINE(xdr_ZelExtdataSlot, ZelExtdataSlot),
       [](void* r) {
         auto& s = as<ZelExtdataSlot>(r);
         // The free pass releases this class record through the slot, so it has to come from the
         // memory manager. The row above leaves the pointer null, which travels as an absent
         // class.
         s.owner_class = static_cast<ZelExtdataClass*>(getmem(sizeof(ZelExtdataClass)));
         s.owner_class->owner = 7;
         put(s.owner_class->name, u"cls");
         put(s.name, u"slot");
         s.id = -1;
       },
       "[[7, \"cls\"], \"slot\", -1]", kOldWide, true},
      // no paths: a count of 0, where the import extensions' move sends -1
      {"xdr_ZelExpldMove", ZEL_ROUTINE(xdr_ZelExpldMove, ZelExplodeMove),
       [](void* r) { as<ZelExplodeMove>(r).dir = {1, {{0, 0, 0}, {0, 0, 1}}, 0.5}; },
       "[null, [1, [0, 0, 0], [0, 0, 1], 0.5]]", kNewest, false},
      {"xdr_ZelFeatureErrors", ZEL_ROUTINE(xdr_ZelFeatureErrors, ZelFeatureErrors),
       [](void* r) {
         auto& e = as<ZelFeatureErrors>(r);
         // The count field and the length of the array both have to be 2.
         // FeatureErrorsRefuseCountsThatDisagree shows the record refused where they differ.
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
         // A colour has no struct of its own here: the storage begins with three doubles, and they
         // travel as three separate values without a bracket.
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
         // Written as a difference because 2147483648 alone does not fit an int, so its negative
         // cannot be spelled as one int literal.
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
         // The buffer holds text beyond the limit, so the row shows that the length comes from the
         // limit and not from the terminator. The test also requires the buffer to come through
         // the encoding unchanged.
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
         // The text lives inside the union, so it is copied in after the type is set. The other
         // arms are plain numbers and fit into the initialiser.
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
         // Owner type 1 selects the item. The next row leaves the type at 0, and the same union
         // then holds a handle.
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
         // Type 1 selects the path, which travels with all 25 places although its length is 1.
         // With type 0, in the row below, the union holds a handle instead.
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
  // Typed values, section entities, extension data, rules, cell values.
  cases.insert(cases.end(), {
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {1, {.i_val = -7}}; }, "[[1, -7]]", kNewest, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {2, {.d_val = 2.5}}; }, "[[2, 2.5]]", kNewest, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {6, {.handle = 0xFFFFFFF0u}}; }, "[[6, 4294967280]]",
       kNewest, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {4, {.text = const_cast<char*>("narrow")}}; },
       "[[4, \"narrow\"]]", kNewest, false},
      // At and below the gate the text is a command string.
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {4, {.text = const_cast<char*>("cmd")}}; },
       "[[4, \"cmd\"]]", 252001510, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {4, {.text = const_cast<char*>("dyn")}}; },
       "[[4, \"dyn\"]]", 252001511, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {5, {.wtext = const_cast<char16_t*>(u"w\u00e9")}}; },
       "[[5, \"w\u00e9\"]]", kNewest, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) {
         // Static because the value keeps just a pointer to the matrix, and that is followed after
         // this function has returned.
         static double m[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16.5}};
         as<ZelValueData>(r) = {7, {.matrix = m}};
       },
       "[[7, [[1,2,3,4],[5,6,7,8],[9,10,11,12],[13,14,15,16.5]]]]", kNewest, false},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData),
       [](void* r) { as<ZelValueData>(r) = {8, {.e_val = 3}}; }, "[[8, 3]]", kNewest, false},
      {"xdr_ZelExtdataOpaque(type=1)", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 1, 4); },
       [](void* r) {
         // The routine gets type and size as arguments, and the record is nothing but the pointer.
         // The storage therefore holds the address of static data and not the data itself.
         static int32_t v = -5;
         as<void*>(r) = &v;
       },
       "[-5]", kNewest, false},
      {"xdr_ZelExtdataOpaque(type=2)", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 2, 8); },
       [](void* r) {
         // Type 2 makes the pointer lead to a double, type 1 to an int and type 3 to a wide text.
         // With type 7, further down, the size argument is what tells how many bytes to send: 5.
         static double v = 0.125;
         as<void*>(r) = &v;
       },
       "[0.125]", kNewest, false},
      {"xdr_ZelExtdataOpaque(type=3)", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 3, 0); },
       [](void* r) { as<void*>(r) = const_cast<char16_t*>(u"slot text"); }, "[\"slot text\"]",
       kNewest, false},
      {"xdr_ZelExtdataOpaque(type=3)", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 3, 0); },
       [](void* r) { as<void*>(r) = const_cast<char16_t*>(u"old"); }, "[\"old\"]", kOldPath,
       false},
      {"xdr_ZelExtdataOpaque(type=3)", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 3, 0); },
       [](void*) {}, "[null]", kNewest, false},
      {"xdr_ZelExtdataOpaque(type=7, size=5)", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 7, 5); },
       [](void* r) { as<void*>(r) = const_cast<char*>("\x01\x02\x03\x04\xff"); },
       "[[1, 2, 3, 4, 255]]", kNewest, false},
      {"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       [](void* r) {
         as<ZelRule>(r).type = 1;
         put(as<ZelRule>(r).arm.name, u"rule");
       },
       "[[1, \"rule\"]]", kNewest, false},
      {"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       [](void* r) {
         as<ZelRule>(r).type = 6;
         // The arm follows the rule's type: 1 holds a name, 3 a list of texts, 4 a range of four
         // numbers, 5 an item with two numbers and 6 an item alone. Filling an arm that does not
         // belong to the type would send whatever its bytes mean in the right one.
         as<ZelRule>(r).arm.item = {4, 5, 6};
       },
       "[[6, [4, 5, 6]]]", kNewest, false},
      {"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       [](void* r) {
         auto& rule = as<ZelRule>(r);
         rule.type = 3;
         // The notation has the count 2 although no field is filled with it: it comes from the
         // array. An element is a whole line of ZEL_LINE_CHARS units, 2 bytes a unit, and put
         // fills just its beginning.
         rule.arm.texts = static_cast<char16_t(*)[ZEL_LINE_CHARS]>(xar_alloc(2, ZEL_LINE_CHARS * 2, 1));
         put(rule.arm.texts[0], u"first");
         put(rule.arm.texts[1], u"second");
       },
       "[[3, 2, [\"first\", \"second\"]]]", kNewest, true},
      // No texts: the count alone; decoding gives an empty array.
      {"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       [](void* r) { as<ZelRule>(r).type = 3; }, "[[3, 0]]", kNewest, false},
  });
  // Two neighbouring releases get the same values, so whatever layout each of them takes is left
  // to the oracle's bytes to judge.
  for (int release : {292008041, 292008040}) {
    cases.push_back({"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
                     [](void* r) {
                       auto& rule = as<ZelRule>(r);
                       rule.type = 4;
                       rule.arm.range = {1, 2, 0.5, 3};
                     },
                     "[[4, 1, 2, 0.5, 3]]", release, false});
    cases.push_back({"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
                     [](void* r) {
                       auto& rule = as<ZelRule>(r);
                       rule.type = 5;
                       rule.arm.at = {{1, 2, 3}, 4.5, 1};
                     },
                     "[[5, [1, 2, 3], 4.5, 1]]", release, false});
  }
  for (int type : {0, 1}) {
    // The type cannot be captured, since a lambda with captures does not convert to a function
    // pointer; hence one body for each type. Fill(...) gives both branches the same type. The two
    // rows hold the same texts and differ in the type word.
    cases.push_back({"xdr_ZelPipingSpecParams", ZEL_ROUTINE(xdr_ZelPipingSpecParams, ZelPipingSpecParams),
                     type == 0 ? Fill([](void* r) {
                       auto& p = as<ZelPipingSpecParams>(r);
                       put(p.names[0], u"pipe"), put(p.names[1], u"size"), put(p.names[2], u"sch");
                       put(p.names[3], u"mat");
                       put(p.extra, u"extra");
                     })
                               : Fill([](void* r) {
                                   auto& p = as<ZelPipingSpecParams>(r);
                                   put(p.names[0], u"pipe"), put(p.names[1], u"size"), put(p.names[2], u"sch");
                                   put(p.names[3], u"mat");
                                   p.type = 1;
                                   put(p.extra, u"extra");
                                 }),
                     "[[\"pipe\", \"size\", \"sch\", \"mat\", " + std::to_string(type) + ", \"extra\"]]",
                     kNewest, false});
  }
  cases.insert(cases.end(), {
      {"xdr_ZelNamedParamvalue", ZEL_ROUTINE(xdr_ZelNamedParamvalue, ZelNamedParamvalue),
       [](void* r) {
         auto& p = as<ZelNamedParamvalue>(r);
         put(p.name, u"gauge");
         // The type is left at 0, which selects this single value. The next row sets it to 1 and
         // hangs an array of named values on the record instead.
         p.value = {50, {.d_val = 1.25}};
       },
       "[[\"gauge\", 0, [50, 1.25]]]", kNewest, false},
      {"xdr_ZelLnstkParam", ZEL_ROUTINE(xdr_ZelLnstkParam, ZelNamedParamvalue),
       [](void* r) {
         auto& p = as<ZelNamedParamvalue>(r);
         put(p.name, u"stock");
         p.type = 1;
         // The array holds its elements in place, each with a name and a value. The second value
         // is a text, but it lies inside the union, so the elements own no further blocks.
         p.values = static_cast<ZelNamedValue*>(xar_alloc(2, sizeof(ZelNamedValue), 1));
         put(p.values[0].name, u"od");
         p.values[0].value = {52, {.i_val = 9}};
         put(p.values[1].name, u"fluid");
         p.values[1].value.type = 51;
         put(p.values[1].value.value.s_val, u"water");
       },
       "[[\"stock\", 1, [[\"od\", [52, 9]], [\"fluid\", [51, \"water\"]]]]]", kNewest, true},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) { as<ZelTKUIValue>(r) = {0, {.i_val = 2}}; }, "[[0, 2]]", kNewest, false},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) { as<ZelTKUIValue>(r) = {2, {.d_val = -0.5}}; }, "[[2, -0.5]]", kNewest, false},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) { as<ZelTKUIValue>(r) = {3, {.text = const_cast<char*>("cell")}}; },
       "[[3, \"cell\"]]", kNewest, false},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) { as<ZelTKUIValue>(r) = {4, {.wtext = const_cast<char16_t*>(u"wide cell")}}; },
       "[[4, \"wide cell\"]]", kNewest, false},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) { as<ZelTKUIValue>(r) = {5, {.handle = 77}}; }, "[[5, 77]]", kNewest, false},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) {
         // Types 6 to 10 take arrays that know their own length, so the record has no count field
         // and the notation shows the list alone. A null array, in the last of these rows, travels
         // as absent.
         auto* ints = static_cast<int32_t*>(xar_alloc(3, 4, 1));
         ints[0] = 1, ints[1] = -2, ints[2] = 3;
         as<ZelTKUIValue>(r) = {6, {.array = ints}};
       },
       "[[6, [1, -2, 3]]]", kNewest, true},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) {
         auto* d = static_cast<double*>(xar_alloc(1, 8, 1));
         d[0] = 6.5;
         as<ZelTKUIValue>(r) = {7, {.array = d}};
       },
       "[[7, [6.5]]]", kNewest, true},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) {
         auto** texts = static_cast<char**>(xar_alloc(2, sizeof(char*), 1));
         // Four bytes hold three characters and the terminator. The text is a block of its own,
         // apart from the array of pointers, and the free pass has to reach both.
         texts[0] = static_cast<char*>(getmem(4));
         std::strcpy(texts[0], "one");
         as<ZelTKUIValue>(r) = {8, {.array = texts}};  // the second slot stays null
       },
       "[[8, [\"one\", null]]]", kNewest, true},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) {
         auto** texts = static_cast<char16_t**>(xar_alloc(1, sizeof(char16_t*), 1));
         // Three units and the terminator, 2 bytes each, make up the 8 bytes.
         texts[0] = static_cast<char16_t*>(getmem(8));
         put(texts[0], u"two");
         as<ZelTKUIValue>(r) = {9, {.array = texts}};
       },
       "[[9, [\"two\"]]]", kNewest, true},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) {
         auto* handles = static_cast<uint32_t*>(xar_alloc(2, 4, 1));
         // The high bit is set to show that handles in an array travel unsigned as well:
         // 0x80000000 reads 2147483648.
         handles[0] = 5, handles[1] = 0x80000000u;
         as<ZelTKUIValue>(r) = {10, {.array = handles}};
       },
       "[[10, [5, 2147483648]]]", kNewest, true},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       [](void* r) { as<ZelTKUIValue>(r) = {6, {.array = nullptr}}; }, "[[6, null]]", kNewest,
       false},
  });
  // Section entities: the type, presence, then the entity with its type again.
  struct Entity {
    // The notation, next to the function that hangs the matching static entity on the record. The
    // loop below adds the routine and the release.
    const char* values;
    Fill fill;
  };
  const Entity entities[] = {
      {"[[1, [1, [0.5, 1.5]]]]", [](void* r) {
         // The record is just a pointer, so the type that travels in front is taken from the
         // entity's own first word. That is why the type shows twice in the notation and once in
         // the initialiser.
         static Zel2dPoint e{1, {0.5, 1.5}};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[3, [3, [1, 2], [3, 4]]]]", [](void* r) {
         static Zel2dLine e{3, {1, 2}, {3, 4}};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[4, [4, [1, 2], 0.5, 1.5, 2.0]]]", [](void* r) {
         static Zel2dArc e{4, {1, 2}, 0.5, 1.5, 2.0};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[10, [10, [1, 2], 3.0]]]", [](void* r) {
         static Zel2dCircle e{10, {1, 2}, 3.0};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      // Three points: 7, presence 1, 7, 3, 3 and six doubles.
      {"[[7, [7, 3, [[1, 2], [3, 4], [5, 6]]]]]", [](void* r) {
         // The count 3 is a field of its own and has to match the rows of points, because a plain
         // C array does not tell its length through a pointer.
         static double points[3][2] = {{1, 2}, {3, 4}, {5, 6}};
         static Zel2dPolyline e{7, 3, points};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[8, [8, 2, 1, [[1, 2]], 0.25, 0.75]]]", [](void* r) {
         static double points[1][2] = {{1, 2}};
         // Of the two numbers after the type, the second, 1, counts the points. The values 0.25
         // and 0.75 come after the point list.
         static Zel2dSpline e{8, 2, 1, points, 0.25, 0.75};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[9, [9, [1, 2], [3, 4], \"note\", \"font\"]]]", [](void* r) {
         static Zel2dText e{9, {1, 2}, {3, 4}, u"note", u"font"};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[11, [11, [1, 2], 42]]]", [](void* r) {
         static Zel2dPointInt e{11, {1, 2}, 42};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[12, [12, [1, 2], 4.0, 2.0]]]", [](void* r) {
         static Zel2dEllipse e{12, {1, 2}, 4.0, 2.0};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[13, [13, [1, 2], [3, 4], [5, 6], 0.5]]]", [](void* r) {
         static Zel2dConic e{13, {{1, 2}, {3, 4}, {5, 6}}, 0.5};
         as<Zel2dEntdef>(r).entity = &e;
       }},
      {"[[14, [14, [7, 8]]]]", [](void* r) {
         // Type 14 has the layout of type 1, a single point, so the same C++ type serves both and
         // just the type word tells them apart.
         static Zel2dPoint e{14, {7, 8}};
         as<Zel2dEntdef>(r).entity = &e;
       }},
  };
  for (const Entity& e : entities) {
    // The entities are static, so these rows own nothing and free_filled is false. The decoded
    // copies are allocated and are released by the test itself.
    cases.push_back({"xdr_Zel2dEntdef", ZEL_ROUTINE(xdr_Zel2dEntdef, Zel2dEntdef), e.fill, e.values,
                     kNewest, false});
  }
  // No entity: -2 and presence 0 where the release knows it.
  for (int release : {kNewest, 242002101, 250000000, 252002091}) {
    // The fill leaves the pointer null, and the notation is -2 with no entity. One release before
    // 242002101 the encoder refuses a null entity, as the end of RefuseWhatCannotBeHeld checks.
    cases.push_back({"xdr_Zel2dEntdef", ZEL_ROUTINE(xdr_Zel2dEntdef, Zel2dEntdef), [](void*) {},
                     "[[-2, null]]", release, false});
  }
  // Curves through each arm: the type, then the arm with the type again.
  cases.insert(cases.end(), {
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) { as<ZelCurve>(r).point = {1, {1, 2, 3}}; }, "[[1, 1, [1, 2, 3]]]", kNewest,
       false},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) { as<ZelCurve>(r).two_points = {8, {1, 2, 3}, {4, 5, 6}}; },
       "[[8, 8, [1, 2, 3], [4, 5, 6]]]", kNewest, false},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) { as<ZelCurve>(r).three_points = {3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0.5, 1.5, 2.5}}; },
       "[[3, 3, [1, 2, 3], [4, 5, 6], [7, 8, 9], 0.5, 1.5, 2.5]]", kNewest, false},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) { as<ZelCurve>(r).vectors_value = {10, {1, 0, 0}, {0, 1, 0}, 2.5}; },
       "[[10, 10, [1, 0, 0], [0, 1, 0], 2.5]]", kNewest, false},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) { as<ZelCurve>(r).vectors_values = {30, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 2, 3, 4}}; },
       "[[30, 30, [1, 0, 0], [0, 1, 0], [0, 0, 1], 1, 2, 3, 4]]", kNewest, false},
      // A null parameter array: its count 0 and an empty array.
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) {
         // The three counts go ahead of the three arrays: 0 for the absent parameters, then 2 and
         // 2 for points and tangents. The field count is 2 all the same, so for the missing array
         // the null pointer overrules it.
         auto& c = as<ZelCurve>(r).param_points;
         c.type = 12;
         c.count = 2;
         c.points = static_cast<double(*)[3]>(xar_alloc(2, 24, 1));
         c.tangents = static_cast<double(*)[3]>(xar_alloc(2, 24, 1));
         c.points[0][0] = 1, c.points[1][2] = 6;
         c.tangents[0][2] = 1, c.tangents[1][1] = 1;
       },
       "[[12, 12, 0, 2, 2, [], [[1, 0, 0], [0, 0, 6]], [[0, 0, 1], [0, 1, 0]]]]", kNewest, true},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) {
         auto& c = as<ZelCurve>(r).nurbs;
         // The last number, 2, is one field but goes out twice, for the weights and for the
         // points: 19, 19, 3, 4, 2, 2, then 4 knots, 2 weights and 2 points. The arrays allocated
         // below must have these lengths.
         c = {19, 3, 4, 2, nullptr, nullptr, nullptr};
         c.knots = static_cast<double*>(xar_alloc(4, 8, 1));
         c.weights = static_cast<double*>(xar_alloc(2, 8, 1));
         c.points = static_cast<double(*)[3]>(xar_alloc(2, 24, 1));
         c.knots[1] = 0.25, c.knots[3] = 1;
         c.weights[0] = c.weights[1] = 1;
         c.points[1][0] = 5;
       },
       "[[19, 19, 3, 4, 2, 2, [0, 0.25, 0, 1], [1, 1], [[0, 0, 0], [5, 0, 0]]]]", kNewest, true},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) {
         auto& c = as<ZelCurve>(r).point_array;
         // The type 40 is the union's first word and goes out again as the arm's own type, which
         // gives the pair 40, 40. The count 1 must agree with the array's own length; the refusal
         // table has streams where the two differ.
         c = {40, 1, static_cast<double(*)[3]>(xar_alloc(1, 24, 1))};
         c.points[0][1] = -1;
       },
       "[[40, 40, 1, [[0, -1, 0]]]]", kNewest, true},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) { as<ZelCurve>(r).point_array = {40, 0, nullptr}; }, "[[40, 40, 0, []]]",
       kNewest, false},
      {"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
       [](void* r) {
         static ZelCurve inner{};
         // The referenced curve is a full union again, so its own pair of types, 1, 1, stands
         // inside the outer 56, 56. It is static because the reference keeps its address.
         inner.point = {1, {7, 8, 9}};
         as<ZelCurve>(r).ref = {56, 12, &inner};
       },
       "[[56, 56, 12, [1, 1, [7, 8, 9]]]]", kNewest, false},
      {"xdr_ZelCurveRef", ZEL_ROUTINE(xdr_ZelCurveRef, ZelCurveRef),
       [](void* r) {
         static ZelCurve inner{};
         // Called by itself, the reference routine writes its type once: 56, 3 and the curve. The
         // doubled 56 in the row above comes from going through the union.
         inner.point_array = {40, 0, nullptr};
         as<ZelCurveRef>(r) = {56, 3, &inner};
       },
       "[56, 3, [40, 40, 0, []]]", kNewest, false},
      {"xdr_ZelCurveOptRef", ZEL_ROUTINE(xdr_ZelCurveOptRef, ZelCurve*),
       [](void* r) {
         // The storage holds the pointer itself, so the routine gets a pointer to a pointer and
         // sends presence and then the curve. The row after this one leaves the pointer null.
         static ZelCurve inner{};
         inner.point = {1, {1, 1, 1}};
         as<ZelCurve*>(r) = &inner;
       },
       "[[1, 1, [1, 1, 1]]]", kNewest, false},
      {"xdr_ZelCurveOptRef", ZEL_ROUTINE(xdr_ZelCurveOptRef, ZelCurve*), [](void*) {}, "[null]",
       kNewest, false},
      {"xdr_ZelVec3", ZEL_ROUTINE(xdr_ZelVec3, double),
       [](void* r) { static_cast<double*>(r)[2] = 3; }, "[[0, 0, 3]]", kNewest, false},
  });
  for (int release : {kNewest, kOldPath}) {
    cases.push_back({"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
                     [](void* r) {
                       // Text and font are fixed buffers inside the curve. Running the row at a
                       // new and at an old release has the oracle judge them in the layout of
                       // each. The four values at the end are sent one by one, and the last is the
                       // 4.
                       auto& c = as<ZelCurve>(r).text;
                       c.type = 6;
                       put(c.text, u"label");
                       c.origin[0] = 1, c.height = 2.5, c.style = 3;
                       put(c.font, u"font");
                       c.values[3] = 4;
                     },
                     "[[6, 6, \"label\", [1, 0, 0], 2.5, 3, \"font\", 0, 0, 0, 4]]", release,
                     false});
  }
  // Lists travel only to the releases that know them; others get the type.
  for (int release : {199813, 199999, 200009842, kNewest}) {
    // Knowing lists is not a single threshold: 199813 and 199999 take them, 200000000 and
    // 200009841 do not, and 200009842 does again. This loop runs releases that take lists, the
    // next one releases that get the type alone.
    cases.push_back({"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
                     [](void* r) {
                       auto& l = as<ZelCurve>(r).list;
                       l.type = 41;
                       // Two entries with a curve each, the second owning a further array. The
                       // free pass has to reach that one through the list. The second orientation
                       // is left alone and shows as 0 in the notation.
                       l.items = static_cast<ZelCurveListItem*>(xar_alloc(2, sizeof(ZelCurveListItem), 1));
                       l.items[0].curve.point = {1, {1, 2, 3}};
                       l.items[0].orientation = 1;
                       l.items[1].curve.point_array = {40, 1, static_cast<double(*)[3]>(xar_alloc(1, 24, 1))};
                       l.items[1].curve.point_array.points[0][0] = 9;
                     },
                     "[[41, 41, [[[1, 1, [1, 2, 3]], 1], [[40, 40, 1, [[9, 0, 0]]], 0]]]]", release,
                     true});
  }
  for (int release : {199812, 200000000, 200009841}) {
    // Just the type is set, and one word is all that travels. The decoded record then holds the
    // type alone and encodes to the same word again.
    cases.push_back({"xdr_ZelCurvedata", ZEL_ROUTINE(xdr_ZelCurvedata, ZelCurve),
                     [](void* r) { as<ZelCurve>(r).type = 41; }, "[[41]]", release, false});
  }
  // Surfaces through each shape.
  cases.insert(cases.end(), {
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 34);
         // The shape has to be the one that the type selects, since all shapes share the same
         // memory: 34 reads the plane, which is a frame and nothing more.
         unit_frame(as<ZelSurfaceData>(r).shape.plane.frame);
       },
       surface_json(34, kFrame), kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 34);
         auto& s = as<ZelSurfaceData>(r);
         s.list_count = 1;
         // One list entry of type 2 with two ids; both arrays belong to the record and go with it.
         // The shape is not filled in, but it is still sent, as four rows of zeros.
         s.list = static_cast<ZelSurfaceListItem*>(xar_alloc(1, sizeof(ZelSurfaceListItem), 1));
         s.list[0].type = 2;
         s.list[0].ids = static_cast<int32_t*>(xar_alloc(2, 4, 1));
         s.list[0].ids[0] = 4, s.list[0].ids[1] = 5;
       },
       surface_json(34, "[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]", "1, [[2, [4, 5]]]"), kNewest,
       true},
      // No list for releases up to 209722.
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         // surface_json ends with the count and the list, which this release does not get, so the
         // notation is written out here. Type 38 sends both numbers after the frame, 2 and 0.5.
         surface_head(r, 38);
         auto& s = as<ZelSurfaceData>(r).shape.revolved;
         unit_frame(s.frame);
         s.first = 2, s.second = 0.5;
       },
       "[[38, 1, [0, 0], [1, 1], [0, 0, 0], [1, 1, 1], " + std::string(kFrame) +
           ", 2, 0.5, [0, 0, 0, 0], [1, 2, 3, 4]]]",
       209722, false},
      // A type without a shape sends none, and the record goes on.
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) { surface_head(r, 47); }, surface_json(47, ""), kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 37);
         unit_frame(as<ZelSurfaceData>(r).shape.revolved.frame);
         // Type 37 uses the revolved shape of type 38 but sends one number after the frame, so
         // second is left out of both the fill and the notation.
         as<ZelSurfaceData>(r).shape.revolved.first = 3;
       },
       surface_json(37, std::string(kFrame) + ", 3"), kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 39);
         auto& c = as<ZelSurfaceData>(r).shape.coons;
         // Four curves of three different arms stand one after another, each with its doubled
         // type. first[2][1] is the 1 in the last row of the first table, and second[0][0] is the
         // 2 in the first row of the other.
         c.curves[0].point = {1, {1, 0, 0}};
         c.curves[1].vectors_value = {10, {1, 0, 0}, {0, 1, 0}, 2};
         c.curves[2].point = {1, {0, 1, 0}};
         c.curves[3].point_array = {40, 0, nullptr};
         c.first[2][1] = 1;
         c.second[0][0] = 2;
       },
       surface_json(39, "[1, 1, [1, 0, 0]], [10, 10, [1, 0, 0], [0, 1, 0], 2], [1, 1, [0, 1, 0]], "
                        "[40, 40, 0, []], [[0, 0], [0, 0], [0, 1]], [[2, 0], [0, 0], [0, 0]]"),
       kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 40);
         auto& a = as<ZelSurfaceData>(r).shape.arrays6;
         a.counts[0] = 2, a.values[0] = xar_doubles(2);
         // counts and the pointer tables are not numbered alike: counts[3] belongs to points[1],
         // the fourth array on the wire. The six counts go first and the six arrays after them,
         // the empty ones included.
         a.counts[3] = 1, a.points[1] = xar_points(1);
         a.counts[5] = 7;  // a null array travels as 0
       },
       surface_json(40, "[2, 0, 0, 1, 0, 0, [0, 0.5], [], [], [[1, 0, 0]], [], []]"), kNewest,
       true},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 41);
         auto* c = as<ZelSurfaceData>(r).shape.param_points;
         // A curve has one count field, but its three arrays are counted by what is there: null
         // tangents give 1, 1, 0 in the first curve, null parameters give 0, 2, 2 in the third.
         // The type 12 stands once here, since no curve union is around it.
         c[0] = {12, 1, xar_doubles(1), xar_points(1), nullptr};
         c[1] = {12, 0, nullptr, nullptr, nullptr};
         c[2] = {12, 2, nullptr, xar_points(2), xar_points(2)};
       },
       surface_json(41, "[12, 1, 1, 0, [0], [[1, 0, 0]], []], [12, 0, 0, 0, [], [], []], "
                        "[12, 0, 2, 2, [], [[1, 0, 0], [2, 0, 0]], [[1, 0, 0], [2, 0, 0]]]"),
       kNewest, true},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 42);
         auto& s = as<ZelSurfaceData>(r).shape.ruled;
         unit_frame(s.frame);
         s.first.point = {1, {1, 2, 3}};
         // Both curves travel for type 42. Type 44, in the next row, uses the same shape and sends
         // its first curve alone.
         s.second.two_points = {2, {1, 1, 1}, {2, 2, 2}};
       },
       surface_json(42, std::string(kFrame) + ", [1, 1, [1, 2, 3]], [2, 2, [1, 1, 1], [2, 2, 2]]"),
       kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 44);
         auto& s = as<ZelSurfaceData>(r).shape.ruled;
         unit_frame(s.frame);
         s.first.point = {1, {4, 5, 6}};
       },
       surface_json(44, std::string(kFrame) + ", [1, 1, [4, 5, 6]]"), kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 45);
         auto& n = as<ZelSurfaceData>(r).shape.nurbs;
         // The record has one count field, 2, which goes for the weights and the points. The
         // lengths 3 and 1 of the first two arrays have no field and come from the arrays
         // themselves, so the four counts on the wire are 3, 1, 2, 2.
         n = {{3, 2}, 2, xar_doubles(3), xar_doubles(1), xar_doubles(2), xar_points(2)};
       },
       surface_json(45, "[[3, 2], 3, 1, 2, 2, [0, 0.5, 1], [0], [0, 0.5], [[1, 0, 0], [2, 0, 0]]]"),
       kNewest, true},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 46);
         unit_frame(as<ZelSurfaceData>(r).shape.framed.frame);
         as<ZelSurfaceData>(r).shape.framed.value = 9;
       },
       surface_json(46, std::string(kFrame) + ", 9"), kNewest, false},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 48);
         auto& s = as<ZelSurfaceData>(r).shape.framed_nurbs;
         unit_frame(s.frame);
         // A null array counts 0 even where the count field says 1: the missing weights go out as
         // 0 while the points beside them go out as 1.
         s.nurbs = {{1, 1}, 1, nullptr, nullptr, nullptr, xar_points(1)};
       },
       surface_json(48, std::string(kFrame) + ", [[1, 1], 0, 0, 0, 1, [], [], [], [[1, 0, 0]]]"),
       kNewest, true},
      {"xdr_ZelSurfaceData", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [](void* r) {
         surface_head(r, 50);
         auto& d = as<ZelSurfaceData>(r).shape.nurbs_data;
         d.u_params = xar_doubles(2);
         d.points[2] = xar_points(1);
         // In the row of 18 lists, points[2] is list 2 and point_lists[13] is list 17, so four
         // lists stand ahead of point_lists: 4 + 13 = 17. Lists that are not there are written
         // null here, not as empty ones.
         d.point_lists[13] = xar_points(2);
         d.u_degree = 3, d.v_degree = 2;
       },
       [] {
         std::string lists;
         // Writes the 18 places in wire order. The indices 2 and 17 are the two that the fill
         // sets, and they have to move if the fill changes.
         for (int i = 0; i < 18; ++i) {
           lists += i == 2 ? "[[1, 0, 0]], " : i == 17 ? "[[1, 0, 0], [2, 0, 0]], " : "null, ";
         }
         return surface_json(50, "[[0, 0.5], null, " + lists + "3, 2]");
       }(),
       kNewest, true},
      // one list of a text's outline, counted by its header; none as -1
      {"xdr_ZelPoint3dArray", ZEL_ROUTINE(xdr_ZelPoint3dArray, ZelPoint3dRun),
       [](void* r) { as<ZelPoint3dRun>(r) = xar_points(2); }, "[[[1, 0, 0], [2, 0, 0]]]", kNewest, true},
      {"xdr_ZelPoint3dArray", ZEL_ROUTINE(xdr_ZelPoint3dArray, ZelPoint3dRun), [](void*) {}, "[null]", kNewest,
       false},
      {"xdr_ZelSurfacePtrArray", ZEL_ROUTINE(xdr_ZelSurfacePtrArray, ZelSurfacePtrArray),
       [](void* r) {
         auto& a = as<ZelSurfacePtrArray>(r);
         a.value = 3;
         // Slot 0 is left alone and travels as an absent surface. The notation needs the other
         // surface as an element of a list, so the outer bracket of surface_json is cut off by
         // dropping its first and last character.
         a.surfaces = static_cast<ZelSurfaceData**>(xar_alloc(2, sizeof(void*), 1));
         a.surfaces[1] = static_cast<ZelSurfaceData*>(getmem(sizeof(ZelSurfaceData)));
         surface_head(a.surfaces[1], 47);
       },
       "[3, [null, " + surface_json(47, "").substr(1, surface_json(47, "").size() - 2) + "]]",
       kNewest, true},
      {"xdr_ZelSurfaceOptRef", ZEL_ROUTINE(xdr_ZelSurfaceOptRef, ZelSurfaceData*), [](void*) {},
       "[null]", kNewest, false},
      {"xdr_ZelGeomitemdata", ZEL_ROUTINE(xdr_ZelGeomitemdata, ZelGeomitemdata),
       [](void* r) {
         static double points[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
         as<ZelGeomitemdata>(r) = {25, points};
       },
       "[[25, [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1]]]]", kNewest, false},
      // Four points not given: the type and presence 0.
      {"xdr_ZelGeomitemdata", ZEL_ROUTINE(xdr_ZelGeomitemdata, ZelGeomitemdata),
       [](void* r) { as<ZelGeomitemdata>(r) = {25, nullptr}; }, "[[25, null]]", kNewest, false},
      {"xdr_ZelGeomitemdata", ZEL_ROUTINE(xdr_ZelGeomitemdata, ZelGeomitemdata),
       [](void* r) {
         static ZelCurve curve{};
         // Type and geometry pointer are separate fields: 25 says that the pointer leads to four
         // points, 62 to a curve, 50 to a surface. The pointer takes any of them, so a wrong
         // pairing would compile and be read as the wrong record.
         curve.point = {1, {2, 3, 4}};
         as<ZelGeomitemdata>(r) = {62, &curve};
       },
       "[[62, [1, 1, [2, 3, 4]]]]", kNewest, false},
      {"xdr_ZelGeomitemRef", ZEL_ROUTINE(xdr_ZelGeomitemRef, ZelGeomitemdata*),
       [](void* r) {
         static ZelSurfaceData surface{};
         surface_head(&surface, 47);
         // Three objects in a chain: pointer, item and surface. The insert puts the item's type
         // between the two opening brackets of surface_json, which turns [[47 into [50, [47, and
         // the pair added around it is the argument list.
         static ZelGeomitemdata item{50, &surface};
         as<ZelGeomitemdata*>(r) = &item;
       },
       "[" + surface_json(47, "").insert(1, "50, ").substr(0) + "]", kNewest, false},
  });
  // Composite records.
  cases.insert(cases.end(), {
      {"xdr_ZelIdPath", ZEL_ROUTINE(xdr_ZelIdPath, ZelIdPath),
       [](void* r) { as<ZelIdPath>(r) = {2, {5, 6, 99}, 7}; }, "[2, [5, 6], 7]", kNewest, false},
      {"xdr_ZelSubstitution", ZEL_ROUTINE(xdr_ZelSubstitution, ZelSubstitution),
       [](void* r) { as<ZelSubstitution>(r) = {1, 1, {9}, {1, 2, 3}}; }, "[1, 1, [9], [1, 2, 3]]",
       kNewest, false},
      {"xdr_ZelSimprepData", ZEL_ROUTINE(xdr_ZelSimprepData, ZelSimprepdata),
       [](void* r) {
         auto& d = as<ZelSimprepdata>(r);
         put(d.name, u"rep");
         d.flag_a = 1, d.flag_b = 2;
         // The notation has a 2 after the two flags, the number of items. It comes from the array,
         // as the fill sets no field to it; the row below, without an array, ends with 0.
         d.items = static_cast<ZelSimprepItem*>(xar_alloc(2, sizeof(ZelSimprepItem), 1));
         d.items[0] = {1, {5}, 6, {4, {}}};
         const ZelSubstitution substitution{1, 1, {9}, {1, 2, 3}};
         // The action's data is raw bytes whose meaning follows from the action's type, so the
         // substitution is copied in as bytes. Type 4 sends it; the second item has type 1 and
         // sends nothing after the type.
         std::memcpy(d.items[0].action.data, &substitution, sizeof substitution);
         d.items[1] = {0, {}, 8, {1, {}}};
       },
       "[\"rep\", 1, 2, 2, [[[1, [5], 6], 4, [1, 1, [9], [1, 2, 3]]], [[0, [], 8], 1]]]", kNewest,
       true},
      {"xdr_ZelSimprepData", ZEL_ROUTINE(xdr_ZelSimprepData, ZelSimprepdata),
       [](void* r) { put(as<ZelSimprepdata>(r).name, u"none"); }, "[\"none\", 0, 0, 0]",
       kNewest, false},
      {"xdr_ZelCompdispData", ZEL_ROUTINE(xdr_ZelCompdispData, ZelCompdispData),
       [](void* r) {
         auto& d = as<ZelCompdispData>(r);
         put(d.name, u"display");
         d.type = 1, d.state = 2;
         d.items = static_cast<ZelCompdispItem*>(xar_alloc(1, sizeof(ZelCompdispItem), 1));
         // Here the path travels with all 25 places although its length is 1, unlike xdr_ZelIdPath
         // above, where the ids past the length stay home.
         d.items[0].path = {1, {4}, 5};
         d.items[0].target = {2, 3, 25, {}, {1, 2, 3}};
         // Fills the last of the 25 ids, so that a table cut short by one place would change the
         // bytes.
         d.items[0].target.ids[24] = 8;
       },
       "[\"display\", 1, 2, [[[1, [4,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0], 5], "
       "[2, 3, 25, [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,8], [1, 2, 3]]]]]",
       kNewest, true},
      {"xdr_ZelFemmeshExport", ZEL_ROUTINE(xdr_ZelFemmeshExport, ZelFemmeshData),
       [](void* r) {
         // The excluded reference sits in a static array with its number in a separate field, so
         // the 1 set below has to match. The 0 and the null after the format are fields that the
         // fill does not touch.
         static ZelMeshRef excluded[1] = {{7, {1, 1, {3}}}};
         auto& m = as<ZelFemmeshData>(r);
         m.type = 1, m.format = 2;
         m.options[0] = 3, m.options[1] = 4, m.options[2] = 5;
         m.item.id = -1;
         m.excluded_count = 1;
         m.excluded = excluded;
       },
       "[1, 2, 0, null, 3, 4, 5, [-1], 1, [[7, [1, 1, [3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]]]]]",
       kNewest, false},
      {"xdr_ZelNamedGeomitem", ZEL_ROUTINE(xdr_ZelNamedGeomitem, ZelNamedGeomitem),
       [](void* r) {
         auto& g = as<ZelNamedGeomitem>(r);
         g.id = 3, g.type = 62;
         put(g.name, u"edge");
         // The type decides what follows the name: 62 a curve, 176 four rows as separate values,
         // 25 four rows as one list, and 9 nothing at all. This row and the three below go through
         // them in that order.
         g.geometry.curve.point = {1, {1, 2, 3}};
       },
       "[[3, 62, \"edge\", [1, 1, [1, 2, 3]]]]", kNewest, false},
      {"xdr_ZelNamedGeomitem", ZEL_ROUTINE(xdr_ZelNamedGeomitem, ZelNamedGeomitem),
       [](void* r) {
         auto& g = as<ZelNamedGeomitem>(r);
         g.id = 4, g.type = 176;
         put(g.name, u"csys");
         unit_frame(g.geometry.points);
       },
       std::string("[[4, 176, \"csys\", ") + kFrame + "]]", kNewest, false},
      {"xdr_ZelNamedGeomitem", ZEL_ROUTINE(xdr_ZelNamedGeomitem, ZelNamedGeomitem),
       [](void* r) {
         auto& g = as<ZelNamedGeomitem>(r);
         g.id = 5, g.type = 25;
         put(g.name, u"quad");
         unit_frame(g.geometry.points);
       },
       std::string("[[5, 25, \"quad\", [") + kFrame + "]]]", kNewest, false},
      {"xdr_ZelNamedGeomitem", ZEL_ROUTINE(xdr_ZelNamedGeomitem, ZelNamedGeomitem),
       [](void* r) {
         auto& g = as<ZelNamedGeomitem>(r);
         g.id = 6, g.type = 9;
         put(g.name, u"other");
       },
       "[[6, 9, \"other\"]]", kNewest, false},
  });
  for (int release : {kNewest, 282007331, 282007330}) {
    cases.push_back({"xdr_ZelPrintMdlOptions", ZEL_ROUTINE(xdr_ZelPrintMdlOptions, ZelPrintMdlOptions),
                     [](void* r) {
                       auto& o = as<ZelPrintMdlOptions>(r);
                       // The 0 after the five numbers says that no text is given, but the text is
                       // filled in all the same. Releases above 282007330 then get no text; up to
                       // it the text travels in the second of the two places that the notation has
                       // for it.
                       o = {5, 1, {1, 2, 3, 4, 5}, 0, {}, 6, {7, 8}};
                       put(o.text, u"kept home");
                     },
                     release > 282007330 ? "[5, 1, 1, 2, 3, 4, 5, 0, null, null, 6, [7, 8]]"
                                         : "[5, 1, 1, 2, 3, 4, 5, 0, null, \"kept home\", 6, [7, 8]]",
                     release, false});
  }
  cases.push_back({"xdr_ZelPrintMdlOptions", ZEL_ROUTINE(xdr_ZelPrintMdlOptions, ZelPrintMdlOptions),
                   [](void* r) {
                     auto& o = as<ZelPrintMdlOptions>(r);
                     // The same record with the flag at 1: now the text travels in the first
                     // place, and the second is absent.
                     o = {5, 1, {1, 2, 3, 4, 5}, 1, {}, 6, {7, 8}};
                     put(o.text, u"header");
                   },
                   "[5, 1, 1, 2, 3, 4, 5, 1, \"header\", null, 6, [7, 8]]", kNewest, false});
  // Detail overlays through each arm: the type and word, then both again.
  cases.insert(cases.end(), {
      {"xdr_Zeldtl_overlay", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) {
         auto& a = as<Zeldtl_overlay>(r).curve;
         // Type and word stand once for the union and once for the arm, as 100, 5, 100, 5. The
         // curve inside brings its own doubled type as well.
         a.type = 100, a.word = 5;
         a.curve.point = {1, {0, 0, 1}};
         a.value = 2;
         a.at = {1, 2, {0, 0, 1}};
         put(a.name, u"n");
         a.size = 0.5, a.flag = 3;
       },
       "[[100, 5, 100, 5, [1, 1, [0, 0, 1]], 2, [1, 2, [0, 0, 1]], \"n\", 0.5, 3]]", kNewest,
       false},
      {"xdr_Zeldtl_overlay", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) {
         static ZelOverlayEntry entries[1] = {{{1, 2, 3, 4}, u"cell", 7, u"line"}};
         // The table is chained by pointers with their counts beside them: two groups, the first
         // with one entry, the second empty and written as a lone 0. All of it is static, so the
         // filled row is not released.
         static ZelOverlayGroup groups[2] = {{1, entries}, {0, nullptr}};
         static ZelSelRef more[1] = {};
         auto& a = as<Zeldtl_overlay>(r).table;
         a.type = 101, a.word = 0;
         a.count = 2, a.groups = groups;
         a.value = 9;
         // refs holds one selection in place and the further ones behind a pointer with a count:
         // first the one with id 4, then 1 and the single entry with id 6.
         a.refs.first.id = 4;
         fill_selection(a.refs.first.selection);
         more[0].id = 6;
         fill_selection(more[0].selection);
         a.refs.count = 1, a.refs.refs = more;
         a.refs.value = 1.5, a.refs.flag = 1;
         a.last = 8;
       },
       "[[101, 0, 101, 0, 2, [[1, [[1, 2, 3, 4, \"cell\", 7, \"line\"]]], [0]], 9, [0, 0, [0, 0, 0]], "
       "[[4, " + kSelection + "], 1, [[6, " + kSelection + "]], 1.5, 1], 8]]",
       kNewest, false},
      {"xdr_Zeldtl_overlay", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) {
         auto& a = as<Zeldtl_overlay>(r).table;
         a.type = 101, a.word = 1;
         // With no groups the count is 0 and the list absent. The first selection reference lies
         // in the record itself, so it travels even so, with id 0.
         fill_selection(a.refs.first.selection);
         a.last = 8;  // not for this release
       },
       "[[101, 1, 101, 1, 0, null, 0, [0, 0, [0, 0, 0]], [[0, " + kSelection + "], 0, null, 0, 0]]]",
       139411, false},
      {"xdr_Zeldtl_overlay", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) {
         auto& a = as<Zeldtl_overlay>(r).marks;
         a.type = 102, a.word = 2;
         a.value = 1;
         // Marks and names are arrays inside the record with a fixed number of places, 6 and 10 as
         // the refusal table shows. The counts must stay within them.
         a.count = 2;
         a.marks[0] = {1, 2, 0.5, {1, 0, 0}};
         a.marks[1] = {3, 4, 1.5, {0, 1, 0}};
         a.size = 2;
         a.name_count = 1;
         put(a.names[0], u"name");
         // tail[1] is left out and travels as the 0 between 7 and 9.
         a.tail[0] = 7, a.tail[2] = 9;
       },
       "[[102, 2, 102, 2, 1, 2, [[1, 2, 0.5, [1, 0, 0]], [3, 4, 1.5, [0, 1, 0]]], 2, 1, [\"name\"], 7, 0, 9]]",
       kNewest, false},
      {"xdr_Zeldtl_overlay", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) {
         static ZelOverlayMark mark{5, 6, 0.25, {0, 0, 2}};
         static ZelOverlayTexts texts[1] = {{u"left", u"right"}};
         auto& a = as<Zeldtl_overlay>(r).notes;
         a.type = 103, a.word = 3;
         a.value = 1;
         a.at = {2, 3, {1, 1, 1}};
         a.first = 4, a.second = 5;
         // mark and texts lead to static objects, while the position and the references lie in the
         // record itself. The count of texts is a separate field and has to be 1 for the one pair.
         a.mark = &mark;
         fill_selection(a.refs.first.selection);
         a.sizes[0] = 0.5, a.sizes[1] = 1;
         a.count = 1, a.texts = texts;
         a.matrix[0][0] = a.matrix[3][3] = 1;
       },
       "[[103, 3, 103, 3, 1, [2, 3, [1, 1, 1]], 4, 5, [5, 6, 0.25, [0, 0, 2]], [[0, " + kSelection +
           "], 0, null, 0, 0], 0.5, 1, 1, [[\"left\", \"right\"]], "
           "[[1, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 1]]]]",
       kNewest, false},
      {"xdr_Zeldtl_overlay", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) {
         static int32_t ids[2] = {11, 12};
         // One entry whose second number, 2, counts the ids behind its pointer. Entry and ids are
         // static and outlive the fill.
         static ZelOverlayIds items[1] = {{1, 2, ids}};
         auto& a = as<Zeldtl_overlay>(r).ids;
         a.type = 104, a.word = 4;
         put(a.name, u"ids");
         a.count = 1, a.items = items;
         a.last = 3;
       },
       "[[104, 4, 104, 4, \"ids\", 1, [[1, 2, [11, 12]]], 3]]", kNewest, false},
  });
  // The older records' unions and nested records.
  cases.insert(cases.end(), {
      {"xdr_appd_read_data_out", ZEL_ROUTINE(xdr_appd_read_data_out, ZelAppdReadOut),
       [](void* r) {
         static int32_t v = 6;
         // The value is reached through a pointer even for a plain int. Type 1 picks the int, and
         // the final 9 follows the value; the rows below show it there for an absent value and for
         // an unknown type too.
         as<ZelAppdReadOut>(r) = {1, 4, {.i_val = &v}, 9};
       },
       "[[1, 4, 6, 9]]", kNewest, false},
      {"xdr_appd_read_data_out", ZEL_ROUTINE(xdr_appd_read_data_out, ZelAppdReadOut),
       [](void* r) { as<ZelAppdReadOut>(r) = {2, 8, {.d_val = nullptr}, 1}; }, "[[2, 8, null, 1]]",
       kNewest, false},
      {"xdr_appd_read_data_out", ZEL_ROUTINE(xdr_appd_read_data_out, ZelAppdReadOut),
       [](void* r) { as<ZelAppdReadOut>(r) = {4, 3, {.bytes = const_cast<char*>("\x01\x02\x03")}, 9}; },
       "[[4, 3, [1, 2, 3], 9]]", kNewest, false},
      // A type it does not know: the final int still follows.
      {"xdr_appd_read_data_out", ZEL_ROUTINE(xdr_appd_read_data_out, ZelAppdReadOut),
       [](void* r) { as<ZelAppdReadOut>(r) = {5, 0, {}, 2}; }, "[[5, 0, 2]]", kNewest, false},
      {"xdr_appd_create_data_out", ZEL_ROUTINE(xdr_appd_create_data_out, ZelAppdCreateOut),
       [](void* r) {
         // Class and slot name are pointers here. The next row leaves both null, and they travel
         // as empty texts, not as absent ones. There the type is 7, and the number after it, 2, is
         // the length of the bytes 97 and 98.
         as<ZelAppdCreateOut>(r) = {7, const_cast<char*>("cls"), 1, 2, const_cast<char*>("slot"), 3, 0,
                                    {.wtext = const_cast<char16_t*>(u"value")}};
       },
       "[[7, \"cls\", 1, 2, \"slot\", 3, 0, \"value\"]]", kNewest, false},
      {"xdr_appd_create_data_out", ZEL_ROUTINE(xdr_appd_create_data_out, ZelAppdCreateOut),
       [](void* r) {
         as<ZelAppdCreateOut>(r) = {7, nullptr, 1, 2, nullptr, 7, 2, {.bytes = const_cast<char*>("ab")}};
       },
       "[[7, \"\", 1, 2, \"\", 7, 2, [97, 98]]]", kNewest, false},
      {"xdr_menupoint_union", ZEL_ROUTINE(xdr_menupoint_union, ZelMenupoint),
       [](void*) {}, "[[0]]", kNewest, false},
      {"xdr_menupoint_union", ZEL_ROUTINE(xdr_menupoint_union, ZelMenupoint),
       [](void* r) { as<ZelMenupoint>(r) = {1, {1, 2, 3}}; }, "[[1, [1, 2, 3]]]", kNewest, false},
      {"xdr_menupoint_id_union", ZEL_ROUTINE(xdr_menupoint_id_union, ZelMenupointId),
       [](void* r) { as<ZelMenupointId>(r) = {1, 44}; }, "[[1, 44]]", kNewest, false},
      {"xdr_var_arg", ZEL_ROUTINE(xdr_var_arg, ZelVarArg),
       [](void* r) {
         static int32_t v = 12;
         as<ZelVarArg>(r) = {1, {.i_val = &v}};
       },
       "[[1, 12]]", kNewest, false},
      {"xdr_var_arg", ZEL_ROUTINE(xdr_var_arg, ZelVarArg),
       [](void* r) {
         static double v = -3.5;
         // The type and the union member have to be chosen together: 1 reads the int, 2 the
         // double, 3 the wide text and 4 the narrow one. Each is a pointer, so nothing in the
         // memory would show a mismatch.
         as<ZelVarArg>(r) = {2, {.d_val = &v}};
       },
       "[[2, -3.5]]", kNewest, false},
      {"xdr_var_arg", ZEL_ROUTINE(xdr_var_arg, ZelVarArg),
       [](void* r) { as<ZelVarArg>(r) = {3, {.wtext = const_cast<char16_t*>(u"arg")}}; },
       "[[3, \"arg\"]]", kNewest, false},
      {"xdr_var_arg", ZEL_ROUTINE(xdr_var_arg, ZelVarArg),
       [](void* r) { as<ZelVarArg>(r) = {4, {.text = const_cast<char*>("narrow arg")}}; },
       "[[4, \"narrow arg\"]]", kNewest, false},
      {"xdr_var_arg_list", ZEL_ROUTINE(xdr_var_arg_list, ZelVarArgList),
       [](void* r) {
         static int32_t v = 3;
         auto& l = as<ZelVarArgList>(r);
         l.count = 3;
         l.args[0] = {1, {.i_val = &v}};
         // Type 0 carries no value, but the entry still takes its place in the list, with an
         // absent value after the type.
         l.args[1] = {0, {}};
         l.args[2] = {4, {.text = const_cast<char*>("x")}};
         l.args[3] = {1, {}};  // past the count: stays home
       },
       "[[3, [[1, 3], [0, null], [4, \"x\"]]]]", kNewest, false},
      {"xdr_Zel_parameter_info", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) {
         auto& p = as<Zel_parameter_info>(r);
         put(p.name, u"len");
         p.param_type = 2;
         // The value type, not the parameter type, selects the union's member: 1 and 5 an int, 2 a
         // double, 3 a text, 6 a nested list.
         p.value_type = 2;
         p.value.double_value = 0.5;
       },
       "[[\"len\", 2, 2, 0.5]]", kNewest, false},
      {"xdr_Zel_parameter_info", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) {
         auto& p = as<Zel_parameter_info>(r);
         put(p.name, u"txt");
         p.value_type = 3;
         put(p.value.text, u"value");
       },
       "[[\"txt\", 0, 3, \"value\"]]", kOldWide, false},
      {"xdr_Zel_parameter_info", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) {
         auto& p = as<Zel_parameter_info>(r);
         put(p.name, u"n");
         p.value_type = 5;
         p.value.int_value = 7;
       },
       "[[\"n\", 0, 5, 7]]", 150000, false},
      {"xdr_Zel_parameter_info", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) {
         // Type 1 and not 5: below 150000 the encoder rewrites a 5 as 1 in the sender's record,
         // and this table requires the record to come through unchanged.
         // ValueTypeFiveGoesAsOneToOldReleases covers that case.
         auto& p = as<Zel_parameter_info>(r);
         put(p.name, u"n");
         p.value_type = 1;
         p.value.int_value = 7;
       },
       "[[\"n\", 0, 1, 7]]", 149999, false},
      {"xdr_Zel_parameter_info", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) {
         auto& p = as<Zel_parameter_info>(r);
         put(p.name, u"group");
         p.value_type = 6;
         // The items lie in a plain block from getmem, sized for two, so this count is what tells
         // how many there are. The inner parameters have the type of the outer one, which is how
         // lists can nest.
         p.value.list.count = 2;
         p.value.list.items = static_cast<Zel_parameter_info*>(getmem(2 * sizeof(Zel_parameter_info)));
         put(p.value.list.items[0].name, u"a");
         p.value.list.items[0].value_type = 1;
         p.value.list.items[0].value.int_value = 1;
         put(p.value.list.items[1].name, u"b");
         p.value.list.items[1].value_type = 2;
         p.value.list.items[1].value.double_value = 2;
       },
       "[[\"group\", 0, 6, 2, [[\"a\", 0, 1, 1], [\"b\", 0, 2, 2.0]]]]", 210009818, true},
      // Before nested lists: the name, parameter type and value type only.
      {"xdr_Zel_parameter_info", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) {
         static Zel_parameter_info inner[1] = {};
         auto& p = as<Zel_parameter_info>(r);
         put(p.name, u"group");
         // One release below the row above. The list is filled in, but its count and items stay
         // home and the record ends after the value type.
         p.value_type = 6;
         p.value.list = {1, inner};
       },
       "[[\"group\", 0, 6]]", 210009817, false},
      {"xdr_Zel_object_value", ZEL_ROUTINE(xdr_Zel_object_value, Zel_object_value),
       [](void* r) {
         auto& v = as<Zel_object_value>(r);
         v.ids[0] = 1, v.ids[3] = 4;
         put(v.name, u"obj");
         v.type = 50;
         // Type 50 selects the double. Of the four ids just the first and the last are set, and
         // the two between them travel as 0.
         v.value.d_val = 9.5;
       },
       "[[1, 0, 0, 4, \"obj\", 50, 9.5]]", kNewest, false},
      // The int over the text's first four bytes: 'a', 0, 'b', 0.
      {"xdr_Zel_object_value", ZEL_ROUTINE(xdr_Zel_object_value, Zel_object_value),
       [](void* r) {
         auto& v = as<Zel_object_value>(r);
         v.type = 51;
         // The first four bytes, read as a little-endian int, are 0x00620061, which is 98 * 65536
         // + 97 = 6422625. The number in the notation therefore holds on little-endian machines.
         put(v.value.text, u"ab");
       },
       "[[0, 0, 0, 0, \"\", 51, \"ab\", 6422625]]", kNewest, false},
      {"xdr_Zel_object_value", ZEL_ROUTINE(xdr_Zel_object_value, Zel_object_value),
       [](void* r) {
         auto& v = as<Zel_object_value>(r);
         v.type = 53;
         // A negative short, to show that the sign survives the widening to a whole XDR word.
         v.value.short_val = -2;
       },
       "[[0, 0, 0, 0, \"\", 53, -2]]", kNewest, false},
      // A list of three ends with an absent next entry.
      {"xdr_ZelNodeDirEntry", ZEL_ROUTINE(xdr_ZelNodeDirEntry, ZelNodeDirEntry),
       [](void* r) {
         // Built from the end, since an entry takes the address of the next. The nesting in the
         // notation follows the pointers, with null after the third.
         static ZelNodeDirEntry third{3, "c", nullptr};
         static ZelNodeDirEntry second{2, "b", &third};
         as<ZelNodeDirEntry>(r) = {1, "a", &second};
       },
       "[1, \"a\", [2, \"b\", [3, \"c\", null]]]", kNewest, false},
      {"xdr_ZelNodeDirEntry", ZEL_ROUTINE(xdr_ZelNodeDirEntry, ZelNodeDirEntry),
       [](void* r) { as<ZelNodeDirEntry>(r) = {5, "old", nullptr}; }, "[5, \"old\", null]",
       kNarrowCounted - 1, false},
      {"xdr_Zel_surf_fin_val", ZEL_ROUTINE(xdr_Zel_surf_fin_val, Zel_surf_fin_val),
       [](void* r) { as<Zel_surf_fin_val>(r) = {5, {.i_val = 8}}; }, "[[5, 8]]", kNewest, false},
      {"xdr_Zel_surf_fin_val", ZEL_ROUTINE(xdr_Zel_surf_fin_val, Zel_surf_fin_val),
       [](void* r) { as<Zel_surf_fin_val>(r) = {2, {.d_val = 0.8}}; }, "[[2, 0.8]]", kNewest, false},
      {"xdr_Zel_surf_fin_val", ZEL_ROUTINE(xdr_Zel_surf_fin_val, Zel_surf_fin_val),
       [](void* r) {
         as<Zel_surf_fin_val>(r).type = 3;
         // Type 3 carries a text kept inside the union, while 5 is an int and 2 a double, so the
         // text is copied in and not assigned.
         put(as<Zel_surf_fin_val>(r).value.text, u"Ra 0.8");
       },
       "[[3, \"Ra 0.8\"]]", kNewest, false},
      {"xdr_Zel_draw_view", ZEL_ROUTINE(xdr_Zel_draw_view, Zel_draw_view),
       [](void* r) {
         auto& v = as<Zel_draw_view>(r);
         v.type = 0;
         // Type 0 selects the general view, two numbers and a point. Type 1, in the next row,
         // selects the projection, which puts one number in front and adds 0.5 and a 4 by 4 matrix
         // behind.
         v.view.general = {1, 2, {3, 4, 5}};
       },
       "[[0, 1, 2, [3, 4, 5]]]", kNewest, false},
      {"xdr_Zel_draw_view", ZEL_ROUTINE(xdr_Zel_draw_view, Zel_draw_view),
       [](void* r) {
         auto& v = as<Zel_draw_view>(r);
         v.type = 1;
         v.view.projection = {9, 1, 2, {3, 4, 5}, 0.5, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
       },
       "[[1, 9, 1, 2, [3, 4, 5], 0.5, [[1,0,0,0],[0,1,0,0],[0,0,1,0],[0,0,0,1]]]]", kNewest, false},
  });
  // Small records of the older calls.
  cases.insert(cases.end(), {
      {"xdr_ZelFemValue", ZEL_ROUTINE(xdr_ZelFemValue, ZelFemValue),
       [](void* r) { as<ZelFemValue>(r) = {200, 0.5}; }, "[200, 0.5]", kNewest, false},
      {"xdr_ZelCablePoints", [](XDR* x, void* r) { return xdr_ZelCablePoints(x, static_cast<double(*)[3]>(r)); },
       [](void* r) { static_cast<double*>(r)[5] = 6; }, "[[0, 0, 0], [0, 0, 6]]", kNewest, false},
      {"xdr_ZelGtolRefValue", ZEL_ROUTINE(xdr_ZelGtolRefValue, ZelIntDouble),
       [](void* r) { as<ZelIntDouble>(r) = {3, 0.01}; }, "[3, 0.01]", kNewest, false},
      {"xdr_ZelFemIdValue", ZEL_ROUTINE(xdr_ZelFemIdValue, ZelIntDouble),
       [](void* r) { as<ZelIntDouble>(r) = {-1, 1e9}; }, "[-1, 1e9]", kNewest, false},
      {"xdr_ZelPlotterInit", ZEL_ROUTINE(xdr_ZelPlotterInit, int32_t),
       [](void* r) {
         for (int i = 0; i < 6; ++i) static_cast<int32_t*>(r)[i] = i + 1;
       },
       "[1, 2, 3, 4, 5, 6]", kNewest, false},
      {"xdr_ZelObjSeven", ZEL_ROUTINE(xdr_ZelObjSeven, int32_t),
       [](void* r) { static_cast<int32_t*>(r)[6] = 7; }, "[0, 0, 0, 0, 0, 0, 7]", kNewest, false},
      {"xdr_ZelFeatTriple", ZEL_ROUTINE(xdr_ZelFeatTriple, int32_t),
       [](void* r) { static_cast<int32_t*>(r)[1] = -2; }, "[0, -2, 0]", kNewest, false},
      {"xdr_ZelIntArg", ZEL_ROUTINE(xdr_ZelIntArg, int32_t),
       [](void* r) { as<int32_t>(r) = 42; }, "[42]", kNewest, false},
      {"xdr_ZelMsgFileStatus", ZEL_ROUTINE(xdr_ZelMsgFileStatus, int32_t),
       [](void* r) { as<int32_t>(r) = 4; }, "[4]", 159515, false},
      {"xdr_ZelMsgFileStatus", ZEL_ROUTINE(xdr_ZelMsgFileStatus, int32_t),
       [](void* r) { as<int32_t>(r) = 4; }, "[]", 159514, false},
      {"xdr_ZelFeatInfoNames", ZEL_ROUTINE(xdr_ZelFeatInfoNames, ZelFeatInfoNames),
       [](void* r) {
         as<ZelFeatInfoNames>(r).id = 2;
         put(as<ZelFeatInfoNames>(r).first, u"hole");
         put(as<ZelFeatInfoNames>(r).second, u"cut");
       },
       "[2, \"hole\", \"cut\"]", kOldWide, false},
      {"xdr_ZelGroupNamedValue", ZEL_ROUTINE(xdr_ZelGroupNamedValue, ZelGroupNamedValue),
       [](void* r) {
         auto& v = as<ZelGroupNamedValue>(r);
         put(v.name, u"depth");
         v.type = 1, v.value = 2.5, v.flag = 1;
       },
       "[\"depth\", 1, 2.5, 1]", kNewest, false},
      {"xdr_ZelIdVector", ZEL_ROUTINE(xdr_ZelIdVector, ZelIdVector),
       [](void* r) { as<ZelIdVector>(r) = {1, 2, {3, 4, 5}}; }, "[1, 2, [3, 4]]", kNewest, false},
      {"xdr_ZelGroupMember", ZEL_ROUTINE(xdr_ZelGroupMember, ZelGroupMember),
       [](void* r) {
         auto& m = as<ZelGroupMember>(r);
         put(m.name, u"member");
         // The count is 1, so one id travels out of the fixed table, and the flag 8 follows right
         // after it.
         m.owner = 5, m.value = 6, m.count = 1, m.ids[0] = 7, m.flag = 8;
       },
       "[\"member\", 5, 6, 1, [7], 8]", kNewest, false},
      {"xdr_ZelDouble1", ZEL_ROUTINE(xdr_ZelDouble1, double),
       [](void* r) { as<double>(r) = -0.25; }, "[[-0.25]]", kNewest, false},
      {"xdr_ZelFemNameValue", ZEL_ROUTINE(xdr_ZelFemNameValue, ZelFemNameValue),
       [](void* r) {
         put(as<ZelFemNameValue>(r).name, u"load");
         as<ZelFemNameValue>(r).value = 10;
       },
       "[\"load\", 10]", kNewest, false},
      {"xdr_ZelFemOrient", ZEL_ROUTINE(xdr_ZelFemOrient, ZelFemOrient),
       [](void* r) { as<ZelFemOrient>(r) = {90, {1, 0, 0}, {0, 0, 1}}; }, "[90, [1, 0, 0], [0, 0, 1]]",
       kNewest, false},
      {"xdr_ZelModelGeomEdges", ZEL_ROUTINE(xdr_ZelModelGeomEdges, ZelCountedInts),
       [](void* r) {
         static int32_t ids[2] = {5, 6};
         // The count stands once in the notation, with the ids after it. With a count of 0, in the
         // next row, nothing follows it, not even an absent list.
         as<ZelCountedInts>(r) = {2, ids};
       },
       "[2, [5, 6]]", kNewest, false},
      {"xdr_ZelModelGeomEdges", ZEL_ROUTINE(xdr_ZelModelGeomEdges, ZelCountedInts), [](void*) {},
       "[0]", kNewest, false},
      {"xdr_ZelFileInfo", ZEL_ROUTINE(xdr_ZelFileInfo, ZelFileInfo),
       [](void* r) { as<ZelFileInfo>(r) = {const_cast<char*>("model.prt"), 2, {3, 4, 5}}; },
       "[\"model.prt\", 2, 3, 4, 5]", kNewest, false},
      {"xdr_ZelTextAttributes", ZEL_ROUTINE(xdr_ZelTextAttributes, ZelTextAttributes),
       [](void* r) { as<ZelTextAttributes>(r) = {1, {2, 3, 4, 5}}; }, "[1, 2, 3, 4, 5]", kNewest,
       false},
      {"xdr_zelmenu_dbms_file", ZEL_ROUTINE(xdr_zelmenu_dbms_file, zelmenu_dbms_file),
       [](void* r) {
         put(as<zelmenu_dbms_file>(r).name, u"box");
         put(as<zelmenu_dbms_file>(r).type, u"prt");
       },
       "[\"box\", \"prt\"]", kNewest, false},
  });
  // For release 0 the record ends after the inertia; for release 1 the principal values, axes,
  // moments and radii follow.
  for (int release : {1, 0}) {
    cases.push_back({"xdr_ZelMassProperty", ZEL_ROUTINE(xdr_ZelMassProperty, ZelMassProperty),
                     [](void* r) {
                       auto& m = as<ZelMassProperty>(r);
                       // One number in each field, all different and at different places, so that
                       // two fields sent in the wrong order would change the bytes.
                       m.values[0] = 1, m.center[2] = 2, m.inertia[1][1] = 3;
                       m.principal[0][0] = 4, m.axes[2][2] = 5, m.moments[1] = 6, m.radii[0][2] = 7;
                     },
                     release > 0 ? "[1, 0, 0, 0, [0, 0, 2], [[0, 0, 0], [0, 3, 0], [0, 0, 0]], "
                                   "[[4, 0, 0], [0, 0, 0], [0, 0, 0]], [[0, 0, 0], [0, 0, 0], [0, 0, 5]], "
                                   "[0, 6, 0], [[0, 0, 7], [0, 0, 0], [0, 0, 0]]]"
                                 : "[1, 0, 0, 0, [0, 0, 2], [[0, 0, 0], [0, 3, 0], [0, 0, 0]]]",
                     release, false});
  }
  // From 129336 on, the ids and the next reference follow the value; 129335 gets the first four
  // fields alone. The fill is the same for all three releases, as the choice belongs to the
  // routine.
  for (int release : {kNewest, 129336, 129335}) {
    cases.push_back({"xdr_ZelGtolRef", ZEL_ROUTINE(xdr_ZelGtolRef, ZelGtolRef),
                     [](void* r) {
                       // The next reference is a whole record of the same type, with no ids and no
                       // further one, so the chain ends there.
                       static ZelGtolRef next{u"next", "n1", "n2", 5, 0, {}, nullptr};
                       auto& g = as<ZelGtolRef>(r);
                       put(g.text, u"tol");
                       std::strcpy(g.first, "A");
                       std::strcpy(g.second, "B");
                       g.value = 4;
                       g.count = 2;
                       g.ids[0] = 7, g.ids[1] = 8;
                       g.next = &next;
                     },
                     release >= 129336 ? "[\"tol\", \"A\", \"B\", 4, 2, [7, 8], [\"next\", \"n1\", \"n2\", 5, 0, null, null]]"
                                       : "[\"tol\", \"A\", \"B\", 4]",
                     release, false});
  }
  // The subclass is sent from release 140001 on. For 140000 the field is filled too, and the
  // notation leaves it out.
  for (int release : {kNewest, 140001, 140000}) {
    cases.push_back({"xdr_Zel_object_info", ZEL_ROUTINE(xdr_Zel_object_info, Zel_object_info),
                     [](void* r) {
                       auto& o = as<Zel_object_info>(r);
                       put(o.name, u"part"), put(o.type, u"prt"), put(o.path, u"/models");
                       put(o.device, u"disk"), put(o.host, u"localhost");
                       o.version = 3;
                       o.subclass = 2;
                     },
                     std::string("[\"part\", \"prt\", \"/models\", \"disk\", \"localhost\", 3") +
                         (release >= 140001 ? ", 2]" : "]"),
                     release, false});
  }
  // Owner and name records in each layout of their name.
  for (int release : {kNewest, kOldPath}) {
    // The first pair names its types, and the conversion to zel_xdr_proc makes its second member a
    // function pointer; the other entries take the same pair type. The three routines share one
    // record type, so one fill serves them.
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
  // These names are judged at the newest release and at kChunked, where fixed wide text goes as
  // narrow chunks. Unit and unit system have the owner ahead of the name, so they need a record
  // type and a fill of their own.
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
    // Four releases for a narrow name: the newest, the two on either side of the gate and a much
    // older one. The notation stays the same, so a difference between them can show in the bytes
    // alone.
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
                       // The narrow text stands between an item and an id, so a wrong length for
                       // it at one of the releases would also shift the 7 behind it.
                       auto& f = as<ZelFeatref>(r);
                       f.item = {1, 2, 3};
                       std::strcpy(f.text, "ref");
                       f.id = 7;
                     },
                     "[[1, 2, 3], \"ref\", 7]", release, false});
  }
  // Import features, interface data and analysis items.
  cases.insert(cases.end(), {
      {"xdr_ZelFlags3", ZEL_ROUTINE(xdr_ZelFlags3, uint32_t),
       [](void* r) { as<uint32_t>(r) = 0x15; }, "[1, 0, 1]", kNewest, false},
      {"xdr_ZelEdgeData", ZEL_ROUTINE(xdr_ZelEdgeData, ZelEdgeData),
       [](void* r) {
         auto& e = as<ZelEdgeData>(r);
         // One element of 32 bytes, two ends of two doubles each. The empty braces leave the curve
         // pointers null; the middle one then gets a curve of its own, so the notation shows null,
         // a curve and null.
         e = {1, {2, 3}, {4, 5}, static_cast<double(*)[2][2]>(xar_alloc(1, 32, 1)), {}};
         e.uv_ends[0][0][0] = 0.5;
         e.curves[1] = static_cast<ZelCurve*>(getmem_null(sizeof(ZelCurve)));
         e.curves[1]->point = {1, {1, 2, 3}};
       },
       "[1, [2, 3], [4, 5], [[[0.5, 0], [0, 0]]], null, [1, 1, [1, 2, 3]], null]", kNewest, true},
      {"xdr_ZelIntfData", ZEL_ROUTINE(xdr_ZelIntfData, ZelIntfData),
       [](void* r) {
         auto& d = as<ZelIntfData>(r);
         d.type = 1, d.accuracy = 0.5, d.outline[2][1] = 2;
         // Edges and items live in huge arrays, whose calls take the address of the pointer.
         // Elements have to be appended before har_access can reach them. The fill sets no count
         // for them, so their number has to come from the array.
         d.edges = har_alloc(sizeof(ZelEdgeData), 1);
         har_append(&d.edges, 1, nullptr);
         static_cast<ZelEdgeData*>(har_access(&d.edges, 0, nullptr, nullptr))->id = 7;
         d.items = har_alloc(sizeof(ZelNamedGeomitem), 1);
         har_append(&d.items, 2, nullptr);
         // The first item is left as it was appended: id 0, type 0, an empty name and no geometry.
         // The second has type 25 and sends its four points.
         auto* item = static_cast<ZelNamedGeomitem*>(har_access(&d.items, 1, nullptr, nullptr));
         item->type = 25, item->name[0] = u'n', item->geometry.points[3][2] = 4;
       },
       "[1, 0.5, [[0, 0], [0, 0], [0, 2]], null, null, [[7, [0, 0], [0, 0], null, null, null, null]], "
       "[[0, 0, \"\"], [0, 25, \"n\", [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 4]]]]]",
       kNewest, true},
      {"xdr_ZelImportSource", ZEL_ROUTINE(xdr_ZelImportSource, ZelImportSource),
       [](void* r) { as<ZelImportSource>(r) = {3, nullptr, const_cast<char16_t*>(u"part.igs")}; },
       "[[3, \"part.igs\"]]", kNewest, false},
      {"xdr_ZelImportSource", ZEL_ROUTINE(xdr_ZelImportSource, ZelImportSource),
       [](void* r) { as<ZelImportSource>(r).type = -1; }, "[[-1, null]]", kNewest, false},
      {"xdr_ZelImportSource", ZEL_ROUTINE(xdr_ZelImportSource, ZelImportSource),
       [](void* r) {
         static ZelIntfData data{2, 0.25, {{1, 2}, {3, 4}, {5, 6}}, nullptr, nullptr, nullptr, nullptr};
         // Type 1 sends the data, types 3 and 4 the file name, and -1, in the row above, has
         // neither and shows an absent value.
         as<ZelImportSource>(r) = {1, &data, nullptr};
       },
       "[[1, [2, 0.25, [[1, 2], [3, 4], [5, 6]], null, null, null, null]]]", kNewest, false},
      {"xdr_ZelImportRedefine", ZEL_ROUTINE(xdr_ZelImportRedefine, ZelImportRedefine),
       [](void* r) { as<ZelImportRedefine>(r) = {0, 6, {}}; }, "[[0, [0, 1, 1]]]", kNewest, false},
      {"xdr_ZelImportRedefine", ZEL_ROUTINE(xdr_ZelImportRedefine, ZelImportRedefine),
       [](void* r) { as<ZelImportRedefine>(r) = {1, 0, {4, nullptr, const_cast<char16_t*>(u"a.stp")}}; },
       "[[1, [4, \"a.stp\"]]]", kChunked, false},
      {"xdr_ZelImportRedefine", ZEL_ROUTINE(xdr_ZelImportRedefine, ZelImportRedefine),
       [](void* r) { as<ZelImportRedefine>(r) = {2, 7, {}}; }, "[[2]]", kNewest, false},
      {"xdr_ZelAnalysisGeomitem", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       [](void* r) {
         auto& a = as<ZelAnalysisGeomitem>(r);
         put(a.name, u"probe");
         a.kind = 1, a.type = 25;
         // For type 25 the array holds the points themselves, 4 by 3 doubles an element, 96 bytes.
         // The 1 after the type says that there is an array and not how long it is: the next row
         // has 1 there with two elements.
         a.items = xar_alloc(1, sizeof(double[4][3]), 1);
         static_cast<double(*)[3]>(a.items)[3][0] = 9;
       },
       "[[\"probe\", 1, 25, 1, [[[0, 0, 0], [0, 0, 0], [0, 0, 0], [9, 0, 0]]]]]", kNewest, true},
      {"xdr_ZelAnalysisGeomitem", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       [](void* r) {
         auto& a = as<ZelAnalysisGeomitem>(r);
         a.type = 62;
         // For type 62 the elements are pointers, and a null one travels as an absent curve. The
         // curve in slot 1 has its own block, which the free pass reaches through the array.
         a.items = xar_alloc(2, sizeof(void*), 1);
         auto* curve = static_cast<ZelCurve*>(getmem_null(sizeof(ZelCurve)));
         curve->two_points = {2, {1, 1, 1}, {2, 2, 2}};
         static_cast<ZelCurve**>(a.items)[1] = curve;
       },
       "[[\"\", 0, 62, 1, [null, [2, 2, [1, 1, 1], [2, 2, 2]]]]]", kNewest, true},
      {"xdr_ZelAnalysisGeomitem", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       [](void* r) { as<ZelAnalysisGeomitem>(r).type = 57; }, "[[\"\", 0, 57, 0]]", kNewest, false},
      {"xdr_ZelAnalysisGeomitem", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       [](void* r) { as<ZelAnalysisGeomitem>(r).type = 3; }, "[[\"\", 0, 3, 0]]", kNewest, false},
      {"xdr_ZelAnalysisGeomitem", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       [](void* r) {
         auto& a = as<ZelAnalysisGeomitem>(r);
         a.type = 57;
         a.items = xar_alloc(1, sizeof(void*), 1);
         auto* quilt = static_cast<ZelSurfacePtrArray*>(getmem_null(sizeof(ZelSurfacePtrArray)));
         // A group of surfaces without any: its value 3 travels, and then null in the place of the
         // list.
         quilt->value = 3;
         static_cast<ZelSurfacePtrArray**>(a.items)[0] = quilt;
       },
       "[[\"\", 0, 57, 1, [[3, null]]]]", kNewest, true},
  });
  // Surfaces of analysis items: alone before release 252001271, with their
  // edges from it.
  for (int release : {kNewest, 252001271, 252001270}) {
    // surface_json gives an argument list. Without its first and last character it is the bare
    // surface, ready to be set inside the item's array.
    std::string surface = surface_json(47, "");
    surface = surface.substr(1, surface.size() - 2);
    // The element type depends on the release: a pointer to a ZelSurfaceEdges from 252001271 on, a
    // pointer to the surface itself before. The array does not say which it holds, so the fill has
    // to be chosen by the same release that the row runs at.
    cases.push_back({"xdr_ZelAnalysisGeomitem", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
                     release >= 252001271
                         ? Fill([](void* r) {
                             auto& a = as<ZelAnalysisGeomitem>(r);
                             a.type = 176;
                             a.items = xar_alloc(1, sizeof(void*), 1);
                             auto* s = static_cast<ZelSurfaceEdges*>(getmem_null(sizeof(ZelSurfaceEdges)));
                             s->surface = static_cast<ZelSurfaceData*>(getmem_null(sizeof(ZelSurfaceData)));
                             surface_head(s->surface, 47);
                             s->edges = static_cast<ZelEdgeData*>(xar_alloc(1, sizeof(ZelEdgeData), 1));
                             // One edge with id 8. The rest of it is not touched and shows as
                             // zeros and nulls in the notation.
                             s->edges[0].id = 8;
                             static_cast<ZelSurfaceEdges**>(a.items)[0] = s;
                           })
                         : Fill([](void* r) {
                             auto& a = as<ZelAnalysisGeomitem>(r);
                             a.type = 176;
                             a.items = xar_alloc(1, sizeof(void*), 1);
                             auto* s = static_cast<ZelSurfaceData*>(getmem_null(sizeof(ZelSurfaceData)));
                             surface_head(s, 47);
                             static_cast<ZelSurfaceData**>(a.items)[0] = s;
                           }),
                     release >= 252001271
                         ? "[[\"\", 0, 176, 1, [[" + surface +
                               ", [[8, [0, 0], [0, 0], null, null, null, null]]]]]]"
                         : "[[\"\", 0, 176, 1, [" + surface + "]]]",
                     release, true});
  }
  return cases;
}

// One buffer for whichever record a row names, so it has to be as large as the largest of them and
// aligned for all. It is plain bytes, which lets the test copy it and compare it with memcmp.
struct alignas(16) Storage {
  unsigned char bytes[8192];
};

// Records judged from the oracle's bytes: they decode, encode back to the
// same bytes and release.
struct WireCase {
  // The name that the oracle knows the record by. It may differ from the routine in run, as
  // several records can share one routine: xdr_ZelXsecXhatch goes through xdr_ZelXhatchSpacing.
  const char* routine;
  zel_xdr_proc run;
  std::string values;
  int release;
};
// Declared ahead of its definition because the oracle's run, just below, needs both tables.
std::vector<WireCase> wire_cases();

// One oracle run judges both tables: the filled records' cases, then the
// wire cases.
const std::vector<std::string>& oracle_judgements() {
  // Initialised on the first call, whichever test makes it, so one run of the oracle answers both
  // tables. The answers stand in the order of the requests, and the tests find theirs by position:
  // those of record_cases from the front, those of wire_cases from the back.
  static const std::vector<std::string> judged = [] {
    std::vector<OracleRequest> requests;
    for (const auto& c : record_cases()) requests.push_back({c.routine, c.values, c.release});
    for (const auto& c : wire_cases()) requests.push_back({c.routine, c.values, c.release});
    return oracle_bytes(requests);
  }();
  return judged;
}

// Takes a row through its whole life: fill, encode and compare, release if it owns memory, decode
// into fresh storage, encode again and release. It is the oracle's bytes that are decoded and not
// the local ones, so an error shared by the local encoder and decoder cannot cancel out.
TEST(SharedRecords, AgreeWithTheOracleAndReadBack) {
  bind_registered_release();
  std::vector<RecordCase> cases = record_cases();
  const std::vector<std::string>& oracle = oracle_judgements();
  // The slice in the next statement needs at least this many answers.
  ASSERT_GE(oracle.size(), cases.size());
  const std::vector<std::string> expected(oracle.begin(), oracle.begin() + static_cast<std::ptrdiff_t>(cases.size()));

  for (size_t i = 0; i < cases.size(); ++i) {
    const RecordCase& c = cases[i];
    SCOPED_TRACE(std::string(c.routine) + " at " + std::to_string(c.release));
    // The oracle reports a failed request as text that begins with ERR; rfind from position 0
    // looks at the beginning alone. Such a row stops the test, since there are no bytes to judge
    // by.
    ASSERT_EQ(expected[i].rfind("ERR", 0), std::string::npos) << expected[i];
    // Constructed ahead of the first call and destroyed at the end of the pass, so the row runs
    // under its own release and the former one comes back.
    Release release(c.release);

    Storage filled{};
    c.fill(filled.bytes);
    // A copy taken before encoding. The comparison further down covers the record's own bytes,
    // pointers included, but not what the pointers lead to.
    Storage before = filled;
    {
      Encoder enc;
      // A refusal ends the test at this row, while a difference in the bytes is noted and the row
      // goes on, so its memory is still released.
      ASSERT_EQ(c.run(&enc.xdr, filled.bytes), 1);
      EXPECT_EQ(enc.bytes(), expected[i]);
    }
    // Encoding leaves the caller's record as it was.
    EXPECT_EQ(std::memcmp(&before, &filled, sizeof filled), 0);
    // The encoder is done with the record, so its arrays can go now. Rows on static data skip
    // this, as that memory is not the manager's.
    if (c.free_filled) {
      Freer freer;
      EXPECT_EQ(c.run(&freer.xdr, filled.bytes), 1);
    }

    // Fresh zeroed storage: nothing left from the filled record can hide a field that decoding
    // leaves out.
    Storage back{};
    {
      Decoder dec(expected[i]);
      ASSERT_EQ(c.run(&dec.xdr, back.bytes), 1);
      // The whole stream has to be used up; a routine that stopped early could still return 1.
      EXPECT_EQ(dec.read(), unhex(expected[i]).size());
    }
    {
      Encoder again;
      // Encoding a second time takes the place of a comparison of fields: equal bytes mean that
      // the decoded record carries the same values.
      EXPECT_EQ(c.run(&again.xdr, back.bytes), 1);
      EXPECT_EQ(again.bytes(), expected[i]);
    }
    // A decoded record owns what decoding allocated, whatever the row says about the filled one,
    // so this release has no condition.
    Freer freer;
    EXPECT_EQ(c.run(&freer.xdr, back.bytes), 1);
  }
}


// These rows have no fill: the oracle's bytes are the input, so a row needs the notation and the
// release alone. The arrays below are joined at the end. Their order is free as long as it is the
// same on each call, because the answers are matched by position.
std::vector<WireCase> wire_cases() {
  const WireCase cases[] = {
      {"xdr_ZelImportfeatData", ZEL_ROUTINE(xdr_ZelImportfeatData, ZelImportfeatData), "[3, \"feat\", 9, [1, 1, 0]]", kNewest},
      {"xdr_ZelIntfFlags", ZEL_ROUTINE(xdr_ZelIntfFlags, ZelIntfFlags), "[0, 1, 1, 5, 6]", kNewest},
      {"xdr_ZelIntfCounts", ZEL_ROUTINE(xdr_ZelIntfCounts, ZelIntfCounts), "[1, 2, 3, 4, 0.5, -0.5, 7]", kNewest},
      {"xdr_ZelImportCreateOpts", ZEL_ROUTINE(xdr_ZelImportCreateOpts, ZelImportCreateOpts),
       "[1, 0, 1, 0, 1, 1, 0, 4, 5, 6, 1]", kNewest},
      {"xdr_ZelWeldInfo", ZEL_ROUTINE(xdr_ZelWeldInfo, ZelWeldInfo), "[[1, 2], 3, 4, 5, 6, 7, 8]", kNewest},
      {"xdr_ZelWeldIntermittence", ZEL_ROUTINE(xdr_ZelWeldIntermittence, ZelWeldIntermittence), "[1, 2, 0.5, 1.5, 3]", kNewest},
      {"xdr_ZelWeldFillet", ZEL_ROUTINE(xdr_ZelWeldFillet, ZelWeldFillet), "[1, 2, 0.5]", kNewest},
      {"xdr_ZelWeldGroove", ZEL_ROUTINE(xdr_ZelWeldGroove, ZelWeldGroove), "[1, 2, 3, 4, 5]", kNewest},
      {"xdr_ZelWeldPlug", ZEL_ROUTINE(xdr_ZelWeldPlug, ZelWeldHole), "[1, 2.5]", kNewest},
      {"xdr_ZelWeldSlot", ZEL_ROUTINE(xdr_ZelWeldSlot, ZelWeldHole), "[2, 3.5]", kNewest},
      {"xdr_ZelWeldSpot", ZEL_ROUTINE(xdr_ZelWeldSpot, ZelWeldSpot), "[1, 4, 0.5, 2]", kNewest},
      {"xdr_ZelElemNumberSpec", ZEL_ROUTINE(xdr_ZelElemNumberSpec, int32_t), "[1, 2, 3]", kNewest},
      {"xdr_ZelXsecType", ZEL_ROUTINE(xdr_ZelXsecType, int32_t), "[1, 2]", kNewest},
      {"xdr_ZelRelationArgTypes", ZEL_ROUTINE(xdr_ZelRelationArgTypes, int32_t), "[3, 4]", kNewest},
      {"xdr_ZelXsecGeometry", ZEL_ROUTINE(xdr_ZelXsecGeometry, ZelXsecGeometry), "[1, 2, 4294967295]", kNewest},
      {"xdr_ZelXsecMassProps", ZEL_ROUTINE(xdr_ZelXsecMassProps, ZelXsecMassProps),
       "[1, 2, 3, 4, [5, 6, 7], [1,2,3,4,5,6,7,8,9], [0,0,0,0,0,0,0,0,1], [2,0,0,0,0,0,0,0,0], [1, 1, 1], [9,8,7,6,5,4,3,2,1]]", kNewest},
      {"xdr_ZelViewDisplay", ZEL_ROUTINE(xdr_ZelViewDisplay, int32_t), "[1, 2, 3, 4, 5, 6]", kNewest},
      {"xdr_ZelDimAttachOpts", ZEL_ROUTINE(xdr_ZelDimAttachOpts, int32_t), "[1, 2, 3]", kNewest},
      {"xdr_ZelOrdinateRef", ZEL_ROUTINE(xdr_ZelOrdinateRef, ZelOrdinateRef), "[1, 2, [3, 4, 5], 6]", kNewest},
      {"xdr_ZelPrintSize", ZEL_ROUTINE(xdr_ZelPrintSize, ZelPrintSize), "[2, 210, 297]", kNewest},
      {"xdr_ZelPrintPlacement", ZEL_ROUTINE(xdr_ZelPrintPlacement, ZelPrintPlacement),
       "[0.5, [1, 2], 3, 4, 5, [6, 7, 8, 9], 10, 11]", kNewest},
      {"xdr_ZelPrinterOptions", ZEL_ROUTINE(xdr_ZelPrinterOptions, ZelPrinterOptions),
       "[[\"plotter\"], 1, 2, \"lpr\", 3, 4, \"out.plt\", \"spool\", [1, 2, 3], 2, 5, 6, 7, 0.5, 8]", kNewest},
      {"xdr_ZelCustomUnit", ZEL_ROUTINE(xdr_ZelCustomUnit, ZelCustomUnit), "[\"furlong\", 1, [201.168, 0], \"m\"]", kOldPath},
      {"xdr_ZelDimDispdata", ZEL_ROUTINE(xdr_ZelDimDispdata, ZelDimDispdata),
       "[1, " + json_list(1, 27, 1) + ", " + json_list(0, 27, -1) + ", 1, 2, 3, 4]", kNewest},
      {"xdr_ZelHullClasscode", ZEL_ROUTINE(xdr_ZelHullClasscode, ZelHullClasscode), "[\"code\", [51, \"A1\"]]", kNewest},
      {"xdr_ZelParamRange", ZEL_ROUTINE(xdr_ZelParamRange, ZelParamRange), "[2, [50, 0.5]]", kNewest},
      {"xdr_ZelCalvoidParam", ZEL_ROUTINE(xdr_ZelCalvoidParam, ZelCalvoidParam), "[\"w\", [52, 4], \"mm\"]", kChunked},
      {"xdr_ZelCalvoidResult", ZEL_ROUTINE(xdr_ZelCalvoidResult, ZelCalvoidResult), "[\"r\", 0, \"done\"]", kNewest},
      {"xdr_ZelHullVertex", ZEL_ROUTINE(xdr_ZelHullVertex, ZelHullVertex), "[[1, 2, 3], 4]", kNewest},
      {"xdr_ZelTaskArg", ZEL_ROUTINE(xdr_ZelTaskArg, ZelTaskArg), "[\"arg\", [5, \"value\"]]", kNewest},
      {"xdr_ZelTaskArg", ZEL_ROUTINE(xdr_ZelTaskArg, ZelTaskArg), "[\"arg\", [2, 0.125]]", kNewest},
      {"xdr_ZelRmdtCavityLayout", ZEL_ROUTINE(xdr_ZelRmdtCavityLayout, ZelRmdtCavityLayout),
       "[1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 7]", kNewest},
      {"xdr_ZelRmdtWorkpiece", ZEL_ROUTINE(xdr_ZelRmdtWorkpiece, ZelRmdtWorkpiece),
       "[1, 2, [1, 0, 0], [0, 1, 0], 1, 2, 3, [0, 0, 1], [1, 1, 1], 5]", kNewest},
      {"xdr_ZelStrnSection4", ZEL_ROUTINE(xdr_ZelStrnSection4, double), "[1, 2, 3, 4]", kNewest},
      {"xdr_ZelStrnSection3v", ZEL_ROUTINE(xdr_ZelStrnSection3v, double), "[1, 2, 3, [4, 5]]", kNewest},
      {"xdr_ZelStrnSection4v", ZEL_ROUTINE(xdr_ZelStrnSection4v, double), "[1, 2, 3, 4, [5, 6]]", kNewest},
      {"xdr_ZelUIRect", ZEL_ROUTINE(xdr_ZelUIRect, int32_t), "[1, 2, 3, 4]", kNewest},
      {"xdr_ZelTKUIRect", ZEL_ROUTINE(xdr_ZelTKUIRect, int32_t), "[-1, 2, 3, 4]", kNewest},
      {"xdr_ZelUIArcSpec", ZEL_ROUTINE(xdr_ZelUIArcSpec, int32_t), "[[1, 2, 3, 4], [5, 6], [7, 8]]", kNewest},
      {"xdr_ZelTKUIArcSpec", ZEL_ROUTINE(xdr_ZelTKUIArcSpec, int32_t), "[[1, 2, 3, 4], [0, 90], [7, 8]]", kNewest},
      {"xdr_ZelUIGridOpts", ZEL_ROUTINE(xdr_ZelUIGridOpts, int32_t), "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14]", kNewest},
      {"xdr_ZelShellCounts", ZEL_ROUTINE(xdr_ZelShellCounts, int32_t), "[4, 3, 2, 1]", kNewest},
      {"xdr_ZelTKUICell", ZEL_ROUTINE(xdr_ZelTKUICell, ZelTKUICell), "[1, [3, \"cell\"], 2]", kNewest},
      {"xdr_ZelTKUICell", ZEL_ROUTINE(xdr_ZelTKUICell, ZelTKUICell), "[1, [7, [0.5, 1.5]], 2]", kNewest},
      {"xdr_ZelDrivingFunction", ZEL_ROUTINE(xdr_ZelDrivingFunction, ZelTextHandle), "[\"f\", 8]", kNewest},
      {"xdr_ZelSubharness", ZEL_ROUTINE(xdr_ZelSubharness, ZelIntTextHandle), "[1, \"sub\", 8]", kNewest},
      {"xdr_ZelFamtableMdlitem", ZEL_ROUTINE(xdr_ZelFamtableMdlitem, ZelIntTextHandle), "[2, \"col\", 9]", kChunked},
      {"xdr_ZelMdlnamePair", ZEL_ROUTINE(xdr_ZelMdlnamePair, ZelMdlnamePair), "[\"a.prt\", \"b.asm\"]", kNewest},
      {"xdr_ZelExtHighlight", ZEL_ROUTINE(xdr_ZelExtHighlight, ZelExtHighlight), "[1, 2, 3, 4]", kNewest},
      {"xdr_ZelShellSurface", ZEL_ROUTINE(xdr_ZelShellSurface, ZelShellSurface), "[1, 2]", kNewest},
      {"xdr_ZelXhatchSpacing", ZEL_ROUTINE(xdr_ZelXhatchSpacing, ZelXhatchSpacing), "[1, 0.5, 45]", kNewest},
      // the cross-hatch record of the hatching calls: the spacing's wire
      {"xdr_ZelXsecXhatch", ZEL_ROUTINE(xdr_ZelXhatchSpacing, ZelXhatchSpacing), "[2, 1.25, -30]", kNewest},
      {"xdr_ZelOffsetXsecSegment", ZEL_ROUTINE(xdr_ZelOffsetXsecSegment, ZelOffsetXsecSegment),
       "[3, [0.5, -1.5], [2.25, 1e300]]", kNewest},
      {"xdr_ZelInterference", ZEL_ROUTINE(xdr_ZelInterference, uint32_t), "[1, 2, 3]", kNewest},
      {"xdr_ZelBendSurfInfo", ZEL_ROUTINE(xdr_ZelBendSurfInfo, ZelBendSurfInfo),
       "[1, 2, 0.5, \"in\", \"out\", 90, [3, 4, 5], 6]", kNewest},
      {"xdr_ZelAsmitem", ZEL_ROUTINE(xdr_ZelAsmitem, ZelAsmitem),
       "[[1, 2, 3], \"comp\", [4, 2, [1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]]", kNewest},
      {"xdr_ZelElemtreeXml", ZEL_ROUTINE(xdr_ZelElemtreeXml, ZelElemtreeXml), "[1, \"tree\", 2, 3, \"<e/>\"]", kNewest},
      {"xdr_ZelElemtreeXml", ZEL_ROUTINE(xdr_ZelElemtreeXml, ZelElemtreeXml), "[1, \"tree\", 2, 3, null]", kNewest},
      {"xdr_ZelAppearance", ZEL_ROUTINE(xdr_ZelAppearance, ZelAppearance),
       "[1, 2, 3, 4, 5, [0.1, 0.2, 0.3], [1, 1, 1], 0.5, \"a\", \"b\", \"c\", \"d\"]", kNewest},
      {"xdr_ZelTexturePlacement", ZEL_ROUTINE(xdr_ZelTexturePlacement, ZelTexturePlacement),
       "[1, 2, [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], 1, 2, 3, 4, 5, 6, 7, 3, 4]", kNewest},
      {"xdr_ZelLightSource", ZEL_ROUTINE(xdr_ZelLightSource, ZelLightSource),
       "[\"sun\", 1, 2, [0, 0, 1], [1, 0, 0], [0, 1, 0], 0.5, 1]", kNewest},
      {"xdr_ZelVktLayer", ZEL_ROUTINE(xdr_ZelVktLayer, ZelVktLayer), "[1, 2, \"lay\", \"er\", 3, 4, 5, 6]", kNewest},
      {"xdr_ZelAnalysisTypeDef", ZEL_ROUTINE(xdr_ZelAnalysisTypeDef, ZelAnalysisTypeDef),
       "[\"type\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]", kNewest},
      {"xdr_ZelAnalysisTypeDef", ZEL_ROUTINE(xdr_ZelAnalysisTypeDef, ZelAnalysisTypeDef),
       "[\"type\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]", 252001510},
      {"xdr_ZelExtobjCallbacks", ZEL_ROUTINE(xdr_ZelExtobjCallbacks, ZelExtobjCallbacks), "[1, 2, 3, 4, 5, 6, 7, 8, 9]", kNewest},
  };
  // Records with counted parts. Where the notation has a count beside its list, such as 5 and [1,
  // 2, 3, 4, 5], the two have to agree; the refusal table has a stream for the same routine in
  // which they do not.
  const WireCase lists[] = {
      {"xdr_ZelBackupTarget", ZEL_ROUTINE(xdr_ZelBackupTarget, Zel_object_info),
       "[\"part\", \"prt\", \"/models\", \"disk\", \"host\", 3, 1]", kNewest},
      {"xdr_ZelVrmlObject", ZEL_ROUTINE(xdr_ZelVrmlObject, ZelVrmlObject), "[\"a\", \"b\", \"c\", 1, 2, 5, [1, 2, 3, 4, 5]]", kNewest},
      {"xdr_ZelVrmlObject", ZEL_ROUTINE(xdr_ZelVrmlObject, ZelVrmlObject), "[\"a\", \"b\", \"c\", 1, 2, 0]", kOldWide},
      {"xdr_ZelPecktable", ZEL_ROUTINE(xdr_ZelPecktable, ZelPecktable),
       "[2, [[0.5, 1, 2, [1, 2], [3, 4]], [1.5, 2, 0]]]", kNewest},
      {"xdr_ZelPecktable", ZEL_ROUTINE(xdr_ZelPecktable, ZelPecktable), "[0]", kNewest},
      {"xdr_ZelLinestyleData", ZEL_ROUTINE(xdr_ZelLinestyleData, ZelLinestyleData),
       "[\"a\", \"b\", \"c\", \"d\", 2.5, 3, [1, 0.5, 1], \"e\", \"f\"]", kNewest},
      {"xdr_ZelLinestyleData", ZEL_ROUTINE(xdr_ZelLinestyleData, ZelLinestyleData),
       "[\"a\", \"b\", \"c\", \"d\", 2.5, 0, \"e\", \"f\"]", kNewest},
      {"xdr_ZelTessellation", ZEL_ROUTINE(xdr_ZelTessellation, ZelTessellation),
       "[7, 2, [[0, 0, 0], [1, 0, 0]], [[0, 0, 1], [0, 0, 1]], 1, [[0, 1, 0]]]", kNewest},
      {"xdr_ZelTextureProperties", ZEL_ROUTINE(xdr_ZelTextureProperties, ZelTextureProperties),
       "[\"wood.png\", 0.5, \"bump.png\", \"\", 1.5, 2, [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], 3, 0.5, 1, 1.5, 2, 2.5]", kNewest},
      {"xdr_ZelTextureFiles", ZEL_ROUTINE(xdr_ZelTextureFiles, ZelTextureFiles), "[\"a.png\", \"b.png\", \"c.png\"]", kNewest},
      {"xdr_ZelTexturePlacementList", ZEL_ROUTINE(xdr_ZelTexturePlacementList, ZelTexturePlacement*),
       "[[[1, 2, [1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0], 1, 2, 3, 4, 5, 6, 7, 3, 4]]]", kNewest},
      {"xdr_ZelTexturePlacementList", ZEL_ROUTINE(xdr_ZelTexturePlacementList, ZelTexturePlacement*), "[null]", kNewest},
      {"xdr_ZelXsecCompGeom", ZEL_ROUTINE(xdr_ZelXsecCompGeom, ZelXsecCompGeom), "[[1, 2, 3], 4, 5]", kNewest},
      {"xdr_ZelXsecCompGeomList", ZEL_ROUTINE(xdr_ZelXsecCompGeomList, ZelXsecCompGeom*),
       "[[[[1, 2], 3, 4], [null, 5, 6]]]", kNewest},
      {"xdr_ZelSnapshotConstraint", ZEL_ROUTINE(xdr_ZelSnapshotConstraint, ZelSnapshotConstraint),
       "[1, [2, 3], 0.5, 4, 5]", kNewest},
      {"xdr_ZelTextOutline", [](XDR* x, void* r) { return xdr_ZelTextOutline(x, static_cast<double(**)[3]>(r)); },
       "[[[1, 2, 3], [4, 5, 6]]]", kNewest},
      {"xdr_ZelZoneSection", ZEL_ROUTINE(xdr_ZelZoneSection, ZelZoneSection), "[1, 2, [3, 4]]", kNewest},
      {"xdr_ZelZoneSectionFlip", ZEL_ROUTINE(xdr_ZelZoneSectionFlip, ZelZoneSection), "[1, 2, [], 1]", kNewest},
      {"xdr_ZelPipelineObject", ZEL_ROUTINE(xdr_ZelPipelineObject, ZelPipelineObject),
       "[1, [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1], [2, 2, 2], \"pipe\", 2, 3, "
       "[[1, \"len\", [1, [2, 3, 4]]], [2, \"od\", [0, 5]]]]", kNewest},
      {"xdr_ZelXsecExclude", ZEL_ROUTINE(xdr_ZelXsecExclude, ZelXsecExclude), "[5, [1, 2]]", kNewest},
      {"xdr_ZelXhatchStyle", ZEL_ROUTINE(xdr_ZelXhatchStyle, ZelXhatchStyle),
       "[1, [[1, 45, 0.5, 2, [2, [0.5, 0.5, 0.5]]], [2, 135, 0.5, 2, [1, 7]]]]", kNewest},
      {"xdr_ZelXhatchCompArray", ZEL_ROUTINE(xdr_ZelXhatchCompArray, ZelXhatchCompArray), "[1, [2, 3], 4, 5]", kNewest},
      {"xdr_ZelCalvoidDataSet", ZEL_ROUTINE(xdr_ZelCalvoidDataSet, ZelCalvoidDataSet),
       "[[[[\"w\", [51, \"wide\"], \"mm\"]], null, 1], [null, [[\"r\", 0, \"done\"]], 2]]", kNewest},
      {"xdr_ZelAnalysisParam", ZEL_ROUTINE(xdr_ZelAnalysisParam, ZelAnalysisParam),
       "[\"p\", 1, \"desc\", 1, [[50, 0.5], [51, \"t\"]]]", kNewest},
      {"xdr_ZelAnalysisParam", ZEL_ROUTINE(xdr_ZelAnalysisParam, ZelAnalysisParam), "[\"p\", 1, \"desc\", 0]", kNewest},
      {"xdr_ZelExplodeMove", ZEL_ROUTINE(xdr_ZelExplodeMove, ZelExplodeMove),
       "[[[1, 1, [5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]], [2, [[0, 0, 0], [1, 0, 0]], 10]]", kNewest},
      {"xdr_ZelExpldMove", ZEL_ROUTINE(xdr_ZelExpldMove, ZelExplodeMove),
       "[[[1, 1, " + json_list(5, 25, 0) + "], [2, 2, " + json_list(6, 25, 1) + "]], [3, [0.5, 0, -1], [1, 2, 3], 7.25]]",
       kNewest},
      {"xdr_ZelExpldMoveData", ZEL_ROUTINE(xdr_ZelExpldMoveData, ZelExplodeDir), "[2, [1, 1, 1], [2, 2, 2], -3.5]",
       kNewest},
      {"xdr_ZelImportExtend", ZEL_ROUTINE(xdr_ZelImportExtend, ZelImportExtend),
       "[[[\"layer\", 1, [4, 5], 2]], [[[0, 0, 0], 1, 2, 3, 4, 5, [1, 1, 1], 0.5, \"a\", \"b\", \"c\", \"d\", \"e\", \"f\"]], "
       "[[1, 2, 3]], [[\"attr\", 1, 2, 0.5, \"mm\", 3, 4, \"value\", 5]], [[1.5, \"note\", 6]], "
       "[[1, [[1, 2]], null, [0, 0, 0], [1, 1, 1]]], [[\"nm\", 7, 8]], [[[1, 2], [[3], [], [4, 5]]]], "
       "[[9, [[[1, 2, 3], 4]], [[[1, 2, 3], [0.5, 0.5]]], [[[1, 2, 3], [4, 5, 6], [7, 8, 9], [0, 0, 1]]]]]]", kNewest},
      {"xdr_ZelImportExtend", ZEL_ROUTINE(xdr_ZelImportExtend, ZelImportExtend),
       "[null, null, null, null, null, null, null, null, null]", kNewest},
  };
  // An element reference that many of the rows below are built with: two numbers, a list with its
  // count, 2 and [3, 4], and a last 5.
  const std::string femref = "[1, 2, [2, [3, 4]], 5]";
  // Some records run with the same notation on both sides of a gate, such as the plot options at
  // the newest release and at kNarrowCounted - 1. Others show null for what an older release does
  // not get: the bar ends have their list at 169500 and null in its place at 169499.
  const WireCase older[] = {
      {"xdr_ZelPlotOptions", ZEL_ROUTINE(xdr_ZelPlotOptions, ZelPlotOptions),
       "[[\"pen\"], 1, [210, 297], 2, 0.5, 3, [1, 2], 8, [0, 1], 4, 5, 6]", kNewest},
      {"xdr_ZelPlotOptions", ZEL_ROUTINE(xdr_ZelPlotOptions, ZelPlotOptions),
       "[[\"pen\"], 1, [210, 297], 2, 0.5, 3, [1, 2], 8, [0, 1], 4, 5, 6]", kNarrowCounted - 1},
      {"xdr_ZelSymDefRetrieve", ZEL_ROUTINE(xdr_ZelSymDefRetrieve, ZelSymDefRetrieve), "[\"sym\", [\"/lib\"], 2, 1]", kNewest},
      {"xdr_ZelTableRetrieve", ZEL_ROUTINE(xdr_ZelTableRetrieve, ZelTableRetrieve), "[\"tab\", [\"/lib\"], 2]", kOldPath},
      {"xdr_ZelBeamSection", ZEL_ROUTINE(xdr_ZelBeamSection, ZelBeamSection),
       "[1, 2, \"I\", [1, 0.5], [[0, 1], [1, 2]], [1, 3], [0, 4], [[1, 5], [1, 6]], [[1, 7], [1, 8]], "
       "[[1, 9], [1, 10]], [[1, 11], [1, 12]], [[1, 13], [1, 14]], [0.5, 0.25]]", kNewest},
      {"xdr_ZelCableRoute", ZEL_ROUTINE(xdr_ZelCableRoute, ZelCableRoute),
       "[1, 2, [null, " + kSelection + "], 3, 1, 2, 3]", kNewest},
      {"xdr_ZelCableRoute", ZEL_ROUTINE(xdr_ZelCableRoute, ZelCableRoute), "[1, 0, null, 3, 1, 2, 3]", kNewest},
      {"xdr_ZelCableLocation", ZEL_ROUTINE(xdr_ZelCableLocation, ZelCableLocation),
       "[2, [[[0, 0, 0], [1, 0, 0]], [[1, 0, 0], [1, 1, 0]]], 3, \"W1\", 4, 5]", kNewest},
      {"xdr_ZelObjNamePair", ZEL_ROUTINE(xdr_ZelObjNamePair, ZelObjNamePair), "[\"box\", null]", kNewest},
      {"xdr_ZelObjTypedNames", ZEL_ROUTINE(xdr_ZelObjTypedNames, ZelObjTypedNames), "[2, \"box\", \"prt\"]", 250000000},
      {"xdr_ZelObjectList", ZEL_ROUTINE(xdr_ZelObjectList, ZelObjectList),
       "[\"dir\", \"*.prt\", [[[\"a\", \"prt\"], [\"/m\", null], [1, 2, 3], 4, 5], null], "
       "[[1, 2, 3, 4, \"v\", 52, 9]]]", kNewest},
      {"xdr_ZelObjectList", ZEL_ROUTINE(xdr_ZelObjectList, ZelObjectList), "[null, null, null, null]", kNewest},
      {"xdr_ZelGroupPaths", ZEL_ROUTINE(xdr_ZelGroupPaths, ZelGroupPaths), "[3, [1, 2, 3], 1, 2, [\"p1\", \"p2\"]]", kNewest},
      {"xdr_ZelGroupPaths", ZEL_ROUTINE(xdr_ZelGroupPaths, ZelGroupPaths), "[1, [1], 1, 0]", kNewest},
      {"xdr_ZelHandlePairList", ZEL_ROUTINE(xdr_ZelHandlePairList, ZelHandlePairList), "[2, [[1, 2], [3, 4]], 5]", kNewest},
      {"xdr_ZelHandlePairList", ZEL_ROUTINE(xdr_ZelHandlePairList, ZelHandlePairList), "[0, null, 5]", kNewest},
      {"xdr_ZelModelGeomFace", ZEL_ROUTINE(xdr_ZelModelGeomFace, ZelModelGeomFace),
       "[1, 45, [[1, 1], 2, 2, 1, 1, [0, 1], [0, 1], [1], [[0, 0, 0]]], 1, [[1, [[2, [1, 2]]], 1, [1]]]]", kNewest},
      {"xdr_ZelModelGeomCurve", ZEL_ROUTINE(xdr_ZelModelGeomCurve, ZelModelGeomCurve),
       "[1, [2, 3], [4, 5], 1, [[[0, 0], [1, 1]]]]", kNewest},
      {"xdr_ZelFeatInfoSelection", ZEL_ROUTINE(xdr_ZelFeatInfoSelection, ZelFeatInfoSelection), "[1, " + kSelection + "]", kNewest},
      {"xdr_ZelFeatTripleList", ZEL_ROUTINE(xdr_ZelFeatTripleList, ZelFeatTripleList), "[1, 2, 3, [[4, 5, 6]]]", kNewest},
      {"xdr_ZelFeatIntList", ZEL_ROUTINE(xdr_ZelFeatIntList, int32_t*), "[[1, 2]]", kNewest},
      {"xdr_ZelFemRef", ZEL_ROUTINE(xdr_ZelFemRef, ZelFemRef), femref, kNewest},
      {"xdr_ZelFemRefOnly", ZEL_ROUTINE(xdr_ZelFemRefOnly, ZelFemRef), "[1, 2, [0], 5]", kNewest},
      {"xdr_ZelFemNamedRef", ZEL_ROUTINE(xdr_ZelFemNamedRef, ZelFemNamedRef), "[\"n\", " + femref + "]", kNewest},
      {"xdr_ZelFemRefTriple", ZEL_ROUTINE(xdr_ZelFemRefTriple, ZelFemRefTriple), "[" + femref + ", 1, 2, 3]", kNewest},
      {"xdr_ZelFemBeam", ZEL_ROUTINE(xdr_ZelFemBeam, ZelFemBeam), "[\"b\", " + femref + ", 1, [1, 2], [3, 4]]", kNewest},
      {"xdr_ZelFemBarEnds", ZEL_ROUTINE(xdr_ZelFemBarEnds, ZelFemBarEnds), "[1, 2, [1, [7]], [0, 0, 0], [1, 1, 1]]", 169500},
      {"xdr_ZelFemBarEnds", ZEL_ROUTINE(xdr_ZelFemBarEnds, ZelFemBarEnds), "[1, 2, null, [0, 0, 0], [1, 1, 1]]", 169499},
      {"xdr_ZelFemSectionRef", ZEL_ROUTINE(xdr_ZelFemSectionRef, ZelFemSectionRef),
       "[" + femref + ", [\"s\", [1, 2, 3], 4, 5, 6, 7, [8, 9], 10, 11, [1, 2], [3, 4], [5, 6], [7, 8], 9, [1, 2], [3, 4]]]", kNewest},
      {"xdr_ZelFemOrientRef", ZEL_ROUTINE(xdr_ZelFemOrientRef, ZelFemOrientRef), "[" + femref + ", [90, [1, 0, 0], [0, 1, 0]]]", kNewest},
      {"xdr_ZelFemMassList", ZEL_ROUTINE(xdr_ZelFemMassList, ZelFemMassList), "[2.5, [1, [3]]]", kNewest},
      {"xdr_ZelFemMass", ZEL_ROUTINE(xdr_ZelFemMass, ZelFemMass), "[2.5, 1, 2, [0], [1, 2, 3]]", kNewest},
      {"xdr_ZelFemMass", ZEL_ROUTINE(xdr_ZelFemMass, ZelFemMass), "[2.5, 1, 2, null, [1, 2, 3]]", 169499},
      {"xdr_ZelFemElemRef", ZEL_ROUTINE(xdr_ZelFemElemRef, ZelFemElemRef), "[3, \"e\"]", kNewest},
      {"xdr_ZelStrnSection2", ZEL_ROUTINE(xdr_ZelStrnSection2, double), "[1.5, -2]", kNewest},
      // the section shapes the record tables name travel as these sizes
      {"xdr_ZelStrnDiamondsectdata", ZEL_ROUTINE(xdr_ZelStrnSection2, double), "[1.5, -2]", kNewest},
      {"xdr_ZelStrnhollowcirclesectdata", ZEL_ROUTINE(xdr_ZelStrnSection2, double), "[3, 2]", kNewest},
      {"xdr_ZelStrnIbeamsectdata", ZEL_ROUTINE(xdr_ZelStrnSection4, double), "[1, 2, 3, 4]", kNewest},
      {"xdr_ZelStrnHollowellipsesectdata", ZEL_ROUTINE(xdr_ZelStrnSection3v, double), "[1, 2, 3, 4, 5]", kNewest},
      {"xdr_ZelStrnlsectionsectdata", ZEL_ROUTINE(xdr_ZelStrnSection4v, double), "[1, 2, 3, 4, 5, 6]", kNewest},
      {"xdr_ZelStrnCirclesectdata", ZEL_ROUTINE(xdr_ZelDouble1, double), "[0.5]", kNewest},
  };
  // The face from the row for a single one above, kept as text so that the row for the whole
  // geometry can set it into its list.
  const std::string face =
      "[1, 45, [[1, 1], 2, 2, 1, 1, [0, 1], [0, 1], [1], [[0, 0, 0]]], 1, [[1, [[2, [1, 2]]], 1, [1]]]]";
  // Eleven small curves numbered 0 to 10, without points: the first is [0, [0, 0], [0, 0], 0]. The
  // row that uses them has to say 11 in front of the list.
  const std::string eleven_curves = [] {
    std::string out = "[";
    for (int i = 0; i < 11; ++i) out += (i ? ", [" : "[") + std::to_string(i) + ", [0, 0], [0, 0], 0]";
    return out + "]";
  }();
  // The two lists belong to two kinds of constraint, told apart by the number in front of them:
  // after 1 come six values and null, after 2 come null and six references.
  const std::string six_values = "[[1, 0.5], [2, 0.5], [3, 0.5], [4, 0.5], [5, 0.5], [6, 0.5]]";
  const std::string six_refs = "[[1, \"a\"], [2, \"b\"], [3, \"c\"], [4, \"d\"], [5, \"e\"], [6, \"f\"]]";
  // The export rows show how the third value picks the rest: 28 takes ids, 30 a number and a text,
  // 3 and 25 a text with further values. For 25 the value before the last depends on the release
  // too: absent at 159521, a pair at 159520 and a single number at 149501.
  const WireCase nested[] = {
      {"xdr_ZelLineStyleDef", ZEL_ROUTINE(xdr_ZelLineStyleDef, ZelLineStyleDef),
       "[\"a\", \"b\", \"c\", \"d\", 2.5, 2, [1, 0.5], \"e\", \"f\"]", kNewest},
      {"xdr_ZelLineStyleDef", ZEL_ROUTINE(xdr_ZelLineStyleDef, ZelLineStyleDef),
       "[\"a\", \"b\", \"c\", \"d\", 2.5, 0, null, \"e\", \"f\"]", kOldWide},
      {"xdr_ZelDimension", ZEL_ROUTINE(xdr_ZelDimension, ZelDimension), "[1.5, 2, [3, 4], \"dim\", \"note\", 5, 6, 7]", kNewest},
      {"xdr_ZelDimension", ZEL_ROUTINE(xdr_ZelDimension, ZelDimension), "[1.5, 2, [3, 4], \"dim\", \"note\", 5, 6, 7]", 209718},
      {"xdr_ZelDimension", ZEL_ROUTINE(xdr_ZelDimension, ZelDimension), "[1.5, 2, [3, 4], \"dim\", \"note\", 5]", 209717},
      {"xdr_ZelDimension", ZEL_ROUTINE(xdr_ZelDimension, ZelDimension), "[1.5, 2, [3, 4], \"dim\", \"note\"]", 129335},
      {"xdr_ZelUdfElement", ZEL_ROUTINE(xdr_ZelUdfElement, ZelUdfElement),
       "[4, \"u\", 0.5, 1, [1, 2, 3], null, 2, 2, [7, 8], 9]", kNewest},
      {"xdr_ZelUdfElement", ZEL_ROUTINE(xdr_ZelUdfElement, ZelUdfElement),
       "[1, \"u\", 0.5, 1, null, 77, 2, 0, null, 9]", 129329},
      {"xdr_ZelUdfElement", ZEL_ROUTINE(xdr_ZelUdfElement, ZelUdfElement), "[1, \"u\", 0.5, 1, null, 77]", 129328},
      {"xdr_ZelFemConstraint", ZEL_ROUTINE(xdr_ZelFemConstraint, ZelFemConstraint),
       "[1, 2, 3, 1, [[4, 5, [1, [6]], 7]], 8, 1, " + six_values + ", null, 9, 10, [0]]", kNewest},
      {"xdr_ZelFemConstraint", ZEL_ROUTINE(xdr_ZelFemConstraint, ZelFemConstraint),
       "[1, 2, 3, 0, null, 8, 2, null, " + six_refs + ", 9, 10]", 169499},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f.igs\", 1, 28, 2, [5, 6]]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f.igs\", 1, 28, null, []]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f.igs\", 1, 30, 4, \"t\"]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 3, \"t\", null, [0.5, 1], 9]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 3, \"t\", null, 7, 9]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 3, \"t\", 5, 7, 9]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 25, \"t\", null, 4, 9]]", kNewest},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 25, \"t\", null, null, 9]]", 159521},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 25, \"t\", null, [1, 2], 9]]", 159520},
      {"xdr_ZelExportArgs", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs), "[[\"f\", 1, 25, \"t\", null, 7, 9]]", 149501},
      {"xdr_ZelModelGeometry", ZEL_ROUTINE(xdr_ZelModelGeometry, ZelModelGeometry),
       "[0.001, 1, [" + face + "], 1, [[1, [2, 3], [4, 5], 1, [[[0, 0], [1, 1]]]]]]", kNewest},
      {"xdr_ZelModelGeometry", ZEL_ROUTINE(xdr_ZelModelGeometry, ZelModelGeometry),
       "[0.001, 0, [], 11, " + eleven_curves + "]", kNewest},
  };
  // Tolerances at each release that adds fields.
  const std::string gtol_ref = "[\"tol\", \"A\", \"B\", 4, 1, [7], null]";
  // The reference as releases below 129336 get it, without ids and next one. The xdr_ZelGtolRef
  // rows test that change by itself.
  const std::string gtol_ref_old = "[\"tol\", \"A\", \"B\", 4]";
  // The record shrinks with the release. The newest form ends with 4, 5, 6 and release 189648 with
  // 4, 5; release 169533 stops after the pairs of id and value, 159501 after the ids, and 129335
  // right after the references, which are the short ones there.
  const WireCase gtols[] = {
      {"xdr_ZelGtol", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       "[\"a\", \"b\", \"c\", \"d\", 1, 2, 0.5, [" + gtol_ref + ", " + gtol_ref + "], 3, 2, [8, 9], 1, [[5, 0.25]], "
       "[1, 2, 3], 2, [[0, 0, 1], [0, 1, 0]], 4, 5, 6]", kNewest},
      {"xdr_ZelGtol", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       "[\"a\", \"b\", \"c\", \"d\", 1, 2, 0.5, [], 3, 0, null, 0, null, [1, 2, 3], 0, null, 4, 5]", 189648},
      {"xdr_ZelGtol", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       "[\"a\", \"b\", \"c\", \"d\", 1, 2, 0.5, [" + gtol_ref + "], 3, 1, [8], 1, [[5, 0.25]]]", 169533},
      {"xdr_ZelGtol", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       "[\"a\", \"b\", \"c\", \"d\", 1, 2, 0.5, [" + gtol_ref + "], 3, 1, [8]]", 159501},
      {"xdr_ZelGtol", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       "[\"a\", \"b\", \"c\", \"d\", 1, 2, 0.5, [" + gtol_ref_old + "]]", 129335},
      {"xdr_ZelGroupDef", ZEL_ROUTINE(xdr_ZelGroupDef, ZelGroupDef),
       "[\"grp\", 1, \"alias\", 1, 2, 0.5, 1, [[\"depth\", 1, 2.5, 1]], 3, 1, [[\"m\", 5, 6, 2, [7, 8], 9]], "
       "1, [[3, [1, 2, 3], 1, 2, [\"p1\", \"p2\"]]], 2, [4, 5], 2, [[1, 2, 3], null]]", kNewest},
      {"xdr_ZelGroupDef", ZEL_ROUTINE(xdr_ZelGroupDef, ZelGroupDef),
       "[\"grp\", 0, null, 1, 2, 0.5, 0, null, 3, 0, null, 0, null, 0, null, 0]", kNewest},
  };
  // An object list, set into the newest object descriptor as its last part. At release 139410 the
  // descriptor has its first three parts, and the five after them are null.
  const std::string objlist = "[\"dir\", \"*.prt\", [[[\"a\", \"prt\"], [\"/m\", null], [1, 2, 3], 4, 5]], null]";
  // The feature information ends with a count and a list of selections at the newest release; at
  // 169616 it stops before them.
  const WireCase infos[] = {
      {"xdr_ZelFeatureInfo", ZEL_ROUTINE(xdr_ZelFeatureInfo, ZelFeatureInfo),
       "[1, 2, 3, 4, 5, [6, 7, 8], 9, \"hole\", \"cut\", 2, [\"first\", null], \"n\", 1, [2, \"a\", \"b\"], [3, 4, 5], "
       "1, [[2, " + kSelection + "]]]", kNewest},
      {"xdr_ZelFeatureInfo", ZEL_ROUTINE(xdr_ZelFeatureInfo, ZelFeatureInfo),
       "[1, 2, 3, 4, 5, [6, 7, 8], 9, \"hole\", \"cut\", 0, null, \"n\", 1, [2, \"a\", \"b\"], [3, 4, 5]]", 169616},
      {"xdr_ZelObjectDescriptor", ZEL_ROUTINE(xdr_ZelObjectDescriptor, ZelObjectDescriptor),
       "[[\"a\", \"b\"], [1, \"c\", null], [1, 2, 3], [\"d\", \"e\"], [[[\"a\", \"prt\"], [\"/m\", null], [1, 2, 3], 4, 5]], "
       "[[\"box\", \"/models\", \"prt\", \"disk\", [1, 2, 3, 4, 5, 6, 7], 8], null], [[1, 2, 3, 4, \"v\", 50, 0.5]], "
       "[" + objlist + "]]", kNewest},
      {"xdr_ZelObjectDescriptor", ZEL_ROUTINE(xdr_ZelObjectDescriptor, ZelObjectDescriptor),
       "[[\"a\", \"b\"], [1, \"c\", null], [1, 2, 3], null, null, null, null, null]", 139410},
  };
  std::vector<WireCase> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(infos), std::end(infos));
  all.insert(all.end(), std::begin(gtols), std::end(gtols));
  all.insert(all.end(), std::begin(nested), std::end(nested));
  all.insert(all.end(), std::begin(older), std::end(older));
  // Bar elements: every part and the ends each type takes.
  {
    const std::string orient = "[90, [1, 0, 0], [0, 1, 0]]";
    const std::string section =
        "[\"s\", [1, 2, 3], 4, 5, 6, 7, [8, 9], 10, 11, [1, 2], [3, 4], [5, 6], [7, 8], 9, [1, 2], [3, 4]]";
    // The longer texts are put together from the shorter ones: a reference to a section is an
    // element reference and then the section, and the same goes for the orientation.
    const std::string section_ref = "[" + femref + ", " + section + "]";
    const std::string orient_ref = "[" + femref + ", " + orient + "]";
    struct Bar {
      int type;
      // The notation of the part and of the first end. The second end is null in all these rows,
      // so the text for it is written in the loop.
      std::string part, end;
      int release;
    };
    // Types differ in their part, and 2 and 5 also in their end. A type that has a part but lacks
    // it says null, as the second row does. A type without one has the presence flag itself in
    // that place, written 0: type 25 takes an orientation at 209727 and a bare 0 at 209726.
    const Bar bars[] = {
        {1, "[\"n\", 2.5]", femref, kNewest},
        {1, "null", femref, kNewest},
        {2, "[\"r\", " + femref + "]", orient_ref, kNewest},
        {3, "[4, 0.5]", femref, kNewest},
        {4, "[" + femref + ", 1, 2, 3]", femref, kNewest},
        {5, "[1.5, 2.5]", section_ref, kNewest},
        {6, "[\"b\", " + femref + ", 1, [1, 2], [3, 4]]", femref, kNewest},
        {11, "[1, 2, [1, [7]], [0, 0, 0], [1, 1, 1]]", femref, kNewest},
        {12, section, femref, kNewest},
        {25, orient, femref, 209727},
        {25, "0", femref, 209726},
        {22, "0", "null", kNewest},
        {99, "0", femref, kNewest},
    };
    for (const Bar& b : bars) {
      all.push_back({"xdr_Zel_fem_bar_element", ZEL_ROUTINE(xdr_Zel_fem_bar_element, Zel_fem_bar_element),
                     "[[1, 2, " + std::to_string(b.type) + ", " + b.part + ", " + b.end + ", null]]", b.release});
    }
  }
  // Surface properties: more fields from 179611, two more for the releases
  // that know them.
  for (int release : {kNewest, 252002021, 252002020, 250000000, 242001491, 242001490, 179611, 179610}) {
    bool more = release >= 179611;
    // Two stretches of releases get the last two fields: from 242001491 up to 249999999, and from
    // 252002021 on. So 250000000 and 252002020 go without them although 242001491 has them.
    // Release 179611 has the middle fields and not these, and 179610 has neither.
    bool tail = (release > 242001490 && release < 250000000) || release >= 252002021;
    all.push_back({"xdr_ZelSurfaceProps", ZEL_ROUTINE(xdr_ZelSurfaceProps, ZelSurfaceProps),
                   std::string("[1, 2, 3, 4, 5, 0.5, [1, 2, 3]") +
                       (more ? ", [1, 1, 1], 1, 2, \"a\", null, \"c\", 3, 4, [[1, 2, 3, 4], [5, 6, 7, 8], "
                               "[9, 10, 11, 12]], 5, 1, 2, 3, 4, 5"
                             : "") +
                       (more && tail ? ", 6, 7]" : "]"),
                   release});
  }
  all.insert(all.end(), std::begin(lists), std::end(lists));
  // External references: counted twice before 242002271 and in the 25 series
  // up to 252002280, a list and its count after.
  for (int release : {kNewest, 252002281, 252002280, 250000001, 250000000, 242002271, 242002270}) {
    // Traced over the list: 242002270 is counted, 242002271 is not; 250000000 is not, since the
    // comparison leaves it out, while 250000001 and 252002280 are; 252002281 and the newest are
    // not.
    bool counted = release < 242002271 || (release > 250000000 && release <= 252002280);
    // In the later form the number of references, 2, is a value of its own after the list. The
    // counted form names no number in the notation, as the list implies it.
    all.push_back({"xdr_ZelExtRefInfo", ZEL_ROUTINE(xdr_ZelExtRefInfo, ZelExtRefInfo),
                   counted ? "[1, [5, 6]]" : "[1, [5, 6], 2]", release});
  }
  // Release rules at their boundaries.
  for (int release : {kNewest, 272005090, 270000000, 262005070, 262005069, 252005021, 252005020}) {
    // The releases include the neighbours 262005070 and 262005069, and 252005021 and 252005020, so
    // a rule that is off by one shows up. The notation is the same for all of them, and the
    // oracle's bytes tell them apart.
    all.push_back({"xdr_ZelSysAttribute", ZEL_ROUTINE(xdr_ZelSysAttribute, ZelSysAttribute),
                   "[\"attr\", 7]", release});
  }
  for (int release : {kNewest, 209820, 209819, 199821, 199820}) {
    // A record of one int, run at 209820 and 209819 and at 199821 and 199820, so that both sides
    // of each boundary are judged.
    all.push_back({"xdr_ZelSectionReplaceStatus", ZEL_ROUTINE(xdr_ZelSectionReplaceStatus, int32_t),
                   "[4]", release});
  }
  return all;
}

// Starts from the oracle's bytes, as these rows have no filled record: decode, encode again,
// compare, release. The second encoding is compared with the oracle's bytes as well, so the
// encoder is judged by the outside source too.
TEST(SharedRecords, OracleBytesReadBackUnchanged) {
  bind_registered_release();
  const std::vector<WireCase> all = wire_cases();
  const std::vector<std::string>& oracle = oracle_judgements();
  // The wire cases were requested last, so their answers are the final all.size() entries.
  // oracle_bytes gives back as many entries as there were requests, which keeps the subtraction
  // within the list.
  const std::vector<std::string> expected(oracle.end() - static_cast<std::ptrdiff_t>(all.size()), oracle.end());
  for (size_t i = 0; i < all.size(); ++i) {
    const WireCase& c = all[i];
    SCOPED_TRACE(std::string(c.routine) + " " + c.values + " at " + std::to_string(c.release));
    ASSERT_EQ(expected[i].rfind("ERR", 0), std::string::npos) << expected[i];
    Release release(c.release);
    Storage back{};
    {
      Decoder dec(expected[i]);
      ASSERT_EQ(c.run(&dec.xdr, back.bytes), 1);
      // Reading less than the whole would mean a field left on the stream, where the next record
      // would take it for its own.
      EXPECT_EQ(dec.read(), unhex(expected[i]).size());
    }
    {
      Encoder again;
      EXPECT_EQ(c.run(&again.xdr, back.bytes), 1);
      EXPECT_EQ(again.bytes(), expected[i]);
    }
    // Released while the row's release is still in force, because the layout, and with it the kind
    // of object a pointer leads to, can depend on the release; the analysis items are an example.
    Freer freer;
    EXPECT_EQ(c.run(&freer.xdr, back.bytes), 1);
  }
}

// The message hook is a plain function with no place for user data, so what it collects goes
// through this global. MessageCapture empties it at the start.
std::string g_messages;

int capture_message(const char* format, va_list args) {
  char text[256];
  // The text is cut to 255 characters and a terminator. The return value is the full length that
  // vsnprintf reports, as callers of a printf function expect.
  int n = std::vsnprintf(text, sizeof text, format, args);
  g_messages += text;
  return n;
}

// Message output into g_messages, and a run mode, while it lives.
class MessageCapture {
 public:
  // Keeps the services found here for the destructor and then installs a table whose message hook
  // is capture_message. The tests let one capture go before they create the next, since creating
  // one clears the shared text.
  explicit MessageCapture(int run_mode) : saved_(ctw_services_get()) {
    ctw_services capture{};
    capture.message_vprintf = capture_message;
    ctw_services_set(&capture);
    // The mode decides whether several of the routines report an unknown type at all: xdr_ZelColor
    // prints its message in mode 1 and nothing in mode 0.
    set_run_mode(run_mode);
    g_messages.clear();
  }
  ~MessageCapture() {
    // Goes to 0 and not to the mode found by the constructor, which is not kept.
    set_run_mode(0);
    ctw_services_set(nullptr);
    ctw_services_set(&saved_);
  }
  // A copy would put the saved services back a second time.
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

 private:
  ctw_services saved_;
};

struct UnknownType {
  const char* routine;
  zel_xdr_proc run;
  // Copied over the first word of a zeroed record, so this table suits routines whose record
  // begins with its type. Types that lie deeper are in the InnerUnknown table.
  int32_t type;
  int run_mode;
  // 1 where the routine lets the unknown type pass and sends nothing after it, 0 where it refuses
  // the record.
  int result;
  // The exact text expected from encoding and again from decoding; empty where nothing is printed.
  const char* message;
};

// Runs a routine in all three directions with a type it does not know and expects the same result
// from each. The message is expected from encoding and decoding, and not from releasing.
TEST(SharedRecords, UnknownTypesFollowEachRoutinesRule) {
  // The rows record differences between the routines that a shared helper would wipe out:
  // xdr_ZelParamvalue reports in mode 0 and in mode 1, xdr_ZelParamowner in mode 1 alone, and
  // xdr_ZelAnnotationReference refuses without a word in mode 1.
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
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData), 9, 0, 1, ""},
      {"xdr_ZelValueData", ZEL_ROUTINE(xdr_ZelValueData, ZelValueData), 0, 1, 1,
       "xdr_ZelValueData: unknown entity type 0\n"},
      {"xdr_ZelRule", ZEL_ROUTINE(xdr_ZelRule, ZelRule), 7, 1, 1, "xdr_ZelRule: Unknown type 7\n"},
      {"xdr_ZelTKUIValue", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue), 11, 1, 1, ""},
      {"xdr_var_arg", ZEL_ROUTINE(xdr_var_arg, ZelVarArg), 7, 0, 1, ""},
      {"xdr_var_arg", ZEL_ROUTINE(xdr_var_arg, ZelVarArg), 7, 1, 1, "xdr_var_arg: Invalid type 7\n"},
      {"xdr_Zel_surf_fin_val", ZEL_ROUTINE(xdr_Zel_surf_fin_val, Zel_surf_fin_val), 4, 1, 1,
       "xdr_Zel_surf_fin_val : Invalid type 4\n"},
      {"xdr_Zel_draw_view", ZEL_ROUTINE(xdr_Zel_draw_view, Zel_draw_view), 2, 1, 1,
       "xdr_Zel_draw_view:unknown drawing type (2)\n"},
      {"xdr_ZelGeomitemdata", ZEL_ROUTINE(xdr_ZelGeomitemdata, ZelGeomitemdata), 3, 0, 1, ""},
      {"xdr_ZelGeomitemdata", ZEL_ROUTINE(xdr_ZelGeomitemdata, ZelGeomitemdata), 3, 1, 1,
       "xdr_ZelGeomitemdata: Unknown entity type 3\n"},
      {"xdr_Vrq_curve", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve), 5, 0, 1, ""},
      {"xdr_Vrq_curve", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve), 57, 1, 1,
       "xdr_Vrq_curve : Invalid line 57\n"},
  };
  for (const UnknownType& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + " type " + std::to_string(c.type) + " run mode " +
                 std::to_string(c.run_mode));
    Storage record{};
    std::memcpy(record.bytes, &c.type, sizeof c.type);
    std::string type_word;
    {
      // The block ends the capture together with the stream, so the saved services are back before
      // the decoding block sets up its own capture with an empty text.
      MessageCapture capture(c.run_mode);
      Encoder enc;
      EXPECT_EQ(c.run(&enc.xdr, record.bytes), c.result);
      EXPECT_EQ(g_messages, c.message);
      // Taken from the encoder's output, so the decoder below gets the type as it travels. Eight
      // digits are one word.
      type_word = enc.bytes().substr(0, 8);
      // A type that passes travels alone.
      if (c.result == 1) {
        EXPECT_EQ(enc.bytes().size(), 8u);
      }
    }
    {
      MessageCapture capture(c.run_mode);
      // The extra word after the type is there for a decoder that would read on: the position has
      // to stay at 4 bytes.
      Decoder dec(type_word + "00000001");
      Storage back{};
      EXPECT_EQ(c.run(&dec.xdr, back.bytes), c.result);
      EXPECT_EQ(g_messages, c.message);
      if (c.result == 1) {
        EXPECT_EQ(dec.read(), 4u);
      }
      // Releasing reports nothing.
      g_messages.clear();
      // The capture is still active and the run mode unchanged, so a message from this call would
      // show.
      Freer freer;
      EXPECT_EQ(c.run(&freer.xdr, record.bytes), c.result);
      EXPECT_EQ(g_messages, "");
    }
  }
}

// Unions whose type is not the record's first word.
struct InnerUnknown {
  // Names the row in the failure trace. The routine's name would not be enough, since the unknown
  // type sits at a different place in each record.
  const char* what;
  zel_xdr_proc run;
  Fill fill;
  int result;
  const char* message;  // in run mode 1; run mode 0 prints nothing
  const char* sent;     // hex, when the record passes
};

TEST(SharedRecords, UnknownTypesInsideRecords) {
  const InnerUnknown cases[] = {
      {"section entity of type 99", ZEL_ROUTINE(xdr_Zel2dEntdef, Zel2dEntdef),
       [](void* r) {
         // 99 is the entity's own first word. What travels is 0x63 alone, without the presence
         // flag that follows a known type.
         static Zel2dPoint e{99, {1, 2}};
         as<Zel2dEntdef>(r).entity = &e;
       },
       1, "xdr_Zel2dEntdef: unknown entity type 99\n", "00000063"},
      {"extension data of type 5", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 5, 4); },
       [](void*) {}, 1, "xdr_ZelExtdataOpaque: unknown type 5\n", ""},
      {"piping parameters of type 2", ZEL_ROUTINE(xdr_ZelPipingSpecParams, ZelPipingSpecParams),
       [](void* r) { as<ZelPipingSpecParams>(r).type = 2; }, 0,
       "xdr_ZelPipingSpecParams: unknown type 2\n", nullptr},
      {"named value of type 2", ZEL_ROUTINE(xdr_ZelNamedParamvalue, ZelNamedParamvalue),
       [](void* r) { as<ZelNamedParamvalue>(r).type = 2; }, 0, "", nullptr},
      {"overlay of type 99", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       [](void* r) { as<Zeldtl_overlay>(r).head = {99, 5}; }, 1,
       "xdr_Zeldtl_overlay : invalid type 99\n", "00000063" "00000005"},
      {"analysis item of type 3", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       [](void* r) {
         static double unused[4][3];
         as<ZelAnalysisGeomitem>(r).type = 3;
         // The pointer is set, so presence travels as 1 although the items behind it do not. The
         // five words are the name's count 1, the padded unit of the empty name, kind 0, type 3
         // and presence 1.
         as<ZelAnalysisGeomitem>(r).items = unused;
       },
       1, "xdr_ZelAnalysisGeomitem: Unknown entity type 3\n",
       "00000001" "00000000" "00000000" "00000003" "00000001"},
      // A flag other than 0 or 1 travels as TRUE and nothing else.
      {"menupoint flag 2", ZEL_ROUTINE(xdr_menupoint_union, ZelMenupoint),
       [](void* r) { as<ZelMenupoint>(r).flag = 2; }, 1,
       "xdr_menupoint_union: Invalid menupoint_flag 2\n", "00000001"},
      {"menupoint id flag 3", ZEL_ROUTINE(xdr_menupoint_id_union, ZelMenupointId),
       [](void* r) { as<ZelMenupointId>(r).flag = 3; }, 1,
       "xdr_menupoint_union: Invalid menupoint_flag 3\n", "00000001"},
      {"parameter value type 4", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [](void* r) { as<Zel_parameter_info>(r).value_type = 4; }, 1,
       "xdr_Zeldtl_overlay : invalid type 4\n", "00000001" "00000000" "00000000" "00000004"},
      {"bar element of type 99", ZEL_ROUTINE(xdr_Zel_fem_bar_element, Zel_fem_bar_element),
       [](void* r) {
         static double unused[2];
         as<Zel_fem_bar_element>(r).type = 99;
         // The part pointer is set, so its flag travels as 1 and the part does not. The six words
         // are two zeros, the type 0x63, the flag and two absent ends.
         as<Zel_fem_bar_element>(r).part.pair = unused;
       },
       1, "xdr_Zel_fem_bar_element:Invalid type 99\n",
       "00000000" "00000000" "00000063" "00000001" "00000000" "00000000"},
      {"object value type 54", ZEL_ROUTINE(xdr_Zel_object_value, Zel_object_value),
       [](void* r) { as<Zel_object_value>(r).type = 54; }, 1,
       "xdr_Zeldtl_overlay : invalid type 54\n",
       "00000000" "00000000" "00000000" "00000000" "00000001" "00000000" "00000036"},
  };
  for (const InnerUnknown& c : cases) {
    SCOPED_TRACE(c.what);
    // Result and bytes have to be the same in both run modes; just the message differs.
    for (int run_mode : {0, 1}) {
      // A new capture for each mode starts with an empty text, so messages of the former pass are
      // not counted.
      MessageCapture capture(run_mode);
      Storage record{};
      c.fill(record.bytes);
      Encoder enc;
      EXPECT_EQ(c.run(&enc.xdr, record.bytes), c.result);
      EXPECT_EQ(g_messages, run_mode == 0 ? "" : c.message);
      // Null marks the refused records, whose partial output is not judged.
      if (c.sent != nullptr) {
        EXPECT_EQ(enc.bytes(), c.sent);
      }
    }
  }
}

// A part travels only where its type has one, and the orientation part only
// from release 209727; the presence flag and both ends travel always.
TEST(SharedRecords, BarElementPartsOnlyWhereTheirTypeHasOne) {
  // Static objects take the part of a caller's data: the filled element points to them and is not
  // released, while the decoded copy below owns its parts and is.
  static ZelFemOrient orient{90, {1, 0, 0}, {0, 1, 0}};
  static ZelFemRef end{1, 2, {0, nullptr}, 5};
  struct Case {
    int32_t type;
    int release;
    // Whether a part comes back. It also decides how the row is put to the oracle: with the whole
    // orientation, or with the bare flag 1 in its place.
    bool part_decoded;
  };
  // The neighbours 209727 and 209726 show the release rule for type 25. Types 22 and 99 take no
  // part even at the newest release.
  const Case cases[] = {{25, 209727, true}, {25, 209726, false}, {22, kNewest, false}, {99, kNewest, false}};
  std::vector<OracleRequest> requests;
  for (const Case& c : cases) {
    requests.push_back({"xdr_Zel_fem_bar_element",
                        "[[1, 2, " + std::to_string(c.type) + ", " +
                            (c.part_decoded ? "[90, [1, 0, 0], [0, 1, 0]]" : "1") + ", null, [1, 2, [0], 5]]]",
                        c.release});
  }
  const std::vector<std::string> oracle = oracle_bytes(requests);
  ASSERT_EQ(oracle.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.release));
    Release release(c.release);
    Zel_fem_bar_element e{};
    e.first = 1, e.second = 2, e.type = c.type;
    // Set in all four rows, so the flag says 1 each time and the type and release alone decide
    // whether the part follows it.
    e.part.orient = &orient;
    e.ends.ref[1] = &end;
    {
      Encoder enc;
      ASSERT_EQ(xdr_Zel_fem_bar_element(&enc.xdr, &e), 1);
      EXPECT_EQ(enc.bytes(), oracle[i]);
    }
    // Zeroed, so a null pointer after decoding means that nothing was put there.
    Zel_fem_bar_element back{};
    {
      Decoder dec(oracle[i]);
      ASSERT_EQ(xdr_Zel_fem_bar_element(&dec.xdr, &back), 1);
      EXPECT_EQ(dec.read(), unhex(oracle[i]).size());
    }
    // Where the flag says 1 but no part follows, the decoder has to leave the pointer null instead
    // of an empty object, as there is nothing to fill it from.
    EXPECT_EQ(back.part.any != nullptr, c.part_decoded);
    EXPECT_EQ(back.ends.ref[0], nullptr);
    // The second end travels whatever became of the part. Its last number, 5, shows that the
    // decoder was still in step with the stream after the flag.
    ASSERT_NE(back.ends.ref[1], nullptr);
    EXPECT_EQ(back.ends.ref[1]->flag, 5);
    Freer freer;
    EXPECT_EQ(xdr_Zel_fem_bar_element(&freer.xdr, &back), 1);
  }
}

// A stream that must be refused, given as hex. what names the rule it breaks and appears in the
// trace. There is no release in the row, so all of them run at the release in force.
struct BadWire {
  const char* what;
  zel_xdr_proc run;
  std::string hex;
};

// Everything here comes from a peer: a refused record writes nothing past a
// buffer, allocates nothing large and leaves nothing behind once released.
TEST(SharedRecords, RefuseWhatCannotBeHeld) {
  bind_registered_release();
  // 32 digits, 16 bytes: two zero doubles, used as filler behind the words that matter.
  static const std::string zero2 = "00000000000000000000000000000000";
  // As ints, 7fffffff is the largest and ffffffff is -1. Many rows carry a count twice, once from
  // the record and once from its array, and make the two disagree; others go past the places of a
  // fixed table, or promise more than the stream holds.
  const BadWire cases[] = {
      {"entity whose own type differs", ZEL_ROUTINE(xdr_Zel2dEntdef, Zel2dEntdef),
       "00000001" "00000001" "00000007" + zero2},
      {"polyline count past the array limit", ZEL_ROUTINE(xdr_Zel2dEntdef, Zel2dEntdef),
       "00000007" "00000001" "00000007" "7fffffff" "7fffffff"},
      {"extension text count past the limit", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 3, 0); },
       "7fffffff" "7fffffff"},
      {"extension text longer than its count", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 3, 0); },
       "00000002" "00000005" "0061006200630064" "0000" "0000"},
      {"extension bytes of a negative size", [](XDR* x, void* r) { return xdr_ZelExtdataOpaque(x, static_cast<void**>(r), 4, -1); },
       "00000000"},
      {"rule texts past the array limit", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       "00000003" "00000001" "7fffffff"},
      {"rule texts missing after a count", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       "00000003" "00000001" "ffffffff"},
      {"rule text longer than its line", ZEL_ROUTINE(xdr_ZelRule, ZelRule),
       "00000003" "00000001" "00000001" "00000064" + std::string(400, '6') },
      {"cell ints past the array limit", ZEL_ROUTINE(xdr_ZelTKUIValue, ZelTKUIValue),
       "00000006" "7fffffff"},
      {"curve whose own type differs", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       "00000001" "00000002" + zero2 + zero2},
      {"curve array counted otherwise than its record", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       "00000028" "00000028" "00000001" "00000002" + zero2 + zero2 + zero2},
      {"curve array shorter than its record", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       "00000028" "00000028" "00000002" "00000001" + zero2 + "0000000000000000"},
      {"curve arrays of different point counts", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       "0000000c" "0000000c" "00000001" "00000002" "00000000" "00000001" "0000000000000000"},
      {"curve points past the array limit", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       "00000028" "00000028" "7fffffff" "7fffffff"},
      {"spline knots of a negative count", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       "00000013" "00000013" "00000003" "ffffffff" "00000000" "00000000"},
      {"curve references nested past the limit", ZEL_ROUTINE(xdr_Vrq_curve, ZelCurve),
       [] {
         std::string wire;
         // Forty times the head of a reference curve, 0x38 = 56 twice and a 0, with a point curve
         // at the innermost place. The stream is complete down to the last point, so it is the
         // depth that has to be refused.
         for (int i = 0; i < 40; ++i) wire += "00000038" "00000038" "00000000";
         return wire + "00000001" "00000001" + zero2 + "0000000000000000";
       }()},
      {"arguments past the record's slots", ZEL_ROUTINE(xdr_var_arg_list, ZelVarArgList),
       "0000000b" + std::string(88, '0')},
      {"argument text past its maximum", ZEL_ROUTINE(xdr_var_arg, ZelVarArg),
       "00000004" "000186a1"},
      {"tolerance ids past the record's 25", ZEL_ROUTINE(xdr_ZelGtolRef, ZelGtolRef),
       "00000001" "00000000" "00000001" "00000000" "00000001" "00000000" "00000000" "0000001a"
       "0000001a"},
      {"tolerance ids counted otherwise", ZEL_ROUTINE(xdr_ZelGtolRef, ZelGtolRef),
       "00000001" "00000000" "00000001" "00000000" "00000001" "00000000" "00000000" "00000002"
       "00000003" "00000001" "00000002" "00000003"},
      {"parameters nested past the limit", ZEL_ROUTINE(xdr_Zel_parameter_info, Zel_parameter_info),
       [] {
         std::string wire;
         // Twenty levels of six words: an empty name as count 1 and a zero unit, parameter type 0,
         // value type 6 for a nested list, then 1 and 1 ahead of the single inner parameter.
         for (int i = 0; i < 20; ++i) wire += "00000001" "00000000" "00000000" "00000006" "00000001" "00000001";
         return wire;
       }()},
      {"surface list counted twice differently", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       [] {
         // Starts from a good record made by the routine itself and replaces its last 16 digits,
         // the zero count and the absent list. The new tail says 1 in the record and 2 in the
         // array.
         Storage plain{};
         surface_head(plain.bytes, 47);
         Encoder enc;
         xdr_ZelSurfaceData(&enc.xdr, &as<ZelSurfaceData>(plain.bytes));
         std::string wire = enc.bytes();
         return wire.substr(0, wire.size() - 16) + "00000001" "00000002" "00000000" "ffffffff" "00000000" "ffffffff";
       }()},
      {"surface weights and points of different counts", ZEL_ROUTINE(xdr_ZelSurfaceData, ZelSurfaceData),
       "0000002d" "00000001" + std::string(160, '0') + "00000001" "00000001" "00000000" "00000000"
       "00000001" "00000002"},
      {"id path longer than its table", ZEL_ROUTINE(xdr_ZelIdPath, ZelIdPath),
       "0000001a" + std::string(27 * 8, '0')},
      {"substitution of a negative count", ZEL_ROUTINE(xdr_ZelSubstitution, ZelSubstitution),
       "00000001" "ffffffff" + std::string(32, '0')},
      {"member path longer than its table", ZEL_ROUTINE(xdr_ZelMemberPath, ZelMemberPath),
       "0000001a" + std::string(26 * 8, '0')},
      {"display target longer than its table", ZEL_ROUTINE(xdr_ZelCompdispTarget, ZelCompdispTarget),
       "00000001" "00000001" "00000040" + std::string(28 * 8, '0')},
      {"representation items counted twice differently", ZEL_ROUTINE(xdr_ZelSimprepData, ZelSimprepdata),
       "00000001" "00000000" "00000000" "00000000" "00000001" "00000002"
       "00000000" "00000000" "00000001" "00000000" "00000000" "00000001"},
      {"overlay marks past the record's 6", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       "00000066" "00000000" "00000066" "00000000" "00000001" "00000007" "00000007" + std::string(7 * 48 * 2, '0')},
      {"overlay names past the record's 10", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       "00000066" "00000000" "00000066" "00000000" "00000001" "00000000" + std::string(16, '0') +
           "0000000b" "0000000b" + std::string(11 * 16, '0')},
      {"overlay whose arm names another type", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       "00000068" "00000000" "00000064" "00000000" + std::string(64, '0')},
      {"overlay ids counted otherwise", ZEL_ROUTINE(xdr_Zeldtl_overlay, Zeldtl_overlay),
       "00000068" "00000000" "00000068" "00000000" "00000001" "00000000" "00000001" "00000001"
       "00000000" "00000002" "00000003" "00000001" "00000002" "00000003"},
      {"application bytes counted otherwise than the length", ZEL_ROUTINE(xdr_appd_read_data_out, ZelAppdReadOut),
       "00000004" "00000002" "00000003" "01020300" "00000000"},
      {"application name past its 32 bytes", ZEL_ROUTINE(xdr_appd_create_data_out, ZelAppdCreateOut),
       "00000001" "00000021" + std::string(72, '6')},
      {"id vector past its 25", ZEL_ROUTINE(xdr_ZelIdVector, ZelIdVector),
       "00000001" "0000001a" + std::string(26 * 8, '0')},
      {"group member ids of a negative count", ZEL_ROUTINE(xdr_ZelGroupMember, ZelGroupMember),
       "00000001" "00000000" "00000005" "00000006" "ffffffff" "00000000"},
      {"model edges counted otherwise", ZEL_ROUTINE(xdr_ZelModelGeomEdges, ZelCountedInts),
       "00000002" "7fffffff"},
      {"analysis items past the array limit", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       "00000001" "00000000" "00000000" "00000019" "00000001" "7fffffff"},
      {"analysis curves cut short", ZEL_ROUTINE(xdr_ZelAnalysisGeomitem, ZelAnalysisGeomitem),
       "00000001" "00000000" "00000000" "0000003e" "00000001" "00000002" "00000001" "00000001"
       "00000001"},
      {"interface surfaces counted past the stream", ZEL_ROUTINE(xdr_ZelIntfData, ZelIntfData),
       "00000001" + std::string(7 * 16, '0') + "7fffffff" "0000002f"},
      {"edge ends past the array limit", ZEL_ROUTINE(xdr_ZelEdgeData, ZelEdgeData),
       "00000001" + std::string(4 * 8, '0') + "7fffffff"},
      {"import file longer than the stream", ZEL_ROUTINE(xdr_ZelImportSource, ZelImportSource),
       "00000003" "00010000" "00610062"},
      {"import data cut short", ZEL_ROUTINE(xdr_ZelImportRedefine, ZelImportRedefine),
       "00000001" "00000001" "00000001" "00000001" "3ff0000000000000"},
      {"object bytes counted twice differently", ZEL_ROUTINE(xdr_ZelVrmlObject, ZelVrmlObject),
       std::string(5 * 8, '0') + "00000004" "00000005" "0102030405000000"},
      {"object bytes past the array limit", ZEL_ROUTINE(xdr_ZelVrmlObject, ZelVrmlObject),
       std::string(5 * 8, '0') + "7fffffff" "7fffffff"},
      {"peck rows other than counted", ZEL_ROUTINE(xdr_ZelPecktable, ZelPecktable),
       "00000002" "00000001" + std::string(32, '0') + "00000000"},
      {"peck depths other than counted", ZEL_ROUTINE(xdr_ZelPecktable, ZelPecktable),
       "00000001" "00000001" + std::string(32, '0') + "00000002" "00000001" + std::string(16, '0')},
      {"facet vertices other than counted", ZEL_ROUTINE(xdr_ZelTessellation, ZelTessellation),
       "00000001" "00000002" "00000001" + std::string(48, '0')},
      {"references other than their count", ZEL_ROUTINE(xdr_ZelExtRefInfo, ZelExtRefInfo),
       "00000001" "00000001" "00000005" "00000002"},
      {"analysis values without their array", ZEL_ROUTINE(xdr_ZelAnalysisParam, ZelAnalysisParam),
       "00000001" "00000000" "00000000" "00000001" "00000000" "00000001" "7fffffff"},
      {"cable picks other than counted", ZEL_ROUTINE(xdr_ZelCableRoute, ZelCableRoute),
       "00000001" "00000002" "00000001" "00000000" "00000003" + std::string(48, '0')},
      {"cable points counted twice differently", ZEL_ROUTINE(xdr_ZelCableLocation, ZelCableLocation),
       "00000001" "00000002" + std::string(2 * 96, '0')},
      {"handle pairs past the array limit", ZEL_ROUTINE(xdr_ZelHandlePairList, ZelHandlePairList),
       "7fffffff" "00000001" "00000002"},
      {"handle pairs cut short", ZEL_ROUTINE(xdr_ZelHandlePairList, ZelHandlePairList),
       "00000003" "00000001" "00000002" "00000003"},
      {"group ids past their 25", ZEL_ROUTINE(xdr_ZelGroupPaths, ZelGroupPaths),
       "0000001a" + std::string(26 * 8, '0')},
      {"group paths past the array limit", ZEL_ROUTINE(xdr_ZelGroupPaths, ZelGroupPaths),
       "00000000" "00000000" "7fffffff" "7fffffff"},
      {"model loops counted twice differently", ZEL_ROUTINE(xdr_ZelModelGeomLoops, ZelModelGeomLoops),
       "00000002" "00000001" "00000000" "00000000"},
      {"element ids past their 25", ZEL_ROUTINE(xdr_ZelUdfElement, ZelUdfElement),
       "00000001" "00000000" + std::string(16, '0') + "00000000" "00000000" "00000000" "0000001a" "0000001a"},
      {"model faces past the array limit", ZEL_ROUTINE(xdr_ZelModelGeometry, ZelModelGeometry),
       std::string(16, '0') + "7fffffff"},
      {"export ids without their count", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs),
       "00000000" "00000000" "0000001c" "00000000" "00000001" "00000005"},
      {"export range of three", ZEL_ROUTINE(xdr_ZelExportArgs, ZelExportArgs),
       "00000000" "00000000" "00000003" "00000000" "00000000" "00000001" "00000003" + std::string(48, '0')},
      {"constraint items other than counted", ZEL_ROUTINE(xdr_ZelFemConstraint, ZelFemConstraint),
       std::string(24, '0') + "00000002" "00000001" + std::string(32, '0')},
      {"tolerance references past 1000", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       std::string(4 * 16, '0') + std::string(32, '0') + "000003e9"},
      {"tolerance ids past the record's 25", ZEL_ROUTINE(xdr_ZelGtol, ZelGtol),
       std::string(4 * 16, '0') + std::string(32, '0') + "00000000" "00000000" "0000001a" "0000001a"},
      {"group member ids past their 25", ZEL_ROUTINE(xdr_ZelGroupDef, ZelGroupDef),
       "00000001" "00000000" "00000000" + std::string(32, '0') + "00000000" "00000000" "00000001" "00000001"
       "00000001" "00000000" "00000000" "00000000" "0000001a"},
      {"group points other than counted", ZEL_ROUTINE(xdr_ZelGroupDef, ZelGroupDef),
       "00000001" "00000000" "00000000" + std::string(32, '0') + "00000000" "00000000" "00000000" "00000000"
       "00000000" "00000002" "00000001" "00000000"},
      {"feature texts other than counted", ZEL_ROUTINE(xdr_ZelFeatureInfo, ZelFeatureInfo),
       std::string(11 * 8, '0') + "00000002" "00000001" "00000000"},
      {"named values past the array limit", ZEL_ROUTINE(xdr_ZelLnstkParam, ZelNamedParamvalue),
       "00000001" "00000000" "00000001" "00000800"},
      // the part is held when an end fails: releasing takes both
      {"bar element end ids past the array limit", ZEL_ROUTINE(xdr_Zel_fem_bar_element, Zel_fem_bar_element),
       "00000001" "00000002" "00000003" "00000001" "00000001" "00000004" "0000000000000000"
       "00000001" "00000001" "00000002" "7fffffff" "7fffffff"},
      {"bar element cut inside its part", ZEL_ROUTINE(xdr_Zel_fem_bar_element, Zel_fem_bar_element),
       "00000001" "00000002" "0000000b" "00000001" "00000001" "00000001" "00000002"},
      {"unbounded narrow text longer than the stream",
       [](XDR* x, void* r) { return xdr_char_str_any(x, static_cast<char**>(r)); },
       "5b010000" "61626364"},
  };
  for (const BadWire& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed, so whatever the refused decode did not reach is null when the record is released.
    Storage record{};
    Decoder dec(c.hex);
    {
      // Watches the decode alone. A count from the stream has to be checked before memory is asked
      // for, so a count of 7fffffff must not lead to a request of that order.
      zvt::LargestAllocation largest;
      EXPECT_EQ(c.run(&dec.xdr, record.bytes), 0);
      // 64 MiB, 67108864 bytes, is far above what these short streams can need and far below what
      // their largest counts would ask for.
      EXPECT_LT(largest.bytes(), 64u << 20);
    }
    Freer freer;
    // A refused record can be half filled. Releasing it has to succeed and take what was already
    // allocated, as with the bar element whose part is read before one of its ends fails.
    EXPECT_EQ(c.run(&freer.xdr, record.bytes), 1);
  }
  // An old release has no null entity to send.
  Release old(242002100);
  Zel2dEntdef none{};
  Encoder enc;
  // 242002100 is one below the first release that the record cases use for a null entity, so the
  // two together fix the boundary.
  EXPECT_EQ(xdr_Zel2dEntdef(&enc.xdr, &none), 0);
}

// Value type 5 goes to releases below 150000 as 1, and the sender's
// record says 1 afterwards (the table judges the bytes of type 1 there).
TEST(SharedRecords, ValueTypeFiveGoesAsOneToOldReleases) {
  // The last release before 150000; at 150000 itself the record cases send type 5 as it is.
  Release old(149999);
  Zel_parameter_info five{};
  put(five.name, u"n");
  five.value_type = 5;
  five.value.int_value = 7;
  // Copied before the first encoding, because that call changes five.
  Zel_parameter_info one = five;
  one.value_type = 1;
  Encoder sent;
  Encoder judged;
  ASSERT_EQ(xdr_Zel_parameter_info(&sent.xdr, &five), 1);
  ASSERT_EQ(xdr_Zel_parameter_info(&judged.xdr, &one), 1);
  // Type 1 at this release is judged by the oracle in the record cases, so equality with it is
  // enough here and no bytes are written out.
  EXPECT_EQ(sent.bytes(), judged.bytes());
  // The change stays in the caller's record, so sending it again, even to a newer release, would
  // send type 1.
  EXPECT_EQ(five.value_type, 1);
}

// The object information's texts go with lenient strings, which are off
// again afterwards, also when a text fails.
TEST(SharedRecords, ObjectInfoLeavesLenientStringsOff) {
  Zel_object_info info{};
  put(info.name, u"a name longer than the stream");
  for (u_int room : {8u, 4096u}) {
    SCOPED_TRACE(room);
    // Encoder has a fixed buffer of 64 KiB, so a stream of a chosen size is set up by hand. In 8
    // bytes the name cannot fit, as its 29 characters need 58 bytes; 4096 hold the whole record.
    std::vector<char> buffer(room);
    XDR xdr{};
    xdrmem_create(&xdr, buffer.data(), room, XDR_ENCODE);
    // Starts from a known 0, so the check after the call sees what the routine left behind and not
    // an older setting.
    set_xdr_lenient_strings(0);
    EXPECT_EQ(xdr_Zel_object_info(&xdr, &info), room > 8 ? 1 : 0);
    EXPECT_EQ(get_xdr_lenient_strings(), 0);
    xdr_destroy(&xdr);
  }
}

// Releases up to 209722: a record marked in its first int carries its list
// after it (the fourth int is the count); an unmarked one carries none.
TEST(SharedRecords, MarkedSurfacesOfOldReleasesCarryTheirList) {
  Release old(209722);
  const std::string list = "00000001" "00000002" "00000001" "00000007";  // [[2, [7]]]
  // marker goes into the first mark and count into the fourth. result is what decoding has to
  // return when a list of one entry follows.
  struct Marked {
    int32_t marker;
    int32_t count;
    int result;
  };
  // Marked with count 1 agrees with the one entry and passes. Marked with 2 disagrees and is
  // refused. Unmarked passes whatever the count, because the list is left unread.
  for (const Marked& m : {Marked{ZEL_SURFACE_LIST_MARKER, 1, 1}, Marked{ZEL_SURFACE_LIST_MARKER, 2, 0},
                          Marked{0, 1, 1}}) {
    SCOPED_TRACE(std::to_string(m.marker) + " " + std::to_string(m.count));
    Storage sent{};
    surface_head(sent.bytes, 47);
    as<ZelSurfaceData>(sent.bytes).marks[0] = m.marker;
    as<ZelSurfaceData>(sent.bytes).marks[3] = m.count;
    Encoder enc;
    ASSERT_EQ(xdr_ZelSurfaceData(&enc.xdr, &as<ZelSurfaceData>(sent.bytes)), 1);
    // The stream is the encoded record with the list joined on by hand, so the same tail is
    // offered in all three cases and the marks alone decide what happens to it.
    Decoder dec(enc.bytes() + list);
    Storage back{};
    auto& got = as<ZelSurfaceData>(back.bytes);
    EXPECT_EQ(xdr_ZelSurfaceData(&dec.xdr, &got), m.result);
    if (m.marker == 0) {
      EXPECT_EQ(dec.read() * 2, enc.bytes().size());  // the list is not read
      EXPECT_EQ(got.list, nullptr);
    } else if (m.result == 1) {
      ASSERT_NE(got.list, nullptr);
      // The count comes from the list on the wire; the fill set the fourth mark and not this
      // field.
      EXPECT_EQ(got.list_count, 1);
      EXPECT_EQ(got.list[0].type, 2);
      EXPECT_EQ(got.list[0].ids[0], 7);
    }
    Freer freer;
    // Also run after the refused case, which may hold part of a list by then.
    EXPECT_EQ(xdr_ZelSurfaceData(&freer.xdr, &got), 1);
    // Releasing leaves the pointer null and not just freed, in all three cases.
    EXPECT_EQ(got.list, nullptr);
  }
  // A null record counts as unmarked, so callers can ask without checking first.
  EXPECT_EQ(zel_surface_is_marked(nullptr), 0);
}

// What decoding leaves where nothing travels.
TEST(SharedRecords, DecodingFillsWhatDidNotTravel) {
  {
    ZelSimprepdata sent{};
    Encoder enc;
    ASSERT_EQ(xdr_ZelSimprepData(&enc.xdr, &sent), 1);
    Decoder dec(enc.bytes());
    ZelSimprepdata got{};
    ASSERT_EQ(xdr_ZelSimprepData(&dec.xdr, &got), 1);
    // xar_count takes the address of a void pointer, so the typed pointer is copied into one
    // first.
    void* items = got.items;
    ASSERT_NE(items, nullptr);  // an empty array, not a null pointer
    EXPECT_EQ(xar_count(&items), 0);
    Freer freer;
    EXPECT_EQ(xdr_ZelSimprepData(&freer.xdr, &got), 1);
  }
  {
    ZelPrintMdlOptions sent{};
    // The text is filled in, but the flag that announces it is 0, so it stays on the sender's
    // side.
    put(sent.text, u"not sent");
    Encoder enc;
    ASSERT_EQ(xdr_ZelPrintMdlOptions(&enc.xdr, &sent), 1);
    Decoder dec(enc.bytes());
    ZelPrintMdlOptions got{};
    // Old content in the target, to show that decoding clears a text that did not travel and does
    // not leave the former one standing.
    put(got.text, u"stale");
    ASSERT_EQ(xdr_ZelPrintMdlOptions(&dec.xdr, &got), 1);
    EXPECT_EQ(got.text[0], 0);
  }
}

// Releases up to 292008240 know no thirteenth printer field: the sender's
// record no longer holds it once sent.
TEST(SharedRecords, PrinterOptionsDropWhatOldReleasesDoNotKnow) {
  for (int release : {292008240, 292008241}) {
    SCOPED_TRACE(release);
    Release at(release);
    ZelPrinterOptions options{};
    // The 7 has become 0 after a call at 292008240 and is still there at 292008241. Since encoding
    // changes the record, a sender that goes on to a newer peer has to set the field again.
    options.newer = 7;
    Encoder enc;
    ASSERT_EQ(xdr_ZelPrinterOptions(&enc.xdr, &options), 1);
    EXPECT_EQ(options.newer, release > 292008240 ? 7 : 0);
  }
}

// More points than an extensible array may hold: the weights and points
// live in huge arrays and travel as the smaller ones do.
TEST(SharedRecords, SplineSurfacesOfHugePointCounts) {
  // One point more than an extensible array takes, at 24 bytes a point. The limit is asked for and
  // not written down, so the test follows it if it moves.
  const int count = xar_max_count(24) + 1;
  // The two arrays before the weights and the weights themselves are left null, so the points are
  // the one array that has to be huge.
  ZelSurfaceNurbs sent{{2, 3}, count, nullptr, nullptr, nullptr, nullptr};
  void* points = har_alloc(24, 1);
  har_append(&points, count, nullptr);
  // Marking one point in a thousand, in its second coordinate, is enough to notice a stretch of
  // the array that is missing or out of place. The other values stay 0, as the judge below writes
  // them.
  for (int i = 0; i < count; i += 1000) {
    static_cast<double*>(har_access(&points, i, nullptr, nullptr))[1] = i;
  }
  sent.points = static_cast<double(*)[3]>(points);
  // The judge: degrees, the four counts, the points.
  std::vector<char> expected(64 + static_cast<size_t>(count) * 24);
  XDR judge{};
  // The expected bytes are made with the XDR library's own xdr_int and xdr_double and not by the
  // oracle, so the routine under test has no part in them.
  xdrmem_create(&judge, expected.data(), static_cast<u_int>(expected.size()), XDR_ENCODE);
  // Ten words, 40 bytes: the degrees 2 and 3, the record's counts 0, 0, 0 and count, then three
  // empty arrays as 0, 0, 0 and the length of the point array.
  for (int word : {2, 3, 0, 0, 0, count, 0, 0, 0, count}) xdr_int(&judge, &word);
  for (int i = 0; i < count; ++i) {
    // i is a multiple of 1000 exactly where the fill wrote it, so the second double is i there and
    // 0 elsewhere.
    for (double d : {0.0, i % 1000 == 0 ? static_cast<double>(i) : 0.0, 0.0}) xdr_double(&judge, &d);
  }
  // The 64 bytes allowed for the head were more than the 40 it takes, so the vector is cut to what
  // was written.
  expected.resize(xdr_getpos(&judge));
  xdr_destroy(&judge);

  // The spare 64 bytes give an encoder that writes too much room to do so, and the position check
  // below then reports it.
  std::vector<char> wire(expected.size() + 64);
  XDR enc{};
  xdrmem_create(&enc, wire.data(), static_cast<u_int>(wire.size()), XDR_ENCODE);
  ASSERT_EQ(xdr_ZelSurfaceNurbs(&enc, &sent), 1);
  // Checked ahead of the contents, because the memcmp below takes expected.size() as the length of
  // both.
  ASSERT_EQ(xdr_getpos(&enc), expected.size());
  xdr_destroy(&enc);
  EXPECT_EQ(std::memcmp(wire.data(), expected.data(), expected.size()), 0);

  ZelSurfaceNurbs back{};
  XDR dec{};
  // The stream ends at the exact size, without the spare bytes, so a decoder that wants more
  // fails.
  xdrmem_create(&dec, wire.data(), static_cast<u_int>(expected.size()), XDR_DECODE);
  ASSERT_EQ(xdr_ZelSurfaceNurbs(&dec, &back), 1);
  xdr_destroy(&dec);
  EXPECT_EQ(back.count, count);
  // The weights were counted 0 and come back as a null pointer, as the sender had them.
  EXPECT_EQ(back.weights, nullptr);
  void* got = back.points;
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(har_count(&got), count);
  // The index is the last multiple of 1000 in the array: if count - 1 were 2345, it would be 2345
  // - 345 = 2000. It lies near the end, so its value shows that the tail arrived in place.
  EXPECT_EQ(static_cast<double*>(har_access(&got, count - 1 - (count - 1) % 1000, nullptr, nullptr))[1],
            count - 1 - (count - 1) % 1000);
  // A stream cut short at its first point refuses the record and leaves
  // nothing behind.
  ZelSurfaceNurbs cut{};
  XDR short_dec{};
  // The 40 bytes of counts and one point of 24. The counts promise far more points than the stream
  // can hold.
  xdrmem_create(&short_dec, wire.data(), 40 + 24, XDR_DECODE);
  EXPECT_EQ(xdr_ZelSurfaceNurbs(&short_dec, &cut), 0);
  xdr_destroy(&short_dec);
  // One free stream serves three records: the refused one, the decoded one and the filled one,
  // whose huge array was made by this test.
  Freer freer;
  EXPECT_EQ(xdr_ZelSurfaceNurbs(&freer.xdr, &cut), 1);
  EXPECT_EQ(xdr_ZelSurfaceNurbs(&freer.xdr, &back), 1);
  EXPECT_EQ(xdr_ZelSurfaceNurbs(&freer.xdr, &sent), 1);
}

TEST(SharedRecords, FeatureErrorsRefuseCountsThatDisagree) {
  bind_registered_release();
  // Three words, 1, 2 and 3, which is one feature error on the wire. The rows below put it behind
  // counts that do not fit.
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
    // The refused record is released as well, since its array may already be there when the counts
    // turn out to differ.
    Freer freer;
    EXPECT_EQ(xdr_ZelFeatureErrors(&freer.xdr, &errors), 1);
  }
  // A sender whose array holds fewer items than its count sends nothing past it.
  ZelFeatureErrors short_array{3, static_cast<ZelFeatureError*>(xar_alloc(1, sizeof(ZelFeatureError), 1))};
  {
    Encoder enc;
    // The array has 1 item and the count says 3. The encoder has to compare the two before it
    // reads on, as the second and third item do not exist.
    EXPECT_EQ(xdr_ZelFeatureErrors(&enc.xdr, &short_array), 0);
  }
  // Freed directly and not through the routine, by way of a void pointer because xar_free takes
  // the address of one.
  void* items = short_array.items;
  xar_free(&items);
}

TEST(SharedRecords, PathModesKeepTheBufferAndRefuseOthers) {
  std::u16string path(300, u'q');
  // 300 letters and then 20 zeros, so the text ends at unit 300, well past the 259 characters that
  // a path sends.
  path.resize(320);
  Encoder enc;
  ASSERT_EQ(xdr_ZelVarPathText(&enc.xdr, path.data(), -1), 1);
  // An encoder that cut the text in place would have left a zero here, at the first unit past the
  // 259.
  EXPECT_EQ(path[259], u'q');
  EXPECT_EQ(path.find(u'\0'), 300u);
  // Modes that the routine does not know are refused on either side, above as well as below.
  EXPECT_EQ(xdr_ZelVarPathText(&enc.xdr, path.data(), 2), 0);
  EXPECT_EQ(xdr_ZelVarPathText(&enc.xdr, path.data(), -2), 0);
}

}  // namespace
