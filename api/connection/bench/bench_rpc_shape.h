// The shape of the API call benchmark's competitor call, shared by the
// benchmark and its server: the API call's argument record (an int) in, its
// result record (an int status and a name) out.
#pragma once

#include <rpc/rpc.h>

constexpr unsigned long kShapeProgram = 0x20000596;
constexpr unsigned long kShapeVersion = 1;
constexpr unsigned long kShapeCall = 1;
constexpr unsigned long kShapeQuit = 2;

struct ShapeResult {
  int status;
  char* name;
};

inline bool_t xdr_shape_result(XDR* x, ShapeResult* r) { return xdr_int(x, &r->status) && xdr_string(x, &r->name, 1024); }
