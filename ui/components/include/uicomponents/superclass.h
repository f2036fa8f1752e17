// The superclass every component class inherits: the methods it supplies,
// its operations, and the timer, trail and application entries a
// component keeps in its _TimerTrailList. A class's get_methods runs after
// the superclass's and overrides what it needs. Toolkit thread only.
#pragma once

#include <cstdint>

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// Fills part A's sub-component maker and class set-up, the superclass's
/// methods, and the superclass's operation list; 0.
int _ui_superclass_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                               ui_instance_methods* methods);
/// Gives the component the shared empty parts record (the create entry of
/// the no-graphics row of classes that need one); 0.
int _ui_superclass_init_parts(DBHandle parent, DBHandle component);
/// The do_operation every class passes unknown operations to; 0 or -1.
int superclass_do_operation(DBHandle component, int operation, ui_arg_cursor* args);

/// An entry's callback: (user data, client data); a timer's keeps running
/// while it answers non-zero.
using ui_entry_callback = int (*)(void* user_data, void* client_data);

/// Entry kinds and flags.
constexpr int16_t UI_ENTRY_APPLICATION = 1, UI_ENTRY_TIMER = 2, UI_ENTRY_TRAIL = 3;
constexpr uint8_t UI_ENTRY_TRAIL_OUTPUT = 1, UI_ENTRY_AS_APPLICATION = 2;

struct ui_timer_trail_entry {
  int16_t kind;
  uint8_t flags;
  char* name;    // owned; none for application entries
  void* detail;  // a timer's handle, or the timer entry an application entry stands for
  ui_entry_callback callback;
  void* user_data;  // pointer-sized: callers hand pointers
  void* client_data;
  int id;
};

/// The entries of the component's owner, oldest application entry first.
int _ui_superclass_entry_count(DBHandle component);

/// The image record the component image operation fills: the image
/// layer's description (uistyles/images.h), which reads the pixels into it.
struct ui_component_image {
  int format;
  int width;
  int height;
  int bits_per_pixel;
  int hot_x;
  int hot_y;
  unsigned char* pixels;  // getmem; the caller frees it
};
