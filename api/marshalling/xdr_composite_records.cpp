// Composite records of the API: fields in travel order, stopping at the
// first that fails.
#include <cstring>

#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"

using namespace zelxdr;

namespace {

// A release up to and including this number gets the print text even when use_text is 0; a higher
// one doesn't.
constexpr int kPrintTextAlwaysTo = 282007330;

// Turns the outcome of a chain of fields into the procedure's result. The chains are joined with
// &&, so the first failing field keeps the later ones from touching the stream before
// xdr_zeldev_fail is called.
int composite_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

// A count that indexes a table of 25: refused outside 0..25 whichever way
// it travels, before anything is read or written past the table.
bool table_count(XDR* x, int32_t* count) {
  // The value travels through a local, so a refused count never replaces the one in the record: 25
  // is stored, 26 is not.
  int32_t n = *count;
  if (!xdr_int(x, &n) || n < 0 || n > ZEL_ASM_PATH_IDS) return false;
  *count = n;
  return true;
}

// A count of 0 moves nothing and succeeds, so an empty path needs no special case in the callers.
bool ints(XDR* x, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_int(x, &v[i])) return false;
  }
  return true;
}

bool comp_doubles(XDR* x, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_double(x, &v[i])) return false;
  }
  return true;
}

bool comp_handles(XDR* x, uint32_t* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_opaque_handle(x, &v[i])) return false;
  }
  return true;
}

// A path-sized wide buffer of the record as fixed wide text.
bool comp_text(XDR* x, char16_t* buffer) { return xdr_wchar_str_new(x, buffer) != 0; }

// Wide units one at a time in the old per-character form.
bool comp_units(XDR* x, char16_t* buffer, int n) {
  // Exactly n units travel, including those after a terminator, so both sides must agree on n.
  for (int i = 0; i < n; ++i) {
    if (!xdr_wchar16_vector(x, &buffer[i])) return false;
  }
  return true;
}

int simprep_item_proc(XDR* x, void* r) {
  if (freeing(x)) return 1;  // nothing of its own to release
  auto& item = *static_cast<ZelSimprepItem*>(r);
  // path_size has to travel first: it decides how many ids follow, and table_count has bounded it
  // before the loop uses it.
  if (!table_count(x, &item.path_size) || !ints(x, item.path, item.path_size) || !xdr_int(x, &item.id) ||
      !xdr_int(x, &item.action.type)) {
    return composite_done(false);
  }
  // Only action type 4 has a payload on the wire. For other types the data bytes of the record are
  // neither sent nor filled.
  if (item.action.type != 4) return 1;
  ZelSubstitution substitution;
  // The action data is raw bytes, so the payload is worked on in a properly typed local. It is
  // copied in for encoding and back out below for decoding.
  std::memcpy(&substitution, item.action.data, sizeof substitution);
  // Returns 0 directly because xdr_ZelSubstitution has already gone through composite_done for its
  // own failure.
  if (!xdr_ZelSubstitution(x, &substitution)) return 0;
  std::memcpy(item.action.data, &substitution, sizeof substitution);
  return 1;
}

// Gives the typed procedure the untyped signature that the array code calls for each element.
int compdisp_item_proc(XDR* x, void* r) {
  return xdr_ZelCompdispItem(x, static_cast<ZelCompdispItem*>(r));
}

int mesh_ref_proc(XDR* x, void* r) { return xdr_ZelMeshRef(x, static_cast<ZelMeshRef*>(r)); }

// The count, then, above 0, the items counted again (memory manager).
bool counted_refs(XDR* x, int32_t* count, ZelMeshRef** items) {
  // The count goes out twice when positive: three items travel as 3, then 3 again from the array
  // procedure, then the items. A count of 0 or less travels once and leaves *items unchanged.
  if (!xdr_int(x, count)) return false;
  if (*count <= 0) return true;
  // The array procedure may allocate or clear the pointer, so it works on an untyped copy. The
  // copy is stored back even on failure, so the record keeps hold of any block already allocated.
  void* array = *items;
  bool ok = xdr_array_vrq_counted(x, &array, reinterpret_cast<uint32_t*>(count),
                                  sizeof(ZelMeshRef), mesh_ref_proc) != 0;
  *items = static_cast<ZelMeshRef*>(array);
  // Decoding the second count overwrites the first, so the range is tested again: a wire value of
  // 0x80000000 would be negative in the record and is refused.
  return ok && static_cast<uint32_t>(*count) <= INT32_MAX;
}

}  // namespace

