// The API's shared records: the small records that many functions' argument
// and result records are built from, each with its one marshalling routine
// (stream, pointer to the record) -> 1, or 0 after xdr_zeldev_fail.
//
// "Wide text" fields are path-sized in-place buffers (260 characters) sent
// as xdr_ZelPath or xdr_wchar_str_new; names are 32-character buffers sent
// through xdr_wchar_buf. Narrow fixed names (xdr_ZelAppName and its kin)
// follow the narrow-buffer layout of the release and the transcode switch.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"

constexpr int ZEL_NAME_CHARS = 32;
constexpr int ZEL_LINE_CHARS = 81;
constexpr int ZEL_PATH_CHARS = 260;
constexpr int ZEL_ASM_PATH_IDS = 25;

/// Three doubles.
int xdr_ZelPoint(XDR* xdrs, double* point);
/// Four points (the geometry item of type 25), 12 doubles.
int xdr_ZelPointSet4(XDR* xdrs, double (*points)[3]);
/// A feature's zone, 96 bytes: four points of three doubles.
int xdr_ZelPoint3dQuad(XDR* xdrs, double (*points)[3]);
/// Wide buffers of 40 and 256 characters (xdr_wchar_buf).
int xdr_ZelText40(XDR* xdrs, char16_t* text);
int xdr_ZelText256(XDR* xdrs, char16_t* text);
/// 81 narrow characters as 81 XDR chars, whatever the release.
int xdr_ZelCharLine81(XDR* xdrs, char* line);
/// Two handles.
int xdr_ZelHandlePair(XDR* xdrs, uint32_t* pair);
/// The model item as a whole argument record.
int xdr_ZelModelitemArg(XDR* xdrs, ZelModelitem* item);
/// A path-sized wide text sent through xdr_wchar_str_new.
int xdr_ZelWideTextArg(XDR* xdrs, char16_t* text);

struct ZelTypedInt {
  int32_t type;
  int32_t value;
};
int xdr_ZelTypedInt(XDR* xdrs, ZelTypedInt* record);
int xdr_ZelTypedInt2(XDR* xdrs, ZelTypedInt* record);
int xdr_ZelTypedInt3(XDR* xdrs, ZelTypedInt* record);

/// The handle comes first in memory; the enum travels first.
struct ZelTypedHandle {
  uint32_t handle;
  int32_t type;
};
int xdr_ZelTypedHandle(XDR* xdrs, ZelTypedHandle* record);

/// Two allocated wide strings (memory manager blocks once decoded).
struct ZelStringPair {
  char16_t* first;
  char16_t* second;
};
int xdr_ZelStringPair(XDR* xdrs, ZelStringPair* record);
struct ZelStringPairInt {
  char16_t* first;
  char16_t* second;
  int32_t value;
};
int xdr_ZelStringPairInt(XDR* xdrs, ZelStringPairInt* record);

/// An enum and an unsigned word (u_long travels as 4 bytes).
struct ZelEnumUlong {
  int32_t type;
  uint32_t value;
};
int xdr_ZelEnumUlong(XDR* xdrs, ZelEnumUlong* record);

/// A tool: its name (xdr_ZelPathArg on a line of 81 characters, as in the
/// API's own record) and owner.
struct ZelTool {
  char16_t name[ZEL_LINE_CHARS];
  uint32_t owner;
};
int xdr_ZelTool(XDR* xdrs, ZelTool* tool);

/// An assembly component path: all 25 identifiers travel whatever the length.
struct ZelAsmcomppath {
  uint32_t owner;
  int32_t table_num;
  int32_t comp_id_table[ZEL_ASM_PATH_IDS];
};
int xdr_ZelAsmcomppath(XDR* xdrs, ZelAsmcomppath* path);

struct ZelExtobjClass {
  char16_t name[ZEL_NAME_CHARS];
  int32_t type;
};
int xdr_ZelExtobjClass(XDR* xdrs, ZelExtobjClass* record);

struct ZelExtdataClass {
  uint32_t owner;
  char16_t name[ZEL_NAME_CHARS];
};
int xdr_ZelExtdataClass(XDR* xdrs, ZelExtdataClass* record);

