// Composite records of the API shared by several functions: simplified
// representations, component display data, printing options, mesh export
// and named geometry items. Counts that index the records' fixed tables of
// 25 entries are refused above 25 (or below 0) in both directions.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_geometry.h"
#include "zelmarshal/zel_xdr_print.h"
#include "zelmarshal/zel_xdr_records.h"

/// n (at most 25) identifiers, then an int.
struct ZelIdPath {
  int32_t count;
  int32_t ids[ZEL_ASM_PATH_IDS];
  int32_t value;
};
int xdr_ZelIdPath(XDR* xdrs, ZelIdPath* path);

/// An enum, n (at most 25) identifiers and a model item.
struct ZelSubstitution {
  int32_t type;
  int32_t count;
  int32_t ids[ZEL_ASM_PATH_IDS];
  ZelModelitem item;
};
int xdr_ZelSubstitution(XDR* xdrs, ZelSubstitution* substitution);

/// What a simplified representation does with an item: the type, then
/// 120 bytes whose meaning the type gives (type 4: a ZelSubstitution).
struct ZelSimprepAction {
  int32_t type;
  unsigned char data[120];
};
/// An item: a component by the path_size ids of its path (at most 25; -1:
/// the item names a feature by its id instead), and its action. It travels
/// as xdr_ZelIdPath (the count, the ids, the id), then the action's type and,
/// for type 4, the substitution its data holds. The local functions
/// (zelapi/zel_local.h) build, find and walk the same record.
struct ZelSimprepItem {
  int32_t path_size;
  int32_t path[ZEL_ASM_PATH_IDS];
  int32_t id;
  ZelSimprepAction action;
};
static_assert(sizeof(ZelSubstitution) == sizeof(ZelSimprepAction::data));
/// A simplified representation's data: its name, two settings and its items
/// (an extensible array whose header count travels first; decoding without
/// items gives an empty array).
struct ZelSimprepdata {
  char16_t name[ZEL_NAME_CHARS];
  int32_t flag_a;
  int32_t flag_b;
  ZelSimprepItem* items;
};
int xdr_ZelSimprepData(XDR* xdrs, ZelSimprepdata* data);

/// n (at most 25), all 25 identifiers, an int.
struct ZelMemberPath {
  int32_t count;
  int32_t ids[ZEL_ASM_PATH_IDS];
  int32_t value;
};
int xdr_ZelMemberPath(XDR* xdrs, ZelMemberPath* path);
struct ZelCompdispTarget {
  int32_t type;
  int32_t style;
  int32_t count;
  int32_t ids[ZEL_ASM_PATH_IDS];
  ZelModelitem item;
};
int xdr_ZelCompdispTarget(XDR* xdrs, ZelCompdispTarget* target);
struct ZelCompdispItem {
  ZelMemberPath path;
  ZelCompdispTarget target;
};
int xdr_ZelCompdispItem(XDR* xdrs, ZelCompdispItem* item);
/// A name, two enums and the items (an extensible array).
struct ZelCompdispData {
  char16_t name[ZEL_PATH_CHARS];
  int32_t type;
  int32_t state;
  ZelCompdispItem* items;
};
int xdr_ZelCompdispData(XDR* xdrs, ZelCompdispData* data);

/// Model printing options: with the flag 0 newer releases send no text
/// (and decoding clears it); older ones send it with lenient strings.
struct ZelPrintMdlOptions {
  uint32_t model;
  int32_t value;
  int32_t options[5];
  int32_t use_text;
  char16_t text[ZEL_PATH_CHARS];
  int32_t quality;
  int32_t size[2];
};
int xdr_ZelPrintMdlOptions(XDR* xdrs, ZelPrintMdlOptions* options);

