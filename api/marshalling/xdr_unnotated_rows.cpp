// The generated rows of functions 542 to 3737 written by hand: the record
// routines whose travel depends on more than their fields (ranges of an
// array, totals worked out by the sender, the form of a field chosen by the
// release). Every count from the wire is checked against what the record
// holds before it sizes or indexes anything.
#include "zelmarshal/zel_xdr_gen1_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_peer_version.h"

using namespace zelxdr;

namespace {

// Releases up to this one read set regeneration options as a full one.
constexpr int kFullRegenerateUpTo = 252001270;
// The optional model item of a note travels from this release on.
constexpr int kNoteItemFrom = 209724;
// The NURBS results send the status first above the first release, up to
// the second, and above the third.
constexpr int kStatusFirstAbove = 262005170;
constexpr int kStatusFirstBelow = 270000001;
constexpr int kStatusFirstAgainAbove = 272005220;
// Collecting results send whole arrays above the first release and below
// the second, and above the third (the fourth for tables and views).
constexpr int kArraysAbove = 232000280;
constexpr int kArraysBelow = 240000000;
constexpr int kArraysAgainAbove = 242000320;
constexpr int kTableArraysAgainAbove = 242000280;
// Version codes from this one carry a solid as its handle.
constexpr int kSolidHandleFrom = 180000;
// Macro texts travel as allocated strings above this release.
constexpr int kMacroStringAbove = 209739;
// Model names travel as wide text above this release.
constexpr int kModelTextAbove = 199742;
// Manufacturing texts of other types travel leniently up to this release.
constexpr int kMfgTextUpTo = 282007330;
constexpr int kMfgTextAlways[] = {2, 81};
// The file dialog's fifth text travels in these releases.
constexpr int kDirectoryFrom = 252004131;
constexpr int kDirectoryUpTo = 259999999;
constexpr int kDirectoryAgainFrom = 262004111;
// Menu commands travel as command strings from this release.
constexpr int kCommandStringFrom = 209807;
// Attachment locations: newer releases send them by type.
constexpr int kLocationByTypeAbove = 262003440;
constexpr int kLocationByTypeBetweenAbove = 252003410;
constexpr int kLocationByTypeBetweenBelow = 260000000;
constexpr int kLocationOfType4From = 282007401;
// Output files: the whole name above the first release; the slots' newer
// forms above the second.
constexpr int kOutputNameAbove = 252001470;
constexpr int kOutputSlotsUpTo = 272005510;
// Input files: the whole name from the first release; ids for type 28 above
// the second, or above the third and below the fourth; two optional ints
// for type 1 from the fifth.
constexpr int kInputNameFrom = 211999010;
constexpr int kInputIdsAbove = 252002150;
constexpr int kInputIdsBetweenAbove = 242002180;
constexpr int kInputIdsBetweenBelow = 250000000;
constexpr int kInputIntsFrom = 302011071;
// The export's last handle travels above this release.
constexpr int kExportOptionsAbove = 282006280;
// A match parameter's narrow type travels transcoded from this release.
constexpr int kMatchTypeTranscodedFrom = 272005151;
// A component path travels behind a pointer above the first release, or
// above the second and below the third.
constexpr int kPathPointerAbove = 262003500;
constexpr int kPathPointerBetweenAbove = 252003490;
constexpr int kPathPointerBetweenBelow = 260000000;
// Popup menu names travel as narrow strings above this release.
constexpr int kPopupNameStringAbove = 272005410;

int done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

int item_element(XDR* x, void* p) { return xdr_ZelModelitem(x, static_cast<ZelModelitem*>(p)); }
int wstr_element(XDR* x, void* p) { return xdr_wchar_str_alloc(x, static_cast<char16_t**>(p)); }
int line81_element(XDR* x, void* p) { return xdr_ZelPath_n(x, static_cast<char16_t*>(p), 81); }
int node_element(XDR* x, void* p) { return xdr_ZelDgmNode(x, static_cast<ZelDgmNode*>(p)); }
int parameter_element(XDR* x, void* p) {
  return xdr_ZelParameter(x, static_cast<ZelParameter*>(p));
}
int paramvalue_element(XDR* x, void* p) {
  return xdr_ZelParamvalue(x, static_cast<ZelParamvalue*>(p));
}
int ordinate_element(XDR* x, void* p) {
  return xdr_ZelOrdinateRef(x, static_cast<ZelOrdinateRef*>(p));
}
int curve_element(XDR* x, void* p) { return xdr_ZelCurvedata(x, static_cast<ZelCurve*>(p)); }
int surface_element(XDR* x, void* p) {
  return xdr_ZelSurfaceData(x, static_cast<ZelSurfaceData*>(p));
}

template <typename T>
void** slot(T** pointer) {
  return reinterpret_cast<void**>(pointer);
}

// Runs a record routine once more in the free direction: what was sent is
// the sender's no longer.
template <typename Record>
void free_after_encoding(XDR* x, int (*routine)(XDR*, Record*), Record* record) {
  if (!encoding(x)) return;
  XDR release_pass{};
  release_pass.x_op = XDR_FREE;
  routine(&release_pass, record);
}

// One list of a collecting result: where it lives, its element size and routine.
struct collected {
  void** list;
  int size;
  zel_xdr_proc element;
};

// The status, then each list: whole for newer clients, else its first
// element behind a presence flag.
template <size_t N>
bool collect(XDR* x, int32_t* status, const collected (&lists)[N], int again_above) {
  if (!xdr_enum(x, status)) return false;
  const int release = direct_release(x);
  const bool arrays = (release > kArraysAbove && release < kArraysBelow) || release > again_above;
  for (const collected& c : lists) {
    const bool ok =
        arrays ? xdr_dyn_array(x, c.list, c.size, c.element, -1) != 0
               : xdr_pointer(x, reinterpret_cast<char**>(c.list), static_cast<u_int>(c.size),
                             reinterpret_cast<xdrproc_t>(c.element)) != 0;
    if (!ok) return false;
  }
  if (arrays && encoding(x)) {
    XDR release_pass{};
    release_pass.x_op = XDR_FREE;
    for (const collected& c : lists) xdr_dyn_array(&release_pass, c.list, c.size, c.element, -1);
  }
  return true;
}

// A NURBS result: the status and the optional data, ordered by release.
bool nurbs(XDR* x, int32_t* status, void** data, int size, zel_xdr_proc element) {
  const int release = direct_release(x);
  if (release > kStatusFirstAbove &&
      (release < kStatusFirstBelow || release > kStatusFirstAgainAbove)) {
    if (!xdr_enum(x, status)) return false;
    if (*status != 0) return true;  // nothing follows a failure
    return xdr_opt_ref(x, data, size, element) != 0;
  }
  return xdr_opt_ref(x, data, size, element) != 0 && xdr_enum(x, status) != 0;
}

// A collecting result of model items.
template <typename Record>
int items_collected(XDR* x, Record* record, int again_above) {
  const collected lists[] = {
      {slot(&record->items), static_cast<int>(sizeof(ZelModelitem)), item_element}};
  return done(collect(x, &record->status, lists, again_above));
}

int text81_element(XDR* x, void* p) {
  return xdr_wchar_str_new_n(x, static_cast<char16_t*>(p), 81);
}
int text40_element(XDR* x, void* p) {
  return xdr_wchar_str_new_n(x, static_cast<char16_t*>(p), 40);
}
int text32_element(XDR* x, void* p) {
  return xdr_wchar_str_new_n(x, static_cast<char16_t*>(p), 32);
}
int path_text_element(XDR* x, void* p) { return xdr_wchar_str_new(x, static_cast<char16_t*>(p)); }

// A block counted by an int field that travelled before it: the block's
// own count must be that field's value, or what it sized is released and
// the record refused.
bool counted_again(XDR* x, void** block, int32_t count, int size, zel_xdr_proc element) {
  const auto expected = static_cast<uint32_t>(count);
  uint32_t received = expected;
  const bool ok = xdr_array_vrq_counted(x, block, &received, size, element) != 0;
  if (!decoding(x) || received == expected) return ok;
  XDR release_pass{};
  release_pass.x_op = XDR_FREE;
  xdr_array_vrq_counted(&release_pass, block, &received, size, element);
  return false;
}

// A block behind a presence int; a receiver told it is absent finds null.
bool present_counted(XDR* x, void** block, int32_t count, int size, zel_xdr_proc element) {
  int flag = 0;
  if (!xdr_presence_flag(x, *block, &flag)) return false;
  if (flag == 1) return counted_again(x, block, count, size, element);
  if (decoding(x)) *block = nullptr;
  return true;
}

// The command string of a menu addition: the string routine for newer
// clients, 32 characters of the record's own buffer for older ones.
bool menu_command(XDR* x, char** command, char* buffer) {
  if (direct_release(x) >= kCommandStringFrom) {
    if (freeing(x) && *command == buffer) {
      *command = nullptr;  // an older decode's: the record's own buffer
      return true;
    }
    return xdr_ZelCmdString(x, command) != 0;
  }
  if (decoding(x)) *command = buffer;
  if (freeing(x)) return true;
  return xdr_char_run(x, buffer, 32);
}

// An (enum, int) pair.
bool old_model(XDR* x, int32_t* type, int32_t* id) {
  return xdr_enum(x, type) != 0 && xdr_int(x, id) != 0;
}

// A solid of an older reference: the handle, or the pair before it; the status last.
template <typename Record>
int solid_result(XDR* x, Record* record) {
  const bool ok = version_info_code() >= kSolidHandleFrom
                      ? xdr_opaque_handle(x, &record->model) != 0
                      : old_model(x, &record->old_type, &record->old_id);
  return done(ok && xdr_enum(x, &record->status) != 0);
}

// A selection group's name: the string, or its first character as one unit.
template <typename Record>
int group_names(XDR* x, Record* record) {
  const int release = direct_release(x);
  bool ok = false;
  if ((release > kArraysAbove && release < kArraysBelow) || release > kArraysAgainAbove) {
    ok = xdr_wchar_str_alloc(x, &record->name) != 0;
  } else if (freeing(x)) {
    freemem_clear(&record->name);
    ok = true;
  } else {
    // the unit the name starts with, never the pointer's own bytes
    if (decoding(x) && record->name == nullptr) {
      record->name = static_cast<char16_t*>(getmem(2 * sizeof(char16_t)));
    }
    char16_t none = 0;
    ok = xdr_wchar16_vector(x, record->name != nullptr ? record->name : &none) != 0;
  }
  return done(ok && xdr_dyn_array(x, slot(&record->handles), 4, zel_xdr_elem_handle, -1) != 0);
}

// ---- pointer-sized slots of the file records

// A slot as an optional int (a presence flag, then the int behind it).
bool slot_int(XDR* x, void** word) {
  return xdr_pointer(x, reinterpret_cast<char**>(word), sizeof(int32_t),
                     reinterpret_cast<xdrproc_t>(xdr_int)) != 0;
}

// A slot as an allocated wide string.
bool slot_text(XDR* x, void** word) {
  return xdr_wchar_str_alloc(x, reinterpret_cast<char16_t**>(word)) != 0;
}

// A slot holding a handle's value.
bool slot_handle(XDR* x, void** word) {
  if (freeing(x)) return true;
  auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*word));
  if (!xdr_opaque_handle(x, &handle)) return false;
  *word = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
  return true;
}

