// Rows of the generated API records of functions 542 to 3737 that do more
// than the interface table's notation says, written by hand. The generator
// calls them by name (the table's hand: cells and hand marks); each record
// is declared in the order the client stub fills or reads it, and each
// routine is tagged with the number its table's hand: cell or hand mark
// gives it (table/k).
//
// Release gates compare the client's release as every generated record does
// (get_cur_frnpgm_version, the wrapper on the free direction).
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_composite.h"
#include "zelmarshal/zel_xdr_geometry.h"
#include "zelmarshal/zel_xdr_records.h"

/// A solid and its regeneration options: once both have travelled, clients
/// up to release 252001270 read non-zero options as 512 (in every direction).
struct ZelSolidRegenerate_in {
  uint32_t solid;
  int32_t options;
};
// hand gen1-0542-0723/1
int xdr_ZelSolidRegenerate_in(XDR* xdrs, ZelSolidRegenerate_in* record);

/// An element's children from an index range: the count, then (above 0) the
/// array; a decode of no children leaves an empty array of handles.
struct ZelElementChildrenGet_in {
  uint32_t element;
  uint32_t tree;
  uint32_t* children;
  int32_t count;
};
// hand gen1-0724-0903/1
int xdr_ZelElementChildrenGet_in(XDR* xdrs, ZelElementChildrenGet_in* record);

/// The status, end - first, then the handles first to end - 1 of the
/// extensible array; decoding appends what arrives to the record's array
/// (the indices stay; a record without an array takes no handles). The
/// free direction marshals the status only: the array is the caller's.
struct ZelElementChildrenGet_out {
  int32_t status;
  uint32_t* children;
  int32_t first;
  int32_t end;
};
// hand gen1-0724-0903/2
int xdr_ZelElementChildrenGet_out(XDR* xdrs, ZelElementChildrenGet_out* record);

/// A note's owner, its lines (texts of 81 characters) and, for clients from
/// release 209724, the optional model item; older clients find it null.
struct ZelNoteCreate_in {
  uint32_t owner;
  ZelModelitem* item;
  void* lines;
};
// hand gen1-1065-1253/2
int xdr_ZelNoteCreate_in(XDR* xdrs, ZelNoteCreate_in* record);

/// The status, the count as an int twice, then the strings counted again.
struct ZelMenuStringsSelect_out {
  int32_t status;
  char16_t** strings;
  int32_t count;
};
// hand gen1-1065-1253/5
int xdr_ZelMenuStringsSelect_out(XDR* xdrs, ZelMenuStringsSelect_out* record);

/// A curve's NURBS form: newer clients get the status first and the curve
/// data only on success, older ones the curve data, then the status. Freed
/// once encoded (a failure of the newer form has nothing to free).
struct ZelCurveToNURBS_out {
  int32_t status;
  ZelCurve* curve;
};
// hand gen1-1065-1253/3
int xdr_ZelCurveToNURBS_out(XDR* xdrs, ZelCurveToNURBS_out* record);
struct ZelEdgeToNURBS_out {
  int32_t status;
  ZelCurve* curve;
};
// hand gen1-1065-1253/3
int xdr_ZelEdgeToNURBS_out(XDR* xdrs, ZelEdgeToNURBS_out* record);
/// The same for a surface; the record declares the data first.
struct ZelSurfaceToNURBS_out {
  ZelSurfaceData* surface;
  int32_t status;
};
// hand gen1-1254-1453/1
int xdr_ZelSurfaceToNURBS_out(XDR* xdrs, ZelSurfaceToNURBS_out* record);

/// Polylines: their number; above 0 the point count of each, the total of
/// the points and the points (pnt3 each, extensible arrays). A decode whose
/// arrays hold other counts than the number and the total is refused.
struct ZelGraphicsMultiPolylinesDraw_in {
  double* points;
  int32_t* counts;
  int32_t number;
};
// hand gen1-1065-1253/6
int xdr_ZelGraphicsMultiPolylinesDraw_in(XDR* xdrs, ZelGraphicsMultiPolylinesDraw_in* record);

