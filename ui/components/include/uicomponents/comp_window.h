// What a component class of any folder shares with the basic components:
// its class record, its window class and its one child window (real or
// virtual) with the parts record, placed and destroyed. Main thread only.
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"

namespace comp {

/// The component's main window (first entry of _ClassParts), or null.
HWND window_of(DBHandle c);
/// The native parent for the component: its parent's nursery window, or
/// the application window.
HWND nursery_window(DBHandle c);
/// Registers a component window class (the class style, the application
/// icon, the arrow cursor, brush system colour + 1) once; the atom, 0 after
/// reporting message with fn for its placeholder.
ATOM register_class(ATOM* atom, const char16_t* name, WNDPROC proc, int brush, const char* fn,
                    const char* message, UINT style = CS_PARENTDC);
/// A child window of the atom's class in the nursery (virtual when the
/// switch is on), holding the component and recorded in _ClassParts.
HWND create_child(DBHandle c, ATOM atom, DWORD style, const char16_t* title);
/// The component stored in a window.
DBHandle from_window(HWND w);
/// The class record from defaults and the application attributes of a
/// component class; 0, or -1 after reporting which failed under fn.
int add_class_records(DBHandle class_key, const char* fn, const ui_attr_default* defaults,
                      const int* appl_attrs, int appl_count);

}  // namespace comp

/// The destroy op of components with one child window: the window goes,
/// the parts record is freed; 0.
int _uint_destroy_main_vwin(DBHandle c);
/// The set-geometry op of components with one child window; 0 or -1.
int _uint_set_main_window_geometry(DBHandle c, int x, int y, int width, int height);
