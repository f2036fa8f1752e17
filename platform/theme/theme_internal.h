// Private to the theme files: the plain C table through which the theme
// functions reach the GTK module. The module is a shared object of its own,
// loaded on the first theme call, so that only a program that draws with
// the desktop's theme maps GTK. Nothing of GTK crosses this line: nodes are
// opaque, pixels are premultiplied 32-bit rows as the sections keep them.
#pragma once

#include <cstdint>

extern "C" {

/// GTK's state flags as the module reads them (the same bits as
/// GtkStateFlags).
enum : unsigned {
  ZV_GTK_PRELIGHT = 1u << 1,
  ZV_GTK_ACTIVE = 1u << 0,
  ZV_GTK_SELECTED = 1u << 2,
  ZV_GTK_INSENSITIVE = 1u << 3,
  ZV_GTK_INCONSISTENT = 1u << 4,
  ZV_GTK_FOCUSED = 1u << 5,
  ZV_GTK_CHECKED = 1u << 11,
};

/// What a node draws.
enum zv_gtk_draw : int {
  ZV_GTK_BOX = 0,     // background and frame
  ZV_GTK_CHECK = 1,   // a check mark in its box
  ZV_GTK_OPTION = 2,  // a radio mark in its box
  ZV_GTK_ARROW = 3,   // an arrow, `angle` radians from pointing up
  ZV_GTK_SLIDER = 4,  // a slider of a scale or scroll bar
  ZV_GTK_EXPANDER = 5,
  ZV_GTK_FOCUS = 6,
};

/// Which box of a node.
enum zv_gtk_box : int { ZV_GTK_MARGIN = 0, ZV_GTK_BORDER = 1, ZV_GTK_PADDING = 2, ZV_GTK_RADIUS = 3 };

struct zv_gtk_font {
  char family[128];
  int pixels;  // the height of the em in pixels at 96 dots an inch
  int weight;  // 100 to 1000
  int italic;
};

struct zv_gtk_api {
  /// Starts GTK on the display; 0 when it cannot (no display).
  int (*start)(const char* display);
  /// The theme's name and whether its colours are dark.
  void (*theme_name)(char* name, int size, int* dark);
  /// A node from a path of CSS nodes, "name.class.class" each, separated
  /// by spaces, outermost first; null for an unknown node name.
  void* (*node)(const char* path);
  void (*free_node)(void* node);
  /// Draws the node in the state over (x, y, width, height) of the pixels
  /// (premultiplied ARGB, `stride` bytes a row, rows top-down).
  void (*render)(void* node, unsigned state, int what, double angle, uint32_t* pixels, int width, int height,
                 int stride, double x, double y, double w, double h);
  /// The node's text colour (which 0) or background colour (1) as
  /// 0xAARRGGBB, not premultiplied.
  uint32_t (*color)(void* node, unsigned state, int which);
  /// One box's widths {left, top, right, bottom}; for the radius, the
  /// border's corner radius four times.
  void (*box)(void* node, unsigned state, int which, int* out);
  /// The node's CSS min-width and min-height.
  void (*min_size)(void* node, unsigned state, int* width, int* height);
  void (*font)(void* node, unsigned state, zv_gtk_font* out);
  /// Makes a theme (and its dark variant or not) the settings' theme.
  void (*select)(const char* name, int dark);
  /// Called after the settings' theme changed.
  void (*on_change)(void (*changed)());
  /// The icon theme's icon of a name drawn into size x size pixels
  /// (premultiplied ARGB, rows top-down), centred; 0 when it has none.
  int (*icon)(const char* name, int size, uint32_t* pixels);
  /// The descriptor of GTK's own connection to the display, which turns
  /// readable when the desktop tells GTK something (its settings).
  int (*connection)();
  /// Handles what GTK was told and has not handled yet, no more; the
  /// change callback runs from here when the settings' theme changed.
  void (*pump)();
  /// Drops a theme `select` made: the desktop's settings rule again.
  void (*follow_desktop)();
  /// Draws the icon theme's symbolic icon of a name, at the size of a
  /// button's icon and coloured as the node's text, centred over (x, y,
  /// w, h) of the pixels.
  void (*render_icon)(void* node, unsigned state, const char* name, uint32_t* pixels, int width, int height,
                      int stride, double x, double y, double w, double h);
  /// A boolean of the desktop's settings ("gtk-auto-mnemonics"); -1 for a
  /// setting GTK does not have.
  int (*flag)(const char* setting);
};

/// The module's one export.
const zv_gtk_api* zv_gtk_theme_api();
using zv_gtk_api_fn = const zv_gtk_api* (*)();
}
