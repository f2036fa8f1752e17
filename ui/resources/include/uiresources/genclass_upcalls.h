// The generic class methods' upcalls to the platform back end and the style
// layer, which are built above the resource layer (see uikernel/upcalls.h).
// Each row starts with the answer the methods may rely on while its owner
// is absent: no image or cursor needs loading, no drag is running, no
// redraw list, focus change or style to tell, no font resolved. The methods
// call the rows through forwarders named uigc_<row>.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

#define UI_GENCLASS_UPCALL_LIST(X) \
  /* Images: kind 0 an image, 1 a cursor, 2 an image tested for \
     transparency, through the component's resource search path. */ \
  X(int, image_load, (DBHandle component, const char* name, int kind), (component, name, kind), \
    UI_NEUTRAL(uigc_neutral_image)) \
  X(int, image_unload, (DBHandle component, const char* name), (component, name), UI_NEUTRAL(uigc_neutral_unload)) \
  /* Drag and drop: the drag's source, its accept (0) or refuse (1) \
     cursor, the data handed to it or read from it by attribute, and a \
     component offered as a drop target of a type. */ \
  X(DBHandle, dnd_source, (), (), UI_NEUTRAL(uigc_neutral_no_component)) \
  X(int, dnd_set_cursor, (int refuse, const char* name), (refuse, name), UI_NEUTRAL(uigc_neutral_cursor)) \
  X(int, dnd_hand_data, (int attribute, const void* value, int count), (attribute, value, count), \
    UI_NEUTRAL(uigc_neutral_hand_data)) \
  X(int, dnd_read_data, (int attribute, void* out, int* count), (attribute, out, count), \
    UI_NEUTRAL(uigc_neutral_read_data)) \
  X(int, dnd_offer_target, (DBHandle component, int type), (component, type), UI_NEUTRAL(uigc_neutral_offer)) \
  /* The redraw list. */ \
  X(void, redraw_list_put, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_redraw)) \
  X(void, redraw_list_take, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_redraw)) \
  /* Focus: the component whose focus change waits (not forgotten), the \
     device that may take the focus, and moving the focus on from a \
     component that lost its sensitivity. */ \
  X(DBHandle, focus_deferred, (), (), UI_NEUTRAL(uigc_neutral_no_component)) \
  X(DBHandle, focus_device, (), (), UI_NEUTRAL(uigc_neutral_no_component)) \
  X(void, focus_move_on, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_redraw)) \
  /* Styles and fonts resolved again; the resolved font's name (a new \
     text), style or size by attribute. */ \
  X(int, comp_load_style, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_resolve)) \
  X(int, comp_load_style_part, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_resolve)) \
  /* A style named for a part of a component (one of its items): its \
     index, -1 when no style of that name can be had. */ \
  X(int, comp_load_named_style, (DBHandle component, const char* name), (component, name), \
    UI_NEUTRAL(uigc_neutral_named_style)) \
  X(int, comp_resolve_font, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_resolve)) \
  X(int, comp_reset_font, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_resolve)) \
  X(int, comp_font, (DBHandle component, int attribute, void* out), (component, attribute, out), \
    UI_NEUTRAL(uigc_neutral_font)) \
  /* Caption layout flags of a ButtonAlignment value (8 in flags for a \
     caption in a menu): 1 the text shows, 2 the image, 4 the shortcut; \
     and the warning about user data left on a component that goes. */ \
  X(int, caption_style, (int alignment, int flags), (alignment, flags), UI_NEUTRAL(uigc_neutral_caption)) \
  X(void, warn_user_data_leak, (DBHandle component), (component), UI_NEUTRAL(uigc_neutral_redraw))

/// The owners' rows as the generic methods reach them.
struct ui_genclass_upcalls {
  UI_GENCLASS_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_genclass_upcalls)

#define UI_GENCLASS_UPCALL_DECL(result, name, params, args, fallback) result uigc_##name params;
UI_GENCLASS_UPCALL_LIST(UI_GENCLASS_UPCALL_DECL)
#undef UI_GENCLASS_UPCALL_DECL
