// Records that hold lists: import features, interface data, analysis
// items, and the extensible and huge arrays of single API areas.
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_older.h"

using namespace zelxdr;

namespace {

// Lowest release for which imp_surface_edges_slot encodes the elements of analysis items of type 5
// or 176; a lower release gets imp_surface_slot, so 252001270 carries bare surfaces and 252001271
// surfaces with their edges.
constexpr int kSurfaceEdgesFrom = 252001271;

// Turns a bool into the int result of an XDR procedure. Callers in this code test that int as a
// bool and wrap it again, so a failure inside a nested record reaches xdr_zeldev_fail once per
// level on its way out.
int import_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

// Sends n bits of a word as n separate XDR unsigned ints, lowest bit first. With first 0 and n 3,
// a word of 5 goes out as 1, 0, 1 and takes 12 bytes. The number of bits is part of the wire
// format, so changing n shifts everything behind it.
bool imp_flag_bits(XDR* x, uint32_t* word, int first, int n) {
  for (int b = first; b < first + n; ++b) {
    uint32_t bit = (*word >> b) & 1u;
    if (!xdr_u_int(x, &bit)) return false;
    // Only the bit at b is replaced, so bits outside the requested range keep whatever the
    // receiver's word held before. The mask with 1 reduces any other received value to its lowest
    // bit.
    if (decoding(x)) *word = (*word & ~(1u << b)) | ((bit & 1u) << b);
  }
  return true;
}

// The elements of an extensible array own memory: released one by one
// before the array itself.
void imp_release_elements(XDR* x, void** array, int size, zel_xdr_proc element) {
  if (*array == nullptr) return;
  // The count is taken once, before any element is released. A negative count skips both the loop
  // and xar_free, yet the caller's pointer is still cleared.
  int count = xar_count_checked(array);
  auto* bytes = static_cast<unsigned char*>(*array);
  // The stream is in the free direction here, so each element procedure releases what its element
  // holds. This must come before xar_free, because the pointers to that memory lie inside the
  // array.
  for (int i = 0; i < count; ++i) element(x, bytes + static_cast<size_t>(i) * size);
  if (count >= 0) xar_free(array);
  *array = nullptr;
}

// An extensible array whose elements own memory, in all three directions.
bool imp_owning_array(XDR* x, void** array, int size, zel_xdr_proc element) {
  if (freeing(x)) {
    imp_release_elements(x, array, size, element);
    return true;
  }
  // Encoding and decoding need no special care for ownership: the element procedure carries the
  // nested data, and -1 leaves the count to the array's own header.
  return xdr_dyn_array(x, array, size, element, -1) != 0;
}

// One edge's block of end points, double[2][2], handled as four consecutive doubles in row order.
int imp_ends_proc(XDR* x, void* block) {
  auto* d = static_cast<double*>(block);
  for (int i = 0; i < 4; ++i) {
    if (!xdr_double(x, &d[i])) return 0;
  }
  return 1;
}

// These adapters give typed record procedures the void* signature that the array and pointer
// helpers call through. Each one must be paired with the sizeof of the same type at the place
// where it is used.
int imp_curve_proc(XDR* x, void* c) { return xdr_ZelCurvedata(x, static_cast<ZelCurve*>(c)); }
int imp_surface_proc(XDR* x, void* s) { return xdr_ZelSurfaceData(x, static_cast<ZelSurfaceData*>(s)); }
int imp_quilt_proc(XDR* x, void* q) { return xdr_ZelSurfacePtrArray(x, static_cast<ZelSurfacePtrArray*>(q)); }
int imp_edge_proc(XDR* x, void* e) { return xdr_ZelEdgeData(x, static_cast<ZelEdgeData*>(e)); }
int imp_named_proc(XDR* x, void* n) { return xdr_ZelNamedGeomitem(x, static_cast<ZelNamedGeomitem*>(n)); }
int imp_intf_proc(XDR* x, void* d) { return xdr_ZelIntfData(x, static_cast<ZelIntfData*>(d)); }

// A surface with the list of its edges. The surface sits behind a pointer and the edges are an
// owning array, since each edge holds its own list and curves.
int imp_surface_edges_proc(XDR* x, void* r) {
  auto& s = *static_cast<ZelSurfaceEdges*>(r);
  void* surface = s.surface;
  void* edges = s.edges;
  bool ok = xdr_pointer_zeroed(x, &surface, sizeof(ZelSurfaceData), imp_surface_proc) &&
            imp_owning_array(x, &edges, sizeof(ZelEdgeData), imp_edge_proc);
  // Both pointers are written back even after a failure, so that whatever the helpers stored in
  // the local copies stays reachable from the record for a later free.
  s.surface = static_cast<ZelSurfaceData*>(surface);
  s.edges = static_cast<ZelEdgeData*>(edges);
  return ok ? 1 : 0;
}

// Elements of an analysis item's array: a pointer slot or four points.
int imp_surface_slot(XDR* x, void* slot) {
  // The array element is itself a pointer, so the procedure receives the address of the slot and
  // can store a new pointer there or clear it. That is why the caller uses sizeof(void*) as the
  // element size.
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelSurfaceData), imp_surface_proc);
}
int imp_surface_edges_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelSurfaceEdges),
                            imp_surface_edges_proc);
}
int imp_curve_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelCurve), imp_curve_proc);
}
int imp_quilt_slot(XDR* x, void* slot) {
  return xdr_pointer_zeroed(x, static_cast<void**>(slot), sizeof(ZelSurfacePtrArray), imp_quilt_proc);
}
int imp_points_element(XDR* x, void* p) { return xdr_ZelPointSet4(x, static_cast<double(*)[3]>(p)); }

}  // namespace

