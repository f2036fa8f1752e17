// GTK's own drawing of a widget: a window holding a button, never shown,
// drawn with the button's style context into a picture of our own; and
// CSS nodes no public widget hands out, drawn as their widget would.
#include "gtk_judge.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

// GTK and the libraries under it keep their caches until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
         "leak:libpango\nleak:libcairo.so\nleak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libX11.so\n"
         "leak:libdbus-1.so\n";
}

// Builds a throwaway window and button, paints the `under` colour, renders the button's background
// and frame over it, and reads one pixel back. The label is not rendered, so no text can cover the
// sampled point. GTK must be initialised before the call, and x and y must lie inside width and
// height, as nothing here checks them.
uint32_t gtk_button_pixel(bool pressed, int width, int height, int x, int y, uint32_t under) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new_with_label("OK");
  // Inside the window, the button's style resolves as a child of a toplevel, and the window takes
  // ownership of it.
  gtk_container_add(GTK_CONTAINER(window), button);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  // Cairo wants channels from 0 to 1: 0x336699 gives 51, 102 and 153, so 0.2, 0.4 and 0.6.
  cairo_set_source_rgb(cr, ((under >> 16) & 255) / 255.0, ((under >> 8) & 255) / 255.0, (under & 255) / 255.0);
  cairo_paint(cr);
  GtkStyleContext* style = gtk_widget_get_style_context(button);
  // Pressed sets the hover flag too, since a pointer that presses a button is also over it, and
  // themes may style the pair differently from active alone.
  gtk_style_context_set_state(style, pressed ? static_cast<GtkStateFlags>(GTK_STATE_FLAG_ACTIVE | GTK_STATE_FLAG_PRELIGHT)
                                             : GTK_STATE_FLAG_NORMAL);
  gtk_render_background(style, cr, 0, 0, width, height);
  gtk_render_frame(style, cr, 0, 0, width, height);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  // The stride counts bytes and may exceed width * 4, so the row offset is added to the byte
  // pointer before the cast to 32-bit pixels.
  const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
  // RGB24 leaves the top byte of each pixel unused, so it is masked off to compare as 0xRRGGBB.
  const uint32_t pixel = row[x] & 0xFFFFFF;
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // Destroying the toplevel drops GTK's own reference to it and takes the button along.
  gtk_widget_destroy(window);
  return pixel;
}

namespace {

// Names not listed get G_TYPE_NONE, so such nodes match the theme by object name and classes
// alone.
GType widget_type(const std::string& name) {
  if (name == "window") return GTK_TYPE_WINDOW;
  if (name == "notebook") return GTK_TYPE_NOTEBOOK;
  if (name == "progressbar") return GTK_TYPE_PROGRESS_BAR;
  if (name == "scrollbar") return GTK_TYPE_SCROLLBAR;
  return G_TYPE_NONE;
}

}  // namespace

namespace {

// Draws a node as a widget of that path would onto cr over width x height.
void draw_node(const char* path, unsigned flags, int width, int height, cairo_t* cr, double x = 0, double y = 0,
               double arrow = -1, bool slider = false, const char* icon = nullptr) {
  // One style context per node, outermost first; the last is the one drawn. The path must hold at
  // least one node, with single spaces between nodes.
  std::vector<GtkStyleContext*> chain;
  GtkWidgetPath* p = gtk_widget_path_new();
  gchar** nodes = g_strsplit(path, " ", -1);
  // The widget path grows by one node a pass and each context copies it as it stands. "notebook
  // header.top tab" gives three contexts: for notebook, for notebook header.top, and for the full
  // path.
  for (gchar** n = nodes; *n != nullptr; ++n) {
    gchar** parts = g_strsplit(*n, ".", -1);
    const int i = gtk_widget_path_append_type(p, widget_type(parts[0]));
    gtk_widget_path_iter_set_object_name(p, i, parts[0]);
    for (gchar** c = parts + 1; *c != nullptr; ++c) gtk_widget_path_iter_add_class(p, i, *c);
    g_strfreev(parts);
    GtkStyleContext* context = gtk_style_context_new();
    gtk_style_context_set_path(context, p);
    // The parent link lets inherited properties, such as the text colour, come down from the outer
    // nodes.
    if (!chain.empty()) gtk_style_context_set_parent(context, chain.back());
    chain.push_back(context);
  }
  g_strfreev(nodes);
  gtk_widget_path_unref(p);
  GtkStyleContext* leaf = chain.back();
  // The state goes on the innermost node only; the outer ones keep their default state.
  gtk_style_context_set_state(leaf, static_cast<GtkStateFlags>(flags));
  if (slider) {
    // A square slider counts as horizontal.
    gtk_render_slider(leaf, cr, x, y, width, height, width >= height ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
  } else {
    gtk_render_background(leaf, cr, x, y, width, height);
    gtk_render_frame(leaf, cr, x, y, width, height);
  }
  // Zero is a real angle, pointing up, so only a negative value means no arrow.
  if (arrow >= 0) {
    // A 30 x 20 node at 0,0 gets an arrow of size 10 at 10,5.
    const double size = std::min(width, height) / 2.0;
    gtk_render_arrow(leaf, cr, arrow, x + (width - size) / 2, y + (height - size) / 2, size);
  }
  if (icon != nullptr) {
    // As a button's image child shows a symbolic icon: menu size, the
    // button's text colour, centred.
    gint size = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
    GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), icon, size, GTK_ICON_LOOKUP_FORCE_SIZE);
    // An icon that is not found or fails to load leaves the node drawn without one.
    GdkPixbuf* picture = info != nullptr ? gtk_icon_info_load_symbolic_for_context(info, leaf, nullptr, nullptr) : nullptr;
    if (info != nullptr) g_object_unref(info);
    if (picture != nullptr) {
      // The centring offset is whole pixels: a 16 wide picture in a 25 wide node starts 4 in, not
      // 4.5.
      gtk_render_icon(leaf, cr, picture, x + (width - gdk_pixbuf_get_width(picture)) / 2,
                      y + (height - gdk_pixbuf_get_height(picture)) / 2);
      g_object_unref(picture);
    }
  }
  // Innermost first, so each context goes before the parent it refers to.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) g_object_unref(*it);
}

}  // namespace