/// An extension data slot: its class (optional; decoding allocates it from
/// the memory manager, the free direction releases it), name and id.
struct ZelExtdataSlot {
  ZelExtdataClass* owner_class;
  char16_t name[ZEL_NAME_CHARS];
  int32_t id;
};
int xdr_ZelExtdataSlot(XDR* xdrs, ZelExtdataSlot* slot);

struct ZelFeatureError {
  int32_t id;
  int32_t type;
  int32_t level;
};
/// The count, then (when above 0) the items as an extensible array counted
/// again. Decoding makes the array; a second count that differs from the
/// first fails the record.
struct ZelFeatureErrors {
  int32_t count;
  ZelFeatureError* items;
};
int xdr_ZelFeatureErrors(XDR* xdrs, ZelFeatureErrors* errors);

struct ZelFaminstance {
  char16_t name[ZEL_NAME_CHARS];
  ZelModelitem owner;
};
int xdr_ZelFaminstance(XDR* xdrs, ZelFaminstance* instance);

struct ZelLayer {
  uint32_t owner;
  char16_t name[ZEL_NAME_CHARS];
};
int xdr_ZelLayer(XDR* xdrs, ZelLayer* layer);

struct ZelFamtableItem {
  int32_t type;
  char16_t name[40];
  uint32_t owner;
};
int xdr_ZelFamtableItem(XDR* xdrs, ZelFamtableItem* item);

/// A named object of an owner: materials, spools and line styles send the
/// name as xdr_ZelPath, cross-sections as xdr_wchar_str_new; the name lies
/// in a buffer of 32 characters, as in the API's own records, so that a
/// stub copies the record whole.
struct ZelNamedOwner {
  char16_t name[ZEL_NAME_CHARS];
  uint32_t owner;
};
int xdr_ZelMaterial(XDR* xdrs, ZelNamedOwner* record);
int xdr_ZelSpool(XDR* xdrs, ZelNamedOwner* record);
int xdr_ZelLnstk(XDR* xdrs, ZelNamedOwner* record);
int xdr_ZelXsec(XDR* xdrs, ZelNamedOwner* record);

/// An owner and a name sent as xdr_wchar_str_new (units, unit systems).
struct ZelOwnerName {
  uint32_t owner;
  char16_t name[ZEL_PATH_CHARS];
};
int xdr_ZelUnit(XDR* xdrs, ZelOwnerName* record);
int xdr_ZelUnitsystem(XDR* xdrs, ZelOwnerName* record);

struct ZelPattern {
  int32_t type;
  uint32_t first;
  uint32_t second;
};
int xdr_ZelPattern(XDR* xdrs, ZelPattern* pattern);
int xdr_ZelPatternLeader(XDR* xdrs, ZelPattern* pattern);

/// The API's node: its name travels in path form but is held in 32 units.
struct ZelDgmNode {
  ZelModelitem item;
  char16_t text[32];
};
int xdr_ZelDgmNode(XDR* xdrs, ZelDgmNode* node);

struct ZelDtlsymgroup {
  ZelModelitem item;
  int32_t id;
};
int xdr_ZelDtlsymgroup(XDR* xdrs, ZelDtlsymgroup* group);

/// Colour components, pairs of doubles and pairs of ints.
int xdr_ZelRGB(XDR* xdrs, double* rgb);
int xdr_ZelParamPair(XDR* xdrs, double* pair);
int xdr_ZelIntPair(XDR* xdrs, int32_t* pair);

/// Narrow fixed names of 32, 32 and 81 bytes: from release 282006341 as
/// xdr_char_buf; older releases get n XDR chars, converted to and from the
/// legacy code page when the peer transcodes (a lossy conversion fails).
int xdr_ZelAppName(XDR* xdrs, char* name);
int xdr_ZelText32(XDR* xdrs, char* text);
int xdr_ZelLine81(XDR* xdrs, char* line);

struct ZelFeatref {
  ZelModelitem item;
  char text[81];
  int32_t id;
};
int xdr_ZelFeatref(XDR* xdrs, ZelFeatref* ref);

