// Unions and nested records of the older API's records. An unknown
// discriminant passes without an arm (reported on the message output in the
// regression run modes) and the enclosing record goes on.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_geometry.h"
#include "zelmarshal/zel_xdr_print.h"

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
/// The count (not bounding anything), then all ten slots.
int xdr_VarArgList(XDR* xdrs, ZelVarArgList* list);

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

/// The arms of a drawing view: general {int; int; point}, projection
/// {handle; int; int; point; double; 4 x 4 matrix}.
struct ZelViewGeneral {
  int32_t first;
  int32_t second;
  double point[3];
};
int xdr_ZelViewGeneral(XDR* xdrs, ZelViewGeneral* view);
struct ZelViewProjection {
  uint32_t view;
  int32_t first;
  int32_t second;
  double point[3];
  double scale;
  double matrix[4][4];
};
int xdr_ZelViewProjection(XDR* xdrs, ZelViewProjection* view);
/// A drawing view: 0 general, 1 projection.
struct Zel_draw_view {
  int32_t type;
  union {
    ZelViewGeneral general;
    ZelViewProjection projection;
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

/// A picked item of the older records.
struct ZelSelection {
  uint32_t owner;
  uint32_t item;
  int32_t path[25];
  double param;
  int32_t kind;
  uint32_t handles[4];
  int32_t flags[3];
  uint32_t view;
  double point[3];
  double uv[2];
  double depth;
  uint32_t window;
  int32_t tail;
};
int xdr_ZelSelection(XDR* xdrs, ZelSelection* selection);
struct ZelSelRef {
  int32_t id;
  ZelSelection selection;
};
/// A first reference, n further ones (memory manager, counted twice), a
/// double and an int.
struct ZelSelRefs {
  ZelSelRef first;
  int32_t count;
  ZelSelRef* refs;
  double value;
  int32_t flag;
};
int xdr_ZelSelRefs(XDR* xdrs, ZelSelRefs* refs);

/// {int, int, double[3]}.
struct ZelOverlayAt {
  int32_t first;
  int32_t second;
  double point[3];
};
struct ZelOverlayEntry {
  double values[4];
  char16_t name[32];
  int32_t kind;
  char16_t line[81];
};
struct ZelOverlayGroup {
  int32_t count;
  ZelOverlayEntry* entries;
};
struct ZelOverlayMark {
  int32_t first;
  int32_t second;
  double value;
  double point[3];
};
struct ZelOverlayTexts {
  char16_t first[81];
  char16_t second[81];
};
struct ZelOverlayIds {
  int32_t kind;
  int32_t count;
  int32_t* ids;
};
/// A detail overlay: the type and a second word, then the arm of the type,
/// which sends both again. Arm 102 keeps its marks and names in the
/// record's own 6 and 10 entries; larger counts are refused. The other
/// arms' arrays are memory manager blocks of their count.
union Zeldtl_overlay {
  struct {
    int32_t type;
    int32_t word;
  } head;
  struct {  // 100
    int32_t type;
    int32_t word;
    ZelCurve curve;
    int32_t value;
    ZelOverlayAt at;
    char16_t name[32];
    double size;
    int32_t flag;
  } curve;
  struct {  // 101
    int32_t type;
    int32_t word;
    int32_t count;
    ZelOverlayGroup* groups;
    int32_t value;
    ZelOverlayAt at;
    ZelSelRefs refs;
    double last;
  } table;
  struct {  // 102
    int32_t type;
    int32_t word;
    int32_t value;
    int32_t count;
    ZelOverlayMark marks[6];
    double size;
    int32_t name_count;
    char16_t names[10][32];
    int32_t tail[3];
  } marks;
  struct {  // 103
    int32_t type;
    int32_t word;
    int32_t value;
    ZelOverlayAt at;
    int32_t first;
    int32_t second;
    ZelOverlayMark* mark;
    ZelSelRefs refs;
    double sizes[2];
    int32_t count;
    ZelOverlayTexts* texts;
    double matrix[4][4];
  } notes;
  struct {  // 104
    int32_t type;
    int32_t word;
    char16_t name[32];
    int32_t count;
    ZelOverlayIds* items;
    int32_t last;
  } ids;
};
int xdr_Zeldtl_overlay(XDR* xdrs, Zeldtl_overlay* overlay);

/// An application data value: 1 an int and 2 a double behind pointers
/// (calloc), 3 a wide string, 4 and 7 `length` bytes (malloc) whose own
/// count must repeat the length.
union ZelAppdValue {
  int32_t* i_val;
  double* d_val;
  char16_t* wtext;
  char* bytes;
};
/// The type, the length, the value and a final int (also after a type it
/// does not know).
struct ZelAppdReadOut {
  int32_t type;
  int32_t length;
  ZelAppdValue value;
  int32_t status;
};
int xdr_appd_read_data_out(XDR* xdrs, ZelAppdReadOut* out);
/// A handle, a class name and two ints, a slot name (names of at most 32
/// bytes, malloc), then the type, the length and the value.
struct ZelAppdCreateOut {
  uint32_t owner;
  char* class_name;
  int32_t first;
  int32_t second;
  char* slot_name;
  int32_t type;
  int32_t length;
  ZelAppdValue value;
};
int xdr_appd_create_data_out(XDR* xdrs, ZelAppdCreateOut* out);

// ---- small records of the older calls ------------------------------------------

/// n ints (n at most the maximum, else refused before reading).
int xdr_ZelIntVector(XDR* xdrs, int32_t* array, int n, int maximum);
struct ZelFemValue {
  uint8_t flag;
  double value;
};
int xdr_ZelFemValue(XDR* xdrs, ZelFemValue* value);
/// Two points.
int xdr_ZelCablePoints(XDR* xdrs, double (*points)[3]);
struct ZelIntDouble {
  int32_t id;
  double value;
};
int xdr_ZelGtolRefValue(XDR* xdrs, ZelIntDouble* value);
int xdr_ZelFemIdValue(XDR* xdrs, ZelIntDouble* value);
/// Six, three and seven ints; one int.
int xdr_ZelPlotterInit(XDR* xdrs, int32_t* values);
int xdr_ZelObjTriple(XDR* xdrs, int32_t* values);
int xdr_ZelFeatTriple(XDR* xdrs, int32_t* values);
int xdr_ZelObjSeven(XDR* xdrs, int32_t* values);
int xdr_ZelIntArg(XDR* xdrs, int32_t* value);
/// An int sent only from release 159515.
int xdr_ZelMsgFileStatus(XDR* xdrs, int32_t* status);
/// enum, enum, int and int, enum, enum.
int xdr_ZelFeatInfoFlags(XDR* xdrs, int32_t* values);
int xdr_ZelFeatInfoDescr(XDR* xdrs, int32_t* values);
struct ZelFeatInfoNames {
  int32_t id;
  char16_t first[32];
  char16_t second[32];
};
int xdr_ZelFeatInfoNames(XDR* xdrs, ZelFeatInfoNames* names);
struct ZelGroupNamedValue {
  char16_t name[260];
  int32_t type;
  double value;
  int32_t flag;
};
int xdr_ZelGroupNamedValue(XDR* xdrs, ZelGroupNamedValue* value);
/// An int and n (at most 25) ids.
struct ZelIdVector {
  int32_t value;
  int32_t count;
  int32_t ids[25];
};
int xdr_ZelIdVector(XDR* xdrs, ZelIdVector* vector);
struct ZelGroupMember {
  char16_t name[260];
  uint32_t owner;
  int32_t value;
  int32_t count;
  int32_t ids[25];
  int32_t flag;
};
int xdr_ZelGroupMember(XDR* xdrs, ZelGroupMember* member);
/// One double.
int xdr_ZelDouble1(XDR* xdrs, double* value);
struct ZelFemNameValue {
  char16_t name[260];
  double value;
};
int xdr_ZelFemNameValue(XDR* xdrs, ZelFemNameValue* value);
int xdr_ZelFemPair(XDR* xdrs, double* pair);
struct ZelFemOrient {
  double angle;
  double first[3];
  double second[3];
};
int xdr_ZelFemOrient(XDR* xdrs, ZelFemOrient* orient);
/// The count, then (above 0) the ints counted again (memory manager).
struct ZelCountedInts {
  int32_t count;
  int32_t* ids;
};
int xdr_ZelModelGeomEdges(XDR* xdrs, ZelCountedInts* edges);
/// A narrow string of at most 100000 bytes (malloc), an int, three handles.
struct ZelFileInfo {
  char* name;
  int32_t kind;
  uint32_t handles[3];
};
int xdr_ZelFileInfo(XDR* xdrs, ZelFileInfo* info);
struct ZelTextAttributes {
  int32_t font;
  double values[4];
};
int xdr_ZelTextAttributes(XDR* xdrs, ZelTextAttributes* attributes);
struct zelmenu_dbms_file {
  char16_t name[80];
  char16_t type[10];
};
int xdr_zelmenu_dbms_file(XDR* xdrs, zelmenu_dbms_file* file);
/// Mass properties; the last four fields go only to releases above 0.
struct ZelMassProperty {
  double values[4];
  double center[3];
  double inertia[3][3];
  double principal[3][3];
  double axes[3][3];
  double moments[3];
  double radii[3][3];
};
int xdr_ZelMassProperty(XDR* xdrs, ZelMassProperty* mass);

// ---- printing, retrieval, cables, objects, groups, model geometry, features ----------
// "Counted lists" travel as an int count and, above 0, the elements
// counted again (a memory manager block of the count).

struct ZelPlotOptions {
  char plotter[32];
  int32_t type;
  double size[2];
  int32_t units;
  double scale;
  int32_t quality;
  double offset[2];
  int32_t pens;
  double range[2];
  int32_t flags[3];
};
int xdr_ZelPlotOptions(XDR* xdrs, ZelPlotOptions* options);
/// A name and a path of which at most 259 characters travel.
struct ZelSymDefRetrieve {
  char16_t name[260];
  char16_t path[260];
  int32_t version;
  int32_t mode;
};
int xdr_ZelSymDefRetrieve(XDR* xdrs, ZelSymDefRetrieve* retrieve);
struct ZelTableRetrieve {
  char16_t name[260];
  char16_t path[260];
  int32_t version;
};
int xdr_ZelTableRetrieve(XDR* xdrs, ZelTableRetrieve* retrieve);
/// Surface properties: the fields after the first point go to releases
/// from 179611, the last two ints only to the releases that know them.
struct ZelSurfaceProps {
  double values[4];
  int32_t flag;
  double transparency;
  double color[3];
  double highlight[3];
  double shininess;
  double reflection;
  char* textures[3];
  double bump;
  int32_t mode;
  double placement[3][4];
  int32_t decal;
  float extras[5];
  int32_t tail[2];
};
int xdr_ZelSurfaceProps(XDR* xdrs, ZelSurfaceProps* props);
struct ZelBeamSection {
  int32_t id;
  int32_t type;
  char16_t name[260];
  ZelFemValue area;
  ZelFemValue inertia[2];
  ZelFemValue values[2];
  ZelFemValue pairs[5][2];
  double offset[2];
};
int xdr_ZelBeamSection(XDR* xdrs, ZelBeamSection* section);
/// `count` optional picks (an extensible array of pointers, calloc).
struct ZelCableRoute {
  int32_t type;
  int32_t count;
  ZelSelection** picks;
  int32_t value;
  double values[3];
};
int xdr_ZelCableRoute(XDR* xdrs, ZelCableRoute* route);
/// A counted list of point pairs; a failing last int still succeeds.
struct ZelCableLocation {
  int32_t count;
  double (*points)[2][3];
  int32_t type;
  char16_t name[260];
  int32_t values[2];
};
int xdr_ZelCableLocation(XDR* xdrs, ZelCableLocation* location);

/// Two command strings.
struct ZelObjNamePair {
  char* first;
  char* second;
};
int xdr_ZelObjNamePair(XDR* xdrs, ZelObjNamePair* pair);
struct ZelObjTypedNames {
  int32_t type;
  char* first;
  char* second;
};
int xdr_ZelObjTypedNames(XDR* xdrs, ZelObjTypedNames* names);
struct ZelObjEntry {
  ZelObjNamePair names;
  ZelObjNamePair paths;
  int32_t ids[3];
  int32_t values[2];
};
/// Two command strings and extensible arrays of optional entries and
/// values (calloc).
struct ZelObjectList {
  char* first;
  char* second;
  ZelObjEntry** entries;
  Zel_object_value** values;
};
int xdr_ZelObjectList(XDR* xdrs, ZelObjectList* list);

/// Ids of a group and, when the path array is set, its n - m paths of 32
/// characters (a memory manager block).
struct ZelGroupPaths {
  int32_t count;
  int32_t ids[25];
  int32_t first;
  char16_t (*paths)[32];
};
int xdr_ZelGroupPaths(XDR* xdrs, ZelGroupPaths* paths);
/// `count` pairs of handles: an extensible array of pointers to extensible
/// arrays of two handles.
struct ZelHandlePairList {
  int32_t count;
  uint32_t** pairs;
  int32_t value;
};
int xdr_ZelHandlePairList(XDR* xdrs, ZelHandlePairList* list);

struct ZelModelGeomLoops {
  int32_t count;
  ZelCountedInts* edges;
  int32_t sense_count;
  int32_t* senses;
};
int xdr_ZelModelGeomLoops(XDR* xdrs, ZelModelGeomLoops* loops);
struct ZelModelGeomFace {
  int32_t id;
  int32_t type;
  ZelSurfaceNurbs surface;
  int32_t count;
  ZelModelGeomLoops* loops;
};
int xdr_ZelModelGeomFace(XDR* xdrs, ZelModelGeomFace* face);
struct ZelModelGeomCurve {
  int32_t id;
  int32_t faces[2];
  int32_t vertices[2];
  int32_t count;
  double (*uv)[2][2];
};
int xdr_ZelModelGeomCurve(XDR* xdrs, ZelModelGeomCurve* curve);

struct ZelFeatInfoSelection {
  int32_t type;
  ZelSelection selection;
};
int xdr_ZelFeatInfoSelection(XDR* xdrs, ZelFeatInfoSelection* selection);
/// Three ints and a list of triples.
struct ZelFeatTripleList {
  int32_t values[3];
  int32_t (*triples)[3];
};
int xdr_ZelFeatTripleList(XDR* xdrs, ZelFeatTripleList* list);
/// A list of ints.
int xdr_ZelFeatIntList(XDR* xdrs, int32_t** ids);

// Finite-element records.
struct ZelFemRef {
  int32_t type;
  int32_t id;
  ZelCountedInts ids;
  int32_t flag;
};
int xdr_ZelFemRef(XDR* xdrs, ZelFemRef* ref);
int xdr_ZelFemRefOnly(XDR* xdrs, ZelFemRef* ref);
struct ZelFemNamedRef {
  char16_t name[260];
  ZelFemRef ref;
};
int xdr_ZelFemNamedRef(XDR* xdrs, ZelFemNamedRef* ref);
struct ZelFemRefTriple {
  ZelFemRef ref;
  double values[3];
};
int xdr_ZelFemRefTriple(XDR* xdrs, ZelFemRefTriple* ref);
struct ZelFemBeam {
  char16_t name[260];
  ZelFemRef ref;
  int32_t type;
  double first[2];
  double second[2];
};
int xdr_ZelFemBeam(XDR* xdrs, ZelFemBeam* beam);
/// The ids go only to releases from 169500.
struct ZelFemBarEnds {
  int32_t first;
  int32_t second;
  ZelCountedInts ids;
  double ends[2][3];
};
int xdr_ZelFemBarEnds(XDR* xdrs, ZelFemBarEnds* ends);
struct ZelFemSection {
  char16_t name[260];
  double point[3];
  int32_t type;
  double values[3];
  double first[2];
  double more[2];
  double pairs[4][2];
  double last;
  double tail[2][2];
};
int xdr_ZelFemSection(XDR* xdrs, ZelFemSection* section);
struct ZelFemSectionRef {
  ZelFemRef ref;
  ZelFemSection section;
};
int xdr_ZelFemSectionRef(XDR* xdrs, ZelFemSectionRef* ref);
struct ZelFemOrientRef {
  ZelFemRef ref;
  ZelFemOrient orient;
};
int xdr_ZelFemOrientRef(XDR* xdrs, ZelFemOrientRef* ref);
struct ZelFemMassList {
  double mass;
  ZelCountedInts ids;
};
int xdr_ZelFemMassList(XDR* xdrs, ZelFemMassList* list);
/// The ids go only to releases from 169500.
struct ZelFemMass {
  double mass;
  int32_t values[2];
  ZelCountedInts ids;
  double point[3];
};
int xdr_ZelFemMass(XDR* xdrs, ZelFemMass* mass);
struct ZelFemElemRef {
  int32_t id;
  char16_t name[260];
};
int xdr_ZelFemElemRef(XDR* xdrs, ZelFemElemRef* ref);

/// A bar element (also contacts and runners): two ints, the type, its part
/// (calloc'd on decode) behind a presence flag, then two ends whose record
/// follows the type. Parts by type: 1 name and value, 2 named reference,
/// 3 id and value, 4 reference and three doubles, 5 pair of doubles,
/// 6 beam, 11 bar ends, 12 section, 25 orientation (sent from release
/// 209727); 21 to 24 have none. Ends: type 5 section references, type 2
/// orientation references, other types plain references.
struct Zel_fem_bar_element {
  int32_t first;
  int32_t second;
  int32_t type;
  union {
    void* any;
    ZelFemNameValue* name_value;
    ZelFemNamedRef* named_ref;
    ZelIntDouble* id_value;
    ZelFemRefTriple* ref_triple;
    double* pair;  // two doubles
    ZelFemBeam* beam;
    ZelFemBarEnds* bar_ends;
    ZelFemSection* section;
    ZelFemOrient* orient;
  } part;
  union {
    void* any[2];
    ZelFemSectionRef* section[2];
    ZelFemOrientRef* orient[2];
    ZelFemRef* ref[2];
  } ends;
};
int xdr_Zel_fem_bar_element(XDR* xdrs, Zel_fem_bar_element* element);

// ---- nested records of the older calls ------------------------------------------------

/// Four names, a length, `count` pattern values (a memory manager block,
/// counted again) and two names.
struct ZelLineStyleDef {
  char16_t names[4][32];
  double length;
  int32_t count;
  double* pattern;
  char16_t tail[2][32];
};
int xdr_ZelLineStyleDef(XDR* xdrs, ZelLineStyleDef* def);

/// A dimension: an id from release 129336, two more words from 209718.
struct ZelDimension {
  double value;
  int32_t type;
  double location[2];
  char16_t text[80];
  char note[80];
  int32_t id;
  int32_t flags[2];
};
int xdr_ZelDimension(XDR* xdrs, ZelDimension* dimension);

/// A user-defined feature element: kind 4 holds a point (memory manager),
/// the others a handle; from release 129329 up to 25 ids (memory manager)
/// between two ints.
struct ZelUdfElement {
  int32_t kind;
  char16_t name[80];
  double value;
  int32_t type;
  double* point;
  uint32_t handle;
  int32_t flag;
  int32_t count;
  int32_t* ids;
  int32_t last;
};
int xdr_ZelUdfElement(XDR* xdrs, ZelUdfElement* element);

/// An item of a finite-element constraint: two ints, counted ids, an int.
struct ZelFemConstraintItem {
  int32_t first;
  int32_t second;
  ZelCountedInts ids;
  int32_t last;
};
/// Three ints, `count` items (an extensible array), an int, the type and
/// six entries (type 1 values, other types named references), two ints
/// and, from release 169500, counted ids.
struct ZelFemConstraint {
  int32_t values[3];
  int32_t count;
  ZelFemConstraintItem* items;
  int32_t flag;
  int32_t type;
  union {
    ZelIntDouble values[6];
    ZelFemElemRef refs[6];
  } entries;
  int32_t tail[2];
  ZelCountedInts ids;
};
int xdr_ZelFemConstraint(XDR* xdrs, ZelFemConstraint* constraint);

/// Export arguments: a file, a model and the type; type 28 an optional
/// count and that many ids, type 30 a handle and a text, other types a
/// text, an optional option and handles by release (see the routine).
/// Optional ints are calloc'd on decode, the ids and the pair of doubles
/// memory manager blocks.
struct ZelExportArgs {
  char16_t* file;
  uint32_t model;
  int32_t type;
  int32_t* count;
  int32_t* ids;
  uint32_t handle;
  char16_t* text;
  int32_t* option;
  double* range;
  int32_t* option2;
  uint32_t last;
};
int xdr_ZelExportArgs(XDR* xdrs, ZelExportArgs* args);

/// A model's geometry: a tolerance, `face_count` faces and `curve_count`
/// curves, each list an extensible array of blocks of ten.
constexpr int ZEL_GEOMETRY_BLOCK = 10;
struct ZelModelGeometry {
  double tolerance;
  int32_t face_count;
  ZelModelGeomFace (*faces)[ZEL_GEOMETRY_BLOCK];
  int32_t curve_count;
  ZelModelGeomCurve (*curves)[ZEL_GEOMETRY_BLOCK];
};
int xdr_ZelModelGeometry(XDR* xdrs, ZelModelGeometry* geometry);

/// A geometric tolerance: four narrow texts, its references (a memory
/// manager block of at most 1000), then by release: up to 25 ids in the
/// record, `value_count` id-value pairs (an extensible array), a point
/// with `point_count` further points (a memory manager block) and ints.
struct ZelGtol {
  char texts[4][80];
  int32_t type;
  int32_t status;
  double value;
  uint32_t ref_count;
  ZelGtolRef* refs;
  int32_t flag;
  int32_t count;
  int32_t ids[25];
  int32_t value_count;
  ZelIntDouble* values;
  double point[3];
  int32_t point_count;
  double (*points)[3];
  int32_t tail[2];
  int32_t last;
};
int xdr_ZelGtol(XDR* xdrs, ZelGtol* gtol);

/// A group: its name, a second name (sent when it is not empty), three
/// fields and five counted lists (memory manager blocks, counted again) of
/// named values, members, paths, enums and optional points (an extensible
/// array of pointers, calloc).
struct ZelGroupDef {
  char16_t name[260];
  char16_t second[260];
  int32_t type;
  int32_t kind;
  double value;
  int32_t value_count;
  ZelGroupNamedValue* values;
  int32_t mode;
  int32_t member_count;
  ZelGroupMember* members;
  int32_t path_count;
  ZelGroupPaths* paths;
  int32_t enum_count;
  int32_t* enums;
  int32_t point_count;
  double (**points)[3];
};
int xdr_ZelGroupDef(XDR* xdrs, ZelGroupDef* group);

/// A feature's information: its words and names, `count` wide strings (an
/// extensible array of memory manager strings) and, from release 169617,
/// `selection_count` picks (an extensible array).
struct ZelFeatureInfo {
  int32_t values[3];
  int32_t type;
  int32_t id;
  int32_t descr[3];
  uint32_t flags;
  char16_t names[2][32];
  int32_t count;
  char16_t** texts;
  char16_t name[32];
  int32_t status;
  ZelFeatInfoNames pair;
  int32_t state[3];
  int32_t selection_count;
  ZelFeatInfoSelection* selections;
};
int xdr_ZelFeatureInfo(XDR* xdrs, ZelFeatureInfo* info);

/// A file of an object descriptor.
struct ZelObjFile {
  char16_t name[32];
  char16_t path[81];
  char16_t type[32];
  char16_t device[32];
  int32_t ids[7];
  int32_t flag;
};
/// An object descriptor: names (two more from release 139411), then four
/// extensible arrays of optional entries, files, values and object lists
/// (calloc), each counted by its own header.
struct ZelObjectDescriptor {
  ZelObjNamePair names;
  ZelObjTypedNames typed;
  int32_t ids[3];
  ZelObjNamePair extra;
  ZelObjEntry** entries;
  ZelObjFile** files;
  Zel_object_value** values;
  ZelObjectList** lists;
};
int xdr_ZelObjectDescriptor(XDR* xdrs, ZelObjectDescriptor* descriptor);
