// The shared unions of the API: the type, then its arm; each routine keeps
// its own rule for a type it does not know.
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "xdr_internal.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"

using namespace zelxdr;

namespace {

// Reports travel with the data; releasing a record reports nothing.
void report_always(const XDR* x, const char* format, int type) {
  if (!freeing(x)) fmt_print(format, type);
}

void report_quiet(const XDR* x, const char* format, int type) {
  if (get_run_mode() != 0) report_always(x, format, type);
}

int crash(const XDR* x, const char* name, int type) {
  if (!freeing(x)) dbg_err_crash(name, "unknown entity-type %d", type);
  return xdr_zeldev_fail();
}

int done(bool ok) { return ok ? 1 : xdr_zeldev_fail(); }

}  // namespace

int xdr_ZelParamvalue(XDR* xdrs, ZelParamvalue* value) {
  if (!xdr_int(xdrs, &value->type)) return xdr_zeldev_fail();
  switch (value->type) {
    case 50:
      return done(xdr_double(xdrs, &value->value.d_val));
    case 51:
      return done(xdr_ZelPathArg(xdrs, value->value.s_val));
    case 52:
    case 54:
      return done(xdr_int(xdrs, &value->value.i_val));
    case 53:
      return done(xdr_short(xdrs, &value->value.short_val));
    default:
      report_always(xdrs, "xdr_ZelParamvalue: Unknown entity type %d\n", value->type);
      return 1;
  }
}

int xdr_ZelParamowner(XDR* xdrs, ZelParamowner* owner) {
  if (!xdr_int(xdrs, &owner->type)) return xdr_zeldev_fail();
  switch (owner->type) {
    case 0:
      return done(xdr_opaque_handle(xdrs, &owner->who.handle));
    case 1:
      return done(xdr_ZelModelitem(xdrs, &owner->who.item));
    default:
      report_quiet(xdrs, "Unknown type %d in xdr_ZelParamowner\n", owner->type);
      return 1;
  }
}

int xdr_ZelParameter(XDR* xdrs, ZelParameter* parameter) {
  return done(xdr_int(xdrs, &parameter->type) && xdr_ZelName(xdrs, parameter->name) &&
              xdr_ZelParamowner(xdrs, &parameter->owner));
}

int xdr_ZelElempathItem(XDR* xdrs, ZelElempathItem* item) {
  if (!xdr_int(xdrs, &item->type)) return xdr_zeldev_fail();
  if (item->type == 1 || item->type == 2) return done(xdr_int(xdrs, &item->value));
  report_quiet(xdrs, "xdr_ZelElempathItem: unknown type %d\n", item->type);
  return 1;
}

int xdr_ZelLayerItemOwner(XDR* xdrs, ZelLayerItemOwner* owner) {
  if (!xdr_int(xdrs, &owner->type)) return xdr_zeldev_fail();
  switch (owner->type) {
    case 0:
      return done(xdr_opaque_handle(xdrs, &owner->who.handle));
    case 1:
      return done(xdr_ZelAsmcomppath(xdrs, &owner->who.path));
    default:
      report_quiet(xdrs, "xdr_ZelLayerItemOwner: unknown type %d\n", owner->type);
      return xdr_zeldev_fail();
  }
}

int xdr_ZelLayerItem(XDR* xdrs, ZelLayerItem* item) {
  return done(xdr_int(xdrs, &item->type) && xdr_int(xdrs, &item->id) &&
              xdr_ZelLayerItemOwner(xdrs, &item->owner));
}

int xdr_ZelColor(XDR* xdrs, ZelColor* color) {
  if (!xdr_int(xdrs, &color->method)) return xdr_zeldev_fail();
  switch (color->method) {
    case 0:
      return 1;
    case 1:
      return done(xdr_int(xdrs, &color->value.index));
    case 2:
      return done(xdr_ZelRGB(xdrs, color->value.rgb));
    default:
      report_quiet(xdrs, "xdr_ZelColor: Unknown entity type %d\n", color->method);
      return xdr_zeldev_fail();
  }
}

int xdr_ZelAnnotationReference(XDR* xdrs, ZelAnnotationReference* reference) {
  if (!xdr_int(xdrs, &reference->type)) return xdr_zeldev_fail();
  if (reference->type < 0 || reference->type > 2) {
    return crash(xdrs, "xdr_ZelAnnotationReference", reference->type);
  }
  return done(xdr_opaque_handle(xdrs, &reference->handle));
}