int xdr_ZelIdPath(XDR* xdrs, ZelIdPath* path) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
  // Only the ids in use travel, count of them, in contrast to xdr_ZelMemberPath, which sends the
  // full table.
  return composite_done(table_count(xdrs, &path->count) && ints(xdrs, path->ids, path->count) &&
                        xdr_int(xdrs, &path->value));
}

int xdr_ZelSubstitution(XDR* xdrs, ZelSubstitution* substitution) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
  return composite_done(xdr_int(xdrs, &substitution->type) &&
                        table_count(xdrs, &substitution->count) &&
                        ints(xdrs, substitution->ids, substitution->count) &&
                        xdr_ZelModelitem(xdrs, &substitution->item));
}

int xdr_ZelSimprepData(XDR* xdrs, ZelSimprepdata* data) {
  if (!xdr_ZelName(xdrs, data->name) || !xdr_int(xdrs, &data->flag_a) ||
      !xdr_int(xdrs, &data->flag_b)) {
    return xdr_zeldev_fail();
  }
  void* items = data->items;
  int count = 0;
  // Null items leave the count at 0. A pointer without a valid header gives a negative count,
  // which the next line refuses before it is sent.
  if (encoding(xdrs) && items != nullptr) count = xar_count_checked(&items);
  if (count < 0 || !xdr_int(xdrs, &count)) return xdr_zeldev_fail();
  bool ok = true;
  if (count > 0) {
    // This sends the count a second time inside the array, so two items travel as 2, 2 and then
    // the items.
    ok = xdr_dyn_array(xdrs, &items, sizeof(ZelSimprepItem), simprep_item_proc, count) != 0;
    // The count travels twice: the array must hold the first.
    ok = ok && (!decoding(xdrs) || (items != nullptr && xar_count_checked(&items) == count));
  } else if (decoding(xdrs)) {
    // A decoded count of 0 still produces an array, so after success the record holds a non-null
    // pointer with 0 elements.
    items = xar_alloc(0, sizeof(ZelSimprepItem), 1);
    ok = items != nullptr;
  } else if (freeing(xdrs) && items != nullptr && xar_count_checked(&items) >= 0) {
    // The free direction comes here because count is filled only when encoding. The items own
    // nothing themselves, so releasing the array without visiting them is enough.
    xar_free(&items);
  }
  data->items = static_cast<ZelSimprepItem*>(items);
  return composite_done(ok);
}

int xdr_ZelMemberPath(XDR* xdrs, ZelMemberPath* path) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
  // All ZEL_ASM_PATH_IDS ids travel whatever the count says. Sending only count of them would
  // shift every later field for the peer.
  return composite_done(table_count(xdrs, &path->count) &&
                        ints(xdrs, path->ids, ZEL_ASM_PATH_IDS) && xdr_int(xdrs, &path->value));
}

int xdr_ZelCompdispTarget(XDR* xdrs, ZelCompdispTarget* target) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
  // As in xdr_ZelMemberPath, count is checked but doesn't shorten the id table on the wire.
  return composite_done(xdr_int(xdrs, &target->type) && xdr_int(xdrs, &target->style) &&
                        table_count(xdrs, &target->count) &&
                        ints(xdrs, target->ids, ZEL_ASM_PATH_IDS) &&
                        xdr_ZelModelitem(xdrs, &target->item));
}

int xdr_ZelCompdispItem(XDR* xdrs, ZelCompdispItem* item) {
  return composite_done(xdr_ZelMemberPath(xdrs, &item->path) &&
                        xdr_ZelCompdispTarget(xdrs, &item->target));
}