/// Path texts in three modes: -1 an in-place buffer of which at most 259
/// characters travel (the buffer is left as it was), 0 an in-place buffer
/// sent whole, 1 a pointer to an allocated wide string. Other modes fail.
int xdr_ZelVarPathText(XDR* xdrs, void* text, int mode);
int xdr_ZelPathTrunc(XDR* xdrs, char16_t* path);
int xdr_ZelPathWhole(XDR* xdrs, char16_t* path);
int xdr_ZelPathAlloc(XDR* xdrs, char16_t** path);

// ---- shared unions ------------------------------------------------------------
// The type travels first, then the arm it selects. An unknown type either
// passes without an arm (reported on the message output: always, or only
// in the regression run modes) or fails the record.

/// 50 double, 51 wide text, 52 int, 53 short, 54 int; other types are
/// reported always and travel alone.
struct ZelParamvalue {
  int32_t type;
  union {
    double d_val;
    char16_t s_val[ZEL_PATH_CHARS];
    int32_t i_val;
    int16_t short_val;
  } value;
};
int xdr_ZelParamvalue(XDR* xdrs, ZelParamvalue* value);

/// 0 a handle, 1 a model item; other types pass alone.
struct ZelParamowner {
  int32_t type;
  union {
    uint32_t handle;
    ZelModelitem item;
  } who;
};
int xdr_ZelParamowner(XDR* xdrs, ZelParamowner* owner);

struct ZelParameter {
  int32_t type;
  char16_t name[ZEL_NAME_CHARS];
  ZelParamowner owner;
};
int xdr_ZelParameter(XDR* xdrs, ZelParameter* parameter);

/// 1 and 2 an int; other types pass alone.
struct ZelElempathItem {
  int32_t type;
  int32_t value;
};
int xdr_ZelElempathItem(XDR* xdrs, ZelElempathItem* item);

/// 0 a handle, 1 a component path; other types fail.
struct ZelLayerItemOwner {
  int32_t type;
  union {
    uint32_t handle;
    ZelAsmcomppath path;
  } who;
};
int xdr_ZelLayerItemOwner(XDR* xdrs, ZelLayerItemOwner* owner);

struct ZelLayerItem {
  int32_t type;
  int32_t id;
  ZelLayerItemOwner owner;
};
int xdr_ZelLayerItem(XDR* xdrs, ZelLayerItem* item);

/// Method 0 nothing more, 1 a colour index, 2 RGB; other methods fail.
struct ZelColor {
  int32_t method;
  union {
    int32_t index;
    double rgb[3];
  } value;
};
int xdr_ZelColor(XDR* xdrs, ZelColor* color);

/// Types 0 to 2 a handle; other types go to the crash reporter and fail.
struct ZelAnnotationReference {
  int32_t type;
  uint32_t handle;
};
int xdr_ZelAnnotationReference(XDR* xdrs, ZelAnnotationReference* reference);

/// 0 and 1 a model item, 2 a handle, 3 nothing more; other types go to the
/// crash reporter and fail.
struct ZelGtolsetdatumValue {
  int32_t type;
  union {
    ZelModelitem item;
    uint32_t handle;
  } value;
};
int xdr_ZelGtolsetdatumValue(XDR* xdrs, ZelGtolsetdatumValue* value);

/// A typed value: 1 int, 2 double, 3 and 6 a handle, 4 a narrow string
/// (memory manager, or malloc when older releases send a command string),
/// 5 a wide string, 7 a 4 x 4 matrix behind a pointer, 8 an enum; other
/// types pass alone.
struct ZelValueData {
  int32_t type;
  union {
    int32_t i_val;
    double d_val;
    uint32_t handle;
    char* text;
    char16_t* wtext;
    double (*matrix)[4];
    int32_t e_val;
  } value;
};
int xdr_ZelValueData(XDR* xdrs, ZelValueData* value);

/// A menu bar item by a typed identifier: 1 or 2 an int, 3 a double and
/// the two ints, 4 a command string, 5 a wide string; other types travel
/// alone.
struct ZelMenuItemId {
  int32_t type;
  union {
    int32_t i_val;
    double d_val;
    char* text;
    char16_t* wtext;
  } value;
  int32_t first;
  int32_t second;
};
int xdr_ZelMenuItemId(XDR* xdrs, ZelMenuItemId* id);

