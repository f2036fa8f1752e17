// The methods every component class builds its own on: the generic modify,
// inquire and destroy with the steps shared attributes need (images and
// cursors, commands bound to actions, the redraw list, focus, help, styles,
// fonts, drag and drop, selections), the dependent-level notification, the
// visibility follow-up and the caption alignment, and the kernel's method
// wrappers of refresh, inquiry notification and parent background.
//
// What lies with the platform back end and the style layer goes through the
// upcall table of uiresources/genclass_upcalls.h. Failures are reported
// through _ui_msg_error (UI-INTERNAL unless said). Main thread only.
#pragma once

#include "uikernel/db.h"
#include "uiresources/genclass_upcalls.h"

// ---- Generic class methods --------------------------------------------------------------

/// Validate and pre-modify hooks (-1 refuses); post-modify and
/// dependent-level hooks (-1 fails).
using ui_genclass_check = int (*)(DBHandle component, int id, const void* value, int count);
using ui_genclass_after = int (*)(DBHandle component, int id);

/// Stores a shared attribute with its step (value in the database's data
/// convention; an array as the address of count elements), tells the
/// dependent level, the sub-components sharing it and the post-modify hook.
/// 0 or -1; a pre-modify refusal changes nothing and answers 0; an
/// attribute the component lacks is not stored and answers 0.
int _ui_genclass_modify(DBHandle component, int id, const void* value, int count, ui_genclass_check validate,
                        ui_genclass_check pre_modify, ui_genclass_after post_modify, ui_genclass_after dependent);
/// The dependent-level hook of a realized component (skipped for Visible
/// turned on before the component was sized); 0 or -1.
int _ui_genclass_modify_notify(DBHandle component, int id, ui_genclass_after dependent);
/// A shared attribute, computed ones included: a scalar into out (texts as
/// new copies), an array as a new block whose address goes to out, its
/// element count to count. 0 or -1.
int _ui_genclass_inquire(DBHandle component, int id, void* out, int* count);
/// Forgets the class's private parts; 0.
int _ui_genclass_destroy(DBHandle component);
/// After Visible (3) or Mapped (43) changed: manages the subtree and tells
/// the parent when the other is off and the component has a minimum width.
/// 0, or -1 for another id.
int _ui_genclass_apply_visibility(DBHandle component, int id);
/// Caption layout flags of the component's ButtonAlignment; 1 without one.
int _ui_genclass_label_alignment(DBHandle component);
/// Loads the new image (or cursor) and unloads the old one the attribute
/// names when it is another; the attribute is stored by the caller. 0 or -1.
int _ui_replace_image(DBHandle component, int id, const char* name, int cursor);
/// The same for an image-name array; 0 or -1.
int _ui_replace_images(DBHandle component, int id, int count, const char* const* names);

// ---- Method wrappers ----------------------------------------------------------------------

/// The class's inquire_notify: -1 without a class (or when it fails, with a
/// message), 0 without the method, else its answer.
int _ui_krn_inquire_notify(DBHandle component, int attribute);
/// The class's refresh_colors, after the style and font were resolved again
/// when flags holds 2; 1 (done), or 0 when the method failed.
int _ui_krn_refresh_colors(DBHandle component, int flags);
/// Has the database parent paint the background behind the component:
/// area (x, y, width, height) or the whole component, origin (x, y) or
/// none; the parent's answer, -1 without a paint record, a placement or an
/// area.
int _ui_krn_parent_draw_background(DBHandle component, const int* area, void* graphics, const int* origin,
                                   void* paint);

// ---- Key questions ---------------------------------------------------------------------

/// 1 when an accelerator handler for key is found along the device chain.
int _ui_krn_has_accelerator(DBHandle component, int key);
/// 1 when a handler for key is found from the component's own scope.
int _ui_krn_has_local_accelerator(DBHandle component, int key);
/// 1 when a mnemonic handler for key is found in the component's scope.
int _ui_krn_has_mnemonic(DBHandle component, int key);