/// A mesh item: its id and, unless the id is -1, a component path.
struct ZelMeshRef {
  int32_t id;
  ZelAsmcomppath path;
};
int xdr_ZelMeshRef(XDR* xdrs, ZelMeshRef* ref);
/// The options of a mesh export: two counted lists (the count, then, above
/// 0, the items counted again; memory manager blocks) around a single item.
struct ZelFemmeshData {
  int32_t type;
  int32_t format;
  int32_t count;
  ZelMeshRef* items;
  int32_t options[3];
  ZelMeshRef item;
  int32_t excluded_count;
  ZelMeshRef* excluded;
};
int xdr_ZelFemmeshExport(XDR* xdrs, ZelFemmeshData* mesh);

/// An identifier, a type and a name, then by type: 62 a curve, 176 a
/// frame, 25 four points; other types nothing more.
struct ZelNamedGeomitem {
  int32_t id;
  int32_t type;
  char16_t name[ZEL_PATH_CHARS];
  union {
    ZelCurve curve;
    double points[4][3];
  } geometry;
};
int xdr_ZelNamedGeomitem(XDR* xdrs, ZelNamedGeomitem* item);

// ---- import features and interface data ------------------------------------------

/// Bits 0 to 2 of a flag word, each as a u_int of 0 or 1, lowest first;
/// decoding takes the low bit of each word and leaves the other bits.
int xdr_ZelFlags3(XDR* xdrs, uint32_t* flags);

/// An edge of interface data: its surfaces and directions, the ends of its
/// parameter curves (an extensible array of 2-by-2 blocks) and three
/// optional curves (memory manager).
struct ZelEdgeData {
  int32_t id;
  int32_t surfaces[2];
  int32_t directions[2];
  double (*uv_ends)[2][2];
  ZelCurve* curves[3];
};
int xdr_ZelEdgeData(XDR* xdrs, ZelEdgeData* edge);

/// Interface data: a type, an accuracy and an outline box, then huge
/// arrays (the address of each page list travels as its count and items)
/// of surfaces, surface pointer arrays, edges and named geometry items.
struct ZelIntfData {
  int32_t type;
  double accuracy;
  double outline[3][2];
  void* surfaces;  // ZelSurfaceData
  void* quilts;    // ZelSurfacePtrArray
  void* edges;     // ZelEdgeData
  void* items;     // ZelNamedGeomitem
};
int xdr_ZelIntfData(XDR* xdrs, ZelIntfData* data);

/// The source of an import feature: types 1 and -1 optional interface data,
/// every other type a file name (an allocated wide string).
struct ZelImportSource {
  int32_t type;
  ZelIntfData* data;
  char16_t* file;
};
int xdr_ZelImportSource(XDR* xdrs, ZelImportSource* source);

/// Type 0 the three flag bits, 1 a new source; other types nothing more.
struct ZelImportRedefine {
  int32_t type;
  uint32_t flags;
  ZelImportSource source;
};
int xdr_ZelImportRedefine(XDR* xdrs, ZelImportRedefine* redefine);

/// A surface with its edges (an extensible array), as newer releases send
/// the surfaces of an analysis item.
struct ZelSurfaceEdges {
  ZelSurfaceData* surface;
  ZelEdgeData* edges;
};
/// An analysis geometry item: a name, a kind and the type that chooses the
/// elements of its item array (an extensible array, or null): optional
/// surfaces for 5 and 176 (ZelSurfaceData* before release 252001271,
/// ZelSurfaceEdges* from it), optional curves for 21, 62, 66 and 180, four
/// points for 25 and optional surface pointer arrays for 57. A set array
/// travels after a presence word of 1; another type passes without it.
struct ZelAnalysisGeomitem {
  char16_t name[ZEL_PATH_CHARS];
  int32_t kind;
  int32_t type;
  void* items;
};
int xdr_ZelAnalysisGeomitem(XDR* xdrs, ZelAnalysisGeomitem* item);

/// The data of an import feature: a type, a name, a handle and the flags.
struct ZelImportfeatData {
  int32_t type;
  char16_t name[ZEL_PATH_CHARS];
  uint32_t owner;
  uint32_t flags;
};
int xdr_ZelImportfeatData(XDR* xdrs, ZelImportfeatData* data);

