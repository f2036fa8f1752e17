// The GTK module: draws and measures CSS nodes of the desktop's GTK 3
// theme on plain pixel rows, without showing a GTK window. Style contexts
// are chained one a node (each the parent of the next), so that inherited
// properties (colour, font) reach the leaf as in a real widget.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../theme_internal.h"

namespace {

// Owns one reference to each context in the chain. A Node that node() hands out has at least one
// context, which leaf() relies on: back() on an empty vector is undefined.
struct Node {
  std::vector<GtkStyleContext*> chain;  // outermost first
  GtkStyleContext* leaf() const { return chain.back(); }
};

// Null until on_change() sets it. changed() tests it on each call, so start() can connect the
// signals before anybody listens.
void (*g_changed)() = nullptr;

// Names outside the table get G_TYPE_NONE. Such a node is still matched by its CSS name, which
// node() sets on the path separately. Only the type function of the matching row is called.
GType type_of(const std::string& name) {
  static const struct {
    const char* name;
    GType (*type)();
  } kTypes[] = {
      {"window", gtk_window_get_type},           {"button", gtk_button_get_type},
      {"checkbutton", gtk_check_button_get_type}, {"radiobutton", gtk_radio_button_get_type},
      {"scrollbar", gtk_scrollbar_get_type},     {"entry", gtk_entry_get_type},
      {"notebook", gtk_notebook_get_type},       {"scale", gtk_scale_get_type},
      {"spinbutton", gtk_spin_button_get_type},  {"progressbar", gtk_progress_bar_get_type},
      {"menu", gtk_menu_get_type},               {"menuitem", gtk_menu_item_get_type},
      {"menubar", gtk_menu_bar_get_type},        {"toolbar", gtk_toolbar_get_type},
      {"statusbar", gtk_statusbar_get_type},     {"treeview", gtk_tree_view_get_type},
      {"combobox", gtk_combo_box_get_type},      {"headerbar", gtk_header_bar_get_type},
      {"separator", gtk_separator_get_type},     {"frame", gtk_frame_get_type},
  };
  for (const auto& t : kTypes) {
    if (name == t.name) return t.type();
  }
  return G_TYPE_NONE;
}

// Shared by the three signals that start() connects. It can run inside select_theme() or
// follow_desktop(), before they return, as well as from pump(), so the listener must bear being
// called in the middle of those.
void changed(GObject*, GParamSpec*, gpointer) {
  if (g_changed != nullptr) g_changed();
}

// Must have returned 1 before the other functions are used, since they rely on GTK's default
// settings, screen and icon theme. A null or empty name answers 0 before GTK is touched.
int start(const char* display) {
  if (display == nullptr || display[0] == '\0') return 0;
  // Has effect only before GTK opens its display. connection() depends on the X11 backend, and in
  // a Wayland session GTK could otherwise choose that one.
  gdk_set_allowed_backends("x11");
  // GTK puts in an X I/O error handler of its own that ends the program;
  // the program's own (with which it goes on without a display) stays.
  const XIOErrorHandler own = XSetIOErrorHandler(nullptr);
  // Xlib tells the current handler only as the result of setting another, so the null above was
  // just a way to read it. It goes back at once, to be in force during GTK's start too.
  XSetIOErrorHandler(own);
  const gboolean started = gtk_init_check(nullptr, nullptr);
  // Put back before the result is looked at, so that a failed start leaves the program's handler
  // in place as well.
  XSetIOErrorHandler(own);
  if (started == FALSE) return 0;
  GtkSettings* s = gtk_settings_get_default();
  if (s == nullptr) return 0;
  g_signal_connect(s, "notify::gtk-theme-name", G_CALLBACK(changed), nullptr);
  g_signal_connect(s, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(changed), nullptr);
  g_signal_connect(s, "notify::gtk-auto-mnemonics", G_CALLBACK(changed), nullptr);
  return 1;
}

// Builds the chain from a path such as "window.background button.flat": nodes outermost first,
// parted by spaces, each a name followed by its classes after dots. The caller owns the result and
// gives it back through free_node().
void* node(const char* path) {
  auto* n = new Node;
  GtkWidgetPath* p = gtk_widget_path_new();
  std::string text = path != nullptr ? path : "";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string seg = text.substr(at, end - at);
    at = end + 1;
    // Doubled, leading or trailing spaces give empty segments, which add no node.
    if (seg.empty()) continue;
    size_t dot = seg.find('.');
    const std::string name = seg.substr(0, dot);
    const int i = gtk_widget_path_append_type(p, type_of(name));
    gtk_widget_path_iter_set_object_name(p, i, name.c_str());
    // For "button.flat.suggested", dot is 6 and next is 11, so the first class is the 4 characters
    // from 7, "flat". Then dot is 11 and next is npos, and the rest, "suggested", is the last
    // class.
    while (dot != std::string::npos) {
      const size_t next = seg.find('.', dot + 1);
      const std::string cls = seg.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
      if (!cls.empty()) gtk_widget_path_iter_add_class(p, i, cls.c_str());
      dot = next;
    }
    GtkStyleContext* c = gtk_style_context_new();
    gtk_style_context_set_path(c, p);
    if (!n->chain.empty()) gtk_style_context_set_parent(c, n->chain.back());
    n->chain.push_back(c);
    // The next segment is appended to a copy, so the path this context was given keeps ending at
    // its own node.
    gtk_widget_path_unref(p);
    p = gtk_widget_path_copy(gtk_style_context_get_path(c));
  }
  gtk_widget_path_unref(p);
  // A null, empty or blank path gives no node at all, rather than one whose leaf() would fail.
  if (n->chain.empty()) {
    delete n;
    return nullptr;
  }
  return n;
}