int xdr_ZelFlags3(XDR* xdrs, uint32_t* flags) { return import_done(imp_flag_bits(xdrs, flags, 0, 3)); }

// Five ints, the list of end points, then one optional curve for each entry of curves. The end
// points own nothing, so xdr_dyn_array handles them in all three directions without an element by
// element release.
int xdr_ZelEdgeData(XDR* xdrs, ZelEdgeData* edge) {
  void* ends = edge->uv_ends;
  bool ok = xdr_int(xdrs, &edge->id) && xdr_int(xdrs, &edge->surfaces[0]) &&
            xdr_int(xdrs, &edge->surfaces[1]) && xdr_int(xdrs, &edge->directions[0]) &&
            xdr_int(xdrs, &edge->directions[1]) &&
            xdr_dyn_array(xdrs, &ends, sizeof(double[2][2]), imp_ends_proc, -1);
  edge->uv_ends = static_cast<double(*)[2][2]>(ends);
  // The loop keeps running after a failure, but ok stops further stream calls; each remaining
  // pointer is just copied out and back unchanged. The same pattern recurs in the loops below.
  for (ZelCurve*& curve : edge->curves) {
    void* slot = curve;
    ok = ok && xdr_pointer_zeroed(xdrs, &slot, sizeof(ZelCurve), imp_curve_proc);
    curve = static_cast<ZelCurve*>(slot);
  }
  return import_done(ok);
}

// The four lists follow the fixed fields in a set order: surfaces, quilts, edges, items. They are
// growable arrays handed over by the address of the field, so no local pointer has to be copied
// back.
int xdr_ZelIntfData(XDR* xdrs, ZelIntfData* data) {
  bool ok = xdr_int(xdrs, &data->type) && xdr_double(xdrs, &data->accuracy);
  for (auto& corner : data->outline) {
    ok = ok && xdr_double(xdrs, &corner[0]) && xdr_double(xdrs, &corner[1]);
  }
  ok = ok && xdr_growable_array(xdrs, &data->surfaces, sizeof(ZelSurfaceData), imp_surface_proc, -1);
  ok = ok && xdr_growable_array(xdrs, &data->quilts, sizeof(ZelSurfacePtrArray), imp_quilt_proc, -1);
  ok = ok && xdr_growable_array(xdrs, &data->edges, sizeof(ZelEdgeData), imp_edge_proc, -1);
  ok = ok && xdr_growable_array(xdrs, &data->items, sizeof(ZelNamedGeomitem), imp_named_proc, -1);
  return import_done(ok);
}

// The type goes first because it selects what follows: 1 and -1 carry interface data behind a
// pointer, any other value a wide file name. In the free direction xdr_int changes nothing, so the
// type still stored in the record decides which member is released.
int xdr_ZelImportSource(XDR* xdrs, ZelImportSource* source) {
  if (!xdr_int(xdrs, &source->type)) return xdr_zeldev_fail();
  if (source->type == 1 || source->type == -1) {
    void* data = source->data;
    int ok = xdr_pointer_zeroed(xdrs, &data, sizeof(ZelIntfData), imp_intf_proc);
    source->data = static_cast<ZelIntfData*>(data);
    return import_done(ok != 0);
  }
  return import_done(xdr_wstring(xdrs, &source->file) != 0);
}

// A union chosen by type: 0 is three flag bits, 1 a nested source. Any other type is complete
// after its int and succeeds with nothing more on the stream.
int xdr_ZelImportRedefine(XDR* xdrs, ZelImportRedefine* redefine) {
  if (!xdr_int(xdrs, &redefine->type)) return xdr_zeldev_fail();
  switch (redefine->type) {
    case 0:
      return import_done(imp_flag_bits(xdrs, &redefine->flags, 0, 3));
    case 1:
      return xdr_ZelImportSource(xdrs, &redefine->source);
    default:
      return 1;
  }
}