/// Bits 0 to 2 of the flag word, then two enums.
struct ZelIntfFlags {
  uint32_t flags;
  int32_t first;
  int32_t second;
};
int xdr_ZelIntfFlags(XDR* xdrs, ZelIntfFlags* flags);

struct ZelIntfCounts {
  int32_t counts[4];
  double first;
  double second;
  int32_t last;
};
int xdr_ZelIntfCounts(XDR* xdrs, ZelIntfCounts* counts);

/// Bit 0 of the first word, bits 0 to 3 of the second, bits 0 and 1 of the
/// third, three enums and bit 0 of the seventh word.
struct ZelImportCreateOpts {
  uint32_t words[3];
  int32_t enums[3];
  uint32_t last;
};
int xdr_ZelImportCreateOpts(XDR* xdrs, ZelImportCreateOpts* options);

// ---- records of single API areas ---------------------------------------------------
// Fixed fields only: "text" members are path-sized wide buffers sent as
// xdr_wchar_str_new unless said otherwise.

struct ZelWeldInfo {
  double ends[2];
  double values[6];
};
int xdr_ZelWeldInfo(XDR* xdrs, ZelWeldInfo* weld);
struct ZelWeldIntermittence {
  int32_t type;
  int32_t mode;
  double length;
  double pitch;
  int32_t count;
};
int xdr_ZelWeldIntermittence(XDR* xdrs, ZelWeldIntermittence* weld);
struct ZelWeldFillet {
  int32_t type;
  int32_t side;
  double size;
};
int xdr_ZelWeldFillet(XDR* xdrs, ZelWeldFillet* weld);
struct ZelWeldGroove {
  int32_t type;
  double values[4];
};
int xdr_ZelWeldGroove(XDR* xdrs, ZelWeldGroove* weld);
/// Plugs and slots: an enum and a double.
struct ZelWeldHole {
  int32_t type;
  double size;
};
int xdr_ZelWeldPlug(XDR* xdrs, ZelWeldHole* weld);
int xdr_ZelWeldSlot(XDR* xdrs, ZelWeldHole* weld);
struct ZelWeldSpot {
  int32_t type;
  int32_t count;
  double diameter;
  double pitch;
};
int xdr_ZelWeldSpot(XDR* xdrs, ZelWeldSpot* weld);

/// int, enum, int.
int xdr_ZelElemNumberSpec(XDR* xdrs, int32_t* values);
/// Two enums: cross-section types and relation argument types.
int xdr_ZelXsecType(XDR* xdrs, int32_t* values);
int xdr_ZelRelationArgTypes(XDR* xdrs, int32_t* values);
struct ZelXsecGeometry {
  int32_t first;
  int32_t second;
  uint32_t geometry;
};
int xdr_ZelXsecGeometry(XDR* xdrs, ZelXsecGeometry* geometry);
struct ZelXsecMassProps {
  double values[4];
  double center[3];
  double inertia[3][9];
  double moments[3];
  double axes[9];
};
int xdr_ZelXsecMassProps(XDR* xdrs, ZelXsecMassProps* mass);
/// Six enums.
int xdr_ZelViewDisplay(XDR* xdrs, int32_t* values);
/// Three enums.
int xdr_ZelDimAttachOpts(XDR* xdrs, int32_t* values);
struct ZelOrdinateRef {
  int32_t type;
  int32_t id;
  int32_t attach[3];
  int32_t side;
};
int xdr_ZelOrdinateRef(XDR* xdrs, ZelOrdinateRef* ref);

