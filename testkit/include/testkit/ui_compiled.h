// A resource text compiled as the build's resource tool compiles it, held
// against the resource library the tool wrote from the same text.
#pragma once

#include <initializer_list>

#include "uikernel/classes.h"
#include "uikernel/db.h"

namespace zvt {

/// A class id and the provider of its methods.
struct ClassRow {
  int id;
  ui_get_methods_fn methods;
};

/// Starts the toolkit as the resource tool starts it: the superclass, the
/// basic components (Dialog, Layout, ScrolledLayout, Label, Separator,
/// PushButton, StdButton, CheckButton, RadioGroup, DrawingArea,
/// NakedWindow) and the given classes of the other layers linked in, no
/// other built-in one; false, with a failure of the running test, when the
/// kernel does not start.
bool start_as_resource_tool(std::initializer_list<ClassRow> more = {});

/// Compiles the resource text at text_path here, which must give byte for
/// byte the image named resource in library, then reads the library's
/// resource named name into the resource database: its key, or
/// DB_HANDLE_ERROR with a failure of the running test.
DBHandle read_back_compiled(const char* text_path, const char* library, const char* resource,
                            const char* name);

/// Ends what start_as_resource_tool started: the classes, the resource
/// manager and the database.
void end_resource_tool();

}  // namespace zvt
