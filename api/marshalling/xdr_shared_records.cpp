// The shared records of the API: field by field in travel order, stopping
// at the first field that fails.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"

using namespace zelxdr;

namespace {

constexpr int kNarrowNameCountedFrom = 282006341;
constexpr int kLegacyShort = 68;

int fail() { return xdr_zeldev_fail(); }

bool pair_of_doubles(XDR* x, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!xdr_double(x, &v[i])) return false;
  }
  return true;
}

bool name_field(XDR* x, char16_t* name) { return xdr_ZelName(x, name) != 0; }
bool fixed_wide_field(XDR* x, char16_t* text) { return xdr_wchar_str_new(x, text) != 0; }
bool handle_field(XDR* x, uint32_t* h) { return xdr_opaque_handle(x, h) != 0; }

// Old releases: n XDR chars, in the legacy code page when the peer converts.
bool narrow_chars(XDR* x, char* buffer, int n) {
  bool transcode = get_cur_frnpgm_transcode() == 1;
  if (!transcode || freeing(x)) return xdr_char_run(x, buffer, static_cast<uint32_t>(n));
  std::string wire(static_cast<size_t>(n), '\0');
  if (encoding(x)) {
    std::string legacy(static_cast<size_t>(n) * 2 + 4, '\0');
    int used = 0;
    int lossy = 0;
    int status = native_to_legacy(legacy.data(), static_cast<int>(legacy.size()), &used, buffer,
                                  static_cast<int>(strnlen(buffer, static_cast<size_t>(n))),
                                  &lossy);
    if (status != 0 || lossy != 0 || used > n) return false;
    std::memcpy(wire.data(), legacy.data(), static_cast<size_t>(used));
    return xdr_char_run(x, wire.data(), static_cast<uint32_t>(n));
  }
  if (!xdr_char_run(x, wire.data(), static_cast<uint32_t>(n))) return false;
  wire.push_back('\0');
  int used = 0;
  int status = legacy_to_native(buffer, n, &used, wire.c_str(), -1);
  if (status != 0 && status != kLegacyShort) return false;
  buffer[n - 1] = 0;
  return true;
}

bool narrow_name(XDR* x, char* buffer, int n) {
  if (direct_release(x) >= kNarrowNameCountedFrom) return xdr_char_buf(x, buffer, n) != 0;
  return narrow_chars(x, buffer, n);
}

bool feature_error(XDR* x, void* record) {
  auto* e = static_cast<ZelFeatureError*>(record);
  return xdr_int(x, &e->id) && xdr_int(x, &e->type) && xdr_int(x, &e->level);
}

int feature_error_proc(XDR* x, void* record) { return feature_error(x, record) ? 1 : 0; }

}  // namespace

bool zelxdr::narrow_text(XDR* x, char* buffer, int n) { return narrow_name(x, buffer, n); }

int xdr_ZelPoint(XDR* xdrs, double* point) { return xdr_ZelPoint3d(xdrs, point) ? 1 : fail(); }

int xdr_ZelPointSet4(XDR* xdrs, double (*points)[3]) {
  for (int i = 0; i < 4; ++i) {
    if (!xdr_ZelPoint(xdrs, points[i])) return fail();
  }
  return 1;
}

int xdr_ZelPoint3dQuad(XDR* xdrs, double (*points)[3]) { return xdr_ZelPointSet4(xdrs, points); }

int xdr_ZelText40(XDR* xdrs, char16_t* text) {
  return xdr_wchar_buf(xdrs, text, 40) ? 1 : fail();
}

int xdr_ZelText256(XDR* xdrs, char16_t* text) {
  return xdr_wchar_buf(xdrs, text, 256) ? 1 : fail();
}

int xdr_ZelCharLine81(XDR* xdrs, char* line) {
  if (freeing(xdrs)) return 1;
  return xdr_char_run(xdrs, line, 81) ? 1 : fail();
}

int xdr_ZelHandlePair(XDR* xdrs, uint32_t* pair) {
  return handle_field(xdrs, &pair[0]) && handle_field(xdrs, &pair[1]) ? 1 : fail();
}

int xdr_ZelModelitemArg(XDR* xdrs, ZelModelitem* item) {
  return xdr_ZelModelitem(xdrs, item) ? 1 : fail();
}

int xdr_ZelWideTextArg(XDR* xdrs, char16_t* text) {
  return fixed_wide_field(xdrs, text) ? 1 : fail();
}