// Accepts null, so a failed node() needs no test by the caller. The leaf is released first, its
// ancestors after it.
void free_node(void* node) {
  auto* n = static_cast<Node*>(node);
  if (n == nullptr) return;
  for (auto it = n->chain.rbegin(); it != n->chain.rend(); ++it) g_object_unref(*it);
  delete n;
}

// Sets the state on the leaf alone; the ancestors keep theirs. It stays set until the next call,
// so each drawing or measuring function comes through here first and then queries with the same
// state. The node must not be null.
GtkStyleContext* with_state(void* node, unsigned state) {
  GtkStyleContext* c = static_cast<Node*>(node)->leaf();
  gtk_style_context_set_state(c, static_cast<GtkStateFlags>(state));
  return c;
}

// Draws over what the pixels already hold; nothing is cleared first. They are in cairo's
// premultiplied ARGB32, and stride is in bytes. A rectangle without width or height draws nothing.
void render(void* node, unsigned state, int what, double angle, uint32_t* pixels, int width, int height, int stride,
            double x, double y, double w, double h) {
  GtkStyleContext* c = with_state(node, state);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                           CAIRO_FORMAT_ARGB32, width, height, stride);
  cairo_t* cr = cairo_create(s);
  // The rectangle is the node's border box: its margin is the caller's
  // layout, as a widget's allocation leaves it out.
  if (w > 0 && h > 0) {
    switch (what) {
      case ZV_GTK_CHECK:
        gtk_render_background(c, cr, x, y, w, h);
        gtk_render_frame(c, cr, x, y, w, h);
        gtk_render_check(c, cr, x, y, w, h);
        break;
      case ZV_GTK_OPTION:
        gtk_render_background(c, cr, x, y, w, h);
        gtk_render_frame(c, cr, x, y, w, h);
        gtk_render_option(c, cr, x, y, w, h);
        break;
      case ZV_GTK_ARROW: {
        gtk_render_background(c, cr, x, y, w, h);
        gtk_render_frame(c, cr, x, y, w, h);
        // The arrow takes half the shorter side and sits in the middle: in a box of 20 by 12 its
        // size is 6, at x + 7 and y + 3.
        const double size = std::min(w, h) / 2;
        gtk_render_arrow(c, cr, angle, x + (w - size) / 2, y + (h - size) / 2, size);
        break;
      }
      case ZV_GTK_SLIDER:
        // The orientation follows the longer side; a square counts as horizontal.
        gtk_render_slider(c, cr, x, y, w, h, w >= h ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL);
        break;
      case ZV_GTK_EXPANDER:
        gtk_render_expander(c, cr, x, y, w, h);
        break;
      case ZV_GTK_FOCUS:
        gtk_render_focus(c, cr, x, y, w, h);
        break;
      default:
        gtk_render_background(c, cr, x, y, w, h);
        gtk_render_frame(c, cr, x, y, w, h);
        break;
    }
  }
  cairo_destroy(cr);
  // Cairo may hold back drawing until a flush; after it the caller's rows are complete. The
  // surface only borrowed them, so destroying it leaves them alone.
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
}

// Clamps each channel to 0..1 and rounds to the nearest byte: opaque with red 0.5 and no green or
// blue gives 0xFF800000. The colour is not premultiplied, unlike the pixels render() draws.
uint32_t argb(const GdkRGBA& c) {
  auto byte = [](double v) { return static_cast<uint32_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5); };
  return byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

