// GTK 3's own models and text view as the competitors of the toolkit's
// Table, Tree and TextArea benchmarks. They live in a module of their own
// (zvt_gtk_rivals.so), loaded by name along the program's run path, so that
// no benchmark links GTK: its Xlib and the one our programs link from its
// archive never meet in one symbol table. The module starts an Xvfb of the
// program's own and GTK on it.
#pragma once

#include <cstdint>

extern "C" {

/// Handles are the module's GObjects, opaque here.
struct zvt_gtk_rivals {
  /// Xvfb on a free display (DISPLAY names it), then GTK on it; 0 when
  /// both run.
  int (*start)();
  /// Ends the server.
  void (*stop)();

  /// A GtkListStore of columns text columns.
  void* (*list_new)(int columns);
  /// Appends rows rows, cells row by row (columns of each).
  void (*list_append)(void* store, int rows, const char* const* cells);
  int (*list_rows)(void* store);
  /// The text of a cell, 0 when past the end; a copy to give back with
  /// text_free.
  char* (*list_cell)(void* store, int row, int column);

  /// A GtkTreeStore of one text column.
  void* (*tree_new)();
  /// Prepends a node to the top level for each name, in turn.
  void (*tree_prepend)(void* store, int count, const char* const* names);
  int (*tree_top_count)(void* store);
  /// The texts of the first count top-level nodes in order, copies
  /// (text_free each); how many there were.
  int (*tree_top_names)(void* store, int count, char** out);

  /// Frees a store made above.
  void (*unref)(void* store);
  void (*text_free)(char* text);

  /// A shown window with a scrolled GtkTextView holding a UTF-8 text;
  /// the window's events are run until it is drawn.
  void* (*view_new)(const char* utf8, int64_t bytes);
  /// The bindings of Ctrl+End, Ctrl+Home and Ctrl+A (the view's
  /// move-cursor and select-all signals).
  void (*view_end)(void* view);
  void (*view_home)(void* view);
  void (*view_select_all)(void* view);
  /// The cursor's and the selection bound's character offsets.
  void (*view_marks)(void* view, int64_t* cursor, int64_t* bound);
  int (*view_lines)(void* view);
  /// Runs the events and idle work that are pending.
  void (*view_settle)(void* view);
  void (*view_destroy)(void* view);
};

}

#ifndef ZVT_GTK_RIVALS_MODULE
#include <cstdio>

#include "plat/module.h"

namespace zvt {

/// The module's table, loaded on first use; null (said on the standard
/// error) when the module does not load.
inline const zvt_gtk_rivals* gtk_rivals() {
  static const zvt_gtk_rivals* table = [] () -> const zvt_gtk_rivals* {
    HMODULE module = plat::load_program_library("zvt_gtk_rivals.so");
    using Entry = const zvt_gtk_rivals* (*)();
    const auto entry = module != nullptr ? reinterpret_cast<Entry>(GetProcAddress(module, "zvt_gtk_rivals_table"))
                                         : nullptr;
    if (entry == nullptr) std::fprintf(stderr, "the GTK competitors' module zvt_gtk_rivals.so did not load\n");
    return entry != nullptr ? entry() : nullptr;
  }();
  return table;
}

}  // namespace zvt
#endif