int xdr_ZelGtolsetdatumValue(XDR* xdrs, ZelGtolsetdatumValue* value) {
  if (!xdr_int(xdrs, &value->type)) return xdr_zeldev_fail();
  switch (value->type) {
    case 0:
    case 1:
      return done(xdr_ZelModelitem(xdrs, &value->value.item));
    case 2:
      return done(xdr_opaque_handle(xdrs, &value->value.handle));
    case 3:
      return 1;
    default:
      return crash(xdrs, "xdr_ZelGtolsetdatumValue", value->type);
  }
}

// ---- typed values, section entities and extension data -------------------------

namespace {

constexpr int kValueTextDynAbove = 252001510;
constexpr int kNullEntityFrom = 242002101;
constexpr int kNullEntityTo = 250000000;
constexpr int kNullEntityAbove = 252002090;
constexpr int kRuleSideFrom = 292008041;
constexpr int kNullEntity = -2;

int matrix_proc(XDR* x, void* m) { return xdr_ZelMatrix(x, static_cast<double(*)[4]>(m)); }

template <typename T>
T& entity(void* record) {
  return *static_cast<T*>(record);
}

int point_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dPoint>(r);
  return xdr_int(x, &e.type) && doubles(x, e.point, 2);
}
int line_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dLine>(r);
  return xdr_int(x, &e.type) && doubles(x, e.end1, 2) && doubles(x, e.end2, 2);
}
int arc_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dArc>(r);
  return xdr_int(x, &e.type) && doubles(x, e.center, 2) && xdr_double(x, &e.start_angle) &&
         xdr_double(x, &e.end_angle) && xdr_double(x, &e.radius);
}
int circle_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dCircle>(r);
  return xdr_int(x, &e.type) && doubles(x, e.center, 2) && xdr_double(x, &e.radius);
}
int uv_proc(XDR* x, void* p) { return doubles(x, static_cast<double*>(p), 2) ? 1 : 0; }
int polyline_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dPolyline>(r);
  void* points = e.points;
  bool ok = xdr_int(x, &e.type) && xdr_u_int(x, &e.count) &&
            xdr_array_vrq_counted(x, &points, &e.count, 16, uv_proc);
  e.points = static_cast<double(*)[2]>(points);
  return ok;
}
int spline_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dSpline>(r);
  void* points = e.points;
  bool ok = xdr_int(x, &e.type) && xdr_int(x, &e.kind) && xdr_u_int(x, &e.count) &&
            xdr_array_vrq_counted(x, &points, &e.count, 16, uv_proc);
  e.points = static_cast<double(*)[2]>(points);
  return ok && xdr_double(x, &e.start_tangent) && xdr_double(x, &e.end_tangent);
}
int text_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dText>(r);
  return xdr_int(x, &e.type) && doubles(x, e.origin, 2) && doubles(x, e.extent, 2) &&
         xdr_ZelText256(x, e.text) && xdr_ZelText256(x, e.font);
}
int point_int_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dPointInt>(r);
  return xdr_int(x, &e.type) && doubles(x, e.point, 2) && xdr_int(x, &e.value);
}
int ellipse_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dEllipse>(r);
  return xdr_int(x, &e.type) && doubles(x, e.center, 2) && xdr_double(x, &e.major) &&
         xdr_double(x, &e.minor);
}
int conic_entity(XDR* x, void* r) {
  auto& e = entity<Zel2dConic>(r);
  return xdr_int(x, &e.type) && doubles(x, &e.points[0][0], 6) && xdr_double(x, &e.parameter);
}

struct EntityKind {
  zel_xdr_proc proc;
  int size;
};