uint32_t color(void* node, unsigned state, int which) {
  GtkStyleContext* c = with_state(node, state);
  GdkRGBA rgba{};
  // 0 asks for the text colour, anything else for the background colour.
  if (which == 0) {
    gtk_style_context_get_color(c, static_cast<GtkStateFlags>(state), &rgba);
  } else {
    GdkRGBA* bg = nullptr;
    // This getter hands out an allocated copy, which must be freed here. If none comes, rgba stays
    // zero, transparent black.
    gtk_style_context_get(c, static_cast<GtkStateFlags>(state), "background-color", &bg, nullptr);
    if (bg != nullptr) {
      rgba = *bg;
      gdk_rgba_free(bg);
    }
  }
  return argb(rgba);
}

// Writes four ints in the order left, top, right, bottom. A value of which that is not named below
// gives the padding.
void box(void* node, unsigned state, int which, int* out) {
  GtkStyleContext* c = with_state(node, state);
  GtkBorder b{};
  const auto flags = static_cast<GtkStateFlags>(state);
  if (which == ZV_GTK_RADIUS) {
    // The radius is read as a single integer and repeated in all four places.
    gint radius = 0;
    gtk_style_context_get(c, flags, "border-radius", &radius, nullptr);
    b = GtkBorder{static_cast<gint16>(radius), static_cast<gint16>(radius), static_cast<gint16>(radius),
                  static_cast<gint16>(radius)};
  } else if (which == ZV_GTK_MARGIN) {
    gtk_style_context_get_margin(c, flags, &b);
  } else if (which == ZV_GTK_BORDER) {
    gtk_style_context_get_border(c, flags, &b);
  } else {
    gtk_style_context_get_padding(c, flags, &b);
  }
  out[0] = b.left;
  out[1] = b.top;
  out[2] = b.right;
  out[3] = b.bottom;
}

void min_size(void* node, unsigned state, int* width, int* height) {
  GtkStyleContext* c = with_state(node, state);
  gint w = 0, h = 0;
  gtk_style_context_get(c, static_cast<GtkStateFlags>(state), "min-width", &w, "min-height", &h, nullptr);
  *width = w;
  *height = h;
}

void font(void* node, unsigned state, zv_gtk_font* out) {
  GtkStyleContext* c = with_state(node, state);
  PangoFontDescription* d = nullptr;
  gtk_style_context_get(c, static_cast<GtkStateFlags>(state), "font", &d, nullptr);
  *out = zv_gtk_font{};
  // The result was zeroed just before, so without a font the caller finds an empty family and a
  // size of 0.
  if (d == nullptr) return;
  if (const char* family = pango_font_description_get_family(d); family != nullptr)
    g_strlcpy(out->family, family, sizeof out->family);
  // Pango counts sizes in 1/1024 of a unit: 11 points come as 11264, become 11 here and then 11 *
  // 96 / 72 + 0.5, cut to 15 pixels.
  const double size = static_cast<double>(pango_font_description_get_size(d)) / PANGO_SCALE;
  // Points at 96 dots an inch, unless the theme gave pixels.
  out->pixels = static_cast<int>(pango_font_description_get_size_is_absolute(d) ? size + 0.5 : size * 96 / 72 + 0.5);
  out->weight = pango_font_description_get_weight(d);
  // Oblique counts as italic too.
  out->italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL ? 1 : 0;
  pango_font_description_free(d);
}

// size is the room in name, in bytes; a longer theme name is cut and still terminated.
void theme_name(char* name, int size, int* dark) {
  GtkSettings* s = gtk_settings_get_default();
  gchar* theme = nullptr;
  gboolean prefer_dark = FALSE;
  g_object_get(s, "gtk-theme-name", &theme, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  g_strlcpy(name, theme != nullptr ? theme : "", static_cast<gsize>(size));
  g_free(theme);
  // A theme is dark when its windows' text is lighter than their face.
  void* window = node("window.background");
  const uint32_t fg = color(window, 0, 0), bg = color(window, 0, 1);
  free_node(window);
  // Weighs red, green and blue 3:6:1, so white is 2550. White text on 0x333333 compares 2550 with
  // 510 and is dark; equal values count as light. Alpha plays no part.
  auto light = [](uint32_t c) { return ((c >> 16) & 255) * 3 + ((c >> 8) & 255) * 6 + (c & 255); };
  *dark = prefer_dark != FALSE || light(fg) > light(bg) ? 1 : 0;
}

// Values set by the program outrank the desktop's, so later changes of the desktop's theme do not
// show until follow_desktop() drops these.
void select_theme(const char* name, int dark) {
  g_object_set(gtk_settings_get_default(), "gtk-theme-name", name, "gtk-application-prefer-dark-theme",
               dark != 0 ? TRUE : FALSE, nullptr);
}

// Holds one listener: a new one replaces the last, and null turns the calls off.
void on_change(void (*f)()) { g_changed = f; }

// pixels must have room for size * size values, in rows without padding. On failure it returns 0
// and leaves them untouched.
int icon(const char* name, int size, uint32_t* pixels) {
  GError* error = nullptr;
  GdkPixbuf* picture = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, size,
                                                GTK_ICON_LOOKUP_FORCE_SIZE, &error);
  if (error != nullptr) g_error_free(error);
  if (picture == nullptr) return 0;
  // cairo_paint() blends over what is there, so old pixels would show through the icon's
  // transparent parts.
  std::fill(pixels, pixels + static_cast<size_t>(size) * static_cast<size_t>(size), 0u);
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                           CAIRO_FORMAT_ARGB32, size, size, size * 4);
  cairo_t* cr = cairo_create(s);
  // Centres a picture that is not exactly the size asked: 12 wide in 16 starts at 2.
  gdk_cairo_set_source_pixbuf(cr, picture, (size - gdk_pixbuf_get_width(picture)) / 2,
                              (size - gdk_pixbuf_get_height(picture)) / 2);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  g_object_unref(picture);
  return 1;
}