int xdr_ZelTypedInt(XDR* xdrs, ZelTypedInt* record) {
  return xdr_int(xdrs, &record->type) && xdr_int(xdrs, &record->value) ? 1 : fail();
}
int xdr_ZelTypedInt2(XDR* xdrs, ZelTypedInt* record) { return xdr_ZelTypedInt(xdrs, record); }
int xdr_ZelTypedInt3(XDR* xdrs, ZelTypedInt* record) { return xdr_ZelTypedInt(xdrs, record); }

int xdr_ZelTypedHandle(XDR* xdrs, ZelTypedHandle* record) {
  return xdr_int(xdrs, &record->type) && handle_field(xdrs, &record->handle) ? 1 : fail();
}

int xdr_ZelStringPair(XDR* xdrs, ZelStringPair* record) {
  return xdr_wstring(xdrs, &record->first) && xdr_wstring(xdrs, &record->second) ? 1 : fail();
}

int xdr_ZelStringPairInt(XDR* xdrs, ZelStringPairInt* record) {
  return xdr_wstring(xdrs, &record->first) && xdr_wstring(xdrs, &record->second) &&
                 xdr_int(xdrs, &record->value)
             ? 1
             : fail();
}

int xdr_ZelEnumUlong(XDR* xdrs, ZelEnumUlong* record) {
  return xdr_int(xdrs, &record->type) && xdr_u_int(xdrs, &record->value) ? 1 : fail();
}

int xdr_ZelTool(XDR* xdrs, ZelTool* tool) {
  return xdr_ZelPath_n(xdrs, tool->name, ZEL_LINE_CHARS) != 0 && handle_field(xdrs, &tool->owner) ? 1 : fail();
}

int xdr_ZelAsmcomppath(XDR* xdrs, ZelAsmcomppath* path) {
  if (!handle_field(xdrs, &path->owner) || !xdr_int(xdrs, &path->table_num)) return fail();
  for (int32_t& id : path->comp_id_table) {
    if (!xdr_int(xdrs, &id)) return fail();
  }
  return 1;
}

int xdr_ZelExtobjClass(XDR* xdrs, ZelExtobjClass* record) {
  return name_field(xdrs, record->name) && xdr_int(xdrs, &record->type) ? 1 : fail();
}

int xdr_ZelExtdataClass(XDR* xdrs, ZelExtdataClass* record) {
  return handle_field(xdrs, &record->owner) && name_field(xdrs, record->name) ? 1 : fail();
}

int xdr_ZelExtdataSlot(XDR* xdrs, ZelExtdataSlot* slot) {
  void* owner_class = slot->owner_class;
  bool ok = xdr_pointer_zeroed(xdrs, &owner_class, sizeof(ZelExtdataClass), [](XDR* x, void* p) {
    return xdr_ZelExtdataClass(x, static_cast<ZelExtdataClass*>(p));
  }) != 0;
  slot->owner_class = static_cast<ZelExtdataClass*>(owner_class);
  return ok && name_field(xdrs, slot->name) && xdr_int(xdrs, &slot->id) ? 1 : fail();
}

int xdr_ZelFeatureErrors(XDR* xdrs, ZelFeatureErrors* errors) {
  if (!xdr_int(xdrs, &errors->count)) return fail();
  if (errors->count <= 0) return 1;
  void* items = errors->items;
  // An extensible array shorter than the count would be read past its end.
  if (encoding(xdrs) && items != nullptr) {
    int held = xar_count_checked(&items);
    if (held >= 0 && held < errors->count) return fail();
  }
  int ok = xdr_dyn_array(xdrs, &items, static_cast<int>(sizeof(ZelFeatureError)),
                         feature_error_proc, errors->count);
  errors->items = static_cast<ZelFeatureError*>(items);
  if (!ok) return fail();
  // The record's count sizes every later walk over the items: the array
  // must hold exactly that many.
  if (decoding(xdrs) && (items == nullptr || xar_count_checked(&items) != errors->count)) return fail();
  return 1;
}

int xdr_ZelFaminstance(XDR* xdrs, ZelFaminstance* instance) {
  return name_field(xdrs, instance->name) && xdr_ZelModelitem(xdrs, &instance->owner) ? 1
                                                                                        : fail();
}

int xdr_ZelLayer(XDR* xdrs, ZelLayer* layer) {
  return handle_field(xdrs, &layer->owner) && name_field(xdrs, layer->name) ? 1 : fail();
}

int xdr_ZelFamtableItem(XDR* xdrs, ZelFamtableItem* item) {
  return xdr_int(xdrs, &item->type) && xdr_ZelText40(xdrs, item->name) &&
                 handle_field(xdrs, &item->owner)
             ? 1
             : fail();
}

