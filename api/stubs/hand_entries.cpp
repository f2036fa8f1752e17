// The entries of the hand-written stubs: one call each, arguments unchanged.
#include "zelstubs/zel_hand_entries.h"

#include <cstdarg>

#include "zelstubs/zel_command_stubs.h"
#include "zelstubs/zel_hand_stubs.h"

extern "C" {

int ZelCompoundmenuCreate(const char* const* names, int32_t* menu) { return ZelCompoundmenuCreate_clnt(names, menu); }
int ZelMenuStringsSelect(const char16_t* title, const char16_t* const* strings, int32_t max,
                         const char16_t* const* help, char16_t*** selected, int32_t* count) {
  return ZelMenuStringsSelect_clnt(title, strings, max, help, selected, count);
}
int ZelMenuFileRegister(const char* menu, const char* file, int32_t* result) {
  return ZelMenuFileRegister_clnt(menu, file, result);
}
int ZelMenuAuxfileRegister(const char* menu, const char* file, int32_t* result) {
  return ZelMenuAuxfileRegister_clnt(menu, file, result);
}
int ZelMenuFromStringsRegister(const char* menu, const char16_t* title, const char16_t* const* first,
                               const char16_t* const* second, const char16_t* const* third, int32_t* result) {
  return ZelMenuFromStringsRegister_clnt(menu, title, first, second, third, result);
}
int ZelMenubarmenuRadiogrpAdd(const char* menu, const char* group, int32_t count, const char (*names)[32],
                              const char (*labels)[81], const char (*helps)[81], const char* command,
                              int32_t type, uint32_t handle, const char16_t* file) {
  return ZelMenubarmenuRadiogrpAdd_clnt(menu, group, count, names, labels, helps, command, type, handle, file);
}
int ZelDtlattachAlloc(int32_t type, uint32_t view, const double* point, uint32_t item, uint32_t* attach) {
  return ZelDtlattachAlloc_clnt(type, view, point, item, attach);
}
int ZelAnalysisTypeRegister(const ZelAnalysisTypeBlock* type) { return ZelAnalysisTypeRegister_clnt(type); }
int ZelSolidRayIntersectionCompute(uint32_t solid, double tolerance, const void* ray, uint32_t** hits,
                                   int32_t* count) {
  return ZelSolidRayIntersectionCompute_clnt(solid, tolerance, ray, hits, count);
}
int ZelSolidFailedFeatsList(uint32_t solid, void** features) { return ZelSolidFailedFeatsList_clnt(solid, features); }
int ZelSurfaceSameSrfsFind(uint32_t surface, uint32_t solid, void** surfaces, int32_t* count) {
  return ZelSurfaceSameSrfsFind_clnt(surface, solid, surfaces, count);
}
int ZelMessageDisplay(const char16_t* file, const char* key, ...) {
  va_list values;
  va_start(values, key);
  const int status = ZelMessageDisplay_vclnt(file, key, values);
  va_end(values);
  return status;
}
int ZelMessageToBuffer(char16_t* buffer, const char16_t* file, const char* key, ...) {
  va_list values;
  va_start(values, key);
  const int status = ZelMessageToBuffer_vclnt(buffer, file, key, values);
  va_end(values);
  return status;
}
int ZelMessageClear(void) { return ZelMessageClear_clnt(); }
int ZelMessageStringRead(int32_t chars, char16_t* buffer) { return ZelMessageStringRead_clnt(chars, buffer); }
int ZelMessagePasswordRead(int32_t chars, char16_t* buffer) { return ZelMessagePasswordRead_clnt(chars, buffer); }
int ZelExtdataSlotCreate(const void* owner, const char16_t* name, void* slot) {
  return ZelExtdataSlotCreate_clnt(owner, name, slot);
}
int ZelExtRefInfoFree(void** infos) { return ZelExtRefInfoFree_clnt(infos); }
int ZelGtolleadersFree(uint32_t* leaders) { return ZelGtolleadersFree_clnt(leaders); }
int ZelClcmdElemRemove(uint32_t element, const char16_t* const* strings, int32_t count, const double* point,
                       const double* second, uint32_t* removed) {
  return ZelClcmdElemRemove_clnt(element, strings, count, point, second, removed);
}
int ZelMoldbaseParamsGet(uint32_t mold, uint32_t* handle, char16_t* name1, char16_t* name2, char16_t* name3,
                         char16_t* name4, void** char_names, void** wide_names, double* value) {
  return ZelMoldbaseParamsGet_clnt(mold, handle, name1, name2, name3, name4, char_names, wide_names, value);
}
int ZelCmdIconSet(uint32_t command, const char* icon) { return ZelCmdIconSet_clnt(command, icon); }
int ZelAsmcompPositionSet(const ZelAsmcomppath* path, const ZelModelitem* item, const double (*matrix)[4]) {
  return ZelAsmcompPositionSet_clnt(path, item, matrix);
}
int ZelUIDashboardpageoptionsAlloc(const char* device, const char* resource, uint32_t page, uint32_t* options) {
  return ZelUIDashboardpageoptionsAlloc_clnt(device, resource, page, options);
}
int ZelPopupmenuIdGet(const char* name, int32_t* id) { return ZelPopupmenuIdGet_clnt(name, id); }
int ZelPopupmenuNameGet(int32_t id, char** name) { return ZelPopupmenuNameGet_clnt(id, name); }
int ZelNavigatorpaneBrowserAdd(const char* name, const char* file, const char16_t* url) {
  return ZelNavigatorpaneBrowserAdd_clnt(name, file, url);
}
int ZelNavigatorpanePHolderAdd(const char* name, const char* file, const char* layout) {
  return ZelNavigatorpanePHolderAdd_clnt(name, file, layout);
}

}  // extern "C"
