// Component classes an application registers at run time
// (UI_register_component_class_Op): the one method set they all share, the
// application's callbacks it calls, and the stacking of children shared
// with the NakedWindow and ZGLWindow. Main thread only.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The application's callbacks, by their place in the block the definition
/// function fills. Each gets the name of the component's dialog and the
/// component's own name first; an empty entry is skipped.
enum : int {
  UI_USER_CREATE = 0,
  UI_USER_PRE_MODIFY = 2,
  UI_USER_POST_MODIFY = 3,
  UI_USER_INQUIRE = 4,
  UI_USER_DO_OPERATION = 5,
  UI_USER_GET_SIZE = 6,
  UI_USER_RESIZE = 7,
  UI_USER_DESTROY = 8,
  UI_USER_INIT_INSTANCE = 9,
};
/// create and initialise instance: (dialog, name, parent's name).
using ui_user_create_fn = int (*)(const char* dialog, const char* name, const char* parent);
/// pre-modify: -1 refuses the value.
using ui_user_pre_modify_fn = int (*)(const char* dialog, const char* name, int attribute, const void* value,
                                      int count);
/// post-modify: -1 fails the modification.
using ui_user_post_modify_fn = int (*)(const char* dialog, const char* name, int attribute);
using ui_user_inquire_fn = int (*)(const char* dialog, const char* name, int attribute, void* out, int* count);
/// do_operation: setting *handled makes the result the operation's.
using ui_user_do_operation_fn = int (*)(const char* dialog, const char* name, int* handled, int operation,
                                        ui_arg_cursor* args);
/// get_size: preferred and minimum (width, height).
using ui_user_get_size_fn = int (*)(const char* dialog, const char* name, int* size, int* minimum);
/// resize: the rectangle (x, y, width, height).
using ui_user_resize_fn = int (*)(const char* dialog, const char* name, int* rect);
using ui_user_destroy_fn = int (*)(const char* dialog, const char* name);

/// The set-up of every application-defined class; 0.
int _ui_userdef_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* methods);
/// Takes child out of the container's stacking list (_ItemStates, front
/// first) and, when shown, puts it back: AlwaysOnTop ones at the front, the
/// others before the first with AlwaysOnTop 0 (at the back without one).
/// The child just in front of it, or DB_HANDLE_ERROR.
DBHandle _ui_userdef_restack_child(DBHandle container, DBHandle child, int shown);
