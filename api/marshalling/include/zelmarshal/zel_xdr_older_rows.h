// Row routines of the older API's records that the interface table's
// notation cannot say, and the sequence forms the record interpreter runs
// for them: arrays with their own u_int count, elements counted by an int
// sent before them, and sentinel-terminated lists.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_older.h"

/// Where a sequence's elements live, and so how decode allocates and the
/// free direction releases them.
enum zel_run_style : int {
  ZEL_RUN_BLOCK = 0,            // one memory manager block
  ZEL_RUN_XAR1 = 1,             // extensible arrays of growth step 1, 5, 10
  ZEL_RUN_XAR5 = 5,
  ZEL_RUN_XAR10 = 10,
  ZEL_RUN_STRLIST = 100,        // extensible array (step 5) of wide strings
  ZEL_RUN_SENTINEL_M1 = 101,    // block; ends at the element whose first word is -1
  ZEL_RUN_SENTINEL_EMPTY = 102, // block; ends at the first empty wide text
  ZEL_RUN_CALLOC = 103,         // the C library, as xdr_array allocates
};

/// Elements a sentinel list may hold, its terminator included.
constexpr int ZEL_SENTINEL_MAX = 1000;

/// xdr_array of the older records: u_int count, then the elements. A count
/// above maximum (-1: none) fails in both directions; every count is
/// bounded by the arrays' byte limit before it sizes an allocation.
int xdr_older_array(XDR* xdrs, void** array, uint32_t* count, int maximum, int size,
                    zel_xdr_proc element, int style);
/// count elements with no count of their own (it travelled before as an int
/// field). count <= 0: nothing, the storage stays as given. Decoding into an
/// extensible array the record already holds resizes it.
int xdr_older_run(XDR* xdrs, void** storage, int count, int size, zel_xdr_proc element,
                  int style);
/// The count of a sentinel list: the sender counts the elements of storage
/// up to its terminator and sends that count plus one (the terminator
/// travels too); the receiver reads it.
int xdr_older_sentinel_count(XDR* xdrs, int32_t* count, const void* storage, int size,
                             int style);

// ---- fixed vectors -----------------------------------------------------------------
// One small routine per element type and count, each with its own failure
// report (points and matrices: xdr_ZelPoint3d, xdr_ZelMatrix).

int xdr_ZelDouble2(XDR* xdrs, double* values);
int xdr_ZelDouble4(XDR* xdrs, double* values);
int xdr_ZelDouble6(XDR* xdrs, double* values);
int xdr_ZelDouble9(XDR* xdrs, double* values);
/// Two rows of two; three rows of two (two points: an outline or a box),
/// of three and of four.
int xdr_ZelDouble2x2(XDR* xdrs, double (*rows)[2]);
int xdr_ZelDouble3x2(XDR* xdrs, double (*rows)[2]);
int xdr_ZelDouble3x3(XDR* xdrs, double (*rows)[3]);
int xdr_ZelDouble3x4(XDR* xdrs, double (*rows)[4]);
int xdr_ZelInt2(XDR* xdrs, int32_t* values);
int xdr_ZelInt28(XDR* xdrs, int32_t* values);
int xdr_ZelInt50(XDR* xdrs, int32_t* values);
int xdr_ZelInt100(XDR* xdrs, int32_t* values);
int xdr_ZelHandle2(XDR* xdrs, uint32_t* handles);
int xdr_ZelFloat2(XDR* xdrs, float* values);
/// A name of 32 and a text line of 80 wide characters (xdr_wchar_buf).
int xdr_ZelWchar32(XDR* xdrs, char16_t* text);
int xdr_ZelWchar80(XDR* xdrs, char16_t* text);

// ---- rows written by hand -------------------------------------------------------
// Records whose fields the table's notation cannot say: counts the sender
// works out, fields chosen by another field and a release together, lists
// of lists. Wire order in each comment.

/// The second word alone: int status (the window id is not sent).
struct zel_open_object_window_out {
  int32_t window;
  int32_t status;
};
int xdr_zel_open_object_window_out(XDR* xdrs, zel_open_object_window_out* out);

/// wstring file, handle model, int type; for type 28 to releases from
/// 189638 an optional count and that many ids (u_int count, which must be
/// the optional count's).
struct zel_file_type_args {
  char16_t* file;
  uint32_t model;
  int32_t type;
  int32_t* count;
  uint32_t id_count;
  int32_t* ids;
};
using zel_read_file_to_zel_in = zel_file_type_args;
using zel_write_file_from_zel_in = zel_file_type_args;
int xdr_zel_read_file_to_zel_in(XDR* xdrs, zel_file_type_args* args);
int xdr_zel_write_file_from_zel_in(XDR* xdrs, zel_file_type_args* args);

/// int length (the text's strlen, worked out by the sender; 0 for none),
/// then, when not 0, the text as a string of at most 100000 bytes.
struct msg_find_out {
  int32_t length;
  char* text;
};
int xdr_msg_find_out(XDR* xdrs, msg_find_out* out);