int xdr_ZelCompdispData(XDR* xdrs, ZelCompdispData* data) {
  void* items = data->items;
  // The -1 takes the item count from the array's own header, and null items travel as -1. If an
  // earlier field fails, the array is not reached and items is stored back unchanged.
  bool ok = xdr_wchar_str_new(xdrs, data->name) && xdr_int(xdrs, &data->type) &&
            xdr_int(xdrs, &data->state) &&
            xdr_dyn_array(xdrs, &items, sizeof(ZelCompdispItem), compdisp_item_proc, -1);
  data->items = static_cast<ZelCompdispItem*>(items);
  return composite_done(ok);
}

int xdr_ZelPrintMdlOptions(XDR* xdrs, ZelPrintMdlOptions* options) {
  if (!xdr_opaque_handle(xdrs, &options->model) || !xdr_int(xdrs, &options->value) ||
      !ints(xdrs, options->options, 5) || !xdr_int(xdrs, &options->use_text)) {
    return xdr_zeldev_fail();
  }
  bool ok = true;
  if (options->use_text != 0) {
    ok = xdr_ZelPath(xdrs, options->text) != 0;
  } else if (direct_release(xdrs) > kPrintTextAlwaysTo) {
    // Nothing arrives for the text in this case, so the decoded buffer is set to an empty string
    // and no old content remains in it.
    if (decoding(xdrs)) options->text[0] = 0;
  } else {
    // Lenient strings are switched on for this single text. The result is held in ok and not
    // returned at once, so the switch is set back to 0 even when the text fails.
    set_xdr_lenient_strings(1);
    ok = xdr_ZelPath(xdrs, options->text) != 0;
    set_xdr_lenient_strings(0);
  }
  return composite_done(ok && xdr_int(xdrs, &options->quality) && ints(xdrs, options->size, 2));
}

int xdr_ZelMeshRef(XDR* xdrs, ZelMeshRef* ref) {
  if (!xdr_int(xdrs, &ref->id)) return xdr_zeldev_fail();
  // An id of -1 ends the record: no component path follows, and decoding leaves the path field as
  // it was. Both sides rely on this to stay in step.
  return ref->id == -1 ? 1 : composite_done(xdr_ZelAsmcomppath(xdrs, &ref->path) != 0);
}

int xdr_ZelFemmeshExport(XDR* xdrs, ZelFemmeshData* mesh) {
  // The two lists are handled by counted_refs, each with its doubled count. The three options and
  // the single item lie between them and must keep that place.
  return composite_done(xdr_int(xdrs, &mesh->type) && xdr_int(xdrs, &mesh->format) &&
                        counted_refs(xdrs, &mesh->count, &mesh->items) &&
                        ints(xdrs, mesh->options, 3) && xdr_ZelMeshRef(xdrs, &mesh->item) &&
                        counted_refs(xdrs, &mesh->excluded_count, &mesh->excluded));
}

int xdr_ZelNamedGeomitem(XDR* xdrs, ZelNamedGeomitem* item) {
  if (!xdr_int(xdrs, &item->id) || !xdr_int(xdrs, &item->type) ||
      !xdr_wchar_str_new(xdrs, item->name)) {
    return xdr_zeldev_fail();
  }
  // The type has just travelled, so on decoding the wire chooses the union member: 62 fills the
  // curve, while 176 and 25 both fill points, the first vector by vector and the second as one
  // set.
  switch (item->type) {
    case 62:
      return composite_done(xdr_ZelCurvedata(xdrs, &item->geometry.curve) != 0);
    case 176:
      for (auto& axis : item->geometry.points) {
        if (!xdr_ZelVec3(xdrs, axis)) return xdr_zeldev_fail();
      }
      return 1;
    case 25:
      return composite_done(xdr_ZelPointSet4(xdrs, item->geometry.points) != 0);
    default:
      // Other types carry no geometry; the call succeeds and leaves the union untouched.
      return 1;
  }
}

