// Composite records of the API shared by several functions: simplified
// representations, component display data, printing options, mesh export
// and named geometry items. Counts that index the records' fixed tables of
// 25 entries are refused above 25 (or below 0) in both directions.
#pragma once

#include <cstdint>

#include "zelapi/zel_xdr.h"
#include "zelapi/zel_xdr_geometry.h"
#include "zelapi/zel_xdr_records.h"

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

/// A path, an action and, for action 4, a substitution.
struct ZelSimprepItem {
  ZelIdPath path;
  int32_t action;
  ZelSubstitution substitution;
};
/// A name, two enums and the items (an extensible array whose header
/// count travels first; decoding without items gives an empty array).
struct ZelSimprepData {
  char16_t name[ZEL_NAME_CHARS];
  int32_t type;
  int32_t default_action;
  ZelSimprepItem* items;
};
int xdr_ZelSimprepData(XDR* xdrs, ZelSimprepData* data);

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
/// Two counted lists (the count, then, above 0, the items counted again;
/// memory manager blocks) around a single item.
struct ZelFemmeshExport {
  int32_t type;
  int32_t format;
  int32_t count;
  ZelMeshRef* items;
  int32_t options[3];
  ZelMeshRef item;
  int32_t excluded_count;
  ZelMeshRef* excluded;
};
int xdr_ZelFemmeshExport(XDR* xdrs, ZelFemmeshExport* mesh);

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