/// Entities of a two-dimensional section: every one starts with its type.
struct Zel2dPoint {  // 1, 6, 14 and the null entity -2
  int32_t type;
  double point[2];
};
struct Zel2dLine {  // 2, 3
  int32_t type;
  double end1[2];
  double end2[2];
};
struct Zel2dArc {  // 4
  int32_t type;
  double center[2];
  double start_angle;
  double end_angle;
  double radius;
};
struct Zel2dCircle {  // 5, 10
  int32_t type;
  double center[2];
  double radius;
};
struct Zel2dPolyline {  // 7: the count travels twice
  int32_t type;
  uint32_t count;
  double (*points)[2];
};
struct Zel2dSpline {  // 8
  int32_t type;
  int32_t kind;
  uint32_t count;
  double (*points)[2];
  double start_tangent;
  double end_tangent;
};
struct Zel2dText {  // 9
  int32_t type;
  double origin[2];
  double extent[2];
  char16_t text[256];
  char16_t font[256];
};
struct Zel2dPointInt {  // 11
  int32_t type;
  double point[2];
  int32_t value;
};
struct Zel2dEllipse {  // 12
  int32_t type;
  double center[2];
  double major;
  double minor;
};
struct Zel2dConic {  // 13
  int32_t type;
  double points[3][2];
  double parameter;
};
/// The record is a pointer to the entity; encoding takes the type from it.
/// A null entity travels as type -2 without a record for the releases that
/// know it, and fails for older ones.
struct Zel2dEntdef {
  void* entity;
};
int xdr_Zel2dEntdef(XDR* xdrs, Zel2dEntdef* def);

/// The value of an extension data slot; type and size come from the
/// enclosing record: 1 int, 2 double, 3 a wide text (character count with
/// the terminator, 0 and nothing more for none), 4 and 7 size opaque bytes.
/// Decoding allocates the value, freeing releases it; other types pass.
int xdr_ZelExtdataOpaque(XDR* xdrs, void** value, int type, int size);

/// A rule: 1 a name, 2 and 6 a model item, 3 an extensible array of texts
/// of 81 characters (its count travels first), 4 two enums, a double and
/// (newer releases) an enum, 5 a point, a double and (newer) an enum.
struct ZelRule {
  int32_t type;
  union {
    char16_t name[ZEL_NAME_CHARS];
    ZelModelitem item;
    char16_t (*texts)[ZEL_LINE_CHARS];
    struct {
      int32_t first;
      int32_t second;
      double value;
      int32_t third;
    } range;
    struct {
      double point[3];
      double value;
      int32_t side;
    } at;
  } arm;
};
int xdr_ZelRule(XDR* xdrs, ZelRule* rule);

/// Four names, then a type: 0 and 1 one further name; other types fail.
struct ZelPipingSpecParams {
  char16_t names[4][ZEL_NAME_CHARS];
  int32_t type;
  char16_t extra[ZEL_NAME_CHARS];
};
int xdr_ZelPipingSpecParams(XDR* xdrs, ZelPipingSpecParams* params);

/// A name, then 0 one value or 1 an extensible array of named values;
/// other types fail.
struct ZelNamedValue {
  char16_t name[ZEL_PATH_CHARS];
  ZelParamvalue value;
};
struct ZelNamedParamvalue {
  char16_t name[ZEL_PATH_CHARS];
  int32_t type;
  ZelParamvalue value;
  ZelNamedValue* values;
};
int xdr_ZelNamedParamvalue(XDR* xdrs, ZelNamedParamvalue* param);
int xdr_ZelLnstkParam(XDR* xdrs, ZelNamedParamvalue* param);
/// A pipeline parameter: the same name, type and value or list of values.
int xdr_ZelPipelineParameter(XDR* xdrs, ZelNamedParamvalue* param);

/// A cell value: 0 enum, 1 int, 2 double, 3 narrow string, 4 wide string,
/// 5 handle, 6 to 10 extensible arrays of those (ints, doubles, narrow
/// strings, wide strings, handles); other types pass alone, unreported.
struct ZelTKUIValue {
  int32_t type;
  union {
    int32_t i_val;
    double d_val;
    char* text;
    char16_t* wtext;
    uint32_t handle;
    void* array;
  } value;
};
int xdr_ZelTKUIValue(XDR* xdrs, ZelTKUIValue* value);