// ---- records of single API areas ---------------------------------------------------

namespace {

// Releases up to and including this number have the newer printer field cleared after it has
// travelled.
constexpr int kPrinterNewerFieldAbove = 292008240;

bool sys_attribute_unsigned(int release) {
  // The answer changes several times as releases rise: 252005021 to 259999999 is true, 260000000
  // to 262005069 false, 262005070 to 269999999 true, 270000000 to 272005090 false, and all above
  // true.
  return (release > 252005020 && release < 260000000) ||
         (release > 262005069 && release < 270000000) || release > 272005090;
}

}  // namespace

int xdr_ZelWeldInfo(XDR* xdrs, ZelWeldInfo* weld) {
  return composite_done(comp_doubles(xdrs, weld->ends, 2) && comp_doubles(xdrs, weld->values, 6));
}

int xdr_ZelWeldIntermittence(XDR* xdrs, ZelWeldIntermittence* weld) {
  return composite_done(xdr_int(xdrs, &weld->type) && xdr_int(xdrs, &weld->mode) &&
                        xdr_double(xdrs, &weld->length) && xdr_double(xdrs, &weld->pitch) &&
                        xdr_int(xdrs, &weld->count));
}

int xdr_ZelWeldFillet(XDR* xdrs, ZelWeldFillet* weld) {
  return composite_done(xdr_int(xdrs, &weld->type) && xdr_int(xdrs, &weld->side) &&
                        xdr_double(xdrs, &weld->size));
}

int xdr_ZelWeldGroove(XDR* xdrs, ZelWeldGroove* weld) {
  return composite_done(xdr_int(xdrs, &weld->type) && comp_doubles(xdrs, weld->values, 4));
}

int xdr_ZelWeldPlug(XDR* xdrs, ZelWeldHole* weld) {
  return composite_done(xdr_int(xdrs, &weld->type) && xdr_double(xdrs, &weld->size));
}

// Slots share the plug's record and wire layout, so a change to xdr_ZelWeldPlug changes both.
int xdr_ZelWeldSlot(XDR* xdrs, ZelWeldHole* weld) { return xdr_ZelWeldPlug(xdrs, weld); }

int xdr_ZelWeldSpot(XDR* xdrs, ZelWeldSpot* weld) {
  return composite_done(xdr_int(xdrs, &weld->type) && xdr_int(xdrs, &weld->count) &&
                        xdr_double(xdrs, &weld->diameter) && xdr_double(xdrs, &weld->pitch));
}

// The caller must pass room for three values; the bare pointer carries no length. The same holds
// for the other procedures here that take a plain value array.
int xdr_ZelElemNumberSpec(XDR* xdrs, int32_t* values) { return composite_done(ints(xdrs, values, 3)); }
int xdr_ZelXsecType(XDR* xdrs, int32_t* values) { return composite_done(ints(xdrs, values, 2)); }
int xdr_ZelRelationArgTypes(XDR* xdrs, int32_t* values) { return composite_done(ints(xdrs, values, 2)); }

int xdr_ZelXsecGeometry(XDR* xdrs, ZelXsecGeometry* geometry) {
  return composite_done(xdr_int(xdrs, &geometry->first) && xdr_int(xdrs, &geometry->second) &&
                        xdr_opaque_handle(xdrs, &geometry->geometry));
}

int xdr_ZelXsecMassProps(XDR* xdrs, ZelXsecMassProps* mass) {
  // The nested 3-dimensional data is walked from its first element as 27 consecutive doubles. The
  // whole record is 4 + 3 + 27 + 3 + 9 = 46 doubles, or 368 bytes in XDR.
  return composite_done(comp_doubles(xdrs, mass->values, 4) && comp_doubles(xdrs, mass->center, 3) &&
                        comp_doubles(xdrs, &mass->inertia[0][0], 27) && comp_doubles(xdrs, mass->moments, 3) &&
                        comp_doubles(xdrs, mass->axes, 9));
}