// Name, kind and type come first, then a presence int, then the array. The type must be known
// before the array, since it selects both the element procedure and the element size.
int xdr_ZelAnalysisGeomitem(XDR* xdrs, ZelAnalysisGeomitem* item) {
  if (!xdr_wchar_str_new(xdrs, item->name) || !xdr_int(xdrs, &item->kind) ||
      !xdr_int(xdrs, &item->type)) {
    return xdr_zeldev_fail();
  }
  // Encoding and freeing derive the presence from the pointer, decoding starts from 0 and reads
  // it. When freeing, xdr_int leaves the value alone, so a null array ends the work at the test
  // for 0.
  int present = !decoding(xdrs) && item->items != nullptr ? 1 : 0;
  if (!xdr_int(xdrs, &present)) return xdr_zeldev_fail();
  if (present == 0) {
    if (decoding(xdrs)) item->items = nullptr;
    return 1;
  }
  zel_xdr_proc element = nullptr;
  // Pointer slots are the usual element; only type 25 replaces the size, with four points of three
  // doubles, 96 bytes stored directly in the array.
  int size = sizeof(void*);
  switch (item->type) {
    case 5:
    case 176:
      // Both peers must choose by the same release, because the two element forms differ on the
      // wire. The free direction asks through the wrapper, as direct_release does for it.
      element = direct_release(xdrs) >= kSurfaceEdgesFrom ? imp_surface_edges_slot : imp_surface_slot;
      break;
    case 21: case 62: case 66: case 180:
      element = imp_curve_slot;
      break;
    case 25:
      element = imp_points_element;
      size = sizeof(double[4][3]);
      break;
    case 57:
      element = imp_quilt_slot;
      break;
    default:
      if (!freeing(xdrs) && get_run_mode() != 0) {
        fmt_print("xdr_ZelAnalysisGeomitem: Unknown entity type %d\n", item->type);
      }
      // An unknown type is a success: the presence int has already passed and no array follows it.
      // The message is printed only when encoding or decoding in a nonzero run mode.
      return 1;
  }
  return import_done(imp_owning_array(xdrs, &item->items, size, element));
}

int xdr_ZelImportfeatData(XDR* xdrs, ZelImportfeatData* data) {
  return import_done(xdr_int(xdrs, &data->type) && xdr_wchar_str_new(xdrs, data->name) &&
                     xdr_opaque_handle(xdrs, &data->owner) && imp_flag_bits(xdrs, &data->flags, 0, 3));
}

int xdr_ZelIntfFlags(XDR* xdrs, ZelIntfFlags* flags) {
  return import_done(imp_flag_bits(xdrs, &flags->flags, 0, 3) && xdr_int(xdrs, &flags->first) &&
                     xdr_int(xdrs, &flags->second));
}

int xdr_ZelIntfCounts(XDR* xdrs, ZelIntfCounts* counts) {
  bool ok = true;
  for (int32_t& c : counts->counts) ok = ok && xdr_int(xdrs, &c);
  return import_done(ok && xdr_double(xdrs, &counts->first) && xdr_double(xdrs, &counts->second) &&
                     xdr_int(xdrs, &counts->last));
}

// Seven flag bits from three words, then the enums, then a single bit from the last word. Each bit
// takes a full XDR int, so the bits alone fill 32 bytes.
int xdr_ZelImportCreateOpts(XDR* xdrs, ZelImportCreateOpts* options) {
  bool ok = imp_flag_bits(xdrs, &options->words[0], 0, 1) && imp_flag_bits(xdrs, &options->words[1], 0, 4) &&
            imp_flag_bits(xdrs, &options->words[2], 0, 2);
  for (int32_t& e : options->enums) ok = ok && xdr_int(xdrs, &e);
  return import_done(ok && imp_flag_bits(xdrs, &options->last, 0, 1));
}

// ---- records with lists -------------------------------------------------------------

namespace {

// Upper bound, itself excluded, of the first range of releases in which ext_ref_counted chooses
// the counted form.
constexpr int kExtRefCountedBefore = 242002271;

int lst_point(XDR* x, void* v) { return xdr_ZelPoint(x, static_cast<double*>(v)); }
int lst_int3(XDR* x, void* v) {
  auto* i = static_cast<int32_t*>(v);
  return xdr_int(x, &i[0]) && xdr_int(x, &i[1]) && xdr_int(x, &i[2]);
}
int lst_int_pair(XDR* x, void* v) { return xdr_ZelIntPair(x, static_cast<int32_t*>(v)); }

bool lst_ints(XDR* x, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_int(x, &v[i])) return false;
  }
  return true;
}
bool lst_doubles(XDR* x, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_double(x, &v[i])) return false;
  }
  return true;
}
bool lst_text(XDR* x, char16_t* buffer) { return xdr_wchar_str_new(x, buffer) != 0; }

// A list whose count comes from the header; its elements own nothing.
template <typename T>
bool plain_list(XDR* x, T** list, int size, zel_xdr_proc element) {
  // The helper works on a void* copy, which is stored back whether or not the call succeeded. The
  // free direction also goes through xdr_dyn_array, which is enough only while the elements hold
  // no pointers of their own.
  void* array = *list;
  bool ok = xdr_dyn_array(x, &array, size, element, -1) != 0;
  *list = static_cast<T*>(array);
  return ok;
}

// The same for elements that own memory.
template <typename T>
bool owned_list(XDR* x, T** list, int size, zel_xdr_proc element) {
  // Differs from plain_list in the free direction, where each element is released before the
  // array. An element type that gains a list or a pointer has to move from plain_list to this one.
  void* array = *list;
  bool ok = imp_owning_array(x, &array, size, element);
  *list = static_cast<T*>(array);
  return ok;
}