bool entity_kind(int type, EntityKind* kind) {
  switch (type) {
    case 1: case 6: case 14: case kNullEntity:
      *kind = {point_entity, sizeof(Zel2dPoint)};
      return true;
    case 2: case 3:
      *kind = {line_entity, sizeof(Zel2dLine)};
      return true;
    case 4:
      *kind = {arc_entity, sizeof(Zel2dArc)};
      return true;
    case 5: case 10:
      *kind = {circle_entity, sizeof(Zel2dCircle)};
      return true;
    case 7:
      *kind = {polyline_entity, sizeof(Zel2dPolyline)};
      return true;
    case 8:
      *kind = {spline_entity, sizeof(Zel2dSpline)};
      return true;
    case 9:
      *kind = {text_entity, sizeof(Zel2dText)};
      return true;
    case 11:
      *kind = {point_int_entity, sizeof(Zel2dPointInt)};
      return true;
    case 12:
      *kind = {ellipse_entity, sizeof(Zel2dEllipse)};
      return true;
    case 13:
      *kind = {conic_entity, sizeof(Zel2dConic)};
      return true;
    default:
      return false;
  }
}

bool null_entity_known(int release) {
  return (release >= kNullEntityFrom && release <= kNullEntityTo) || release > kNullEntityAbove;
}

// A value of `bytes` bytes behind *value: decoding allocates it, freeing
// releases it.
bool held_value(XDR* x, void** value, int bytes, zel_xdr_proc proc) {
  if (freeing(x)) {
    freemem_clear(value);
    return true;
  }
  if (decoding(x) && *value == nullptr) {
    *value = getmem(static_cast<size_t>(bytes));
    if (*value == nullptr) return false;
  }
  return *value != nullptr && proc(x, *value);
}

// Characters with the terminator; 0 and nothing more for no text.
bool extdata_text(XDR* x, void** value) {
  if (freeing(x)) {
    freemem_clear(value);
    return true;
  }
  auto* text = static_cast<char16_t*>(*value);
  int count = 0;
  if (encoding(x) && text != nullptr) {
    size_t length = std::char_traits<char16_t>::length(text);
    if (length >= static_cast<size_t>(ZEL_XDR_ARRAY_MAX_BYTES / 2)) return false;
    count = static_cast<int>(length) + 1;
  }
  if (!xdr_int(x, &count)) return false;
  if (count <= 0) {
    if (decoding(x)) *value = nullptr;
    return true;
  }
  if (decoding(x)) {
    // The count sizes the buffer: bounded like every received array.
    if (count > ZEL_XDR_ARRAY_MAX_BYTES / 2) return false;
    text = static_cast<char16_t*>(getmem(static_cast<size_t>(count) * 2));
    if (text == nullptr) return false;
    *value = text;
  }
  return xdr_ZelPath_n(x, text, count) != 0;
}

bool extdata_bytes(XDR* x, void** value, int size) {
  if (freeing(x)) {
    freemem_clear(value);
    return true;
  }
  if (size < 0 || size > ZEL_XDR_ARRAY_MAX_BYTES) return false;
  if (size == 0) return true;
  if (decoding(x) && *value == nullptr) {
    *value = getmem(static_cast<size_t>(size));
    if (*value == nullptr) return false;
  }
  return *value != nullptr && xdr_opaque(x, static_cast<char*>(*value), static_cast<u_int>(size));
}

int line_text_proc(XDR* x, void* text) {
  return xdr_ZelPath_n(x, static_cast<char16_t*>(text), ZEL_LINE_CHARS);
}

bool rule_texts(XDR* x, char16_t (**texts)[ZEL_LINE_CHARS]) {
  void* array = *texts;
  if (freeing(x)) {
    if (array != nullptr) xar_free(&array);
    *texts = nullptr;
    return true;
  }
  int count = 0;
  if (encoding(x) && array != nullptr) count = xar_count_checked(&array);
  if (count < 0) return false;  // not an extensible array
  if (!xdr_int(x, &count)) return false;
  if (count <= 0) {
    if (decoding(x)) {
      array = xar_alloc(0, ZEL_LINE_CHARS * 2, 1);
      if (array == nullptr) return false;
    }
  } else if (!xdr_dyn_array(x, &array, ZEL_LINE_CHARS * 2, line_text_proc, count)) {
    *texts = static_cast<char16_t(*)[ZEL_LINE_CHARS]>(array);
    return false;
  }
  *texts = static_cast<char16_t(*)[ZEL_LINE_CHARS]>(array);
  // The header is the count later walks use: a missing array is refused.
  return !decoding(x) || array != nullptr;
}

int shared_named_value_proc(XDR* x, void* r) {
  auto& v = *static_cast<ZelNamedValue*>(r);
  return xdr_ZelPath(x, v.name) && xdr_ZelParamvalue(x, &v.value);
}

