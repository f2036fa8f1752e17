// Start and shut-down steps of the run-time thread records: the starting
// thread gets its record, and the shut-down destroys it (last module) or
// drops this module's block from it.
#include "rtlcore/thread_record.h"
#include "rtlcore_internal.h"

void rtl_step_thread_record() {
  if (btk_thread_record() == nullptr) btk_thread_record_create(nullptr);
}

void rtl_step_thread_record_fini(bool last) {
  btk_thread_rec* record = btk_thread_record();
  if (record == nullptr) return;
  if (last)
    btk_thread_record_destroy(record);
  else
    btk_thread_block_drop(record, -1);
}
