// The compiled images' upcalls to the resource layer (see
// uikernel/upcalls.h): the grid record's reader and writer (the resource
// layer's grid functions) and the translation steps. A row no owner has
// installed is null: a Layout grid cannot be written or read, include
// names and texts are left as they are.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "uikernel/db.h"
#include "uikernel/db_compiled.h"
#include "uikernel/upcalls.h"

struct ui_grid_t;

#define UI_COMPILED_UPCALL_LIST(X) \
  X(int, write_grid, (db_stream* s, const ui_grid_t* grid), (s, grid), UI_NEUTRAL(nullptr)) \
  /* A new grid through *out; depth is the nesting of the key being read. */ \
  X(int, read_grid, (db_stream* s, ui_grid_t** out, int depth), (s, out, depth), UI_NEUTRAL(nullptr)) \
  X(void, free_grid, (ui_grid_t** grid), (grid), UI_NEUTRAL(nullptr)) \
  /* Loads the translation file of an include name. */ \
  X(int, load_translation, (const char* name), (name), UI_NEUTRAL(nullptr)) \
  /* Replaces *text (a memory-manager copy) with its translation. */ \
  X(int, translate, (const char* component, int id, int index, char16_t** text), (component, id, index, text), \
    UI_NEUTRAL(nullptr)) \
  /* Puts the label in front of the key's help text. */ \
  X(int, prefix_help, (DBHandle key, const char16_t* label), (key, label), UI_NEUTRAL(nullptr)) \
  /* Non-zero while labels are shown in help texts. */ \
  X(int, show_labels, (), (), UI_NEUTRAL(nullptr)) \
  /* Resolves the command and palette references of a read key. */ \
  X(int, resolve, (DBHandle key), (key), UI_NEUTRAL(nullptr))

struct db_compiled_upcalls {
  UI_COMPILED_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(db_compiled_upcalls)