// A list of `count` elements (a count field of the record): a sender
// whose list is shorter, or a list that arrives with another count, fails.
template <typename T>
bool given_list(XDR* x, T** list, int size, zel_xdr_proc element, int count, bool owning) {
  // The record's count must have passed through the stream before this call, as the checks rely on
  // it. When freeing, the count is ignored and the array's own count is used, so the list is
  // released whatever the count field holds.
  void* array = *list;
  bool ok = true;
  if (freeing(x)) {
    if (owning) {
      imp_release_elements(x, &array, size, element);
    } else if (array != nullptr && xar_count_checked(&array) >= 0) {
      xar_free(&array);
    }
  } else if (encoding(x) && count > 0 &&
             (array == nullptr || xar_count_checked(&array) < count)) {
    // Refused before any of the list is written. With a count of 3, a list of 2 fails here, while
    // a list of 5 goes on and xdr_dyn_array is asked for 3.
    ok = false;
  } else {
    // A negative count is passed as -1, which leaves the number to the list's header. A count of 0
    // still makes the call, so callers that want nothing on the stream for an empty list must skip
    // given_list themselves.
    ok = xdr_dyn_array(x, &array, size, element, count < 0 ? -1 : count) != 0;
    if (ok && decoding(x)) {
      int held = array != nullptr ? xar_count_checked(&array) : 0;
      // A null array counts as 0 elements. A received count of 4 needs exactly 4 held, and a count
      // of 0 or less needs an empty list.
      ok = count > 0 ? held == count : held == 0;
    }
  }
  *list = static_cast<T*>(array);
  return ok;
}

int lst_calvoid_param(XDR* x, void* p) { return xdr_ZelCalvoidParam(x, static_cast<ZelCalvoidParam*>(p)); }
int lst_calvoid_result(XDR* x, void* p) { return xdr_ZelCalvoidResult(x, static_cast<ZelCalvoidResult*>(p)); }
int lst_paramvalue(XDR* x, void* p) { return xdr_ZelParamvalue(x, static_cast<ZelParamvalue*>(p)); }
int lst_parameter(XDR* x, void* p) { return xdr_ZelParameter(x, static_cast<ZelParameter*>(p)); }
int lst_placement(XDR* x, void* p) { return xdr_ZelTexturePlacement(x, static_cast<ZelTexturePlacement*>(p)); }
int lst_xsec_geom(XDR* x, void* p) { return xdr_ZelXsecCompGeom(x, static_cast<ZelXsecCompGeom*>(p)); }
int lst_compath(XDR* x, void* p) { return xdr_ZelAsmcomppath(x, static_cast<ZelAsmcomppath*>(p)); }
int lst_layer(XDR* x, void* p) { return xdr_ZelImportLayer(x, static_cast<ZelImportLayer*>(p)); }
int lst_view(XDR* x, void* p) { return xdr_ZelImportView(x, static_cast<ZelImportView*>(p)); }
int lst_attr(XDR* x, void* p) { return xdr_ZelImportAttr(x, static_cast<ZelImportAttr*>(p)); }
int lst_note(XDR* x, void* p) { return xdr_ZelImportNote(x, static_cast<ZelImportNote*>(p)); }
int lst_curve_set(XDR* x, void* p) { return xdr_ZelImportCurveSet(x, static_cast<ZelImportCurveSet*>(p)); }
int lst_name(XDR* x, void* p) { return xdr_ZelImportName(x, static_cast<ZelImportName*>(p)); }
int lst_id_lists(XDR* x, void* p) { return xdr_ZelIdLists(x, static_cast<ZelIdLists*>(p)); }
int lst_mesh(XDR* x, void* p) { return xdr_ZelImportMesh(x, static_cast<ZelImportMesh*>(p)); }
// Element of a list of lists: each slot holds an int32_t* to a list of its own, so the outer list
// must be an owned_list.
int lst_int_list(XDR* x, void* p) { return plain_list(x, static_cast<int32_t**>(p), 4, zel_xdr_int) ? 1 : 0; }

// Depth, feed and count, then two lists of doubles that share the count. With a count of 0 or less
// neither list is on the stream; freeing visits both regardless, so lists left in a row with such
// a count are still released.
int lst_peck_row(XDR* x, void* r) {
  auto& row = *static_cast<ZelPeckRow*>(r);
  bool ok = xdr_double(x, &row.depth) && xdr_double(x, &row.feed) && xdr_int(x, &row.count);
  if (freeing(x) || (ok && row.count > 0)) {
    ok = given_list(x, &row.first, 8, zel_xdr_double, row.count, false) &&
         given_list(x, &row.second, 8, zel_xdr_double, row.count, false);
  }
  return ok ? 1 : 0;
}

int lst_xhatch_line(XDR* x, void* l) {
  auto& line = *static_cast<ZelXhatchLine*>(l);
  return xdr_int(x, &line.index) && xdr_double(x, &line.angle) && xdr_double(x, &line.spacing) &&
         xdr_int(x, &line.font) && xdr_ZelColor(x, &line.color);
}

