// Composite records of the API: fields in travel order, stopping at the
// first that fails.
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_composite.h"

using namespace zelxdr;

namespace {

constexpr int kPrintTextAlwaysTo = 282007330;

int composite_done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

// A count that indexes a table of 25: refused outside 0..25 whichever way
// it travels, before anything is read or written past the table.
bool table_count(XDR* x, int32_t* count) {
  int32_t n = *count;
  if (!xdr_int(x, &n) || n < 0 || n > ZEL_ASM_PATH_IDS) return false;
  *count = n;
  return true;
}

bool ints(XDR* x, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_int(x, &v[i])) return false;
  }
  return true;
}

int simprep_item_proc(XDR* x, void* r) {
  auto& item = *static_cast<ZelSimprepItem*>(r);
  return xdr_ZelIdPath(x, &item.path) && xdr_int(x, &item.action) &&
         (item.action != 4 || xdr_ZelSubstitution(x, &item.substitution));
}

int compdisp_item_proc(XDR* x, void* r) {
  return xdr_ZelCompdispItem(x, static_cast<ZelCompdispItem*>(r));
}

int mesh_ref_proc(XDR* x, void* r) { return xdr_ZelMeshRef(x, static_cast<ZelMeshRef*>(r)); }

// The count, then, above 0, the items counted again (memory manager).
bool counted_refs(XDR* x, int32_t* count, ZelMeshRef** items) {
  if (!xdr_int(x, count)) return false;
  if (*count <= 0) return true;
  void* array = *items;
  bool ok = xdr_array_vrq_counted(x, &array, reinterpret_cast<uint32_t*>(count),
                                  sizeof(ZelMeshRef), mesh_ref_proc) != 0;
  *items = static_cast<ZelMeshRef*>(array);
  return ok && static_cast<uint32_t>(*count) <= INT32_MAX;
}

}  // namespace

int xdr_ZelIdPath(XDR* xdrs, ZelIdPath* path) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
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

int xdr_ZelSimprepData(XDR* xdrs, ZelSimprepData* data) {
  if (!xdr_ZelName(xdrs, data->name) || !xdr_int(xdrs, &data->type) ||
      !xdr_int(xdrs, &data->default_action)) {
    return xdr_zeldev_fail();
  }
  void* items = data->items;
  int count = 0;
  if (encoding(xdrs) && items != nullptr) count = xar_count_checked(&items);
  if (count < 0 || !xdr_int(xdrs, &count)) return xdr_zeldev_fail();
  bool ok = true;
  if (count > 0) {
    ok = xdr_dyn_array(xdrs, &items, sizeof(ZelSimprepItem), simprep_item_proc, count) != 0;
    // The count travels twice: the array must hold the first.
    ok = ok && (!decoding(xdrs) || (items != nullptr && xar_count_checked(&items) == count));
  } else if (decoding(xdrs)) {
    items = xar_alloc(0, sizeof(ZelSimprepItem), 1);
    ok = items != nullptr;
  } else if (freeing(xdrs) && items != nullptr && xar_count_checked(&items) >= 0) {
    xar_free(&items);
  }
  data->items = static_cast<ZelSimprepItem*>(items);
  return composite_done(ok);
}

int xdr_ZelMemberPath(XDR* xdrs, ZelMemberPath* path) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
  return composite_done(table_count(xdrs, &path->count) &&
                        ints(xdrs, path->ids, ZEL_ASM_PATH_IDS) && xdr_int(xdrs, &path->value));
}

int xdr_ZelCompdispTarget(XDR* xdrs, ZelCompdispTarget* target) {
  if (freeing(xdrs)) return 1;  // nothing of its own to release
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
    if (decoding(xdrs)) options->text[0] = 0;
  } else {
    set_xdr_lenient_strings(1);
    ok = xdr_ZelPath(xdrs, options->text) != 0;
    set_xdr_lenient_strings(0);
  }
  return composite_done(ok && xdr_int(xdrs, &options->quality) && ints(xdrs, options->size, 2));
}

int xdr_ZelMeshRef(XDR* xdrs, ZelMeshRef* ref) {
  if (!xdr_int(xdrs, &ref->id)) return xdr_zeldev_fail();
  return ref->id == -1 ? 1 : composite_done(xdr_ZelAsmcomppath(xdrs, &ref->path) != 0);
}

int xdr_ZelFemmeshExport(XDR* xdrs, ZelFemmeshExport* mesh) {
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
      return 1;
  }
}