// Ints counted by the int the slot `count` points to (0 when it is null);
// a decode must bring that many.
bool slot_ints(XDR* x, void** block, void* const* count) {
  const int32_t n = *count != nullptr ? *static_cast<const int32_t*>(*count) : 0;
  return counted_again(x, block, n, 4, zel_xdr_int);
}

// Two doubles behind a presence int, counted (always 2).
bool slot_pair(XDR* x, void** pair) { return present_counted(x, pair, 2, 8, zel_xdr_double); }

// Releases an extensible array whose elements own nothing (as the array
// forms do, one that is no such array is left alone).
void release_plain(void** array) {
  if (*array != nullptr && xar_count_checked(array) >= 0) xar_free(array);
}

// Element count of an extensible array (0 for none).
int held(const void* array) { return array != nullptr ? xar_count_checked(&array) : 0; }

}  // namespace

int xdr_ZelSolidRegenerate_in(XDR* xdrs, ZelSolidRegenerate_in* record) {
  if (!xdr_opaque_handle(xdrs, &record->solid) || !xdr_enum(xdrs, &record->options)) {
    return xdr_zeldev_fail();
  }
  if (direct_release(xdrs) <= kFullRegenerateUpTo && record->options != 0) record->options = 512;
  return 1;
}

int xdr_ZelElementChildrenGet_in(XDR* xdrs, ZelElementChildrenGet_in* record) {
  if (!xdr_opaque_handle(xdrs, &record->element) || !xdr_opaque_handle(xdrs, &record->tree) ||
      !xdr_int(xdrs, &record->count)) {
    return xdr_zeldev_fail();
  }
  if (record->count > 0) {
    return done(xdr_dyn_array(xdrs, slot(&record->children), 4, zel_xdr_elem_handle, record->count) !=
                0);
  }
  if (decoding(xdrs)) {
    // no children: the receiver still gets an array to fill
    record->children = static_cast<uint32_t*>(xar_alloc(0, 4, 1));
    return done(record->children != nullptr);
  }
  if (freeing(xdrs)) xar_free(&record->children);
  return 1;
}

