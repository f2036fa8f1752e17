// The public entries of the object areas' hand-written stubs: each takes its
// stub's parameters and returns its stub's result unchanged.
#pragma once

#include <cstdint>

#include "zelstubs/zel_object_stubs.h"

extern "C" {

int ZelCurveXyzdataEval(uint32_t curve, double t, double* point, double* first, double* second);
int ZelElementValuesGet(uint32_t element, void** values);
int ZelElementChildrenGet(uint32_t element, uint32_t tree, void** children);
int ZelSelect(const char* option, int32_t max, uint32_t* preset,
              const ZelSelectCallbacks* callbacks, uint32_t first, uint32_t second,
              uint32_t** picked, int32_t* count);
int ZelObjModelsCheckOut(int32_t type, const char16_t* name, int32_t count,
                         const char16_t (*names)[40], const int32_t* ids, int32_t last);
int ZelUIDialogCreate(const char* dialog, const char* file);
int ZelParameterRename(ZelParameter* parameter, const char16_t* name);
int ZelAsmcomppathInit(uint32_t owner, const int32_t* table, int32_t length, ZelAsmcomppath* path);
int ZelSubstitutionInit(int32_t type, int32_t count, const int32_t* ids, const ZelModelitem* item,
                        void* substitution);
int ZelExtobjCallbacksSet(const void* object_class, const ZelExtobjCallbackTable* table);
int ZelFeatdefCreate(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text);
int ZelFeatdefSet(const ZelFeatdefEntry* entries, int32_t count, const char16_t* text);
int ZelPlotfileWrite(uint32_t model, const char16_t* name, const void* options);
int ZelSolidInit(const char16_t* name, int32_t type, uint32_t* solid);
int ZelSolidDisplay(uint32_t solid);
int ZelAssemblySimprepRetrieve(const char16_t* assembly, const char16_t* name, const ZelSimprepdata* data,
                               uint32_t* model);
int ZelMdlRetrieve(const char16_t* name, int32_t type, uint32_t* model);
int ZelVrmlUpdateObjList(int32_t count, const ZelVrmlObject* objects, int32_t* returned, ZelVrmlObject** records,
                         int32_t* last);

}  // extern "C"
