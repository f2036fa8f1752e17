// The shared unions of the API: the type, then its arm; each routine keeps
// its own rule for a type it does not know.
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "ctwcfun/fmt.h"
#include "xdr_internal.h"
#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_records.h"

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