struct ZelPrintSize {
  int32_t type;
  double width;
  double height;
};
int xdr_ZelPrintSize(XDR* xdrs, ZelPrintSize* size);
struct ZelPrintPlacement {
  double scale;
  double offset[2];
  int32_t modes[3];
  double clip[4];
  int32_t rotation;
  double margin;
};
int xdr_ZelPrintPlacement(XDR* xdrs, ZelPrintPlacement* placement);
/// The printer: its narrow name, wide texts sent as xdr_ZelPath; the
/// thirteenth field is cleared after marshalling for releases up to
/// 292008240, which do not know it.
struct ZelPrinterOptions {
  char printer[32];
  int32_t modes[2];
  char16_t command[ZEL_PATH_CHARS];
  int32_t flags[2];
  char16_t file[ZEL_PATH_CHARS];
  char16_t spool[ZEL_PATH_CHARS];
  ZelPrintSize size;
  int32_t copies;
  int32_t options[2];
  int32_t newer;
  double pen_speed;
  int32_t quality;
};
int xdr_ZelPrinterOptions(XDR* xdrs, ZelPrinterOptions* options);

/// Texts sent as xdr_ZelPath.
struct ZelCustomUnit {
  char16_t name[ZEL_PATH_CHARS];
  int32_t type;
  double factors[2];
  char16_t expression[ZEL_PATH_CHARS];
};
int xdr_ZelCustomUnit(XDR* xdrs, ZelCustomUnit* unit);
struct ZelDimDispdata {
  int32_t type;
  double first[27];
  double second[27];
  double values[4];
};
int xdr_ZelDimDispdata(XDR* xdrs, ZelDimDispdata* data);

/// A text and a parameter value (hull class codes, worksheet parameters
/// with a second text, parameter ranges with an enum instead of the text).
struct ZelHullClasscode {
  char16_t name[ZEL_PATH_CHARS];
  ZelParamvalue value;
};
int xdr_ZelHullClasscode(XDR* xdrs, ZelHullClasscode* code);
struct ZelParamRange {
  int32_t type;
  ZelParamvalue value;
};
int xdr_ZelParamRange(XDR* xdrs, ZelParamRange* range);
struct ZelCalvoidParam {
  char16_t name[ZEL_PATH_CHARS];
  ZelParamvalue value;
  char16_t unit[ZEL_PATH_CHARS];
};
int xdr_ZelCalvoidParam(XDR* xdrs, ZelCalvoidParam* param);
struct ZelCalvoidResult {
  char16_t name[ZEL_PATH_CHARS];
  int32_t status;
  char16_t message[ZEL_PATH_CHARS];
};
int xdr_ZelCalvoidResult(XDR* xdrs, ZelCalvoidResult* result);
struct ZelHullVertex {
  double point[3];
  int32_t type;
};
int xdr_ZelHullVertex(XDR* xdrs, ZelHullVertex* vertex);
struct ZelTaskArg {
  char16_t name[ZEL_PATH_CHARS];
  ZelValueData value;
};
int xdr_ZelTaskArg(XDR* xdrs, ZelTaskArg* arg);

struct ZelRmdtCavityLayout {
  int32_t count;
  int32_t type;
  int32_t values[4];
  double sizes[7];
};
int xdr_ZelRmdtCavityLayout(XDR* xdrs, ZelRmdtCavityLayout* layout);
struct ZelRmdtWorkpiece {
  int32_t type;
  int32_t mode;
  double first[3];
  double second[3];
  double offsets[3];
  double corners[2][3];
  int32_t flag;
};
int xdr_ZelRmdtWorkpiece(XDR* xdrs, ZelRmdtWorkpiece* workpiece);

/// Beam section sizes: two doubles (diamond, ellipse, hollow circle and
/// rectangle sections; circles and squares have one double, like
/// xdr_ZelDouble1); four doubles; three doubles and a pair; four doubles
/// and a pair.
int xdr_ZelStrnSection2(XDR* xdrs, double* values);
int xdr_ZelStrnSection4(XDR* xdrs, double* values);
int xdr_ZelStrnSection3v(XDR* xdrs, double* values);
int xdr_ZelStrnSection4v(XDR* xdrs, double* values);