int lst_layer_item(XDR* x, void* i) { return xdr_int(x, &static_cast<ZelImportLayerItem*>(i)->id); }
int lst_triple(XDR* x, void* t) { return lst_int3(x, static_cast<ZelImportTriple*>(t)->values); }
int lst_mesh_node(XDR* x, void* n) {
  auto& node = *static_cast<ZelMeshNode*>(n);
  return xdr_ZelVec3(x, node.point) && xdr_int(x, &node.id);
}
int lst_mesh_uv(XDR* x, void* u) {
  auto& uv = *static_cast<ZelMeshUv*>(u);
  return xdr_ZelVec3(x, uv.point) && xdr_double(x, &uv.uv[0]) && xdr_double(x, &uv.uv[1]);
}
// The nodes are read as nine consecutive ints starting at nodes[0][0], followed by the normal.
int lst_mesh_facet(XDR* x, void* f) {
  auto& facet = *static_cast<ZelMeshFacet*>(f);
  return lst_ints(x, &facet.nodes[0][0], 9) && xdr_ZelVec3(x, facet.normal);
}
int lst_wide_text(XDR* x, void* t) { return lst_text(x, static_cast<char16_t*>(t)) ? 1 : 0; }

// Two separate ranges of releases use the counted form: below 242002271, and from 250000001 up to
// and including 252002280. So 242002270 and 252002280 give true, while 242002271, 250000000 and
// 252002281 give false.
bool ext_ref_counted(int release) {
  return release < kExtRefCountedBefore || (release > 250000000 && release <= 252002280);
}

}  // namespace

int xdr_ZelBackupTarget(XDR* xdrs, Zel_object_info* target) {
  return import_done(xdr_Zel_object_info(xdrs, target) != 0);
}

// Names, two values and a size, then the bytes with their length repeated in front. For a size of
// 5 the stream holds 5, 5, the five bytes and three bytes of XDR padding. A size of 0 ends the
// record after the first length, without the second.
int xdr_ZelVrmlObject(XDR* xdrs, ZelVrmlObject* object) {
  bool ok = true;
  for (auto& name : object->names) ok = ok && xdr_ZelName(xdrs, name);
  ok = ok && lst_ints(xdrs, object->values, 2) && xdr_u_int(xdrs, &object->size);
  // Freeing comes before the checks on size, so the bytes are released even when the size field is
  // 0.
  if (freeing(xdrs)) {
    if (object->bytes != nullptr) freemem_clear(reinterpret_cast<void**>(&object->bytes));
    return 1;
  }
  if (!ok) return xdr_zeldev_fail();
  if (object->size == 0) return 1;
  uint32_t again = object->size;
  // When decoding, this reads the second length, and a value that differs from the first fails the
  // record before any memory is requested.
  if (!xdr_u_int(xdrs, &again) || again != object->size) return xdr_zeldev_fail();
  if (encoding(xdrs) && object->bytes == nullptr) return xdr_zeldev_fail();
  if (decoding(xdrs)) {
    // The receiver must pass in a null bytes pointer: a block already there is refused, not
    // overwritten or reused. The length is checked against the limit before it reaches getmem.
    if (object->bytes != nullptr || again > ZEL_XDR_ARRAY_MAX_BYTES) return xdr_zeldev_fail();
    object->bytes = static_cast<unsigned char*>(getmem(again));
    if (object->bytes == nullptr) return xdr_zeldev_fail();
  }
  return import_done(xdr_opaque(xdrs, reinterpret_cast<char*>(object->bytes), again) != 0);
}

// A count of 0 or less is the whole table when sending or receiving. Freeing goes on to the rows
// in any case, and they are released as owners because each row holds two lists.
int xdr_ZelPecktable(XDR* xdrs, ZelPecktable* table) {
  if (!xdr_int(xdrs, &table->count)) return xdr_zeldev_fail();
  if (!freeing(xdrs) && table->count <= 0) return 1;
  return import_done(given_list(xdrs, &table->rows, sizeof(ZelPeckRow), lst_peck_row,
                                table->count, true));
}

int xdr_ZelLinestyleData(XDR* xdrs, ZelLinestyleData* data) {
  bool ok = true;
  for (auto& name : data->names) ok = ok && xdr_ZelName(xdrs, name);
  ok = ok && xdr_double(xdrs, &data->length) && xdr_int(xdrs, &data->count);
  // The pattern is on the stream only for a positive count, and the receiver decides from the
  // count just read. The tail names follow in either case, so both sides must apply the same test.
  if (ok && (freeing(xdrs) || data->count > 0)) {
    ok = given_list(xdrs, &data->pattern, 8, zel_xdr_double, data->count, false);
  }
  for (auto& name : data->tail) ok = ok && xdr_ZelName(xdrs, name);
  return import_done(ok);
}