int xdr_ZelElementChildrenGet_out(XDR* xdrs, ZelElementChildrenGet_out* record) {
  if (!xdr_enum(xdrs, &record->status)) return xdr_zeldev_fail();
  if (freeing(xdrs)) return 1;
  if (encoding(xdrs)) {
    // the range must lie within the array: nothing is read past its end
    const int first = record->first;
    const int end = record->end;
    if (first < 0 || end < first || end > held(record->children)) return xdr_zeldev_fail();
    int count = end - first;
    if (!xdr_int(xdrs, &count)) return xdr_zeldev_fail();
    for (int i = first; i < end; ++i) {
      if (!xdr_opaque_handle(xdrs, &record->children[i])) return xdr_zeldev_fail();
    }
    return 1;
  }
  int count = 0;
  if (!xdr_int(xdrs, &count)) return xdr_zeldev_fail();
  // the handles go into the caller's array, which the free direction
  // leaves alone: a record without one cannot take them
  if (count > 0 && record->children == nullptr) return xdr_zeldev_fail();
  // one handle at a time: memory follows what arrives
  for (int i = 0; i < count; ++i) {
    uint32_t handle = 0;
    if (!xdr_opaque_handle(xdrs, &handle)) return xdr_zeldev_fail();
    if (xar_append(&record->children, 1, &handle) == nullptr) return xdr_zeldev_fail();
  }
  return 1;
}

int xdr_ZelNoteCreate_in(XDR* xdrs, ZelNoteCreate_in* record) {
  if (!xdr_opaque_handle(xdrs, &record->owner) ||
      !xdr_dyn_array(xdrs, &record->lines, 81 * 2, line81_element, -1)) {
    return xdr_zeldev_fail();
  }
  if (direct_release(xdrs) < kNoteItemFrom) {
    record->item = nullptr;
    return 1;
  }
  return done(xdr_pointer(xdrs, reinterpret_cast<char**>(&record->item), sizeof(ZelModelitem),
                          reinterpret_cast<xdrproc_t>(xdr_ZelModelitem)) != 0);
}

int xdr_ZelMenuStringsSelect_out(XDR* xdrs, ZelMenuStringsSelect_out* record) {
  if (!xdr_enum(xdrs, &record->status) || !xdr_int(xdrs, &record->count)) {
    return xdr_zeldev_fail();
  }
  int again = record->count;
  if (!xdr_int(xdrs, &again) || again != record->count) return xdr_zeldev_fail();
  // the strings' own count must be the count sent twice before them
  const auto count = static_cast<uint32_t>(record->count);
  uint32_t received = count;
  const bool ok = xdr_array_vrq_counted(xdrs, slot(&record->strings), &received,
                                        static_cast<int>(sizeof(char16_t*)), wstr_element) != 0;
  if (decoding(xdrs) && received != count) {
    XDR release_pass{};
    release_pass.x_op = XDR_FREE;
    xdr_array_vrq_counted(&release_pass, slot(&record->strings), &received,
                          static_cast<int>(sizeof(char16_t*)), wstr_element);
    return xdr_zeldev_fail();
  }
  return done(ok);
}

int xdr_ZelCurveToNURBS_out(XDR* xdrs, ZelCurveToNURBS_out* record) {
  if (!nurbs(xdrs, &record->status, slot(&record->curve), static_cast<int>(sizeof(ZelCurve)),
             curve_element)) {
    return xdr_zeldev_fail();
  }
  free_after_encoding(xdrs, xdr_ZelCurveToNURBS_out, record);
  return 1;
}

int xdr_ZelEdgeToNURBS_out(XDR* xdrs, ZelEdgeToNURBS_out* record) {
  if (!nurbs(xdrs, &record->status, slot(&record->curve), static_cast<int>(sizeof(ZelCurve)),
             curve_element)) {
    return xdr_zeldev_fail();
  }
  free_after_encoding(xdrs, xdr_ZelEdgeToNURBS_out, record);
  return 1;
}

