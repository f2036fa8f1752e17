// libFuzzer target for the resource compiler's input: any bytes as a
// resource text file, compiled as zv_rescomp compiles it, with the
// toolkit's own writer over the classes of every layer. An image the
// writer makes is no larger than its cap and reads back into a key (a
// dialog's, or a placeholder resource's sections, as the loader tries);
// what compiling and reading built is gone afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "testkit/fuzz_scratch.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/mgr_upcalls.h"
#include "uiresources/grid.h"
#include "uiresources/compiled.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

const std::string& scratch() { return zvt::fuzz_scratch("rescompfuzz"); }

DBHandle g_back = DB_HANDLE_ERROR;

// The Layout grids of a tree that goes, as the compiler frees its own.
void free_grids(DBHandle key) {
  const DBHandle value = db_value_by_name(key, UI_layout_Attr);
  ui_grid_t* grid = nullptr;
  if (value != DB_HANDLE_ERROR) db_retrieve_value(value, &grid);
  if (grid != nullptr) _ui_grid_free(&grid);
  for (DBHandle k = db_first_subkey(key); k != DB_HANDLE_ERROR; k = db_next_subkey(key, k)) free_grids(k);
}

int keys_under(DBHandle key) {
  int n = 1;
  for (DBHandle k = db_first_subkey(key); k != DB_HANDLE_ERROR; k = db_next_subkey(key, k)) n += keys_under(k);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const DBHandle ui = _ui_db_start();
  check(ui != DB_HANDLE_ERROR && _ui_krn_init(ui) == 0);
  g_back = db_add_subkey(ui, "FUZZ_BACK", DB_STORAGE_PLAIN);
  check(g_back != DB_HANDLE_ERROR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch() + "/fuzz.res";
  check(plat::write_file(path.c_str(), std::string(reinterpret_cast<const char*>(data), size)));
  const int before = keys_under(DB_ROOT_KEY);
  void* image = nullptr;
  int bytes = 0;
  const int result = WriteCompiledResourceFile(path.c_str(), &image, &bytes);
  if (result == 0) {
    check(image != nullptr && bytes > 0 && bytes <= UI_COMPILED_IMAGE_MAX);
    // As the loader reads a compiled file: a file whose first resource is
    // no dialog holds a placeholder resource's sections.
    const auto* bytes_of = static_cast<const uint8_t*>(image);
    DBHandle back = _ui_read_compiled_image(bytes_of, bytes, g_back, "back", 0);
    if (back == DB_HANDLE_ERROR) back = _ui_read_compiled_image(bytes_of, bytes, g_back, "back", 1);
    check(back != DB_HANDLE_ERROR);
    free_grids(back);
    db_del_key(back);
  } else {
    check(image == nullptr);
  }
  freemem(image);
  // A placeholder resource the compiler built stays loaded under the
  // file's name, as the loader keeps it: it goes here, before the count.
  const DBHandle holders = _ui_krn_placeholder_db_root();
  if (holders != DB_HANDLE_ERROR) {
    const DBHandle kept = db_subkey_by_name(holders, "fuzz");
    if (kept != DB_HANDLE_ERROR) {
      free_grids(kept);
      db_del_key(kept);
    }
  }
  check(keys_under(DB_ROOT_KEY) == before);
  return 0;
}