// Collecting results: the status, then for newer clients each list as an
// extensible array (freed once encoded), for older ones the first element
// alone behind a presence flag (each allocated by itself on decode, nothing
// freed once encoded).
struct ZelDrawingDimAttachsGet_out {
  int32_t status;
  uint32_t* handles;
  ZelOrdinateRef* refs;
};
// hand gen1-1623-1810/1
int xdr_ZelDrawingDimAttachsGet_out(XDR* xdrs, ZelDrawingDimAttachsGet_out* record);
struct ZelDgmCompNodesCollect_out {
  int32_t status;
  ZelDgmNode* nodes;
};
// hand gen1-1811-1942/2
int xdr_ZelDgmCompNodesCollect_out(XDR* xdrs, ZelDgmCompNodesCollect_out* record);
struct ZelDgmWireNodesCollect_out {
  int32_t status;
  ZelDgmNode* nodes;
};
// hand gen1-1811-1942/2
int xdr_ZelDgmWireNodesCollect_out(XDR* xdrs, ZelDgmWireNodesCollect_out* record);
struct ZelDgmParametersGet_out {
  int32_t status;
  ZelParameter* parameters;
  ZelParamvalue* values;
};
// hand gen1-1811-1942/2
int xdr_ZelDgmParametersGet_out(XDR* xdrs, ZelDgmParametersGet_out* record);
struct ZelDgmNodeConnectionGet_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDgmNodeConnectionGet_out(XDR* xdrs, ZelDgmNodeConnectionGet_out* record);
struct ZelDgmitemsCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDgmitemsCollect_out(XDR* xdrs, ZelDgmitemsCollect_out* record);
struct ZelDrawingDtlgroupsCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingDtlgroupsCollect_out(XDR* xdrs, ZelDrawingDtlgroupsCollect_out* record);
struct ZelDrawingDtlnotesCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingDtlnotesCollect_out(XDR* xdrs, ZelDrawingDtlnotesCollect_out* record);
struct ZelDrawingDtlsyminstsCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingDtlsyminstsCollect_out(XDR* xdrs, ZelDrawingDtlsyminstsCollect_out* record);
struct ZelDrawingSimprepsCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingSimprepsCollect_out(XDR* xdrs, ZelDrawingSimprepsCollect_out* record);
/// Tables and views take the array form from release 242000281 on.
struct ZelDrawingTablesCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingTablesCollect_out(XDR* xdrs, ZelDrawingTablesCollect_out* record);
struct ZelDrawingSolidsCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingSolidsCollect_out(XDR* xdrs, ZelDrawingSolidsCollect_out* record);
struct ZelDrawingViewsCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1811-1942/2
int xdr_ZelDrawingViewsCollect_out(XDR* xdrs, ZelDrawingViewsCollect_out* record);

// ---- records whose fields take their form from the release or the type

/// The solid of an older reference: with the version code from 180000 the
/// model handle, before it the (enum, int) pair; the status last.
struct ZelSolidInit_out {
  int32_t status;
  uint32_t model;
  int32_t old_type;
  int32_t old_id;
};
// hand gen1-0594-1331/1
int xdr_ZelSolidInit_out(XDR* xdrs, ZelSolidInit_out* record);
struct ZelAssemblySimprepRetrieve_out {
  int32_t status;
  uint32_t model;
  int32_t old_type;
  int32_t old_id;
};
// hand gen1-0594-1331/1
int xdr_ZelAssemblySimprepRetrieve_out(XDR* xdrs, ZelAssemblySimprepRetrieve_out* record);
/// With the version code from 180000 the solid handle alone, before it the
/// reference to the (enum, int) pair.
struct ZelSolidDisplay_in {
  int32_t* old_model;
  int32_t old_model_storage[2];
  uint32_t solid;
};
// hand gen1-0594-1331/2
int xdr_ZelSolidDisplay_in(XDR* xdrs, ZelSolidDisplay_in* record);

/// A macro's text: an allocated wide string above release 209739; older
/// clients send 256 wide characters out of a buffer of 512 bytes.
struct ZelMacroLoad_in {
  char16_t* text;
};
// hand gen1-0594-1331/3
int xdr_ZelMacroLoad_in(XDR* xdrs, ZelMacroLoad_in* record);

/// The status, the presence of the data, the data; freed once encoded.
struct ZelSimprepdataGet_out {
  int32_t status;
  ZelSimprepdata* data;
};
// hand gen1-0904-1064/1
int xdr_ZelSimprepdataGet_out(XDR* xdrs, ZelSimprepdataGet_out* record);

