// GTK's own drawing of a widget: a window holding a button, never shown,
// drawn with the button's style context into a picture of our own.
#include "gtk_judge.h"

#include <gtk/gtk.h>

// GTK and the libraries under it keep their caches until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
         "leak:libpango\nleak:libcairo.so\nleak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libX11.so\n"
         "leak:libdbus-1.so\n";
}

uint32_t gtk_button_pixel(bool pressed, int width, int height, int x, int y, uint32_t under) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new_with_label("OK");
  gtk_container_add(GTK_CONTAINER(window), button);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, ((under >> 16) & 255) / 255.0, ((under >> 8) & 255) / 255.0, (under & 255) / 255.0);
  cairo_paint(cr);
  GtkStyleContext* style = gtk_widget_get_style_context(button);
  gtk_style_context_set_state(style, pressed ? static_cast<GtkStateFlags>(GTK_STATE_FLAG_ACTIVE | GTK_STATE_FLAG_PRELIGHT)
                                             : GTK_STATE_FLAG_NORMAL);
  gtk_render_background(style, cr, 0, 0, width, height);
  gtk_render_frame(style, cr, 0, 0, width, height);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s));
  const uint32_t pixel = row[x] & 0xFFFFFF;
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  gtk_widget_destroy(window);
  return pixel;
}