/// wstring file, int kind, then a wide text for kinds 1 and 2, else a
/// narrow one.
struct zeldev_load_text_file_in {
  char16_t* file;
  int32_t kind;
  char16_t* wide;
  char* narrow;
};
int xdr_zeldev_load_text_file_in(XDR* xdrs, zeldev_load_text_file_in* in);

/// int count, the count again as the u_int of an array of points per
/// polyline (at most 1000), then all points as one array whose count the
/// sender works out as their sum (at most 1000; the receiver takes only
/// the sum of the counts it read).
constexpr int ZEL_POLYLINES_MAX = 1000;
struct zelgr_put_multi_polylines_in {
  int32_t count;
  int32_t* counts;
  uint32_t point_count;
  double (*points)[3];
};
int xdr_zelgr_put_multi_polylines_in(XDR* xdrs, zelgr_put_multi_polylines_in* in);

/// int count, the ids again counted as an array (at most 1000; ints above
/// release 252001510, handles before: the same four bytes), handle, int.
struct zeldb_xsec_component_out {
  int32_t count;
  int32_t* ids;
  uint32_t owner;
  int32_t status;
};
int xdr_zeldb_xsec_component_out(XDR* xdrs, zeldb_xsec_component_out* out);

/// handle model, wstring file, the plot options.
struct zel_export_plot_file_in {
  uint32_t model;
  char16_t* file;
  ZelPlotOptions options;
};
int xdr_zel_export_plot_file_in(XDR* xdrs, zel_export_plot_file_in* in);

/// handle drawing, the table reference, a point, and from release 209752 an
/// int (older releases send none: the receiver takes 1).
struct zeldrw_retrieve_tableR20_in {
  uint32_t drawing;
  ZelTableRetrieve table;
  double point[3];
  int32_t sheet;
};
int xdr_zeldrw_retrieve_tableR20_in(XDR* xdrs, zeldrw_retrieve_tableR20_in* in);

/// handle drawing, the table reference, a point, int, handle, then the
/// model item: above release 252001510 behind an optional pointer, before
/// inline (the item is allocated on decode in both forms).
struct zeldrw_retrieve_table_in {
  uint32_t drawing;
  ZelTableRetrieve table;
  double point[3];
  int32_t sheet;
  uint32_t owner;
  ZelModelitem* item;
};
int xdr_zeldrw_retrieve_table_in(XDR* xdrs, zeldrw_retrieve_table_in* in);

/// The surface properties and an int; handle, three ints and the properties.
struct zeldb_get_surface_props_out {
  ZelSurfaceProps props;
  int32_t status;
};
int xdr_zeldb_get_surface_props_out(XDR* xdrs, zeldb_get_surface_props_out* out);
struct zeldb_set_surface_props_in {
  uint32_t model;
  int32_t ids[3];
  ZelSurfaceProps props;
};
int xdr_zeldb_set_surface_props_in(XDR* xdrs, zeldb_set_surface_props_in* in);

/// A narrow string of at most 100000 bytes, an int and three handles.
using zel_get_selection_in = ZelFileInfo;
int xdr_zel_get_selection_in(XDR* xdrs, ZelFileInfo* in);

/// The beam section properties and an int.
struct zelfem_get_beam_xsec_properties_out {
  ZelBeamSection section;
  int32_t status;
};
int xdr_zelfem_get_beam_xsec_properties_out(XDR* xdrs, zelfem_get_beam_xsec_properties_out* out);

/// Pairs of handles that contain each other.
using zeldb_face_contour_containment_out = ZelHandlePairList;
int xdr_zeldb_face_contour_containment_out(XDR* xdrs, ZelHandlePairList* out);

/// The harnesses as an array of handles (at most 20) whose count the sender
/// takes from its extensible array; decoding makes an extensible array.
struct zelcbl_get_wire_harnesses_out {
  uint32_t* harnesses;
  int32_t status;
};
int xdr_zelcbl_get_wire_harnesses_out(XDR* xdrs, zelcbl_get_wire_harnesses_out* out);

/// handle, a name of 32 bytes, int size, then size bytes of narrow text
/// into the buffer the record points to (capacity bytes: a larger size is
/// refused before anything is written).
struct zeldb_write_object_data_in {
  uint32_t model;
  char name[32];
  int32_t size;
  char* data;
  uint32_t capacity;
};
int xdr_zeldb_write_object_data_in(XDR* xdrs, zeldb_write_object_data_in* in);
/// opt<int> size, size bytes of narrow text into the record's buffer (as
/// above; none without the size), int.
struct zeldb_read_object_data_out {
  int32_t* size;
  char* data;
  uint32_t capacity;
  int32_t status;
};
int xdr_zeldb_read_object_data_out(XDR* xdrs, zeldb_read_object_data_out* out);