/// The model's name: up to release 199742 as a name of 32 characters (the
/// 32nd cleared first), then as wide text; two enums follow.
struct ZelToolModelGet_out {
  char16_t text[66];
  int32_t type;
  int32_t status;
};
// hand gen1-0904-1064/2
int xdr_ZelToolModelGet_out(XDR* xdrs, ZelToolModelGet_out* record);

/// The class, then the slot name's pointer as a handle and the name when it
/// is set; the pointer then addresses the record's own name buffer.
struct ZelExtdataSlotCreate_in {
  ZelExtdataClass owner;
  char16_t name[32];
  char16_t* slot_name;
};
// hand gen1-1065-1253/1
int xdr_ZelExtdataSlotCreate_in(XDR* xdrs, ZelExtdataSlotCreate_in* record);

/// A name, the model type and its text: types 2 and 81 always send it;
/// other types up to release 282007330 send it with lenient strings (the
/// receiver drops it), later ones send nothing and find it null.
struct ZelMfgCreate_in {
  char16_t name[32];
  int32_t type;
  char16_t* text;
};
// hand gen1-1254-1453/2
int xdr_ZelMfgCreate_in(XDR* xdrs, ZelMfgCreate_in* record);

/// Two texts, the paths and names (extensible arrays of 260 and 32
/// characters), a text only some releases send, and a last text.
struct ZelFileOpen_in {
  char16_t* title;
  char16_t* filter;
  void* paths;
  void* names;
  char16_t* directory;
  char16_t* selection;
};
// hand gen1-1254-1453/3
int xdr_ZelFileOpen_in(XDR* xdrs, ZelFileOpen_in* record);

/// The models' type and name, their number n, n names of 40 characters (a
/// block), the ids behind a presence int, a last int.
struct ZelObjModelsCheckOut_in {
  int32_t type;
  char16_t name[32];
  int32_t count;
  char16_t* names;
  int32_t* ids;
  int32_t last;
};
// hand gen1-1454-1622/1
int xdr_ZelObjModelsCheckOut_in(XDR* xdrs, ZelObjModelsCheckOut_in* record);

/// A menu's strings: n of them in a first array, the second and third
/// behind presence ints (a receiver without them finds them null).
struct ZelMenuFromStringsRegister_in {
  char menu[32];
  char16_t title[32];
  char16_t** first;
  char16_t** second;
  char16_t** third;
  int32_t count;
};
// hand gen1-1454-1622/3
int xdr_ZelMenuFromStringsRegister_in(XDR* xdrs, ZelMenuFromStringsRegister_in* record);

// Menu bar additions: narrow names, the command string (from release 209807
// xdr_ZelCmdString; before, 32 characters of the record's own buffer that a
// decode points the command at), an enum, a handle, a wide label.
struct ZelMenubarmenuPushbuttonAdd_in {
  char menu[32];
  char button[32];
  char label[81];
  char help[81];
  char command_buffer[32];
  char* command;
  int32_t type;
  uint32_t handle;
  char16_t tip[40];
};
// hand gen1-1454-1622/2
int xdr_ZelMenubarmenuPushbuttonAdd_in(XDR* xdrs, ZelMenubarmenuPushbuttonAdd_in* record);
struct ZelMenubarmenuChkbuttonAdd_in {
  char menu[32];
  char button[32];
  char label[81];
  char help[81];
  char command_buffer[32];
  char* command;
  int32_t type;
  uint32_t handle;
  char16_t tip[40];
};
// hand gen1-1454-1622/2
int xdr_ZelMenubarmenuChkbuttonAdd_in(XDR* xdrs, ZelMenubarmenuChkbuttonAdd_in* record);
struct ZelMenubarMenuAdd_in {
  char menu[32];
  char label[81];
  char command_buffer[32];
  char* command;
  int32_t type;
  char16_t tip[40];
};
// hand gen1-1454-1622/2
int xdr_ZelMenubarMenuAdd_in(XDR* xdrs, ZelMenubarMenuAdd_in* record);
struct ZelMenubarmenuMenuAdd_in {
  char menu[32];
  char button[32];
  char label[81];
  char command_buffer[32];
  char* command;
  int32_t type;
  char16_t tip[40];
};
// hand gen1-1454-1622/2
int xdr_ZelMenubarmenuMenuAdd_in(XDR* xdrs, ZelMenubarmenuMenuAdd_in* record);

