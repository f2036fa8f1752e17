// The entries of the object areas' hand-written stubs: one call each,
// arguments unchanged.
#include "zelstubs/zel_object_entries.h"

extern "C" {

int ZelCurveXyzdataEval(uint32_t curve, double t, double* point, double* first, double* second) {
  return ZelCurveXyzdataEval_clnt(curve, t, point, first, second);
}
int ZelElementValuesGet(uint32_t element, void** values) {
  return ZelElementValuesGet_clnt(element, values);
}
int ZelElementChildrenGet(uint32_t element, uint32_t tree, void** children) {
  return ZelElementChildrenGet_clnt(element, tree, children);
}
int ZelSelect(const char* option, int32_t max, uint32_t* preset,
              const ZelSelectCallbacks* callbacks, uint32_t first, uint32_t second,
              uint32_t** picked, int32_t* count) {
  return ZelSelect_clnt(option, max, preset, callbacks, first, second, picked, count);
}
int ZelObjModelsCheckOut(int32_t type, const char16_t* name, int32_t count,
                         const char16_t (*names)[40], const int32_t* ids, int32_t last) {
  return ZelObjModelsCheckOut_clnt(type, name, count, names, ids, last);
}
int ZelUIDialogCreate(const char* dialog, const char* file) {
  return ZelUIDialogCreate_clnt(dialog, file);
}
int ZelParameterRename(ZelParameter* parameter, const char16_t* name) {
  return ZelParameterRename_clnt(parameter, name);
}
int ZelAsmcomppathInit(uint32_t owner, const int32_t* table, int32_t length, ZelAsmcomppath* path) {
  return ZelAsmcomppathInit_clnt(owner, table, length, path);
}
int ZelSubstitutionInit(int32_t type, int32_t count, const int32_t* ids, const ZelModelitem* item,
                        void* substitution) {
  return ZelSubstitutionInit_clnt(type, count, ids, item, substitution);
}
int ZelExtobjCallbacksSet(const void* object_class, const ZelExtobjCallbackTable* table) {
  return ZelExtobjCallbacksSet_clnt(object_class, table);
}
int ZelFeatdefCreate(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text) {
  return ZelFeatdefCreate_clnt(entries, count, text);
}
int ZelFeatdefSet(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text) {
  return ZelFeatdefSet_clnt(entries, count, text);
}
int ZelPlotfileWrite(uint32_t model, const char16_t* name, const void* options) {
  return ZelPlotfileWrite_clnt(model, name, options);
}

int ZelSolidInit(const char16_t* name, int32_t type, uint32_t* solid) {
  return ZelSolidInit_clnt(name, type, solid);
}
int ZelSolidDisplay(uint32_t solid) { return ZelSolidDisplay_clnt(solid); }
int ZelAssemblySimprepRetrieve(const char16_t* assembly, const char16_t* name, const ZelSimprepdata* data,
                               uint32_t* model) {
  return ZelAssemblySimprepRetrieve_clnt(assembly, name, data, model);
}
int ZelMdlRetrieve(const char16_t* name, int32_t type, uint32_t* model) {
  return ZelMdlRetrieve_clnt(name, type, model);
}
int ZelVrmlUpdateObjList(int32_t count, const ZelVrmlObject* objects, int32_t* returned, ZelVrmlObject** records,
                         int32_t* last) {
  return ZelVrmlUpdateObjList_clnt(count, objects, returned, records, last);
}

}  // extern "C"
