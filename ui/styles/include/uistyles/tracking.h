// Hot and pressed states of button-like windows from the mouse messages
// they receive, and caption images turned into glyphs. Main thread only.
#pragma once

#include "plat/types.h"
#include "plat/window.h"

constexpr int UI_TRACK_HOT = 0x01;
constexpr int UI_TRACK_PRESSED = 0x02;
/// The event loop's messages for the pointer entering and leaving a window.
constexpr UINT UI_TRACK_ENTER = 0x7400;
constexpr UINT UI_TRACK_LEAVE = 0x7401;
/// Only asks for the state (the button message BM_GETSTATE).
constexpr UINT UI_TRACK_QUERY = 0x00F2;

/// The state of a windowless view after message: while a window holds the
/// capture, the state bits when the view holds it, else 0; without
/// capture 1 when the pointer is over the view and its component takes
/// input, else 0. -1 when no component is attached to the view. All views
/// share one state.
int _uint_track_hover_press(HWND view, UINT message, WPARAM wparam, LPARAM lparam);
/// The same for a real child window (-1 when its parent has no component);
/// all such windows share one state of their own.
int _uint_track_hover_press_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// Loads an image; a 24-bit one made only of black and transparent pixels
/// becomes a 1-bit glyph drawn in the caption's colour. _ui_image_load's
/// result.
int _ui_image_load_glyph(const char* name, int load_flag);