// The type is followed by one of two layouts chosen by release: a counted array that fills handles
// and count together, or an extensible array with the count behind it.
int xdr_ZelExtRefInfo(XDR* xdrs, ZelExtRefInfo* info) {
  if (!xdr_int(xdrs, &info->type)) return xdr_zeldev_fail();
  if (ext_ref_counted(direct_release(xdrs))) {
    void* handles = info->handles;
    auto* count = reinterpret_cast<uint32_t*>(&info->count);
    // The count field is passed as unsigned, so a received count above the range of int32_t shows
    // up as negative and the test below it rejects the record.
    bool ok = xdr_array_vrq_counted(xdrs, &handles, count, 4, zel_xdr_elem_handle) != 0 &&
              info->count >= 0;
    info->handles = static_cast<uint32_t*>(handles);
    return import_done(ok);
  }
  // Receiving, the count follows the list: the list's own count holds.
  void* handles = info->handles;
  bool ok = true;
  if (freeing(xdrs)) {
    if (handles != nullptr && xar_count_checked(&handles) >= 0) xar_free(&handles);
  } else if (encoding(xdrs)) {
    // A negative count sends an empty list, although the count itself still goes out unchanged
    // afterwards. A positive count needs at least that many handles in the list.
    int given = info->count > 0 ? info->count : 0;
    ok = (given == 0 || (handles != nullptr && xar_count_checked(&handles) >= given)) &&
         xdr_dyn_array(xdrs, &handles, 4, zel_xdr_elem_handle, given);
  } else {
    // The count is not known yet at this point, so the list is taken at the length its header
    // gives and compared once the count has arrived.
    ok = xdr_dyn_array(xdrs, &handles, 4, zel_xdr_elem_handle, -1) != 0;
  }
  info->handles = static_cast<uint32_t*>(handles);
  int32_t count = info->count;
  ok = ok && xdr_int(xdrs, &count);
  if (ok && decoding(xdrs)) {
    void* got = info->handles;
    int held = got != nullptr ? xar_count_checked(&got) : 0;
    // Accepts equal counts, or any count of 0 or less with an empty list. A sender's count of -1
    // therefore arrives as -1 with no handles and is kept as such.
    ok = count == held || (count <= 0 && held == 0);
    info->count = count;
  }
  return import_done(ok);
}

// One count governs both vertices and normals, facet_count the facets. Each count precedes its
// lists because given_list checks them against it. Elements are three doubles (24 bytes) or three
// ints (12 bytes), and a count of 0 still passes through the list call.
int xdr_ZelTessellation(XDR* xdrs, ZelTessellation* t) {
  bool ok = xdr_opaque_handle(xdrs, &t->owner) && xdr_int(xdrs, &t->count) &&
            given_list(xdrs, &t->vertices, 24, lst_point, t->count, false) &&
            given_list(xdrs, &t->normals, 24, lst_point, t->count, false) &&
            xdr_int(xdrs, &t->facet_count) &&
            given_list(xdrs, &t->facets, 12, lst_int3, t->facet_count, false);
  return import_done(ok);
}

int xdr_ZelTextureProperties(XDR* xdrs, ZelTextureProperties* p) {
  bool ok = xdr_char_str_transcode(xdrs, p->file) && xdr_double(xdrs, &p->first) &&
            xdr_char_str_transcode(xdrs, p->bump) && xdr_char_str_transcode(xdrs, p->decal) &&
            xdr_double(xdrs, &p->second) && xdr_int(xdrs, &p->type) &&
            lst_doubles(xdrs, p->matrix, 12) && xdr_int(xdrs, &p->flag);
  for (float& v : p->values) ok = ok && xdr_float(xdrs, &v);
  return import_done(ok);
}

int xdr_ZelTextureFiles(XDR* xdrs, ZelTextureFiles* files) {
  bool ok = true;
  for (auto& file : files->files) ok = ok && xdr_char_str_transcode(xdrs, file);
  return import_done(ok);
}

int xdr_ZelTexturePlacementList(XDR* xdrs, ZelTexturePlacement** placements) {
  return import_done(plain_list(xdrs, placements, sizeof(ZelTexturePlacement), lst_placement));
}

int xdr_ZelXsecCompGeom(XDR* xdrs, ZelXsecCompGeom* g) {
  return import_done(plain_list(xdrs, &g->ids, 4, zel_xdr_int) && xdr_int(xdrs, &g->value) &&
                     xdr_opaque_handle(xdrs, &g->geometry));
}

// Released as an owned list because each element carries its own ids list.
int xdr_ZelXsecCompGeomList(XDR* xdrs, ZelXsecCompGeom** list) {
  return import_done(owned_list(xdrs, list, sizeof(ZelXsecCompGeom), lst_xsec_geom));
}

int xdr_ZelSnapshotConstraint(XDR* xdrs, ZelSnapshotConstraint* c) {
  return import_done(xdr_int(xdrs, &c->type) && plain_list(xdrs, &c->refs, 4, zel_xdr_elem_handle) &&
                     xdr_double(xdrs, &c->value) && lst_ints(xdrs, c->modes, 2));
}

int xdr_ZelTextOutline(XDR* xdrs, double (**points)[3]) {
  return import_done(plain_list(xdrs, points, 24, lst_point));
}

int xdr_ZelZoneSection(XDR* xdrs, ZelZoneSection* s) {
  return import_done(lst_ints(xdrs, s->values, 2) && plain_list(xdrs, &s->ids, 4, zel_xdr_int));
}

// The zone section with the flip field behind it. xdr_ZelZoneSection alone neither sends nor sets
// flip, so a peer must use the matching procedure or the stream falls out of step.
int xdr_ZelZoneSectionFlip(XDR* xdrs, ZelZoneSection* s) {
  return import_done(xdr_ZelZoneSection(xdrs, s) && xdr_int(xdrs, &s->flip));
}

