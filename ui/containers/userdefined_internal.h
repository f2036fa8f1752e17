// Shared between the application-defined classes and their native parts.
#pragma once

#include <vector>

#include "uikernel/db.h"

// The parts record: the main window or view twice, then the nursery the
// last child asked for (its host, or the main one), then the hosts by the
// children's key index (null until made).
struct userdef_parts {
  void* main;
  void* same;
  void* nursery;
  std::vector<void*>* hosts;
};

// The native part by display mode.
struct userdef_ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modify)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, const int* rect);
  int (*refresh_colors)(DBHandle c);
  int (*create_child)(DBHandle c, const char* child_name, void** out);
  int (*destroy_child)(DBHandle c, void* host);
  int (*place_child)(DBHandle c, void* host, void* in_front, const int* rect);
};
/// The ops of the current display mode; null without graphics.
const userdef_ops* userdef_platform();

/// The component's parts record, or null before it is realized.
userdef_parts* userdef_parts_of(DBHandle c);
/// A new parts record for main stored in _ClassParts.
void userdef_set_parts(DBHandle c, void* main);
/// Frees the parts record and clears _ClassParts.
void userdef_clear_parts(DBHandle c);