bool named_param(XDR* x, ZelNamedParamvalue* p) {
  if (!xdr_ZelPath(x, p->name) || !xdr_int(x, &p->type)) return false;
  switch (p->type) {
    case 0:
      return xdr_ZelParamvalue(x, &p->value) != 0;
    case 1: {
      void* values = p->values;
      int ok = xdr_dyn_array(x, &values, sizeof(ZelNamedValue), shared_named_value_proc, -1);
      p->values = static_cast<ZelNamedValue*>(values);
      return ok != 0;
    }
    default:
      return false;
  }
}

int cstr_slot(XDR* x, void* slot) { return xdr_char_str_dyn(x, static_cast<char**>(slot)); }
int wstr_slot(XDR* x, void* slot) { return xdr_wchar_str_alloc(x, static_cast<char16_t**>(slot)); }

}  // namespace

int xdr_ZelValueData(XDR* xdrs, ZelValueData* value) {
  if (!xdr_int(xdrs, &value->type)) return xdr_zeldev_fail();
  auto& v = value->value;
  switch (value->type) {
    case 1:
      return done(xdr_int(xdrs, &v.i_val));
    case 2:
      return done(xdr_double(xdrs, &v.d_val));
    case 3:
    case 6:
      return done(xdr_opaque_handle(xdrs, &v.handle));
    case 4:
      if (direct_release(xdrs) > kValueTextDynAbove) return done(xdr_char_str_dyn(xdrs, &v.text));
      return done(xdr_ZelCmdString(xdrs, &v.text));
    case 5:
      return done(xdr_wstring(xdrs, &v.wtext));
    case 7: {
      void* matrix = v.matrix;
      int ok = xdr_reference_zeroed(xdrs, &matrix, sizeof(double[4][4]), matrix_proc);
      v.matrix = static_cast<double(*)[4]>(matrix);
      return done(ok != 0);
    }
    case 8:
      return done(xdr_int(xdrs, &v.e_val));
    default:
      report_quiet(xdrs, "xdr_ZelValueData: unknown entity type %d\n", value->type);
      return 1;
  }
}

int xdr_ZelMenuItemId(XDR* xdrs, ZelMenuItemId* id) {
  if (!xdr_int(xdrs, &id->type)) return xdr_zeldev_fail();
  auto& v = id->value;
  switch (id->type) {
    case 1:
    case 2:
      return done(xdr_int(xdrs, &v.i_val));
    case 3:
      return done(xdr_double(xdrs, &v.d_val) && xdr_int(xdrs, &id->first) &&
                  xdr_int(xdrs, &id->second));
    case 4:
      return done(xdr_ZelCmdString(xdrs, &v.text));
    case 5:
      return done(xdr_wstring(xdrs, &v.wtext));
    default:
      return 1;
  }
}

int xdr_Zel2dEntdef(XDR* xdrs, Zel2dEntdef* def) {
  int type = 0;
  if (!decoding(xdrs)) {
    if (def->entity != nullptr) {
      type = *static_cast<int32_t*>(def->entity);
    } else if (freeing(xdrs)) {
      return 1;
    } else if (null_entity_known(direct_release(xdrs))) {
      type = kNullEntity;
    } else {
      return xdr_zeldev_fail();  // older releases need an entity
    }
  }
  if (!xdr_int(xdrs, &type)) return xdr_zeldev_fail();
  EntityKind kind{};
  if (!entity_kind(type, &kind)) {
    report_quiet(xdrs, "xdr_Zel2dEntdef: unknown entity type %d\n", type);
    return 1;
  }
  const bool ok = xdr_pointer_zeroed(xdrs, &def->entity, kind.size, kind.proc) != 0;
  // The record was sized by the outer type; its own type must agree, or a
  // later walk would read it as another entity. A half-read entity goes too:
  // its type word may never have arrived, and the free walk goes by it.
  if (decoding(xdrs) && def->entity != nullptr &&
      (!ok || *static_cast<int32_t*>(def->entity) != type)) {
    XDR freer{};
    freer.x_op = XDR_FREE;
    xdr_pointer_zeroed(&freer, &def->entity, kind.size, kind.proc);
    def->entity = nullptr;
    return xdr_zeldev_fail();
  }
  return ok ? 1 : xdr_zeldev_fail();
}