// The 15 doubles run through the vectors as one block. The name is sent one unit at a time across
// its whole array, without stopping at a terminator. The parameters come last and are released
// element by element.
int xdr_ZelPipelineObject(XDR* xdrs, ZelPipelineObject* o) {
  bool ok = xdr_int(xdrs, &o->type) && lst_doubles(xdrs, &o->vectors[0][0], 15);
  for (char16_t& unit : o->name) ok = ok && xdr_wchar16_vector(xdrs, &unit);
  return import_done(ok && lst_ints(xdrs, o->values, 2) &&
                     owned_list(xdrs, &o->parameters, sizeof(ZelParameter), lst_parameter));
}

int xdr_ZelXsecExclude(XDR* xdrs, ZelXsecExclude* e) {
  return import_done(xdr_opaque_handle(xdrs, &e->xsec) && plain_list(xdrs, &e->ids, 4, zel_xdr_int));
}

int xdr_ZelXhatchStyle(XDR* xdrs, ZelXhatchStyle* s) {
  return import_done(xdr_int(xdrs, &s->type) &&
                     plain_list(xdrs, &s->lines, sizeof(ZelXhatchLine), lst_xhatch_line));
}

int xdr_ZelXhatchCompArray(XDR* xdrs, ZelXhatchCompArray* a) {
  return import_done(xdr_int(xdrs, &a->index) && plain_list(xdrs, &a->ids, 4, zel_xdr_int) &&
                     xdr_int(xdrs, &a->value) && xdr_opaque_handle(xdrs, &a->xsec));
}

// Both parameter lists are owned lists, whereas xdr_ZelCalvoidResultSet below uses plain lists for
// its results.
int xdr_ZelCalvoidInputSet(XDR* xdrs, ZelCalvoidInputSet* set) {
  return import_done(owned_list(xdrs, &set->first, sizeof(ZelCalvoidParam), lst_calvoid_param) &&
                     owned_list(xdrs, &set->second, sizeof(ZelCalvoidParam), lst_calvoid_param) &&
                     xdr_int(xdrs, &set->status));
}

int xdr_ZelCalvoidResultSet(XDR* xdrs, ZelCalvoidResultSet* set) {
  return import_done(plain_list(xdrs, &set->first, sizeof(ZelCalvoidResult), lst_calvoid_result) &&
                     plain_list(xdrs, &set->second, sizeof(ZelCalvoidResult), lst_calvoid_result) &&
                     xdr_int(xdrs, &set->status));
}

int xdr_ZelCalvoidDataSet(XDR* xdrs, ZelCalvoidDataSet* set) {
  return import_done(xdr_ZelCalvoidInputSet(xdrs, &set->inputs) &&
                     xdr_ZelCalvoidResultSet(xdrs, &set->results));
}

int xdr_ZelAnalysisParam(XDR* xdrs, ZelAnalysisParam* p) {
  if (!lst_text(xdrs, p->name) || !xdr_int(xdrs, &p->type) || !lst_text(xdrs, p->description)) {
    return xdr_zeldev_fail();
  }
  int present = !decoding(xdrs) && p->values != nullptr ? 1 : 0;
  if (!xdr_int(xdrs, &present)) return xdr_zeldev_fail();
  // Only a presence of exactly 1 is followed by values; any other received value clears the
  // pointer and ends the record. xdr_ZelAnalysisGeomitem, in contrast, treats any nonzero value as
  // present.
  if (present != 1) {
    if (decoding(xdrs)) p->values = nullptr;
    return 1;
  }
  return import_done(owned_list(xdrs, &p->values, sizeof(ZelParamvalue), lst_paramvalue));
}

// The two points go through different procedures, xdr_ZelPoint3d for the first and xdr_ZelPoint
// for the second.
int xdr_ZelPoints2(XDR* xdrs, double (*points)[3]) {
  return import_done(xdr_ZelPoint3d(xdrs, points[0]) && xdr_ZelPoint(xdrs, points[1]));
}

int xdr_ZelExplodeDir(XDR* xdrs, ZelExplodeDir* dir) {
  return import_done(xdr_int(xdrs, &dir->type) && xdr_ZelPoints2(xdrs, dir->points) &&
                     xdr_double(xdrs, &dir->distance));
}

int xdr_ZelExplodeMove(XDR* xdrs, ZelExplodeMove* move) {
  return import_done(plain_list(xdrs, &move->paths, sizeof(ZelAsmcomppath), lst_compath) &&
                     xdr_ZelExplodeDir(xdrs, &move->dir));
}

int xdr_ZelExpldMoveData(XDR* xdrs, ZelExplodeDir* data) { return xdr_ZelExplodeDir(xdrs, data); }

// Works on the same structure as xdr_ZelExplodeMove but passes the paths through xdr_tagged_array
// instead of xdr_dyn_array, so the two procedures are not interchangeable.
int xdr_ZelExpldMove(XDR* xdrs, ZelExplodeMove* move) {
  void* paths = move->paths;
  const bool ok = xdr_tagged_array(xdrs, &paths, sizeof(ZelAsmcomppath), lst_compath, -1) != 0;
  move->paths = static_cast<ZelAsmcomppath*>(paths);
  return import_done(ok && xdr_ZelExpldMoveData(xdrs, &move->dir));
}