int xdr_ZelSurfaceToNURBS_out(XDR* xdrs, ZelSurfaceToNURBS_out* record) {
  if (!nurbs(xdrs, &record->status, slot(&record->surface),
             static_cast<int>(sizeof(ZelSurfaceData)), surface_element)) {
    return xdr_zeldev_fail();
  }
  free_after_encoding(xdrs, xdr_ZelSurfaceToNURBS_out, record);
  return 1;
}

int xdr_ZelGraphicsMultiPolylinesDraw_in(XDR* xdrs, ZelGraphicsMultiPolylinesDraw_in* record) {
  if (freeing(xdrs)) {
    // counts and points own nothing: the arrays go without a walk
    release_plain(slot(&record->counts));
    release_plain(slot(&record->points));
    return 1;
  }
  if (!xdr_int(xdrs, &record->number)) return xdr_zeldev_fail();
  const int number = record->number;
  if (number <= 0) return 1;
  if (!xdr_dyn_array(xdrs, slot(&record->counts), 4, zel_xdr_int, number)) {
    return xdr_zeldev_fail();
  }
  int total = 0;
  if (encoding(xdrs)) {
    // the total is the sum of the counts the record holds
    if (held(record->counts) < number) return xdr_zeldev_fail();
    int64_t sum = 0;
    for (int i = 0; i < number; ++i) sum += record->counts[i];
    if (sum < 0 || sum > INT32_MAX) return xdr_zeldev_fail();
    total = static_cast<int>(sum);
  }
  if (!xdr_int(xdrs, &total)) return xdr_zeldev_fail();
  if (decoding(xdrs) && held(record->counts) != number) return xdr_zeldev_fail();
  if (!xdr_dyn_array(xdrs, slot(&record->points), 24, zel_xdr_elem_pnt3, total)) {
    return xdr_zeldev_fail();
  }
  // the points received must be as many as the total says
  return done(!decoding(xdrs) || held(record->points) == total);
}

int xdr_ZelDrawingDimAttachsGet_out(XDR* xdrs, ZelDrawingDimAttachsGet_out* record) {
  const collected lists[] = {
      {slot(&record->handles), 4, zel_xdr_elem_handle},
      {slot(&record->refs), static_cast<int>(sizeof(ZelOrdinateRef)), ordinate_element}};
  return done(collect(xdrs, &record->status, lists, kArraysAgainAbove));
}

int xdr_ZelDgmCompNodesCollect_out(XDR* xdrs, ZelDgmCompNodesCollect_out* record) {
  const collected lists[] = {
      {slot(&record->nodes), static_cast<int>(sizeof(ZelDgmNode)), node_element}};
  return done(collect(xdrs, &record->status, lists, kArraysAgainAbove));
}

int xdr_ZelDgmWireNodesCollect_out(XDR* xdrs, ZelDgmWireNodesCollect_out* record) {
  const collected lists[] = {
      {slot(&record->nodes), static_cast<int>(sizeof(ZelDgmNode)), node_element}};
  return done(collect(xdrs, &record->status, lists, kArraysAgainAbove));
}

int xdr_ZelDgmParametersGet_out(XDR* xdrs, ZelDgmParametersGet_out* record) {
  const collected lists[] = {
      {slot(&record->parameters), static_cast<int>(sizeof(ZelParameter)), parameter_element},
      {slot(&record->values), static_cast<int>(sizeof(ZelParamvalue)), paramvalue_element}};
  return done(collect(xdrs, &record->status, lists, kArraysAgainAbove));
}

