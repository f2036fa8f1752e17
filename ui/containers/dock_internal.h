// Shared between the Dock's files: its private attributes and its native
// part by display mode. Main thread only.
#pragma once

#include "uikernel/attr_ids.h"
#include "uikernel/db.h"

namespace dock {

int get(DBHandle c, int attribute, int fallback = 0);
/// The docked dialog, or DB_HANDLE_ERROR.
DBHandle docked_dialog(DBHandle c);
/// Shown exactly while a dialog is docked and the Dock is Visible.
bool shows(DBHandle c);

struct ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, const int* rect);
};
/// The native part of the display mode; null without one.
const ops* platform();

}  // namespace dock
