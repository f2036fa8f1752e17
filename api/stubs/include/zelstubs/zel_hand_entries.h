// The public entries of the API functions whose stubs are written by hand:
// each takes its stub's parameters and returns its stub's result unchanged.
// The message entries take their stubs' variable arguments (the addresses
// of the values the message's format names) and hand them on as they came.
#pragma once

#include <cstdint>

#include "zelmarshal/zel_xdr.h"
#include "zelstubs/zel_analysis_type.h"

struct ZelAsmcomppath;

extern "C" {

int ZelCompoundmenuCreate(const char* const* names, int32_t* menu);
int ZelMenuStringsSelect(const char16_t* title, const char16_t* const* strings, int32_t max,
                         const char16_t* const* help, char16_t*** selected, int32_t* count);
int ZelMenuFileRegister(const char* menu, const char* file, int32_t* result);
int ZelMenuAuxfileRegister(const char* menu, const char* file, int32_t* result);
int ZelMenuFromStringsRegister(const char* menu, const char16_t* title, const char16_t* const* first,
                               const char16_t* const* second, const char16_t* const* third, int32_t* result);
int ZelMenubarmenuRadiogrpAdd(const char* menu, const char* group, int32_t count, const char (*names)[32],
                              const char (*labels)[81], const char (*helps)[81], const char* command,
                              int32_t type, uint32_t handle, const char16_t* file);
int ZelDtlattachAlloc(int32_t type, uint32_t view, const double* point, uint32_t item, uint32_t* attach);
int ZelAnalysisTypeRegister(const ZelAnalysisTypeBlock* type);
int ZelSolidRayIntersectionCompute(uint32_t solid, double tolerance, const void* ray, uint32_t** hits,
                                   int32_t* count);
int ZelSolidFailedFeatsList(uint32_t solid, void** features);
int ZelSurfaceSameSrfsFind(uint32_t surface, uint32_t solid, void** surfaces, int32_t* count);
int ZelMessageDisplay(const char16_t* file, const char* key, ...);
int ZelMessageToBuffer(char16_t* buffer, const char16_t* file, const char* key, ...);
int ZelMessageClear(void);
int ZelMessageStringRead(int32_t chars, char16_t* buffer);
int ZelMessagePasswordRead(int32_t chars, char16_t* buffer);
int ZelExtdataSlotCreate(const void* owner, const char16_t* name, void* slot);
int ZelExtRefInfoFree(void** infos);
int ZelGtolleadersFree(uint32_t* leaders);
int ZelClcmdElemRemove(uint32_t element, const char16_t* const* strings, int32_t count, const double* point,
                       const double* second, uint32_t* removed);
int ZelMoldbaseParamsGet(uint32_t mold, uint32_t* handle, char16_t* name1, char16_t* name2, char16_t* name3,
                         char16_t* name4, void** char_names, void** wide_names, double* value);
int ZelCmdIconSet(uint32_t command, const char* icon);
int ZelAsmcompPositionSet(const ZelAsmcomppath* path, const ZelModelitem* item, const double (*matrix)[4]);
int ZelUIDashboardpageoptionsAlloc(const char* device, const char* resource, uint32_t page, uint32_t* options);
int ZelPopupmenuIdGet(const char* name, int32_t* id);
int ZelPopupmenuNameGet(int32_t id, char** name);
int ZelNavigatorpaneBrowserAdd(const char* name, const char* file, const char16_t* url);
int ZelNavigatorpanePHolderAdd(const char* name, const char* file, const char* layout);

}  // extern "C"