int xdr_ZelExtdataOpaque(XDR* xdrs, void** value, int type, int size) {
  switch (type) {
    case 1:
      return done(held_value(xdrs, value, 4, zel_xdr_int));
    case 2:
      return done(held_value(xdrs, value, 8, zel_xdr_double));
    case 3:
      return done(extdata_text(xdrs, value));
    case 4:
    case 7:
      return done(extdata_bytes(xdrs, value, size));
    default:
      report_quiet(xdrs, "xdr_ZelExtdataOpaque: unknown type %d\n", type);
      return 1;
  }
}

int xdr_ZelRule(XDR* xdrs, ZelRule* rule) {
  if (!xdr_int(xdrs, &rule->type)) return xdr_zeldev_fail();
  auto& a = rule->arm;
  bool side = direct_release(xdrs) >= kRuleSideFrom;
  switch (rule->type) {
    case 1:
      return done(xdr_ZelName(xdrs, a.name));
    case 2:
    case 6:
      return done(xdr_ZelModelitem(xdrs, &a.item));
    case 3:
      return done(rule_texts(xdrs, &a.texts));
    case 4:
      return done(xdr_int(xdrs, &a.range.first) && xdr_int(xdrs, &a.range.second) &&
                  xdr_double(xdrs, &a.range.value) && (!side || xdr_int(xdrs, &a.range.third)));
    case 5:
      return done(xdr_ZelPoint(xdrs, a.at.point) && xdr_double(xdrs, &a.at.value) &&
                  (!side || xdr_int(xdrs, &a.at.side)));
    default:
      report_quiet(xdrs, "xdr_ZelRule: Unknown type %d\n", rule->type);
      return 1;
  }
}

int xdr_ZelPipingSpecParams(XDR* xdrs, ZelPipingSpecParams* params) {
  for (auto& name : params->names) {
    if (!xdr_wchar_str_new_n(xdrs, name, ZEL_NAME_CHARS)) return xdr_zeldev_fail();
  }
  if (!xdr_int(xdrs, &params->type)) return xdr_zeldev_fail();
  if (params->type == 0 || params->type == 1) {
    return done(xdr_wchar_str_new_n(xdrs, params->extra, ZEL_NAME_CHARS));
  }
  report_quiet(xdrs, "xdr_ZelPipingSpecParams: unknown type %d\n", params->type);
  return xdr_zeldev_fail();
}

int xdr_ZelNamedParamvalue(XDR* xdrs, ZelNamedParamvalue* param) {
  return done(named_param(xdrs, param));
}

int xdr_ZelLnstkParam(XDR* xdrs, ZelNamedParamvalue* param) {
  return done(named_param(xdrs, param));
}

int xdr_ZelPipelineParameter(XDR* xdrs, ZelNamedParamvalue* param) {
  return done(named_param(xdrs, param));
}

int xdr_ZelTKUIValue(XDR* xdrs, ZelTKUIValue* value) {
  if (!xdr_int(xdrs, &value->type)) return xdr_zeldev_fail();
  auto& v = value->value;
  switch (value->type) {
    case 0:
    case 1:
      return done(xdr_int(xdrs, &v.i_val));
    case 2:
      return done(xdr_double(xdrs, &v.d_val));
    case 3:
      return done(xdr_char_str_dyn(xdrs, &v.text));
    case 4:
      return done(xdr_wchar_str_alloc(xdrs, &v.wtext));
    case 5:
      return done(xdr_opaque_handle(xdrs, &v.handle));
    case 6:
      return done(xdr_dyn_array(xdrs, &v.array, 4, zel_xdr_int, -1));
    case 7:
      return done(xdr_dyn_array(xdrs, &v.array, 8, zel_xdr_double, -1));
    case 8:
      return done(xdr_dyn_ref_array(xdrs, &v.array, sizeof(char*), cstr_slot, -1));
    case 9:
      return done(xdr_dyn_ref_array(xdrs, &v.array, sizeof(char16_t*), wstr_slot, -1));
    case 10:
      return done(xdr_dyn_array(xdrs, &v.array, 4, zel_xdr_elem_handle, -1));
    default:
      return 1;  // nothing more travels
  }
}