/// A toolkit rectangle as the API passes it by value (xdr_ZelTKUIRect
/// marshals its four words).
struct ZelTKUIRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
/// Rectangles of four ints; arcs of a rectangle and two int pairs.
int xdr_ZelUIRect(XDR* xdrs, int32_t* rect);
int xdr_ZelTKUIRect(XDR* xdrs, int32_t* rect);
int xdr_ZelUIArcSpec(XDR* xdrs, int32_t* arc);
int xdr_ZelTKUIArcSpec(XDR* xdrs, int32_t* arc);
/// Four ints, six enums, four ints.
int xdr_ZelUIGridOpts(XDR* xdrs, int32_t* options);
/// Four ints: shell counts.
int xdr_ZelShellCounts(XDR* xdrs, int32_t* counts);
struct ZelTKUICell {
  int32_t row;
  ZelTKUIValue value;
  int32_t column;
};
int xdr_ZelTKUICell(XDR* xdrs, ZelTKUICell* cell);

/// A text and a handle (driving functions).
struct ZelTextHandle {
  char16_t name[ZEL_PATH_CHARS];
  uint32_t handle;
};
int xdr_ZelDrivingFunction(XDR* xdrs, ZelTextHandle* function);
/// An int (an enum for family table items), a text and a handle.
struct ZelIntTextHandle {
  int32_t value;
  char16_t name[ZEL_PATH_CHARS];
  uint32_t handle;
};
int xdr_ZelSubharness(XDR* xdrs, ZelIntTextHandle* subharness);
int xdr_ZelFamtableMdlitem(XDR* xdrs, ZelIntTextHandle* item);
struct ZelMdlnamePair {
  char16_t first[ZEL_PATH_CHARS];
  char16_t second[ZEL_PATH_CHARS];
};
int xdr_ZelMdlnamePair(XDR* xdrs, ZelMdlnamePair* pair);
struct ZelExtHighlight {
  int32_t values[3];
  uint32_t handle;
};
int xdr_ZelExtHighlight(XDR* xdrs, ZelExtHighlight* highlight);
struct ZelShellSurface {
  int32_t shell;
  uint32_t surface;
};
int xdr_ZelShellSurface(XDR* xdrs, ZelShellSurface* surface);
struct ZelXhatchSpacing {
  int32_t index;
  double spacing;
  double angle;
};
int xdr_ZelXhatchSpacing(XDR* xdrs, ZelXhatchSpacing* spacing);
/// A segment of an offset cross section: its kind, then two points of two doubles.
struct ZelOffsetXsecSegment {
  int32_t type;
  double start[2];
  double end[2];
};
static_assert(sizeof(ZelOffsetXsecSegment) == 40, "the API's segment record");
int xdr_ZelOffsetXsecSegment(XDR* xdrs, ZelOffsetXsecSegment* segment);
/// Three handles.
int xdr_ZelInterference(XDR* xdrs, uint32_t* handle_list);
struct ZelBendSurfInfo {
  int32_t type;
  uint32_t surface;
  double radius;
  char16_t first[ZEL_PATH_CHARS];
  char16_t second[ZEL_PATH_CHARS];
  double angle;
  ZelModelitem item;
  int32_t side;
};
int xdr_ZelBendSurfInfo(XDR* xdrs, ZelBendSurfInfo* info);
/// The API's assembly item: item, a name of 32 characters, the path.
struct ZelAsmitem {
  ZelModelitem item;
  char16_t name[ZEL_NAME_CHARS];
  ZelAsmcomppath path;
};
static_assert(sizeof(ZelAsmitem) == 184);
int xdr_ZelAsmitem(XDR* xdrs, ZelAsmitem* item);
/// An enum, a text, two ints and an allocated wide string.
struct ZelElemtreeXml {
  int32_t type;
  char16_t name[ZEL_PATH_CHARS];
  int32_t values[2];
  char16_t* xml;
};
int xdr_ZelElemtreeXml(XDR* xdrs, ZelElemtreeXml* tree);
/// Four texts of names after the colour values.
struct ZelAppearance {
  double values[5];
  double color[3];
  double highlight[3];
  double reflection;
  char16_t names[4][ZEL_PATH_CHARS];
};
int xdr_ZelAppearance(XDR* xdrs, ZelAppearance* appearance);
struct ZelTexturePlacement {
  int32_t types[2];
  double matrix[12];
  double values[7];
  int32_t modes[2];
};
int xdr_ZelTexturePlacement(XDR* xdrs, ZelTexturePlacement* placement);
/// A name of 32 units in the old per-character form, two enums, three
/// 3-vectors, a double and an enum.
struct ZelLightSource {
  char16_t name[32];
  int32_t type;
  int32_t state;
  double vectors[3][3];
  double spread;
  int32_t shadows;
};
int xdr_ZelLightSource(XDR* xdrs, ZelLightSource* light);
/// Two ints, two texts of 81 units in the old per-character form, four ints.
struct ZelVktLayer {
  int32_t values[2];
  char16_t name[81];
  char16_t description[81];
  int32_t flags[4];
};
int xdr_ZelVktLayer(XDR* xdrs, ZelVktLayer* layer);
/// A name and 13 callback handles.
struct ZelAnalysisTypeDef {
  char16_t name[ZEL_PATH_CHARS];
  uint32_t callbacks[13];
};
int xdr_ZelAnalysisTypeDef(XDR* xdrs, ZelAnalysisTypeDef* def);
/// An int and eight callback handles.
struct ZelExtobjCallbacks {
  int32_t type;
  uint32_t callbacks[8];
};
int xdr_ZelExtobjCallbacks(XDR* xdrs, ZelExtobjCallbacks* callbacks);
/// A name and a value: a u_int for the releases that know it (decoding
/// clears the word after it), an int for the others.
struct ZelSysAttribute {
  char16_t name[ZEL_PATH_CHARS];
  uint32_t value;
  uint32_t high;
};
int xdr_ZelSysAttribute(XDR* xdrs, ZelSysAttribute* attribute);
/// An enum that only releases from 209820 (and the 19 series from 199821) know.
int xdr_ZelSectionReplaceStatus(XDR* xdrs, int32_t* status);

