// Start and shut-down steps of the module registry: the module record
// "rtlcore" and its registration.
#include <cstdio>
#include <cstring>

#include "rtlcore/modreg.h"
#include "rtlcore/wrappers.h"
#include "rtlcore_internal.h"

namespace {

// Eleven words: two zero words; stdin, stdout, stderr; the per-stream
// operation records and their template; the wrapper table's override
// installer, narrow filler, hook installer and hook removal.
void* g_module_record[11];
int g_module_id = -1;

}  // namespace

int rtl_step_register_module(btk_libs_ctx* ctx) {
  std::memset(g_module_record, 0, sizeof g_module_record);
  g_module_record[2] = stdin;
  g_module_record[3] = stdout;
  g_module_record[4] = stderr;
  g_module_record[5] = rtl_stream_ops_array_unstarted();
  g_module_record[6] = rtl_stream_ops_default_unstarted();
  g_module_record[7] = reinterpret_cast<void*>(&btk_wrappers_override);
  g_module_record[8] = reinterpret_cast<void*>(&btk_wrappers_fill_narrow);
  g_module_record[9] = reinterpret_cast<void*>(&btk_wrappers_hook);
  g_module_record[10] = reinterpret_cast<void*>(&btk_wrappers_restore);
  if (ctx == nullptr) {
    g_module_id = -1;
    return BTK_E_INVALID_ARG;
  }
  int status = BTK_E_OK;
  g_module_id = btk_dlm_module_register("rtlcore", g_module_record, nullptr, nullptr, &status);
  return status;
}

void rtl_step_unregister_module() {
  if (g_module_id >= 0) btk_dlm_module_unregister(g_module_id);
  g_module_id = -1;
}