int xdr_ZelViewDisplay(XDR* xdrs, int32_t* values) { return composite_done(ints(xdrs, values, 6)); }
int xdr_ZelDimAttachOpts(XDR* xdrs, int32_t* values) { return composite_done(ints(xdrs, values, 3)); }

int xdr_ZelOrdinateRef(XDR* xdrs, ZelOrdinateRef* ref) {
  // The attach options are nested without a count or flag, so the record is six plain integers, 24
  // bytes on the wire.
  return composite_done(xdr_int(xdrs, &ref->type) && xdr_int(xdrs, &ref->id) &&
                        xdr_ZelDimAttachOpts(xdrs, ref->attach) && xdr_int(xdrs, &ref->side));
}

int xdr_ZelPrintSize(XDR* xdrs, ZelPrintSize* size) {
  return composite_done(xdr_int(xdrs, &size->type) && xdr_double(xdrs, &size->width) &&
                        xdr_double(xdrs, &size->height));
}

int xdr_ZelPrintPlacement(XDR* xdrs, ZelPrintPlacement* placement) {
  // Eight doubles and four integers make 80 bytes. The integers are interleaved with the doubles,
  // so regrouping fields of equal type would change the wire.
  return composite_done(xdr_double(xdrs, &placement->scale) && comp_doubles(xdrs, placement->offset, 2) &&
                        ints(xdrs, placement->modes, 3) && comp_doubles(xdrs, placement->clip, 4) &&
                        xdr_int(xdrs, &placement->rotation) && xdr_double(xdrs, &placement->margin));
}

int xdr_ZelPrinterOptions(XDR* xdrs, ZelPrinterOptions* options) {
  // The newer field travels for every release, which keeps the layout the same for all. For older
  // releases it is then set to 0 in the record, and this happens when encoding too, not only when
  // decoding.
  bool ok = xdr_ZelAppName(xdrs, options->printer) && ints(xdrs, options->modes, 2) &&
            xdr_ZelPath(xdrs, options->command) && ints(xdrs, options->flags, 2) &&
            xdr_ZelPath(xdrs, options->file) && xdr_ZelPath(xdrs, options->spool) &&
            xdr_ZelPrintSize(xdrs, &options->size) && xdr_int(xdrs, &options->copies) &&
            ints(xdrs, options->options, 2) && xdr_int(xdrs, &options->newer);
  // Older peers hold no such field: what travelled is not theirs to keep.
  if (ok && direct_release(xdrs) <= kPrinterNewerFieldAbove) options->newer = 0;
  return composite_done(ok && xdr_double(xdrs, &options->pen_speed) &&
                        xdr_int(xdrs, &options->quality));
}

int xdr_ZelCustomUnit(XDR* xdrs, ZelCustomUnit* unit) {
  return composite_done(xdr_ZelPath(xdrs, unit->name) && xdr_int(xdrs, &unit->type) &&
                        comp_doubles(xdrs, unit->factors, 2) && xdr_ZelPath(xdrs, unit->expression));
}

int xdr_ZelDimDispdata(XDR* xdrs, ZelDimDispdata* data) {
  // Each of the two blocks is a full 27 doubles whatever the type, and with the four values that
  // makes 58 doubles.
  return composite_done(xdr_int(xdrs, &data->type) && comp_doubles(xdrs, data->first, 27) &&
                        comp_doubles(xdrs, data->second, 27) && comp_doubles(xdrs, data->values, 4));
}

int xdr_ZelHullClasscode(XDR* xdrs, ZelHullClasscode* code) {
  return composite_done(comp_text(xdrs, code->name) && xdr_ZelParamvalue(xdrs, &code->value));
}

int xdr_ZelParamRange(XDR* xdrs, ZelParamRange* range) {
  return composite_done(xdr_int(xdrs, &range->type) && xdr_ZelParamvalue(xdrs, &range->value));
}

