// Client stubs of the object areas whose bodies go beyond their rows: local
// type and version tests, callbacks registered in an order of their own,
// arrays the reply appends to, and records filled from the caller's blocks.
// Each has the parameters of its API function and returns the session's
// status, -2 for a refused argument and -11 when the call is not carried,
// unless its comment says otherwise.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_records.h"

struct ZelSimprepdata;
struct ZelVrmlObject;

/// The selection callback block: three functions, then their user data.
struct ZelSelectCallbacks {
  void* functions[3];
  void* data;
};

/// An external object class's callback table: a type and eight functions.
struct ZelExtobjCallbackTable {
  int32_t type;
  void* functions[8];
};

/// A feature definition entry: its kind and its function.
struct ZelFeatdefEntry {
  int32_t kind;
  void* function;
};

/// A derivative asked on a curve of type 41 gives -9 after the type query.
int ZelCurveXyzdataEval_clnt(uint32_t curve, double t, double* point, double* first,
                             double* second);
/// The reply's values are appended to the caller's array.
int ZelElementValuesGet_clnt(uint32_t element, void** values);
/// The reply's children are appended to the caller's array, whose count is sent.
int ZelElementChildrenGet_clnt(uint32_t element, uint32_t tree, void** children);
/// The name is copied whole (81 bytes); the filter registers first.
int ZelFeatrefVisit_clnt(const ZelModelitem* item, const char* name, void* visit, void* filter,
                         void* data);
/// Blocking; the block's three functions stay registered.
int ZelSelect_clnt(const char* option, int32_t max, uint32_t* preset,
                   const ZelSelectCallbacks* callbacks, uint32_t first, uint32_t second,
                   uint32_t** picked, int32_t* count);
/// names: count texts of 40 characters, each shorter than 32 for the
/// sessions whose version code asks it.
int ZelObjModelsCheckOut_clnt(int32_t type, const char16_t* name, int32_t count,
                              const char16_t (*names)[40], const int32_t* ids, int32_t last);
/// -1 without a call when the resource text file cannot be registered.
int ZelUIDialogCreate_clnt(const char* dialog, const char* file);
/// The reply's parameter record is copied back over the caller's.
int ZelParameterRename_clnt(ZelParameter* parameter, const char16_t* name);
/// A null table sends the length 0 and no identifier.
int ZelAsmcomppathInit_clnt(uint32_t owner, const int32_t* table, int32_t length,
                            ZelAsmcomppath* path);
/// At most 25 identifiers reach the record's table.
int ZelSubstitutionInit_clnt(int32_t type, int32_t count, const int32_t* ids,
                             const ZelModelitem* item, void* substitution);
/// The eight functions stay registered, also after a failed call.
int ZelExtobjCallbacksSet_clnt(const void* object_class, const ZelExtobjCallbackTable* table);
/// Each entry's function stays registered.
int ZelFeatdefCreate_clnt(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text);
int ZelFeatdefSet_clnt(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text);
/// The name goes in the field the session's release reads.
int ZelPlotfileWrite_clnt(uint32_t model, const char16_t* name, const void* options);

// Sessions below version code 180000 name a model by an old reference, the
// pair {type code, number}: 2 a part ("PRT"), 1 an assembly ("ASM"), -1
// anything else.
/// Fills pair for the model from its type text and solid identifier; -1
/// without writing it when the type cannot be obtained.
int zel_old_mdlref_from_ptr(uint32_t model, int32_t pair[2]);
/// Stores the handle of the model the pair and its name identify, 0 for none.
void zel_old_mdlref_to_ptr(const int32_t pair[2], const char16_t* name, uint32_t* model);
/// The name (32 characters) is copied whole; an older session's reference
/// is looked up by that name.
int ZelSolidInit_clnt(const char16_t* name, int32_t type, uint32_t* solid);
/// An older session is sent the solid's old reference, absent for 0.
int ZelSolidDisplay_clnt(uint32_t solid);
/// The assembly's name (66 characters) and the representation's (32, empty
/// for null) are copied whole; a null output is not written.
int ZelAssemblySimprepRetrieve_clnt(const char16_t* assembly, const char16_t* name,
                                    const ZelSimprepdata* data, uint32_t* model);
/// The model's name (66 characters) is copied whole, an empty one for a
/// null name; the output is checked.
int ZelMdlRetrieve_clnt(const char16_t* name, int32_t type, uint32_t* model);
/// The caller's count and records go as they are; the returned count, the
/// returned records (the caller's from then on) and the last int are copied
/// to the outputs that are not null; records nobody takes are released.
int ZelVrmlUpdateObjList_clnt(int32_t count, const ZelVrmlObject* objects, int32_t* returned,
                              ZelVrmlObject** records, int32_t* last);
