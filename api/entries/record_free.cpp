// The releases of the curve and surface data records that an API call
// handed to its caller: the marshalling layer's release pass over the
// optional record, on a copy of the caller's pointer, which stays as it was.
#include "zelapi/zel_local.h"
#include "zelentries/zel_curvedata.h"
#include "zelentries/zel_surfacedata.h"
#include "zelmarshal/zel_xdr_geometry.h"

namespace {

template <typename Record>
int release(Record** record, int (*routine)(XDR*, Record**)) {
  if (record == nullptr) return ZEL_TK_BAD_INPUTS;
  Record* held = *record;
  routine(zel_xdr_free_stream(), &held);
  return ZEL_TK_NO_ERROR;
}

}  // namespace

int ZelCurvedataFree_clnt(ZelCurvedata** curve) { return release(curve, xdr_ZelCurveOptRef); }
int ZelSurfacedataFree_clnt(ZelSurfacedata** surface) {
  return release(surface, xdr_ZelSurfaceOptRef);
}

int ZelCurvedataFree(ZelCurvedata** curve) { return ZelCurvedataFree_clnt(curve); }
int ZelSurfacedataFree(ZelSurfacedata** surface) { return ZelSurfacedataFree_clnt(surface); }