/// The status, then texts of 81 characters (an extensible array, freed once
/// encoded) for newer clients, one allocated wide string for older ones.
struct ZelDimensionTextGet_out {
  int32_t status;
  void* texts;
};
// hand gen1-1811-1942/3
int xdr_ZelDimensionTextGet_out(XDR* xdrs, ZelDimensionTextGet_out* record);

/// An attachment: the location travels for every type of older clients;
/// newer ones send it for type 1, and for type 4 from release 282007401.
struct ZelDtlattachAlloc_in {
  int32_t type;
  uint32_t view;
  double location[3];
  uint32_t item;
};
// hand gen1-1811-1942/4
int xdr_ZelDtlattachAlloc_in(XDR* xdrs, ZelDtlattachAlloc_in* record);

/// Curve data records: their count first, then (above 0) the records of a
/// block with no count of their own, the status last. The block is
/// released once encoded.
struct ZelDispdatEntsGet_out {
  int32_t status;
  ZelCurve* curves;
  int32_t count;
};
// hand gen1-0724-0903/3
int xdr_ZelDispdatEntsGet_out(XDR* xdrs, ZelDispdatEntsGet_out* record);

/// Volumes: their number n first; above 0 the n sizes and one int array of
/// each size (extensible arrays); the status last. Freed once encoded.
struct ZelSldsurfaceVolumesFind_out {
  int32_t status;
  int32_t count;
  int32_t* sizes;
  int32_t** lists;
};
// hand gen1-1065-1253/4
int xdr_ZelSldsurfaceVolumesFind_out(XDR* xdrs, ZelSldsurfaceVolumesFind_out* record);

/// A selection group's name and handles: newer clients send the name as an
/// allocated wide string, older ones its first character as one unit (a
/// receiver gets it as a text of that character).
struct ZelSelGroupCreate_in {
  char16_t* name;
  uint32_t* handles;
};
// hand gen1-1811-1942/1
int xdr_ZelSelGroupCreate_in(XDR* xdrs, ZelSelGroupCreate_in* record);
struct ZelSelTempGroupSet_in {
  char16_t* name;
  uint32_t* handles;
};
// hand gen1-1811-1942/1
int xdr_ZelSelTempGroupSet_in(XDR* xdrs, ZelSelTempGroupSet_in* record);

// ---- records whose slots hold what their type says

/// An output file: the model, the file name (40 wide characters; 32 for
/// clients up to release 252001470), the type, three pointer-sized slots
/// whose wire the type and the release choose (ints counted by the int the
/// second slot points to, a handle, a wide string, an optional int, two
/// doubles behind a presence int) and a last handle.
struct ZelOutputFileWrite_in {
  uint32_t model;
  char16_t file[40];
  int32_t type;
  void* first;
  void* second;
  void* third;
  uint32_t last;
};
// hand gen1-1065-1253/7
int xdr_ZelOutputFileWrite_in(XDR* xdrs, ZelOutputFileWrite_in* record);

/// An input file: the model, the file name (260 wide characters; 32 before
/// release 211999010), the type, then by type and release the ids counted
/// by the int the first slot points to, or two optional ints.
struct ZelInputFileRead_in {
  uint32_t model;
  char16_t file[260];
  int32_t type;
  int32_t* ids;
  void* first;
  void* second;
};
// hand gen1-1065-1253/8
int xdr_ZelInputFileRead_in(XDR* xdrs, ZelInputFileRead_in* record);

// ---- functions 1943 to 3737

