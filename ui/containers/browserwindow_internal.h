// Shared between the BrowserWindow's files: its private attributes, the
// host's functions, its drawing and its native part by display mode. Main
// thread only.
#pragma once

#include "uicontainers/browserwindow.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "values_internal.h"

namespace brow {

/// The host's functions, bound once per process at the first need; the
/// optional ones may be null.
struct host {
  bool available = false;
  ui_browser_create_fn create = nullptr;
  ui_browser_set_device_comp_fn set_device_comp = nullptr;
  ui_browser_add_url_cb_fn add_url_cb = nullptr;
  ui_browser_set_trail_cb_fn set_trail_cb = nullptr;
  ui_browser_destroy_fn destroy = nullptr;
  ui_browser_resize_fn resize = nullptr;
  ui_browser_accelerator_fn accelerator = nullptr;
  ui_browser_focus_fn focus = nullptr;
  ui_browser_blocked_fn blocked = nullptr;
  ui_browser_focusable_fn focusable = nullptr;
  ui_browser_trail_fn trail = nullptr;
  ui_browser_load_fn load = nullptr;
  ui_browser_get_url_fn get_url = nullptr;
};
const host& bound();

/// The browser of c (null without one).
void* browser_of(DBHandle c);

/// Draws the frame (with the parent's background behind it when
/// background) and fills the browser's area.
void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool background);
void draw_with_background(DBHandle c, ui_gc_t* gc, const int* rect);

const vals::ops* platform();

}  // namespace brow
