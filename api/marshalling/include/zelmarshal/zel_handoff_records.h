// Written by hand in the form the API generator emits: the argument and
// result records of the session-start and hand-off functions, fields in
// declared order, and their routines xdr_<Name>_in / xdr_<Name>_out. Each
// routine takes the stream and the record (or, for a record of one field,
// that field) and returns 1, or 0 after xdr_zeldev_fail. A row of one 32-bit
// field is that field itself: an int32_t (int, enum) or uint32_t (handle).
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"

// 357: the session's files (four allocated wide strings), two ints, the status.
struct zeldev_pass_zeldevdat_info_out {
  char16_t* first_path;
  char16_t* second_path;
  char16_t* executable;
  char16_t* text_root;
  int32_t first;
  int32_t second;
  int32_t status;
};
// 994: the registration flag and the name of the client's own callback
// server.
struct zel_notify_on_svr_exit_in {
  int32_t flag;
  char* server;
};
// 401: the session's host (allocated) and port.
struct get_zeld_port_info_out {
  char* host;
  int32_t port;
};
// 596: the name travels first, the status last.
struct ZelMdlNameGet_out {
  int32_t status;
  char16_t name[32];
};
// 1046: the type travels first, the status last.
struct ZelMdlTypeGet_out {
  int32_t status;
  int32_t type;
};
// Status and one int (xdr_ZelStatusInt: 1180, 1182).
struct ZelStatusInt {
  int32_t status;
  int32_t value;
};
struct ZelObjectwindowCreate_in {
  char16_t name[32];
  int32_t type;
};
struct ZelMdlWindowGet_out {
  int32_t status;
  int32_t window_id;
};
// 2285: a path buffer of which at most 259 characters travel.
struct ZelMdlLoad_in {
  char16_t path[260];
  int32_t type;
  int32_t flag;
};
struct ZelMdlLoad_out {
  int32_t status;
  uint32_t model;
};
struct ZelWindowBrowserSizeSet_in {
  int32_t window_id;
  double size;
};
struct ZelWindowURLShow_in {
  int32_t window_id;
  char16_t* url;
};
struct ZelWordsizeSwap_out {
  int32_t status;
  int32_t value;
};
// 3664: released by the side that encoded it.
struct ZelvoDisplayversionGet_out {
  int32_t status;
  char* version;
};
struct ZelRunmodeGet_out {
  int32_t status;
  int32_t mode;
};
struct ZelToolkitUnicodeencodingIsEnabled_out {
  int32_t status;
  int32_t enabled;
};
// 5978: the encoding and `count` allocated narrow names.
struct ZelTK_AppUnicodeencoding_Set_out {
  int32_t status;
  int32_t encoding;
  int32_t count;
  char** names;
};

int xdr_ZelStatusInt(XDR* xdrs, void* record);

int xdr_zeldev_pass_zeldevdat_info_out(XDR* xdrs, void* record);
int xdr_zeldev_pass_version_info_in(XDR* xdrs, void* record);
int xdr_zeldev_pass_version_info_out(XDR* xdrs, void* record);
int xdr_get_zeld_port_info_in(XDR* xdrs, void* record);
int xdr_get_zeld_port_info_out(XDR* xdrs, void* record);
int xdr_ZelMdlNameGet_in(XDR* xdrs, void* record);
int xdr_ZelMdlNameGet_out(XDR* xdrs, void* record);
int xdr_ZelMdlTypeGet_in(XDR* xdrs, void* record);
int xdr_ZelMdlTypeGet_out(XDR* xdrs, void* record);
int xdr_ZelWindowCurrentSet_in(XDR* xdrs, void* record);
int xdr_ZelWindowCurrentSet_out(XDR* xdrs, void* record);
int xdr_ZelObjectwindowCreate_in(XDR* xdrs, void* record);
int xdr_zel_get_language_out(XDR* xdrs, void* record);
/// The value display mode (function 249), which no record table lists: one int.
int xdr_zel_get_value_disp_mode_out(XDR* xdrs, void* record);
int xdr_zel_get_startup_mode_out(XDR* xdrs, void* record);
int xdr_zel_notify_on_svr_exit_in(XDR* xdrs, void* record);
int xdr_zel_notify_on_svr_exit_out(XDR* xdrs, void* record);
/// 1318: the status and the run mode (a ZelStatusInt).
int xdr_ZelvoRunmode_out(XDR* xdrs, void* record);
int xdr_ZelMdlDisplay_in(XDR* xdrs, void* record);
int xdr_ZelMdlDisplay_out(XDR* xdrs, void* record);
int xdr_ZelMdlWindowGet_in(XDR* xdrs, void* record);
int xdr_ZelMdlWindowGet_out(XDR* xdrs, void* record);
int xdr_ZelWindowActivate_in(XDR* xdrs, void* record);
int xdr_ZelWindowActivate_out(XDR* xdrs, void* record);
int xdr_ZelMdlLoad_in(XDR* xdrs, void* record);
int xdr_ZelMdlLoad_out(XDR* xdrs, void* record);
int xdr_ZelWindowBrowserSizeSet_in(XDR* xdrs, void* record);
int xdr_ZelWindowBrowserSizeSet_out(XDR* xdrs, void* record);
int xdr_ZelWindowURLShow_in(XDR* xdrs, void* record);
int xdr_ZelWindowURLShow_out(XDR* xdrs, void* record);
int xdr_ZelWordsizeSwap_in(XDR* xdrs, void* record);
int xdr_ZelWordsizeSwap_out(XDR* xdrs, void* record);
int xdr_ZelvoDisplayversionGet_out(XDR* xdrs, void* record);
int xdr_ZelRunmodeGet_out(XDR* xdrs, void* record);
int xdr_ZelToolkitUnicodeencodingIsEnabled_out(XDR* xdrs, void* record);
int xdr_ZelTK_AppUnicodeencoding_Set_in(XDR* xdrs, void* record);
int xdr_ZelTK_AppUnicodeencoding_Set_out(XDR* xdrs, void* record);
