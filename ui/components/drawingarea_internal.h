// Shared between the DrawingArea's files: its parts, the platform record of
// the display mode, the backing store, painting, drawing, children and
// input.
#pragma once

#include "uicomponents/drawingarea.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace darea {

// The frame's style part.
constexpr int kFramePart = 190;
// Unset positions.
constexpr int kUnset = -32768;

/// The platform operations of a display mode.
struct platform_ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*refresh)(DBHandle c, int flags);
  int (*set_geometry)(DBHandle c, const int* frame, const int* drawing);
  int (*take_focus)(DBHandle c);
  int (*create_holder)(DBHandle c, const char* child_name, void** out);
  int (*destroy_holder)(DBHandle c, void* holder);
  int (*place_holder)(DBHandle c, void* holder, void* above, const int* rect);
};
/// The record of the current display mode; null without graphics.
const platform_ops* platform();
/// Keeps a context of the drawing view off its shown child views (windows
/// keep off their children by their style); nothing with windows.
void exclude_child_views(DBHandle c, ui_gc_t* gc);

ui_drawarea_parts_t* parts_of(DBHandle c);
bool realized(DBHandle c);
int get(DBHandle c, int attribute, int fallback = 0);
void put(DBHandle c, int attribute, intptr_t value);
void* get_ptr(DBHandle c, int attribute);
void put_ptr(DBHandle c, int attribute, void* value);
/// The frame's margins (left, top, right, bottom), 0 when not Decorated.
void margins(DBHandle c, int* m);
/// Positions and extents to device pixels unless HighDPIEnabled.
int scale(DBHandle c, int v);
int scale_delta(DBHandle c, int v);
int unscale(DBHandle c, int v);

/// The parts, realized first when needed; null when they cannot be made.
ui_drawarea_parts_t* realize_parts(DBHandle c);
bool has_buffer(DBHandle c);
/// The store's context compatible with ref; 0 or -1.
int buffer_gc(DBHandle c, const ui_gc_t* ref, ui_gc_t* out);
void release_buffer_gc(DBHandle c, ui_gc_t* gc);
int create_buffer(DBHandle c, const ui_gc_t* ref, int width, int height);
void free_buffer(DBHandle c);
/// The drawing into rect of target: from the store, else through Update
/// (into target itself when direct); -1 without either.
int draw_contents(DBHandle c, const int* rect, ui_gc_t* target, int direct);
int draw_frame(DBHandle c, const int* rect, ui_gc_t* gc, int background);
int request_size(DBHandle c, int width, int height);
/// The component's background into rect of gc (excluded left out),
/// drawing coordinates shifted by offset.
void parent_background(DBHandle c, const int* rect, const int* excluded, const int* offset, ui_gc_t* gc);

// Drawing operations.
int draw_op(DBHandle c, void* drawing, int operation, ui_arg_cursor* args);
int capture_image(DBHandle c, void* drawing, const ui_arg_rect& rect, ui_drawarea_image_t* out);

// Children.
int get_nursery(DBHandle c, DBHandle child, DBHandle* out);
int child_reposition(DBHandle c, DBHandle child, const int* point);
int child_resize(DBHandle c, DBHandle child, const int* size);
int child_resized(DBHandle c, DBHandle child);
int child_draw_background(DBHandle c, DBHandle child, const int* rect, const int* excluded, const int* offset,
                          void* gc);
int add_component(DBHandle c, ui_arg_cursor* args);
int delete_component(DBHandle c, ui_arg_cursor* args);
/// The menu operations, rows of the DrawingArea's operation table.
int menu_select_item_op(DBHandle c, int operation, ui_arg_cursor* args);
int menu_activate_item_op(DBHandle c, int operation, ui_arg_cursor* args);
int menu_key_press_op(DBHandle c, int operation, ui_arg_cursor* args);
int menu_pointer_motion_op(DBHandle c, int operation, ui_arg_cursor* args);
int menu_find_mnemonic_op(DBHandle c, int operation, ui_arg_cursor* args);
/// Destroys every holder, last index first, and frees the array.
void destroy_holders(DBHandle c);
/// Places every unplaced realized child again (or, with all, every child
/// whose size has not been settled).
void replace_children(DBHandle c, bool unplaced_only);

// Input.
/// Turns one input event into actions; 0 when a key should go on to the
/// normal key dispatch.
int deliver_event(DBHandle c, int action, int time, int key, int x, int y);
int mousewheel(DBHandle c, int x, int y, int key, int count);
int post_callback(DBHandle c, int action, int ran);
/// The enter and exit handling shared by windows and views.
void crossing(DBHandle c, bool enter, int x, int y);

}  // namespace darea