/// int count, the ids (an extensible array over the count), the names over
/// the count (command strings above release 169604, plain strings before),
/// int; the classes: the count, the names, int.
struct zelappdata_list_data_in_class_out {
  int32_t count;
  int32_t* ids;
  char** names;
  int32_t status;
};
int xdr_zelappdata_list_data_in_class_out(XDR* xdrs, zelappdata_list_data_in_class_out* out);
struct zelappdata_list_classes_out {
  int32_t count;
  char** names;
  int32_t status;
};
int xdr_zelappdata_list_classes_out(XDR* xdrs, zelappdata_list_classes_out* out);

/// A pattern behind an optional pointer, then an int: its type, a second
/// enum (the record's second word only in releases 252004031 to 259999999
/// and from 262004051; others send the type again), an int, two triple
/// lists and a list of id lists (extensible arrays).
struct ZelPatternInfo {
  int32_t type;
  int32_t second;
  int32_t value;
  ZelFeatTripleList first;
  ZelFeatTripleList other;
  int32_t** lists;
};
struct zelptn_get_pattern_out {
  ZelPatternInfo* pattern;
  int32_t status;
};
int xdr_zelptn_get_pattern_out(XDR* xdrs, zelptn_get_pattern_out* out);

/// int count, the mesh controls (an extensible array over the count): two
/// ints, the type, n references (an extensible array over n), then an int
/// for type 5 and a double for the others.
struct ZelMeshControl {
  int32_t first;
  int32_t second;
  int32_t type;
  int32_t count;
  ZelFemRef* refs;
  union {
    int32_t i_val;
    double d_val;
  } value;
};
struct zelfem_get_mesh_controls_out {
  int32_t count;
  ZelMeshControl* controls;
};
int xdr_zelfem_get_mesh_controls_out(XDR* xdrs, zelfem_get_mesh_controls_out* out);

/// int count, the mass elements (an extensible array over the count): two
/// ints, an optional mass and an optional reference (memory manager).
struct ZelMassElement {
  int32_t first;
  int32_t second;
  ZelFemMass* mass;
  ZelFemRef* ref;
};
struct zelfem_get_mass_elements_out {
  int32_t count;
  ZelMassElement* elements;
};
int xdr_zelfem_get_mass_elements_out(XDR* xdrs, zelfem_get_mass_elements_out* out);

/// int count, then above 0 the shell pairs (an extensible array over the
/// count): two counted id lists, three ints and a name.
struct ZelShellPair {
  ZelCountedInts first;
  ZelCountedInts second;
  int32_t values[3];
  char16_t name[260];
};
struct zelfem_get_shell_pairs_out {
  int32_t count;
  ZelShellPair* pairs;
};
int xdr_zelfem_get_shell_pairs_out(XDR* xdrs, zelfem_get_shell_pairs_out* out);

/// int count, then above 0 the counts (an extensible array over the
/// count) and, for each count above 0, that many ints (extensible arrays;
/// the list of them a memory manager block of count pointers).
struct ZelCountedLists {
  int32_t count;
  int32_t* counts;
  int32_t** lists;
};
using zeldb_get_solid_volumes_out = ZelCountedLists;
int xdr_zeldb_get_solid_volumes_out(XDR* xdrs, ZelCountedLists* out);
/// The same lists and an int.
struct zelcbl_get_assy_connectors_out {
  ZelCountedLists lists;
  int32_t status;
};
int xdr_zelcbl_get_assy_connectors_out(XDR* xdrs, zelcbl_get_assy_connectors_out* out);

/// int, int count, then above 0 the interfering pairs (counted again, a
/// memory manager block), the item counts (an extensible array over the
/// count) and each pair's items as handles over its count. After encoding
/// the sender has given every list and both arrays up.
struct zel_compute_global_interference_out {
  int32_t status;
  int32_t count;
  uint32_t pair_count;  // the pairs' own count (decode: what the block holds)
  ZelSelection (*pairs)[2];
  int32_t* counts;
  uint32_t** items;
};
int xdr_zel_compute_global_interference_out(XDR* xdrs, zel_compute_global_interference_out* out);

/// int n, n vertices (each coordinate as point then normal, three times),
/// int present, when 1 the n texture pairs counted again, int m, m
/// triangles of three ints, int. Blocks of the memory manager.
struct zeldb_surface_tessellation_out {
  int32_t count;
  double (*points)[3];
  double (*normals)[3];
  int32_t present;
  float (*uv)[2];
  int32_t triangle_count;
  int32_t (*triangles)[3];
  int32_t status;
};
int xdr_zeldb_surface_tessellation_out(XDR* xdrs, zeldb_surface_tessellation_out* out);

/// handle, the group behind an optional pointer, an optional id vector and
/// an optional list of id vectors behind presence flags, int.
struct ZelGroupIdLists {
  int32_t kinds[3];
  int32_t count;
  ZelIdVector* vectors;
};
struct zeldb_create_group_in {
  uint32_t model;
  ZelGroupDef* group;
  ZelIdVector* ids;
  ZelGroupIdLists* lists;
  int32_t flag;
};
int xdr_zeldb_create_group_in(XDR* xdrs, zeldb_create_group_in* in);
