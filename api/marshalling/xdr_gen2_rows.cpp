// The newest functions' records whose fields travel by the client's release,
// written by hand. A count from the wire is checked against the elements
// that came before anything is handed on.
#include "zelmarshal/zel_xdr_gen2_rows.h"

#include "xdr_internal.h"

using namespace zelxdr;

namespace {

// Releases whose view children travel as an array: [from, to] pairs, the
// last one open.
constexpr int kChildrenArray[][2] = {{292012201, 299999999},
                                     {302012071, 309999999},
                                     {312012231, 319999999},
                                     {322012291, 329999999},
                                     {332012281, 0x7fffffff}};
// The table's save flag travels from this release on.
constexpr int kSaveFlagFrom = 292008361;
// The navigator pane's load status and resource directory travel above the
// first release, or from the second to the third.
constexpr int kPaneResourcesAbove = 302011130;
constexpr int kPaneResourcesFrom = 292010481;
constexpr int kPaneResourcesTo = 299999999;
// Layer items travel as an extensible array below the first release, or
// above the second and up to the third; as a counted block otherwise.
constexpr int kLayerArrayBelow = 292010021;
constexpr int kLayerArrayAbove = 300000000;
constexpr int kLayerArrayTo = 302010070;

int done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

int layer_item_element(XDR* x, void* p) { return xdr_ZelLayerItem(x, static_cast<ZelLayerItem*>(p)); }

bool children_as_array(int release) {
  for (const auto& range : kChildrenArray)
    if (release >= range[0] && release <= range[1]) return true;
  return false;
}

bool pane_resources(int release) {
  return release > kPaneResourcesAbove || (release >= kPaneResourcesFrom && release <= kPaneResourcesTo);
}

// The name, the file, the third text (its own routine), then the load
// status and the directory when the release takes them.
template <class Record>
int pane_add(XDR* x, Record* record, bool (*third)(XDR*, Record*)) {
  bool ok = xdr_char_str_transcode_n(x, record->name, sizeof record->name) != 0 &&
            xdr_char_str_dyn(x, &record->file) != 0 && third(x, record);
  if (ok && pane_resources(direct_release(x))) {
    ok = xdr_bool(x, &record->load_status) != 0 && xdr_wchar_str_new(x, record->resource_dir) != 0;
  }
  return done(ok);
}

bool browser_url(XDR* x, ZelNavigatorpaneBrowserAdd_in* record) { return xdr_wchar_str_alloc(x, &record->url) != 0; }
bool holder_layout(XDR* x, ZelNavigatorpanePHolderAdd_in* record) { return xdr_char_str_dyn(x, &record->layout) != 0; }

}  // namespace

int xdr_ZelDrawingViewChildrenGet_out(XDR* xdrs, void* data) {
  auto* record = static_cast<ZelDrawingViewChildrenGet_out*>(data);
  bool ok = xdr_enum(xdrs, reinterpret_cast<enum_t*>(&record->status)) != 0;
  if (ok && children_as_array(direct_release(xdrs))) {
    ok = xdr_dyn_array(xdrs, reinterpret_cast<void**>(&record->children), sizeof(uint32_t), zel_xdr_elem_handle, -1) != 0;
  } else if (ok) {
    ok = xdr_pointer(xdrs, reinterpret_cast<char**>(&record->children), sizeof(uint32_t),
                     reinterpret_cast<xdrproc_t>(xdr_opaque_handle)) != 0;
  }
  return done(ok && xdr_int(xdrs, &record->count) != 0);
}

int xdr_ZelDwgtableSave_in(XDR* xdrs, void* data) {
  auto* record = static_cast<ZelDwgtableSave_in*>(data);
  bool ok = xdr_ZelModelitem(xdrs, &record->table) != 0 && xdr_wchar_str_new_n(xdrs, record->path, 260) != 0 &&
            xdr_enum(xdrs, reinterpret_cast<enum_t*>(&record->format)) != 0;
  if (ok && direct_release(xdrs) >= kSaveFlagFrom) ok = xdr_int(xdrs, &record->flag) != 0;
  return done(ok);
}

int xdr_ZelNavigatorpaneBrowserAdd_in(XDR* xdrs, void* data) {
  return pane_add(xdrs, static_cast<ZelNavigatorpaneBrowserAdd_in*>(data), browser_url);
}

int xdr_ZelNavigatorpanePHolderAdd_in(XDR* xdrs, void* data) {
  return pane_add(xdrs, static_cast<ZelNavigatorpanePHolderAdd_in*>(data), holder_layout);
}

int xdr_ZelLayerItemsPopulate_out(XDR* xdrs, void* data) {
  auto* record = static_cast<ZelLayerItemsPopulate_out*>(data);
  if (xdr_enum(xdrs, reinterpret_cast<enum_t*>(&record->status)) == 0) return done(false);
  const int release = direct_release(xdrs);
  void** items = reinterpret_cast<void**>(&record->items);
  if (release < kLayerArrayBelow || (release > kLayerArrayAbove && release <= kLayerArrayTo)) {
    const bool ok = xdr_dyn_array(xdrs, items, sizeof(ZelLayerItem), layer_item_element, -1) != 0;
    return done(ok && xdr_int(xdrs, &record->count) != 0);
  }
  // the block's own count first, then the int that counts it again: a reply
  // whose two counts differ would hand the caller a count past the block
  uint32_t sent = record->count < 0 ? 0 : static_cast<uint32_t>(record->count);
  if (xdr_array_vrq_counted(xdrs, items, &sent, sizeof(ZelLayerItem), layer_item_element) == 0) return done(false);
  if (xdr_int(xdrs, &record->count) == 0) return done(false);
  if (decoding(xdrs) && record->count != static_cast<int32_t>(sent)) {
    // the release pass frees what the block holds
    record->count = static_cast<int32_t>(sent);
    return done(false);
  }
  return 1;
}

int xdr_ZelOutputFileMdlnameWrite_in(XDR* xdrs, void* data) {
  auto* record = static_cast<ZelOutputFileMdlnameWrite_in*>(data);
  const bool ok = xdr_opaque_handle(xdrs, &record->model) != 0 && xdr_wchar_str_alloc(xdrs, &record->name) != 0 &&
                  xdr_int(xdrs, &record->type) != 0 &&
                  output_file_slots(xdrs, record->type, false, &record->first, &record->second, &record->third);
  return done(ok && xdr_opaque_handle(xdrs, &record->last) != 0);
}