int xdr_ZelCalvoidParam(XDR* xdrs, ZelCalvoidParam* param) {
  return composite_done(comp_text(xdrs, param->name) && xdr_ZelParamvalue(xdrs, &param->value) &&
                        comp_text(xdrs, param->unit));
}

int xdr_ZelCalvoidResult(XDR* xdrs, ZelCalvoidResult* result) {
  return composite_done(comp_text(xdrs, result->name) && xdr_int(xdrs, &result->status) &&
                        comp_text(xdrs, result->message));
}

int xdr_ZelHullVertex(XDR* xdrs, ZelHullVertex* vertex) {
  return composite_done(xdr_ZelPoint(xdrs, vertex->point) && xdr_int(xdrs, &vertex->type));
}

int xdr_ZelTaskArg(XDR* xdrs, ZelTaskArg* arg) {
  return composite_done(comp_text(xdrs, arg->name) && xdr_ZelValueData(xdrs, &arg->value));
}

int xdr_ZelRmdtCavityLayout(XDR* xdrs, ZelRmdtCavityLayout* layout) {
  // The count is an ordinary field here: it doesn't limit the four values or seven sizes that
  // follow, which travel in full.
  return composite_done(xdr_int(xdrs, &layout->count) && xdr_int(xdrs, &layout->type) &&
                        ints(xdrs, layout->values, 4) && comp_doubles(xdrs, layout->sizes, 7));
}

int xdr_ZelRmdtWorkpiece(XDR* xdrs, ZelRmdtWorkpiece* workpiece) {
  return composite_done(xdr_int(xdrs, &workpiece->type) && xdr_int(xdrs, &workpiece->mode) &&
                        xdr_ZelPoint(xdrs, workpiece->first) && xdr_ZelPoint(xdrs, workpiece->second) &&
                        comp_doubles(xdrs, workpiece->offsets, 3) &&
                        xdr_ZelPoint(xdrs, workpiece->corners[0]) &&
                        xdr_ZelPoint(xdrs, workpiece->corners[1]) && xdr_int(xdrs, &workpiece->flag));
}

int xdr_ZelStrnSection2(XDR* xdrs, double* values) { return composite_done(comp_doubles(xdrs, values, 2)); }
int xdr_ZelStrnSection4(XDR* xdrs, double* values) { return composite_done(comp_doubles(xdrs, values, 4)); }
// In the two v forms the digit in the name isn't the number of values: this one moves five doubles
// and the next one six.
int xdr_ZelStrnSection3v(XDR* xdrs, double* values) { return composite_done(comp_doubles(xdrs, values, 5)); }
int xdr_ZelStrnSection4v(XDR* xdrs, double* values) { return composite_done(comp_doubles(xdrs, values, 6)); }

int xdr_ZelUIRect(XDR* xdrs, int32_t* rect) { return composite_done(ints(xdrs, rect, 4)); }
int xdr_ZelTKUIRect(XDR* xdrs, int32_t* rect) { return composite_done(ints(xdrs, rect, 4)); }

int xdr_ZelUIArcSpec(XDR* xdrs, int32_t* arc) {
  // One flat array holds the arc: the rectangle in elements 0 to 3, then a pair from element 4 and
  // another from element 6, so the caller needs room for eight integers.
  return composite_done(xdr_ZelUIRect(xdrs, arc) && xdr_ZelIntPair(xdrs, arc + 4) &&
                        xdr_ZelIntPair(xdrs, arc + 6));
}

int xdr_ZelTKUIArcSpec(XDR* xdrs, int32_t* arc) {
  return composite_done(xdr_ZelTKUIRect(xdrs, arc) && xdr_ZelIntPair(xdrs, arc + 4) &&
                        xdr_ZelIntPair(xdrs, arc + 6));
}

int xdr_ZelUIGridOpts(XDR* xdrs, int32_t* options) { return composite_done(ints(xdrs, options, 14)); }
int xdr_ZelShellCounts(XDR* xdrs, int32_t* counts) { return composite_done(ints(xdrs, counts, 4)); }

