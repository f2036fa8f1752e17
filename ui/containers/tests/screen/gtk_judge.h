// GTK's own drawing of a widget, to judge the toolkit's theme look by: a
// file of its own, as GTK's headers and ours define the same names.
#pragma once

#include <cstdint>
#include <vector>

/// The colour a real GtkButton with a label shows at (x, y) of its face
/// width x height, pressed (active and hot) or at rest, drawn over the
/// face colour under it (0xRRGGBB): 0xRRGGBB.
uint32_t gtk_button_pixel(bool pressed, int width, int height, int x, int y, uint32_t under);

/// GTK's drawing of a CSS node, as a widget of that path would draw it: the
/// nodes "name.class.class" outermost first, separated by spaces, in GTK's
/// state flags, background and frame over width x height of the colour
/// under (0xRRGGBB); the pixels row after row, 0xRRGGBB.
std::vector<uint32_t> gtk_node_picture(const char* path, unsigned flags, int width, int height, uint32_t under);

/// The alpha of each pixel of such a node drawn alone on clear pixels, row
/// after row.
std::vector<uint8_t> gtk_node_coverage(const char* path, unsigned flags, int width, int height);

/// One node of a layered picture: drawn over (x, y, width, height) of the
/// picture, with an arrow `arrow` radians from pointing up, half the
/// smaller side long and centred, when arrow is not negative.
struct GtkLayer {
  const char* path;
  unsigned flags;
  double arrow;
  int x, y, width, height;
};

/// GTK's drawing of nodes one over the other, first first, over width x
/// height of the colour under; the pixels row after row, 0xRRGGBB.
std::vector<uint32_t> gtk_layers_picture(const std::vector<GtkLayer>& layers, int width, int height, uint32_t under);

/// The desktop icon theme's icon of a name at size x size, centred, over
/// the colour under; the pixels row after row, 0xRRGGBB (empty when the
/// theme has none).
std::vector<uint32_t> gtk_icon_picture(const char* name, int size, uint32_t under);

/// GTK's slider of a scale or scroll bar (the node of `path`, drawn with
/// gtk_render_slider along the longer side) over width x height of the
/// colour under; the pixels row after row, 0xRRGGBB.
std::vector<uint32_t> gtk_slider_picture(const char* path, unsigned flags, int width, int height, uint32_t under);

/// A button node as GTK shows it with a symbolic icon of the icon theme in
/// it (at a menu icon's size, in the button's text colour, centred).
std::vector<uint32_t> gtk_icon_button_picture(const char* path, unsigned flags, const char* icon, int width, int height,
                                              uint32_t under);