// ---- records with lists -------------------------------------------------------------
// A list is an extensible array whose header count travels (-1 for none);
// where a count field of the record names the count, the list must hold
// that many elements (sending) and arrives with exactly that many
// (receiving). Huge lists are huge arrays (the page list's address).

/// The object information of a backup.
int xdr_ZelBackupTarget(XDR* xdrs, Zel_object_info* target);

/// Three names, two ints and `size` bytes (memory manager) counted again.
struct ZelVrmlObject {
  char16_t names[3][ZEL_NAME_CHARS];
  int32_t values[2];
  uint32_t size;
  unsigned char* bytes;
};
int xdr_ZelVrmlObject(XDR* xdrs, ZelVrmlObject* object);

/// Rows of a peck table: two doubles and two lists of `count` doubles.
struct ZelPeckRow {
  double depth;
  double feed;
  int32_t count;
  double* first;
  double* second;
};
struct ZelPecktable {
  int32_t count;
  ZelPeckRow* rows;
};
int xdr_ZelPecktable(XDR* xdrs, ZelPecktable* table);

struct ZelLinestyleData {
  char16_t names[4][ZEL_NAME_CHARS];
  double length;
  int32_t count;
  double* pattern;
  char16_t tail[2][ZEL_NAME_CHARS];
};
int xdr_ZelLinestyleData(XDR* xdrs, ZelLinestyleData* data);

/// External references: `count` handles, a memory manager block for the
/// releases that count them as a u_int, an extensible array for the others.
struct ZelExtRefInfo {
  int32_t type;
  int32_t count;
  uint32_t* handles;
};
int xdr_ZelExtRefInfo(XDR* xdrs, ZelExtRefInfo* info);

/// A part's facets: `count` vertices and normals, `facet_count` triples.
struct ZelTessellation {
  uint32_t owner;
  int32_t count;
  double (*vertices)[3];
  double (*normals)[3];
  int32_t facet_count;
  int32_t (*facets)[3];
};
int xdr_ZelTessellation(XDR* xdrs, ZelTessellation* tessellation);