/// Collecting results of the detail functions: the status, then the list
/// whole for newer clients, else its first element behind a presence flag
/// (freed once encoded in the array form only).
struct ZelDtlgroupdataItemsCollect_out {
  int32_t status;
  ZelModelitem* items;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlgroupdataItemsCollect_out(XDR* xdrs, ZelDtlgroupdataItemsCollect_out* record);
struct ZelDtlnotedataLeadersCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlnotedataLeadersCollect_out(XDR* xdrs, ZelDtlnotedataLeadersCollect_out* record);
struct ZelDtlnotedataLinesCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlnotedataLinesCollect_out(XDR* xdrs, ZelDtlnotedataLinesCollect_out* record);
struct ZelDtlnotelineTextsCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlnotelineTextsCollect_out(XDR* xdrs, ZelDtlnotelineTextsCollect_out* record);
struct ZelDtlsymdefdataAttachGet_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlsymdefdataAttachGet_out(XDR* xdrs, ZelDtlsymdefdataAttachGet_out* record);
struct ZelDtlsyminstdataLeadersCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlsyminstdataLeadersCollect_out(XDR* xdrs, ZelDtlsyminstdataLeadersCollect_out* r);
struct ZelDtlsyminstdataVartextsCollect_out {
  int32_t status;
  uint32_t* handles;
};
// hand gen1-1943-2102/1
int xdr_ZelDtlsyminstdataVartextsCollect_out(XDR* xdrs, ZelDtlsyminstdataVartextsCollect_out* r);

/// A drawing table to retrieve: its fields, then the model item's reference
/// as a word (1 when set) and the item when the word is not 0. A decoder
/// whose record has no item to fill points the reference at the record's
/// own item; a word of 0 empties the reference.
struct ZelDwgtableRetrieve_in {
  uint32_t drawing;
  char16_t name[32];
  char16_t file[260];
  int32_t sheet;
  double origin[3];
  uint32_t format;
  ZelModelitem* model;
  ZelModelitem model_storage;
};
// hand gen1-1943-2102/2
int xdr_ZelDwgtableRetrieve_in(XDR* xdrs, ZelDwgtableRetrieve_in* record);

/// An export: the type, the file (260 characters), the model and, for
/// clients above release 282006280, the last handle; older clients find it 0.
struct Zel2dExport_in {
  int32_t type;
  char16_t file[260];
  uint32_t model;
  uint32_t options;
};
// hand gen1-2103-2346/1
int xdr_Zel2dExport_in(XDR* xdrs, Zel2dExport_in* record);

/// A manufacturing match parameter: its narrow name in a 32-byte buffer
/// travels transcoded from release 272005151, as a counted string before.
struct ZelMfgdbMatchParamAdd_in {
  uint32_t match;
  char16_t* name;
  char type[32];
  char16_t value[81];
  int32_t kind;
};
// hand gen1-2103-2346/2
int xdr_ZelMfgdbMatchParamAdd_in(XDR* xdrs, ZelMfgdbMatchParamAdd_in* record);

/// A component's position: the path behind a presence flag for newer
/// clients, else from the record's own storage (the pointer then addresses
/// it), the model item and the 4 x 4 matrix.
struct ZelAsmcompPositionSet_in {
  ZelAsmcomppath* path;
  ZelAsmcomppath path_storage;
  ZelModelitem item;
  double matrix[4][4];
};
// hand gen1-2513-2703/1
int xdr_ZelAsmcompPositionSet_in(XDR* xdrs, ZelAsmcompPositionSet_in* record);

/// An array of constraints to release: the function releases it, the free
/// direction leaves it as it is.
struct ZelAsmcompconstraintArrayFree_in {
  uint32_t* constraints;
};
// hand gen1-2513-2703/2
int xdr_ZelAsmcompconstraintArrayFree_in(XDR* xdrs, ZelAsmcompconstraintArrayFree_in* record);

/// A popup menu's name: a narrow string for clients above release
/// 272005410, else the record's own buffer (the pointer then addresses it).
struct ZelPopupmenuIdGet_in {
  char* name;
  char name_storage[260];
};
// hand gen1-2900-3043/1
int xdr_ZelPopupmenuIdGet_in(XDR* xdrs, ZelPopupmenuIdGet_in* record);

/// The status and a popup menu's name as ZelPopupmenuIdGet_in sends it;
/// the older form sends at most 31 characters of the 32-byte buffer. Freed
/// once encoded (the buffer is the record's and stays).
struct ZelPopupmenuNameGet_out {
  int32_t status;
  char* name;
  char name_storage[32];
};
// hand gen1-2900-3043/2
int xdr_ZelPopupmenuNameGet_out(XDR* xdrs, ZelPopupmenuNameGet_out* record);