std::vector<uint32_t> gtk_node_picture(const char* path, unsigned flags, int width, int height, uint32_t under) {
  return gtk_layers_picture({GtkLayer{path, flags, -1, 0, 0, width, height}}, width, height, under);
}

namespace {

// Paints the layers in order on one surface, so later ones cover earlier ones. `slider` and `icon`
// apply to every layer passed.
std::vector<uint32_t> picture(const std::vector<GtkLayer>& layers, bool slider, int width, int height, uint32_t under,
                              const char* icon = nullptr) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, ((under >> 16) & 255) / 255.0, ((under >> 8) & 255) / 255.0, (under & 255) / 255.0);
  cairo_paint(cr);
  for (const GtkLayer& l : layers) draw_node(l.path, l.flags, l.width, l.height, cr, l.x, l.y, l.arrow, slider, icon);
  cairo_surface_flush(s);
  // The result is packed without the surface's row padding: pixel (x, y) sits at y * width + x.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = row[x] & 0xFFFFFF;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return pixels;
}

}  // namespace

std::vector<uint32_t> gtk_layers_picture(const std::vector<GtkLayer>& layers, int width, int height, uint32_t under) {
  return picture(layers, false, width, height, under);
}

std::vector<uint32_t> gtk_slider_picture(const char* path, unsigned flags, int width, int height, uint32_t under) {
  return picture({GtkLayer{path, flags, -1, 0, 0, width, height}}, true, width, height, under);
}

// Unlike the pictures, this takes an ARGB32 surface, which starts fully transparent, and paints no
// colour first, so the alpha left comes from the node alone.
std::vector<uint8_t> gtk_node_coverage(const char* path, unsigned flags, int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  draw_node(path, flags, width, height, cr);
  cairo_surface_flush(s);
  std::vector<uint8_t> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
    // Alpha is the top byte of the pixel: 0x80402010 gives 128.
    for (int x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = static_cast<uint8_t>(row[x] >> 24);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return alpha;
}

std::vector<uint32_t> gtk_icon_picture(const char* name, int size, uint32_t under) {
  GdkPixbuf* icon = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, size, GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
  // Returns before any surface exists, so there is nothing to release.
  if (icon == nullptr) return {};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, ((under >> 16) & 255) / 255.0, ((under >> 8) & 255) / 255.0, (under & 255) / 255.0);
  cairo_paint(cr);
  // The icon may come back non-square, hence the centring by its actual size; its translucent
  // parts blend with the colour painted before.
  gdk_cairo_set_source_pixbuf(cr, icon, (size - gdk_pixbuf_get_width(icon)) / 2, (size - gdk_pixbuf_get_height(icon)) / 2);
  cairo_paint(cr);
  cairo_surface_flush(s);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  const unsigned char* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < size; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
    for (int x = 0; x < size; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = row[x] & 0xFFFFFF;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  g_object_unref(icon);
  return pixels;
}

std::vector<uint32_t> gtk_icon_button_picture(const char* path, unsigned flags, const char* icon, int width, int height,
                                              uint32_t under) {
  return picture({GtkLayer{path, flags, -1, 0, 0, width, height}}, false, width, height, under, icon);
}