int xdr_ZelDgmNodeConnectionGet_out(XDR* xdrs, ZelDgmNodeConnectionGet_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDgmitemsCollect_out(XDR* xdrs, ZelDgmitemsCollect_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDrawingDtlgroupsCollect_out(XDR* xdrs, ZelDrawingDtlgroupsCollect_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDrawingDtlnotesCollect_out(XDR* xdrs, ZelDrawingDtlnotesCollect_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDrawingDtlsyminstsCollect_out(XDR* xdrs, ZelDrawingDtlsyminstsCollect_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDrawingSimprepsCollect_out(XDR* xdrs, ZelDrawingSimprepsCollect_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDrawingTablesCollect_out(XDR* xdrs, ZelDrawingTablesCollect_out* record) {
  return items_collected(xdrs, record, kTableArraysAgainAbove);
}

int xdr_ZelDrawingSolidsCollect_out(XDR* xdrs, ZelDrawingSolidsCollect_out* record) {
  const collected lists[] = {{slot(&record->handles), 4, zel_xdr_elem_handle}};
  return done(collect(xdrs, &record->status, lists, kArraysAgainAbove));
}

int xdr_ZelDrawingViewsCollect_out(XDR* xdrs, ZelDrawingViewsCollect_out* record) {
  const collected lists[] = {{slot(&record->handles), 4, zel_xdr_elem_handle}};
  return done(collect(xdrs, &record->status, lists, kTableArraysAgainAbove));
}

int xdr_ZelSolidInit_out(XDR* xdrs, ZelSolidInit_out* record) { return solid_result(xdrs, record); }

int xdr_ZelAssemblySimprepRetrieve_out(XDR* xdrs, ZelAssemblySimprepRetrieve_out* record) {
  return solid_result(xdrs, record);
}

int xdr_ZelSolidDisplay_in(XDR* xdrs, ZelSolidDisplay_in* record) {
  if (version_info_code() >= kSolidHandleFrom) {
    return done(xdr_opaque_handle(xdrs, &record->solid) != 0);
  }
  // a reference: the pointer as a handle (1 when set), then the pair
  uint32_t word = record->old_model != nullptr ? 1 : 0;
  if (!freeing(xdrs) && !xdr_opaque_handle(xdrs, &word)) return xdr_zeldev_fail();
  if (freeing(xdrs) || word == 0) return 1;
  if (decoding(xdrs)) record->old_model = record->old_model_storage;
  return done(old_model(xdrs, &record->old_model[0], &record->old_model[1]));
}

int xdr_ZelMacroLoad_in(XDR* xdrs, ZelMacroLoad_in* record) {
  if (direct_release(xdrs) > kMacroStringAbove) {
    return done(xdr_wchar_str_alloc(xdrs, &record->text) != 0);
  }
  if (freeing(xdrs)) {
    freemem_clear(&record->text);
    return 1;
  }
  if (decoding(xdrs) && record->text == nullptr) {
    record->text = static_cast<char16_t*>(getmem(512));
    if (record->text == nullptr) return xdr_zeldev_fail();
  }
  if (record->text == nullptr) return xdr_zeldev_fail();
  return done(xdr_wchar_buf(xdrs, record->text, 256) != 0);
}

int xdr_ZelSimprepdataGet_out(XDR* xdrs, ZelSimprepdataGet_out* record) {
  int flag = 0;
  if (!xdr_enum(xdrs, &record->status) || !xdr_presence_flag(xdrs, record->data, &flag)) {
    return xdr_zeldev_fail();
  }
  if (flag == 1) {
    if (decoding(xdrs) && record->data == nullptr) {
      record->data = static_cast<ZelSimprepdata*>(getmem(sizeof(ZelSimprepdata)));
      if (record->data == nullptr) return xdr_zeldev_fail();
    }
    if (!xdr_ZelSimprepData(xdrs, record->data)) return xdr_zeldev_fail();
    if (freeing(xdrs)) freemem_clear(&record->data);
  }
  free_after_encoding(xdrs, xdr_ZelSimprepdataGet_out, record);
  return 1;
}

int xdr_ZelToolModelGet_out(XDR* xdrs, ZelToolModelGet_out* record) {
  bool ok = false;
  if (direct_release(xdrs) > kModelTextAbove) {
    ok = xdr_wchar_str_new_n(xdrs, record->text, 66) != 0;
  } else {
    record->text[31] = 0;
    ok = xdr_ZelName(xdrs, record->text) != 0;
  }
  return done(ok && xdr_enum(xdrs, &record->type) != 0 && xdr_enum(xdrs, &record->status) != 0);
}

int xdr_ZelExtdataSlotCreate_in(XDR* xdrs, ZelExtdataSlotCreate_in* record) {
  if (!xdr_ZelExtdataClass(xdrs, &record->owner)) return xdr_zeldev_fail();
  // the pointer as a handle (1 when set: no address of ours travels)
  uint32_t word = record->slot_name != nullptr ? 1 : 0;
  if (!xdr_opaque_handle(xdrs, &word)) return xdr_zeldev_fail();
  if (word == 0) return 1;
  if (!xdr_ZelName(xdrs, record->name)) return xdr_zeldev_fail();
  record->slot_name = record->name;
  return 1;
}

int xdr_ZelMfgCreate_in(XDR* xdrs, ZelMfgCreate_in* record) {
  if (!xdr_wchar_str_new_n(xdrs, record->name, 32) || !xdr_enum(xdrs, &record->type)) {
    return xdr_zeldev_fail();
  }
  for (int always : kMfgTextAlways) {
    if (record->type == always) return done(xdr_wchar_str_alloc(xdrs, &record->text) != 0);
  }
  if (direct_release(xdrs) > kMfgTextUpTo) {
    record->text = nullptr;
    return 1;
  }
  set_xdr_lenient_strings(1);
  const bool ok = xdr_wchar_str_alloc(xdrs, &record->text) != 0;
  set_xdr_lenient_strings(0);
  if (decoding(xdrs)) {
    // the receiver does not keep it
    XDR release_pass{};
    release_pass.x_op = XDR_FREE;
    xdr_wchar_str_alloc(&release_pass, &record->text);
    record->text = nullptr;
  }
  return done(ok);
}

int xdr_ZelFileOpen_in(XDR* xdrs, ZelFileOpen_in* record) {
  if (!xdr_wchar_str_alloc(xdrs, &record->title) || !xdr_wchar_str_alloc(xdrs, &record->filter) ||
      !xdr_dyn_array(xdrs, &record->paths, 520, path_text_element, -1) ||
      !xdr_dyn_array(xdrs, &record->names, 64, text32_element, -1)) {
    return xdr_zeldev_fail();
  }
  const int release = direct_release(xdrs);
  if (((release >= kDirectoryFrom && release <= kDirectoryUpTo) ||
       release >= kDirectoryAgainFrom) &&
      !xdr_wchar_str_alloc(xdrs, &record->directory)) {
    return xdr_zeldev_fail();
  }
  return done(xdr_wchar_str_alloc(xdrs, &record->selection) != 0);
}

int xdr_ZelObjModelsCheckOut_in(XDR* xdrs, ZelObjModelsCheckOut_in* record) {
  if (!xdr_enum(xdrs, &record->type) || !xdr_wchar_str_new_n(xdrs, record->name, 32) ||
      !xdr_int(xdrs, &record->count) ||
      !counted_again(xdrs, slot(&record->names), record->count, 80, text40_element) ||
      !present_counted(xdrs, slot(&record->ids), record->count, 4, zel_xdr_int)) {
    return xdr_zeldev_fail();
  }
  return done(xdr_int(xdrs, &record->last) != 0);
}

int xdr_ZelMenuFromStringsRegister_in(XDR* xdrs, ZelMenuFromStringsRegister_in* record) {
  const int size = static_cast<int>(sizeof(char16_t*));
  return done(xdr_char_run(xdrs, record->menu, 32) &&
              xdr_wchar_str_new_n(xdrs, record->title, 32) != 0 &&
              xdr_int(xdrs, &record->count) != 0 &&
              counted_again(xdrs, slot(&record->first), record->count, size, wstr_element) &&
              present_counted(xdrs, slot(&record->second), record->count, size, wstr_element) &&
              present_counted(xdrs, slot(&record->third), record->count, size, wstr_element));
}

int xdr_ZelMenubarmenuPushbuttonAdd_in(XDR* xdrs, ZelMenubarmenuPushbuttonAdd_in* record) {
  return done(xdr_char_run(xdrs, record->menu, 32) && xdr_char_run(xdrs, record->button, 32) &&
              xdr_char_run(xdrs, record->label, 81) && xdr_char_run(xdrs, record->help, 81) &&
              menu_command(xdrs, &record->command, record->command_buffer) &&
              xdr_enum(xdrs, &record->type) != 0 && xdr_opaque_handle(xdrs, &record->handle) != 0 &&
              xdr_wchar_str_new_n(xdrs, record->tip, 40) != 0);
}

int xdr_ZelMenubarmenuChkbuttonAdd_in(XDR* xdrs, ZelMenubarmenuChkbuttonAdd_in* record) {
  return done(xdr_char_run(xdrs, record->menu, 32) && xdr_char_run(xdrs, record->button, 32) &&
              xdr_char_run(xdrs, record->label, 81) && xdr_char_run(xdrs, record->help, 81) &&
              menu_command(xdrs, &record->command, record->command_buffer) &&
              xdr_enum(xdrs, &record->type) != 0 && xdr_opaque_handle(xdrs, &record->handle) != 0 &&
              xdr_wchar_str_new_n(xdrs, record->tip, 40) != 0);
}

int xdr_ZelMenubarMenuAdd_in(XDR* xdrs, ZelMenubarMenuAdd_in* record) {
  return done(xdr_char_run(xdrs, record->menu, 32) && xdr_char_run(xdrs, record->label, 81) &&
              menu_command(xdrs, &record->command, record->command_buffer) &&
              xdr_enum(xdrs, &record->type) != 0 &&
              xdr_wchar_str_new_n(xdrs, record->tip, 40) != 0);
}

int xdr_ZelMenubarmenuMenuAdd_in(XDR* xdrs, ZelMenubarmenuMenuAdd_in* record) {
  return done(xdr_char_run(xdrs, record->menu, 32) && xdr_char_run(xdrs, record->button, 32) &&
              xdr_char_run(xdrs, record->label, 81) &&
              menu_command(xdrs, &record->command, record->command_buffer) &&
              xdr_enum(xdrs, &record->type) != 0 &&
              xdr_wchar_str_new_n(xdrs, record->tip, 40) != 0);
}

int xdr_ZelDimensionTextGet_out(XDR* xdrs, ZelDimensionTextGet_out* record) {
  if (!xdr_enum(xdrs, &record->status)) return xdr_zeldev_fail();
  const int release = direct_release(xdrs);
  if ((release > kArraysAbove && release < kArraysBelow) || release > kArraysAgainAbove) {
    if (!xdr_dyn_array(xdrs, &record->texts, 162, text81_element, -1)) return xdr_zeldev_fail();
    free_after_encoding(xdrs, xdr_ZelDimensionTextGet_out, record);
    return 1;
  }
  return done(xdr_wchar_str_alloc(xdrs, reinterpret_cast<char16_t**>(&record->texts)) != 0);
}

int xdr_ZelDtlattachAlloc_in(XDR* xdrs, ZelDtlattachAlloc_in* record) {
  if (!xdr_enum(xdrs, &record->type) || !xdr_opaque_handle(xdrs, &record->view)) {
    return xdr_zeldev_fail();
  }
  const int release = direct_release(xdrs);
  bool location = true;
  if (release > kLocationByTypeAbove ||
      (release > kLocationByTypeBetweenAbove && release < kLocationByTypeBetweenBelow)) {
    location = record->type == 1 || (record->type == 4 && release >= kLocationOfType4From);
  }
  if (location && !xdr_ZelPoint3d(xdrs, record->location)) return xdr_zeldev_fail();
  return done(xdr_opaque_handle(xdrs, &record->item) != 0);
}

int xdr_ZelDispdatEntsGet_out(XDR* xdrs, ZelDispdatEntsGet_out* record) {
  if (!xdr_int(xdrs, &record->count)) return xdr_zeldev_fail();
  const int count = record->count;
  constexpr int64_t kSize = sizeof(ZelCurve);
  // a block released after encoding leaves nothing to free
  if (count > 0 && !(freeing(xdrs) && record->curves == nullptr)) {
    if (count > ZEL_XDR_ARRAY_MAX_BYTES / kSize) return xdr_zeldev_fail();
    if (decoding(xdrs) && record->curves == nullptr) {
      record->curves = static_cast<ZelCurve*>(getmem(static_cast<size_t>(count * kSize)));
      if (record->curves == nullptr) return xdr_zeldev_fail();
    }
    if (record->curves == nullptr) return xdr_zeldev_fail();
    for (int i = 0; i < count; ++i) {
      if (!xdr_ZelCurvedata(xdrs, &record->curves[i])) return xdr_zeldev_fail();
    }
    if (freeing(xdrs)) freemem_clear(&record->curves);
  }
  if (!xdr_enum(xdrs, &record->status)) return xdr_zeldev_fail();
  if (encoding(xdrs) && count > 0) {
    // what was sent is the sender's no longer: each record's data, then the block
    XDR release_pass{};
    release_pass.x_op = XDR_FREE;
    for (int i = 0; i < count; ++i) xdr_ZelCurvedata(&release_pass, &record->curves[i]);
    freemem_clear(&record->curves);
  }
  return 1;
}

int xdr_ZelSldsurfaceVolumesFind_out(XDR* xdrs, ZelSldsurfaceVolumesFind_out* record) {
  if (!xdr_int(xdrs, &record->count)) return xdr_zeldev_fail();
  const int count = record->count;
  if (count > 0) {
    if (!freeing(xdrs) && !xdr_dyn_array(xdrs, slot(&record->sizes), 4, zel_xdr_int, count)) {
      return xdr_zeldev_fail();
    }
    // every list has its size: the sizes and the lists are as many as the count
    if (decoding(xdrs)) {
      if (held(record->sizes) != count || record->lists != nullptr) return xdr_zeldev_fail();
      record->lists = static_cast<int32_t**>(xar_alloc(count, sizeof(int32_t*), 1));
      if (record->lists == nullptr) return xdr_zeldev_fail();
    }
    const int lists = std::min(held(record->lists), held(record->sizes));
    if (!freeing(xdrs) && lists < count) return xdr_zeldev_fail();
    for (int i = 0; i < lists; ++i) {
      if (!xdr_dyn_array(xdrs, slot(&record->lists[i]), 4, zel_xdr_int, record->sizes[i])) {
        return xdr_zeldev_fail();
      }
      // each list holds as many ints as its size says
      if (decoding(xdrs) && held(record->lists[i]) != std::max(record->sizes[i], 0)) {
        return xdr_zeldev_fail();
      }
    }
    if (freeing(xdrs)) {
      xar_free(&record->lists);
      xar_free(&record->sizes);
    }
  }
  if (!xdr_enum(xdrs, &record->status)) return xdr_zeldev_fail();
  free_after_encoding(xdrs, xdr_ZelSldsurfaceVolumesFind_out, record);
  return 1;
}

int xdr_ZelSelGroupCreate_in(XDR* xdrs, ZelSelGroupCreate_in* record) {
  return group_names(xdrs, record);
}

int xdr_ZelSelTempGroupSet_in(XDR* xdrs, ZelSelTempGroupSet_in* record) {
  return group_names(xdrs, record);
}

bool zelxdr::output_file_slots(XDR* x, int type, bool older, void** first, void** second, void** third) {
  // the third slot's form follows the second slot as marshalled (as it was,
  // on the free direction, which clears it)
  const bool second_held = *second != nullptr;
  bool ok = false;
  if (type == 28 && freeing(x)) {
    // the ints' count lives behind the second slot: released after them
    ok = slot_ints(x, first, second) && slot_int(x, second);
  } else if (older || type == 28) {
    ok = slot_int(x, second) && (type == 28 ? slot_ints(x, first, second) : slot_text(x, first));
  } else if (type == 30) {
    ok = slot_handle(x, first) && slot_text(x, second);
  } else {
    ok = slot_text(x, first) && slot_int(x, second);
  }
  if (!ok) return false;
  if (type == 25) return slot_int(x, third);
  if (!(freeing(x) ? second_held : *second != nullptr)) return slot_pair(x, third);
  return slot_handle(x, third);
}

int xdr_ZelOutputFileWrite_in(XDR* xdrs, ZelOutputFileWrite_in* record) {
  const int release = direct_release(xdrs);
  const bool whole = release > kOutputNameAbove;
  if (!xdr_opaque_handle(xdrs, &record->model) ||
      !(whole ? xdr_wchar_buf(xdrs, record->file, 40) : xdr_ZelName(xdrs, record->file)) ||
      !xdr_int(xdrs, &record->type)) {
    return xdr_zeldev_fail();
  }
  const bool ok = zelxdr::output_file_slots(xdrs, record->type, release <= kOutputSlotsUpTo, &record->first,
                                            &record->second, &record->third);
  return done(ok && xdr_opaque_handle(xdrs, &record->last) != 0);
}

int xdr_ZelInputFileRead_in(XDR* xdrs, ZelInputFileRead_in* record) {
  const int release = direct_release(xdrs);
  if (!xdr_opaque_handle(xdrs, &record->model) ||
      !(release >= kInputNameFrom ? xdr_wchar_buf(xdrs, record->file, 260)
                                  : xdr_ZelName(xdrs, record->file)) ||
      !xdr_enum(xdrs, &record->type)) {
    return xdr_zeldev_fail();
  }
  const bool ids = release > kInputIdsAbove ||
                   (release > kInputIdsBetweenAbove && release < kInputIdsBetweenBelow);
  if (ids && record->type == 28) {
    const bool ok =
        freeing(xdrs)
            ? slot_ints(xdrs, slot(&record->ids), &record->first) && slot_int(xdrs, &record->first)
            : slot_int(xdrs, &record->first) && slot_ints(xdrs, slot(&record->ids), &record->first);
    if (!ok) return xdr_zeldev_fail();
  }
  if (release >= kInputIntsFrom && record->type == 1) {
    return done(slot_int(xdrs, &record->first) && slot_int(xdrs, &record->second));
  }
  return 1;
}

// ---- functions 1943 to 3737

namespace {

template <typename Record>
int handles_collected(XDR* x, Record* record) {
  const collected lists[] = {{slot(&record->handles), 4, zel_xdr_elem_handle}};
  return done(collect(x, &record->status, lists, kArraysAgainAbove));
}

// A name that the older form sends from the record's narrow buffer of n
// bytes (the pointer then addresses it), the newer one through `newer`.
template <size_t N>
bool popup_name(XDR* x, char** name, char (&storage)[N]) {
  if (direct_release(x) > kPopupNameStringAbove) {
    if (freeing(x) && *name == storage) {
      *name = nullptr;  // an older decode's: the record's own buffer
      return true;
    }
    return xdr_char_str_dyn(x, name) != 0;
  }
  *name = storage;
  return xdr_char_str_transcode_n(x, storage, N) != 0;
}

}  // namespace

int xdr_ZelDtlgroupdataItemsCollect_out(XDR* xdrs, ZelDtlgroupdataItemsCollect_out* record) {
  return items_collected(xdrs, record, kArraysAgainAbove);
}
int xdr_ZelDtlnotedataLeadersCollect_out(XDR* xdrs, ZelDtlnotedataLeadersCollect_out* record) {
  return handles_collected(xdrs, record);
}
int xdr_ZelDtlnotedataLinesCollect_out(XDR* xdrs, ZelDtlnotedataLinesCollect_out* record) {
  return handles_collected(xdrs, record);
}
int xdr_ZelDtlnotelineTextsCollect_out(XDR* xdrs, ZelDtlnotelineTextsCollect_out* record) {
  return handles_collected(xdrs, record);
}
int xdr_ZelDtlsymdefdataAttachGet_out(XDR* xdrs, ZelDtlsymdefdataAttachGet_out* record) {
  return handles_collected(xdrs, record);
}
int xdr_ZelDtlsyminstdataLeadersCollect_out(XDR* xdrs,
                                            ZelDtlsyminstdataLeadersCollect_out* record) {
  return handles_collected(xdrs, record);
}
int xdr_ZelDtlsyminstdataVartextsCollect_out(XDR* xdrs,
                                             ZelDtlsyminstdataVartextsCollect_out* record) {
  return handles_collected(xdrs, record);
}

int xdr_ZelDwgtableRetrieve_in(XDR* xdrs, ZelDwgtableRetrieve_in* record) {
  if (!xdr_opaque_handle(xdrs, &record->drawing) || !xdr_ZelPath_n(xdrs, record->name, 32) ||
      !xdr_ZelPathMax(xdrs, record->file) || !xdr_int(xdrs, &record->sheet) ||
      !xdr_ZelPoint3d(xdrs, record->origin) || !xdr_opaque_handle(xdrs, &record->format)) {
    return xdr_zeldev_fail();
  }
  if (freeing(xdrs)) return 1;  // the item is the caller's
  // the reference as a word (1 when set: no address of ours travels)
  uint32_t word = record->model != nullptr ? 1 : 0;
  if (!xdr_opaque_handle(xdrs, &word)) return xdr_zeldev_fail();
  if (word == 0) {
    if (decoding(xdrs)) record->model = nullptr;
    return 1;
  }
  if (decoding(xdrs) && record->model == nullptr) record->model = &record->model_storage;
  return done(xdr_ZelModelitem(xdrs, record->model) != 0);
}

int xdr_Zel2dExport_in(XDR* xdrs, Zel2dExport_in* record) {
  if (!xdr_enum(xdrs, &record->type) || !xdr_ZelPath(xdrs, record->file) ||
      !xdr_opaque_handle(xdrs, &record->model)) {
    return xdr_zeldev_fail();
  }
  if (direct_release(xdrs) > kExportOptionsAbove) {
    return done(xdr_opaque_handle(xdrs, &record->options) != 0);
  }
  record->options = 0;
  return 1;
}

int xdr_ZelMfgdbMatchParamAdd_in(XDR* xdrs, ZelMfgdbMatchParamAdd_in* record) {
  if (!xdr_opaque_handle(xdrs, &record->match) || !xdr_wchar_str_alloc(xdrs, &record->name)) {
    return xdr_zeldev_fail();
  }
  bool ok = true;
  if (direct_release(xdrs) >= kMatchTypeTranscodedFrom) {
    ok = xdr_char_str_transcode_n(xdrs, record->type, sizeof record->type) != 0;
  } else if (encoding(xdrs)) {
    char text[sizeof record->type];
    std::memcpy(text, record->type, sizeof text);
    text[sizeof text - 1] = 0;
    char* sent = text;
    ok = xdr_char_str_any(xdrs, &sent) != 0;
  } else if (decoding(xdrs)) {
    // decoded into the buffer: a text it cannot hold is refused
    char* received = nullptr;
    ok = xdr_char_str_any(xdrs, &received) != 0 && std::strlen(received) < sizeof record->type;
    if (ok) std::strcpy(record->type, received);
    std::free(received);
  }
  return done(ok && xdr_ZelPath_n(xdrs, record->value, 81) != 0 &&
              xdr_enum(xdrs, &record->kind) != 0);
}

int xdr_ZelAsmcompPositionSet_in(XDR* xdrs, ZelAsmcompPositionSet_in* record) {
  const int release = direct_release(xdrs);
  bool ok = false;
  if (release > kPathPointerAbove ||
      (release > kPathPointerBetweenAbove && release < kPathPointerBetweenBelow)) {
    if (freeing(xdrs) && record->path == &record->path_storage) {
      record->path = nullptr;  // an older decode's: the record's own storage
      ok = true;
    } else {
      ok = xdr_pointer(xdrs, reinterpret_cast<char**>(&record->path), sizeof(ZelAsmcomppath),
                       reinterpret_cast<xdrproc_t>(xdr_ZelAsmcomppath)) != 0;
    }
  } else {
    ok = xdr_ZelAsmcomppath(xdrs, &record->path_storage) != 0;
    record->path = &record->path_storage;
  }
  return done(ok && xdr_ZelModelitem(xdrs, &record->item) != 0 &&
              xdr_ZelMatrix(xdrs, record->matrix) != 0);
}

int xdr_ZelAsmcompconstraintArrayFree_in(XDR* xdrs, ZelAsmcompconstraintArrayFree_in* record) {
  if (freeing(xdrs)) return 1;  // releasing the array is the function's work
  return done(xdr_dyn_array(xdrs, slot(&record->constraints), 4, zel_xdr_elem_handle, -1) != 0);
}

int xdr_ZelPopupmenuIdGet_in(XDR* xdrs, ZelPopupmenuIdGet_in* record) {
  return done(popup_name(xdrs, &record->name, record->name_storage));
}

int xdr_ZelPopupmenuNameGet_out(XDR* xdrs, ZelPopupmenuNameGet_out* record) {
  if (!xdr_enum(xdrs, &record->status)) return xdr_zeldev_fail();
  if (encoding(xdrs) && direct_release(xdrs) <= kPopupNameStringAbove) {
    record->name_storage[sizeof record->name_storage - 1] = 0;  // at most 31 characters travel
  }
  if (!popup_name(xdrs, &record->name, record->name_storage)) return xdr_zeldev_fail();
  free_after_encoding(xdrs, xdr_ZelPopupmenuNameGet_out, record);
  return 1;
}