int xdr_ZelMaterial(XDR* xdrs, ZelNamedOwner* record) {
  return xdr_ZelPath_n(xdrs, record->name, ZEL_NAME_CHARS) != 0 && handle_field(xdrs, &record->owner) ? 1
                                                                                                    : fail();
}
int xdr_ZelSpool(XDR* xdrs, ZelNamedOwner* record) { return xdr_ZelMaterial(xdrs, record); }
int xdr_ZelLnstk(XDR* xdrs, ZelNamedOwner* record) { return xdr_ZelMaterial(xdrs, record); }

int xdr_ZelXsec(XDR* xdrs, ZelNamedOwner* record) {
  return xdr_wchar_str_new_n(xdrs, record->name, ZEL_NAME_CHARS) != 0 && handle_field(xdrs, &record->owner)
             ? 1
             : fail();
}

int xdr_ZelUnit(XDR* xdrs, ZelOwnerName* record) {
  return handle_field(xdrs, &record->owner) && fixed_wide_field(xdrs, record->name) ? 1
                                                                                     : fail();
}
int xdr_ZelUnitsystem(XDR* xdrs, ZelOwnerName* record) { return xdr_ZelUnit(xdrs, record); }

int xdr_ZelPattern(XDR* xdrs, ZelPattern* pattern) {
  return xdr_int(xdrs, &pattern->type) && handle_field(xdrs, &pattern->first) &&
                 handle_field(xdrs, &pattern->second)
             ? 1
             : fail();
}
int xdr_ZelPatternLeader(XDR* xdrs, ZelPattern* pattern) { return xdr_ZelPattern(xdrs, pattern); }

// The name goes through a buffer one unit longer than the node's, so a full
// 32-unit name travels whole and a longer received one is refused.
int xdr_ZelDgmNode(XDR* xdrs, ZelDgmNode* node) {
  constexpr int kUnits = static_cast<int>(std::size(ZelDgmNode{}.text));
  char16_t name[kUnits + 1] = {};
  std::copy_n(node->text, kUnits, name);
  if (!xdr_ZelModelitem(xdrs, &node->item) || !xdr_ZelPath_n(xdrs, name, kUnits + 1)) return fail();
  if (xdrs->x_op == XDR_DECODE) std::copy_n(name, kUnits, node->text);
  return 1;
}

int xdr_ZelDtlsymgroup(XDR* xdrs, ZelDtlsymgroup* group) {
  return xdr_ZelModelitem(xdrs, &group->item) && xdr_int(xdrs, &group->id) ? 1 : fail();
}

int xdr_ZelRGB(XDR* xdrs, double* rgb) { return pair_of_doubles(xdrs, rgb, 3) ? 1 : fail(); }
int xdr_ZelParamPair(XDR* xdrs, double* pair) {
  return pair_of_doubles(xdrs, pair, 2) ? 1 : fail();
}
int xdr_ZelIntPair(XDR* xdrs, int32_t* pair) {
  return xdr_int(xdrs, &pair[0]) && xdr_int(xdrs, &pair[1]) ? 1 : fail();
}

int xdr_ZelAppName(XDR* xdrs, char* name) { return narrow_name(xdrs, name, 32) ? 1 : fail(); }
int xdr_ZelText32(XDR* xdrs, char* text) { return narrow_name(xdrs, text, 32) ? 1 : fail(); }
int xdr_ZelLine81(XDR* xdrs, char* line) { return narrow_name(xdrs, line, 81) ? 1 : fail(); }

int xdr_ZelFeatref(XDR* xdrs, ZelFeatref* ref) {
  return xdr_ZelModelitem(xdrs, &ref->item) && narrow_name(xdrs, ref->text, 81) &&
                 xdr_int(xdrs, &ref->id)
             ? 1
             : fail();
}

int xdr_ZelVarPathText(XDR* xdrs, void* text, int mode) {
  switch (mode) {
    case -1:
      return xdr_ZelPathMax(xdrs, static_cast<char16_t*>(text));
    case 0:
      return xdr_ZelPathArg(xdrs, static_cast<char16_t*>(text));
    case 1:
      return xdr_wstring(xdrs, static_cast<char16_t**>(text));
    default:
      return fail();
  }
}

int xdr_ZelPathTrunc(XDR* xdrs, char16_t* path) { return xdr_ZelVarPathText(xdrs, path, -1); }
int xdr_ZelPathWhole(XDR* xdrs, char16_t* path) { return xdr_ZelVarPathText(xdrs, path, 0); }
int xdr_ZelPathAlloc(XDR* xdrs, char16_t** path) { return xdr_ZelVarPathText(xdrs, path, 1); }