/// Narrow buffers of 260 bytes (xdr_char_str_transcode).
struct ZelTextureProperties {
  char file[260];
  double first;
  char bump[260];
  char decal[260];
  double second;
  int32_t type;
  double matrix[12];
  int32_t flag;
  float values[5];
};
int xdr_ZelTextureProperties(XDR* xdrs, ZelTextureProperties* properties);
struct ZelTextureFiles {
  char files[3][260];
};
int xdr_ZelTextureFiles(XDR* xdrs, ZelTextureFiles* files);
/// A list of texture placements.
int xdr_ZelTexturePlacementList(XDR* xdrs, ZelTexturePlacement** placements);

struct ZelXsecCompGeom {
  int32_t* ids;
  int32_t value;
  uint32_t geometry;
};
int xdr_ZelXsecCompGeom(XDR* xdrs, ZelXsecCompGeom* geometry);
int xdr_ZelXsecCompGeomList(XDR* xdrs, ZelXsecCompGeom** list);

struct ZelSnapshotConstraint {
  int32_t type;
  uint32_t* refs;
  double value;
  int32_t modes[2];
};
int xdr_ZelSnapshotConstraint(XDR* xdrs, ZelSnapshotConstraint* constraint);
/// A list of points.
int xdr_ZelTextOutline(XDR* xdrs, double (**points)[3]);

/// Zone sections: two ints and a list of ints (and, with a flip, an int).
struct ZelZoneSection {
  int32_t values[2];
  int32_t* ids;
  int32_t flip;
};
int xdr_ZelZoneSection(XDR* xdrs, ZelZoneSection* section);
int xdr_ZelZoneSectionFlip(XDR* xdrs, ZelZoneSection* section);

/// A name of 32 units in the old per-character form among the vectors.
struct ZelPipelineObject {
  int32_t type;
  double vectors[5][3];
  char16_t name[32];
  int32_t values[2];
  ZelParameter* parameters;
};
int xdr_ZelPipelineObject(XDR* xdrs, ZelPipelineObject* object);

struct ZelXsecExclude {
  uint32_t xsec;
  int32_t* ids;
};
int xdr_ZelXsecExclude(XDR* xdrs, ZelXsecExclude* exclude);

struct ZelXhatchLine {
  int32_t index;
  double angle;
  double spacing;
  int32_t font;
  ZelColor color;
};
struct ZelXhatchStyle {
  int32_t type;
  ZelXhatchLine* lines;
};
int xdr_ZelXhatchStyle(XDR* xdrs, ZelXhatchStyle* style);
struct ZelXhatchCompArray {
  int32_t index;
  int32_t* ids;
  int32_t value;
  uint32_t xsec;
};
int xdr_ZelXhatchCompArray(XDR* xdrs, ZelXhatchCompArray* array);

/// Worksheet parameters: two lists and an enum, for inputs and results;
/// the data set holds both sets.
struct ZelCalvoidInputSet {
  ZelCalvoidParam* first;
  ZelCalvoidParam* second;
  int32_t status;
};
int xdr_ZelCalvoidInputSet(XDR* xdrs, ZelCalvoidInputSet* set);
struct ZelCalvoidResultSet {
  ZelCalvoidResult* first;
  ZelCalvoidResult* second;
  int32_t status;
};
int xdr_ZelCalvoidResultSet(XDR* xdrs, ZelCalvoidResultSet* set);
struct ZelCalvoidDataSet {
  ZelCalvoidInputSet inputs;
  ZelCalvoidResultSet results;
};
int xdr_ZelCalvoidDataSet(XDR* xdrs, ZelCalvoidDataSet* set);

/// A name, a type, a description and, after a presence word of 1, a list
/// of values.
struct ZelAnalysisParam {
  char16_t name[ZEL_PATH_CHARS];
  int32_t type;
  char16_t description[ZEL_PATH_CHARS];
  ZelParamvalue* values;
};
int xdr_ZelAnalysisParam(XDR* xdrs, ZelAnalysisParam* param);

