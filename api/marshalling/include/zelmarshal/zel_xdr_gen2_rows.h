// Records of the newest functions whose travel depends on the client's
// release, written by hand: the rows of their stubs give the fields, these
// routines choose which of them travel and in which form. The generator
// calls them by name for their functions' records, as it calls its own
// routines (a record of the type named above each).
//
// Release gates compare the client's release as every generated record does
// (get_cur_frnpgm_version, the wrapper on the free direction).
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"

/// 6239: the status, the view's children, the count. The children travel as
/// an extensible array of handles in the releases that know it, else as an
/// optional single handle (a pointer to one handle).
struct ZelDrawingViewChildrenGet_out {
  int32_t status;
  uint32_t* children;
  int32_t count;
};
int xdr_ZelDrawingViewChildrenGet_out(XDR* xdrs, void* record);

/// 6320: a drawing table, the path to save it to (at most 259 characters),
/// an enum and an int; the int travels from release 292008361 on.
struct ZelDwgtableSave_in {
  ZelModelitem table;
  char16_t path[260];
  int32_t format;
  int32_t flag;
};
int xdr_ZelDwgtableSave_in(XDR* xdrs, void* record);

/// 6324 and 6327: a navigator pane entry's name, the resource file's name,
/// the third text (wide for a browser, narrow for a placeholder), then the
/// load status and the resource directory in the releases that know them.
struct ZelNavigatorpaneBrowserAdd_in {
  char name[32];
  char* file;
  char16_t* url;
  int32_t load_status;
  char16_t resource_dir[260];
};
int xdr_ZelNavigatorpaneBrowserAdd_in(XDR* xdrs, void* record);
struct ZelNavigatorpanePHolderAdd_in {
  char name[32];
  char* file;
  char* layout;
  int32_t load_status;
  char16_t resource_dir[260];
};
int xdr_ZelNavigatorpanePHolderAdd_in(XDR* xdrs, void* record);

/// 6507: the status, the layer items, their count. Some releases take the
/// items as an extensible array (its count in its header), the others as a
/// block counted by the int that follows it; the int travels in both.
struct ZelLayerItemsPopulate_out {
  int32_t status;
  ZelLayerItem* items;
  int32_t count;
};
int xdr_ZelLayerItemsPopulate_out(XDR* xdrs, void* record);

/// 7150: an output file named by a model name: the model, the name (a wide
/// string), the type, the three pointer-sized slots whose wire the type
/// chooses as the newer clients' output file records do, and a last handle.
struct ZelOutputFileMdlnameWrite_in {
  uint32_t model;
  char16_t* name;
  int32_t type;
  void* first;
  void* second;
  void* third;
  uint32_t last;
};
int xdr_ZelOutputFileMdlnameWrite_in(XDR* xdrs, void* record);
