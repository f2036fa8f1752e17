// The superclass every component class inherits: the methods it supplies,
// its operations, and the timer, trail and application entries a
// component keeps in its _TimerTrailList. A class's get_methods runs after
// the superclass's and overrides what it needs. Toolkit thread only.
#pragma once

#include <cstdint>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"

/// The defaults every component class shares, held once here: a class's
/// list starts with ui_inherit_defaults(_ui_superclass_defaults) and gives
/// only what it adds or changes.
// clang-format off
inline constexpr ui_attr_default _ui_superclass_defaults[] = {
    {UI_horz_offset_Attr, -1}, {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1},
    {UI_bottom_offset_Attr, -1}, {UI_left_offset_Attr, -1}, {UI_right_offset_Attr, -1},
    {UI_width_Attr, -1}, {UI_height_Attr, -1}, {UI_class_parts_Attr, 0}, {UI_comp_style_Attr, 0},
    {UI_style_aware_Attr, 0}, {UI_style_id_Attr, 0}, {UI_valid_drop_site_Attr, 1},
    {UI_valid_drop_types_Attr, 0}, {UI_visible_Attr, 1}, {UI_modal_overide_Attr, 0},
    {UI_user_data_Attr, 0}, {UI_mapped_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
// clang-format on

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