/// Two points.
int xdr_ZelPoints2(XDR* xdrs, double (*points)[3]);
struct ZelExplodeDir {
  int32_t type;
  double points[2][3];
  double distance;
};
int xdr_ZelExplodeDir(XDR* xdrs, ZelExplodeDir* dir);
struct ZelExplodeMove {
  ZelAsmcomppath* paths;
  ZelExplodeDir dir;
};
int xdr_ZelExplodeMove(XDR* xdrs, ZelExplodeMove* move);
// The explode states' calls hold the same 72-byte move (its data, 64 bytes,
// at offset 8) and send its paths as a tagged array: none travels as count 0.
static_assert(sizeof(ZelExplodeDir) == 64 && sizeof(ZelExplodeMove) == 72);
int xdr_ZelExpldMoveData(XDR* xdrs, ZelExplodeDir* data);
int xdr_ZelExpldMove(XDR* xdrs, ZelExplodeMove* move);

// Import extensions.
/// Of each element only its id travels.
struct ZelImportLayerItem {
  int32_t id;
  int32_t local;
};
struct ZelImportLayer {
  char16_t name[ZEL_PATH_CHARS];
  int32_t id;
  ZelImportLayerItem* items;
  int32_t state;
};
int xdr_ZelImportLayer(XDR* xdrs, ZelImportLayer* layer);
struct ZelImportView {
  double origin[3];
  double values[5];
  double target[3];
  double scale;
  char16_t names[3][2][ZEL_PATH_CHARS];
};
int xdr_ZelImportView(XDR* xdrs, ZelImportView* view);
/// The value text lives in a buffer of 260 characters the record points to.
struct ZelImportAttr {
  char16_t name[ZEL_PATH_CHARS];
  int32_t first[2];
  double number;
  char16_t unit[ZEL_PATH_CHARS];
  int32_t second[2];
  char16_t* text;
  int32_t last;
};
int xdr_ZelImportAttr(XDR* xdrs, ZelImportAttr* attr);
struct ZelImportNote {
  double height;
  char16_t text[ZEL_PATH_CHARS];
  int32_t id;
};
int xdr_ZelImportNote(XDR* xdrs, ZelImportNote* note);
struct ZelImportCurveSet {
  int32_t id;
  int32_t (*first)[2];
  int32_t (*second)[2];
  double start[3];
  double end[3];
};
int xdr_ZelImportCurveSet(XDR* xdrs, ZelImportCurveSet* set);
struct ZelImportName {
  char16_t name[ZEL_PATH_CHARS];
  int32_t values[2];
};
int xdr_ZelImportName(XDR* xdrs, ZelImportName* name);
/// A list of ints and a list of lists of ints.
struct ZelIdLists {
  int32_t* ids;
  int32_t** lists;
};
int xdr_ZelIdLists(XDR* xdrs, ZelIdLists* lists);
struct ZelMeshNode {
  double point[3];
  int32_t id;
};
struct ZelMeshUv {
  double point[3];
  double uv[2];
};
struct ZelMeshFacet {
  int32_t nodes[3][3];
  double normal[3];
};
/// Huge lists of nodes, parameter points and facets.
struct ZelImportMesh {
  int32_t id;
  void* nodes;
  void* uvs;
  void* facets;
};
int xdr_ZelImportMesh(XDR* xdrs, ZelImportMesh* mesh);
/// Int triples of each element travel; the rest stays local.
struct ZelImportTriple {
  int32_t values[3];
  int32_t local;
};
struct ZelImportExtend {
  ZelImportLayer* layers;
  ZelImportView* views;
  ZelImportTriple* triples;
  void* attrs;  // ZelImportAttr
  ZelImportNote* notes;
  void* curve_sets;  // ZelImportCurveSet
  ZelImportName* names;
  ZelIdLists* id_lists;
  void* meshes;  // ZelImportMesh
};
int xdr_ZelImportExtend(XDR* xdrs, ZelImportExtend* extend);
