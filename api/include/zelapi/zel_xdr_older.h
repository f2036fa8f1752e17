// Unions and nested records of the older API's records. An unknown
// discriminant passes without an arm (reported on the message output in the
// regression run modes) and the enclosing record goes on.
#pragma once

#include <cstdint>

#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_print.h"

/// Flag 0 nothing, 1 a point (or an identifier); the flag travels as a bool.
struct ZelMenupoint {
  int32_t flag;
  double point[3];
};
int xdr_menupoint_union(XDR* xdrs, ZelMenupoint* menupoint);
struct ZelMenupointId {
  int32_t flag;
  int32_t id;
};
int xdr_menupoint_id_union(XDR* xdrs, ZelMenupointId* menupoint);

/// A typed argument: 0 nothing, 1 an int and 2 a double behind pointers
/// (calloc on decode), 3 a wide string (memory manager), 4 a narrow string
/// of at most 100000 bytes (malloc).
struct ZelVarArg {
  int32_t type;
  union {
    int32_t* i_val;
    double* d_val;
    char16_t* wtext;
    char* text;
  } value;
};
int xdr_var_arg(XDR* xdrs, ZelVarArg* arg);
/// A count, then that many arguments in the record's own slots; a count
/// above the slots is refused.
constexpr uint32_t ZEL_VAR_ARG_SLOTS = 10;
struct ZelVarArgList {
  uint32_t count;
  ZelVarArg args[ZEL_VAR_ARG_SLOTS];
};
int xdr_var_arg_list(XDR* xdrs, ZelVarArgList* list);

/// Name, parameter type, value type and the value; value type 6 nests a
/// list (memory manager) for releases that know it. Releases below 150000
/// get value type 5 as 1, written into the sender's record.
int xdr_Zel_parameter_info(XDR* xdrs, Zel_parameter_info* info);
/// Five texts with lenient strings on (always switched off again), the
/// version and, from release 140001, the subclass.
int xdr_Zel_object_info(XDR* xdrs, Zel_object_info* info);

/// Four ints, a name, then the type: 50 double, 51 a second name followed
/// by an int over that name's first four bytes, 52 int, 53 short.
struct Zel_object_value {
  int32_t ids[4];
  char16_t name[32];
  int32_t type;
  union {
    double d_val;
    char16_t text[32];
    int32_t i_val;
    int16_t short_val;
  } value;
};
int xdr_Zel_object_value(XDR* xdrs, Zel_object_value* value);

/// A list of directory entries, each with an optional next one (calloc on
/// decode, released by the free direction; the head is the caller's).
struct ZelNodeDirEntry {
  int32_t id;
  char text[256];
  ZelNodeDirEntry* next;
};
int xdr_ZelNodeDirEntry(XDR* xdrs, ZelNodeDirEntry* entry);

/// A surface finish value: 1 and 5 int, 2 double, 3 a text of 80.
struct Zel_surf_fin_val {
  int32_t type;
  union {
    int32_t i_val;
    double d_val;
    char16_t text[80];
  } value;
};
int xdr_Zel_surf_fin_val(XDR* xdrs, Zel_surf_fin_val* value);

/// A drawing view: 0 general {int; int; point}, 1 projection {handle; int;
/// int; point; double; 4 x 4 matrix}.
struct Zel_draw_view {
  int32_t type;
  union {
    struct {
      int32_t first;
      int32_t second;
      double point[3];
    } general;
    struct {
      uint32_t view;
      int32_t first;
      int32_t second;
      double point[3];
      double scale;
      double matrix[4][4];
    } projection;
  } view;
};
int xdr_Zel_draw_view(XDR* xdrs, Zel_draw_view* view);

/// A geometric tolerance reference and, from release 129336, its ids (at
/// most 25) and the next reference of the list (calloc on decode).
struct ZelGtolRef {
  char16_t text[80];
  char first[80];
  char second[80];
  int32_t value;
  int32_t count;
  int32_t ids[25];
  ZelGtolRef* next;
};
int xdr_ZelGtolRef(XDR* xdrs, ZelGtolRef* ref);