int xdr_ZelTKUICell(XDR* xdrs, ZelTKUICell* cell) {
  // The value travels between row and column, so the two indexes aren't adjacent on the wire.
  return composite_done(xdr_int(xdrs, &cell->row) && xdr_ZelTKUIValue(xdrs, &cell->value) &&
                        xdr_int(xdrs, &cell->column));
}

int xdr_ZelDrivingFunction(XDR* xdrs, ZelTextHandle* function) {
  return composite_done(comp_text(xdrs, function->name) && xdr_opaque_handle(xdrs, &function->handle));
}

int xdr_ZelSubharness(XDR* xdrs, ZelIntTextHandle* subharness) {
  return composite_done(xdr_int(xdrs, &subharness->value) && comp_text(xdrs, subharness->name) &&
                        xdr_opaque_handle(xdrs, &subharness->handle));
}

// Uses the subharness layout unchanged: integer, name, handle. A field added there would appear
// here as well.
int xdr_ZelFamtableMdlitem(XDR* xdrs, ZelIntTextHandle* item) { return xdr_ZelSubharness(xdrs, item); }

int xdr_ZelMdlnamePair(XDR* xdrs, ZelMdlnamePair* pair) {
  return composite_done(comp_text(xdrs, pair->first) && comp_text(xdrs, pair->second));
}

int xdr_ZelExtHighlight(XDR* xdrs, ZelExtHighlight* highlight) {
  return composite_done(ints(xdrs, highlight->values, 3) && xdr_opaque_handle(xdrs, &highlight->handle));
}

int xdr_ZelShellSurface(XDR* xdrs, ZelShellSurface* surface) {
  return composite_done(xdr_int(xdrs, &surface->shell) && xdr_opaque_handle(xdrs, &surface->surface));
}

int xdr_ZelXhatchSpacing(XDR* xdrs, ZelXhatchSpacing* spacing) {
  return composite_done(xdr_int(xdrs, &spacing->index) && xdr_double(xdrs, &spacing->spacing) &&
                        xdr_double(xdrs, &spacing->angle));
}

int xdr_ZelOffsetXsecSegment(XDR* xdrs, ZelOffsetXsecSegment* segment) {
  // The type goes through xdr_enum, which takes four bytes like an integer, ahead of the two
  // coordinate pairs.
  return composite_done(xdr_enum(xdrs, &segment->type) && comp_doubles(xdrs, segment->start, 2) &&
                        comp_doubles(xdrs, segment->end, 2));
}

int xdr_ZelInterference(XDR* xdrs, uint32_t* handle_list) {
  return composite_done(comp_handles(xdrs, handle_list, 3));
}

int xdr_ZelBendSurfInfo(XDR* xdrs, ZelBendSurfInfo* info) {
  return composite_done(xdr_int(xdrs, &info->type) && xdr_opaque_handle(xdrs, &info->surface) &&
                        xdr_double(xdrs, &info->radius) && comp_text(xdrs, info->first) &&
                        comp_text(xdrs, info->second) && xdr_double(xdrs, &info->angle) &&
                        xdr_ZelModelitem(xdrs, &info->item) && xdr_int(xdrs, &info->side));
}

int xdr_ZelAsmitem(XDR* xdrs, ZelAsmitem* item) {
  // The name has its own bound, ZEL_NAME_CHARS, unlike the path-sized buffers sent through
  // comp_text, so the two helpers can't be exchanged.
  return composite_done(xdr_ZelModelitem(xdrs, &item->item) &&
                        xdr_wchar_str_new_n(xdrs, item->name, ZEL_NAME_CHARS) != 0 &&
                        xdr_ZelAsmcomppath(xdrs, &item->path));
}

int xdr_ZelElemtreeXml(XDR* xdrs, ZelElemtreeXml* tree) {
  // The xml is passed as the address of a pointer, while the name is a fixed buffer in the record.
  // It comes last, after the fixed fields.
  return composite_done(xdr_int(xdrs, &tree->type) && comp_text(xdrs, tree->name) &&
                        ints(xdrs, tree->values, 2) && xdr_wstring(xdrs, &tree->xml));
}