// The descriptor belongs to GDK's connection: it may be polled but not closed. -1 means there is
// no X11 display.
int connection() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return -1;
  return ConnectionNumber(gdk_x11_display_get_xdisplay(display));
}

// The limit of 256 rounds keeps sources that are ready again and again from holding the caller;
// what is left waits for the next call. Theme changes from the desktop reach changed() through
// here.
void pump() {
  // What is queued now and no more: the loop never waits here.
  for (int i = 0; i < 256 && g_main_context_pending(nullptr) != FALSE; ++i) g_main_context_iteration(nullptr, FALSE);
}

// Undoes select_theme(): with the program's own values gone, the desktop's count again.
void follow_desktop() {
  GtkSettings* s = gtk_settings_get_default();
  gtk_settings_reset_property(s, "gtk-theme-name");
  gtk_settings_reset_property(s, "gtk-application-prefer-dark-theme");
}

// Draws a named icon at menu size in the middle of the rectangle, without scaling it to fit. A
// symbolic icon takes the leaf's colours for the given state. If the icon is not found or does not
// load, nothing is drawn.
void render_icon(void* node, unsigned state, const char* name, uint32_t* pixels, int width, int height, int stride,
                 double x, double y, double w, double h) {
  GtkStyleContext* c = with_state(node, state);
  gint size = 16;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &size, nullptr);
  GtkIconInfo* info = gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), name, size, GTK_ICON_LOOKUP_FORCE_SIZE);
  if (info == nullptr) return;
  GdkPixbuf* icon = gtk_icon_info_load_symbolic_for_context(info, c, nullptr, nullptr);
  // Released before the test below, so that a failed load does not leak it.
  g_object_unref(info);
  if (icon == nullptr) return;
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                           CAIRO_FORMAT_ARGB32, width, height, stride);
  cairo_t* cr = cairo_create(s);
  // Rounds the offset down to whole pixels, which keeps the icon sharp: 16 in a width of 21 starts
  // at 2, not 2.5. In a width of 13 it starts at -2 and hangs over the edge.
  gtk_render_icon(c, cr, icon, x + std::floor((w - gdk_pixbuf_get_width(icon)) / 2),
                  y + std::floor((h - gdk_pixbuf_get_height(icon)) / 2));
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  g_object_unref(icon);
}

// Three answers: 1 on, 0 off, -1 when this GTK has no such setting or it is not a Boolean.
int flag(const char* setting) {
  GtkSettings* s = gtk_settings_get_default();
  GParamSpec* spec = s != nullptr ? g_object_class_find_property(G_OBJECT_GET_CLASS(s), setting) : nullptr;
  // The type must be checked before the read: g_object_get() writes a value of the property's own
  // type, and a string's pointer would not fit in a gboolean.
  if (spec == nullptr || spec->value_type != G_TYPE_BOOLEAN) return -1;
  gboolean on = FALSE;
  g_object_get(s, setting, &on, nullptr);
  return on != FALSE ? 1 : 0;
}

// Filled by position, so the order must be that of the fields in zv_gtk_api. pump and
// follow_desktop have the same signature; swapping them would still compile.
constexpr zv_gtk_api kApi = {start,     theme_name, node, free_node,  render, color,          box,
                             min_size,  font,       select_theme, on_change, icon, connection, pump,
                             follow_desktop, render_icon, flag};

}  // namespace

// C linkage and default visibility let the function be found by its plain name once the module is
// loaded. The table is static: the caller does not free it, and it is valid only while the module
// stays loaded.
extern "C" __attribute__((visibility("default"))) const zv_gtk_api* zv_gtk_theme_api() { return &kApi; }