// A layer holds an items list, which is why the list of layers in xdr_ZelImportExtend is an owned
// one.
int xdr_ZelImportLayer(XDR* xdrs, ZelImportLayer* layer) {
  return import_done(lst_text(xdrs, layer->name) && xdr_int(xdrs, &layer->id) &&
                     plain_list(xdrs, &layer->items, sizeof(ZelImportLayerItem), lst_layer_item) &&
                     xdr_int(xdrs, &layer->state));
}

int xdr_ZelImportView(XDR* xdrs, ZelImportView* view) {
  bool ok = xdr_ZelPoint(xdrs, view->origin) && lst_doubles(xdrs, view->values, 5) &&
            xdr_ZelPoint(xdrs, view->target) && xdr_double(xdrs, &view->scale);
  for (auto& pair : view->names) ok = ok && lst_text(xdrs, pair[0]) && lst_text(xdrs, pair[1]);
  return import_done(ok);
}

// The text lies in a block outside the record, ZEL_PATH_CHARS units of two bytes each, and
// lst_wide_text treats that block as the buffer. Its pointer is stored back before the result is
// tested, so a block obtained by a failed decode remains attached to the record.
int xdr_ZelImportAttr(XDR* xdrs, ZelImportAttr* attr) {
  void* text = attr->text;
  bool ok = lst_text(xdrs, attr->name) && lst_ints(xdrs, attr->first, 2) &&
            xdr_double(xdrs, &attr->number) && lst_text(xdrs, attr->unit) &&
            lst_ints(xdrs, attr->second, 2) &&
            xdr_reference_zeroed(xdrs, &text, ZEL_PATH_CHARS * 2, lst_wide_text);
  attr->text = static_cast<char16_t*>(text);
  return import_done(ok && xdr_int(xdrs, &attr->last));
}

int xdr_ZelImportNote(XDR* xdrs, ZelImportNote* note) {
  return import_done(xdr_double(xdrs, &note->height) && lst_text(xdrs, note->text) &&
                     xdr_int(xdrs, &note->id));
}

// The elements of both lists are pairs of 32-bit ints, hence the size of 8.
int xdr_ZelImportCurveSet(XDR* xdrs, ZelImportCurveSet* set) {
  return import_done(xdr_int(xdrs, &set->id) && plain_list(xdrs, &set->first, 8, lst_int_pair) &&
                     plain_list(xdrs, &set->second, 8, lst_int_pair) &&
                     xdr_ZelVec3(xdrs, set->start) && xdr_ZelVec3(xdrs, set->end));
}

int xdr_ZelImportName(XDR* xdrs, ZelImportName* name) {
  return import_done(lst_text(xdrs, name->name) && lst_ints(xdrs, name->values, 2));
}

// ids is a flat list, while lists holds pointers to further int lists. Freeing therefore releases
// each inner list before the outer array.
int xdr_ZelIdLists(XDR* xdrs, ZelIdLists* lists) {
  return import_done(plain_list(xdrs, &lists->ids, 4, zel_xdr_int) &&
                     owned_list(xdrs, &lists->lists, sizeof(int32_t*), lst_int_list));
}

int xdr_ZelImportMesh(XDR* xdrs, ZelImportMesh* mesh) {
  return import_done(xdr_int(xdrs, &mesh->id) &&
                     xdr_growable_array(xdrs, &mesh->nodes, sizeof(ZelMeshNode), lst_mesh_node, -1) &&
                     xdr_growable_array(xdrs, &mesh->uvs, sizeof(ZelMeshUv), lst_mesh_uv, -1) &&
                     xdr_growable_array(xdrs, &mesh->facets, sizeof(ZelMeshFacet), lst_mesh_facet, -1));
}

// The order of these nine lists is the wire format. Layers and id lists hold lists of their own
// and go through owned_list; views, triples, notes and names contain no pointers and use
// plain_list. The first failure stops the chain, leaving the later lists untouched.
int xdr_ZelImportExtend(XDR* xdrs, ZelImportExtend* e) {
  bool ok = owned_list(xdrs, &e->layers, sizeof(ZelImportLayer), lst_layer) &&
            plain_list(xdrs, &e->views, sizeof(ZelImportView), lst_view) &&
            plain_list(xdrs, &e->triples, sizeof(ZelImportTriple), lst_triple) &&
            xdr_growable_array(xdrs, &e->attrs, sizeof(ZelImportAttr), lst_attr, -1) &&
            plain_list(xdrs, &e->notes, sizeof(ZelImportNote), lst_note) &&
            xdr_growable_array(xdrs, &e->curve_sets, sizeof(ZelImportCurveSet), lst_curve_set, -1) &&
            plain_list(xdrs, &e->names, sizeof(ZelImportName), lst_name) &&
            owned_list(xdrs, &e->id_lists, sizeof(ZelIdLists), lst_id_lists) &&
            xdr_growable_array(xdrs, &e->meshes, sizeof(ZelImportMesh), lst_mesh, -1);
  return import_done(ok);
}