int xdr_ZelAppearance(XDR* xdrs, ZelAppearance* appearance) {
  bool ok = comp_doubles(xdrs, appearance->values, 5) && comp_doubles(xdrs, appearance->color, 3) &&
            comp_doubles(xdrs, appearance->highlight, 3) && xdr_double(xdrs, &appearance->reflection);
  // Testing ok first means that after a failure the remaining passes do nothing, so no further
  // name touches the stream.
  for (auto& name : appearance->names) ok = ok && comp_text(xdrs, name);
  return composite_done(ok);
}

int xdr_ZelTexturePlacement(XDR* xdrs, ZelTexturePlacement* placement) {
  return composite_done(ints(xdrs, placement->types, 2) && comp_doubles(xdrs, placement->matrix, 12) &&
                        comp_doubles(xdrs, placement->values, 7) && ints(xdrs, placement->modes, 2));
}

int xdr_ZelLightSource(XDR* xdrs, ZelLightSource* light) {
  // The nine vector components are taken as one run from the first element. The name always takes
  // 32 units, one call each, however short the text is.
  return composite_done(comp_units(xdrs, light->name, 32) && xdr_int(xdrs, &light->type) &&
                        xdr_int(xdrs, &light->state) && comp_doubles(xdrs, &light->vectors[0][0], 9) &&
                        xdr_double(xdrs, &light->spread) && xdr_int(xdrs, &light->shadows));
}

int xdr_ZelVktLayer(XDR* xdrs, ZelVktLayer* layer) {
  // Name and description each occupy 81 units on the wire, so even empty texts cost the full
  // length.
  return composite_done(ints(xdrs, layer->values, 2) && comp_units(xdrs, layer->name, 81) &&
                        comp_units(xdrs, layer->description, 81) && ints(xdrs, layer->flags, 4));
}

// Callback handles: every release takes the same 32-bit word for them.
int xdr_ZelAnalysisTypeDef(XDR* xdrs, ZelAnalysisTypeDef* def) {
  return composite_done(comp_text(xdrs, def->name) && comp_handles(xdrs, def->callbacks, 13));
}

int xdr_ZelExtobjCallbacks(XDR* xdrs, ZelExtobjCallbacks* callbacks) {
  return composite_done(xdr_int(xdrs, &callbacks->type) && comp_handles(xdrs, callbacks->callbacks, 8));
}

int xdr_ZelSysAttribute(XDR* xdrs, ZelSysAttribute* attribute) {
  if (!comp_text(xdrs, attribute->name)) return xdr_zeldev_fail();
  if (sys_attribute_unsigned(direct_release(xdrs))) {
    if (!xdr_u_int(xdrs, &attribute->value)) return xdr_zeldev_fail();
    // Only a 32-bit value arrives, so the high part is cleared on decoding; otherwise old content
    // there would remain beside the new value.
    if (decoding(xdrs)) attribute->high = 0;
    return 1;
  }
  // The signed form uses a local of the matching type. The bit pattern survives the round trip:
  // 0xFFFFFFFF travels as -1 and is stored as 0xFFFFFFFF again. The high part isn't touched on
  // this path.
  int32_t value = static_cast<int32_t>(attribute->value);
  if (!xdr_int(xdrs, &value)) return xdr_zeldev_fail();
  attribute->value = static_cast<uint32_t>(value);
  return 1;
}

int xdr_ZelSectionReplaceStatus(XDR* xdrs, int32_t* status) {
  int release = direct_release(xdrs);
  // Releases from 209820 carry the status, and so do 199821 to 199999, where dividing by 10000
  // gives 19. For 199820 or 200000 nothing travels, the call succeeds and *status keeps its value,
  // so the caller should set it beforehand.
  if (release < 209820 && !(release > 199820 && release / 10000 == 19)) return 1;
  return composite_done(xdr_int(xdrs, status) != 0);
}
