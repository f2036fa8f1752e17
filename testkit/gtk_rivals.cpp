// GTK 3's list and tree stores and its text view, as the benchmarks of the
// Table, the Tree and the TextArea meet them (testkit/gtk_rivals.h). A
// module of its own that links GTK alone and sees nothing of ours.
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "testkit/gtk_rivals.h"

namespace {

GSubprocess* g_server = nullptr;

// Xvfb writes its display number on its standard output once it listens.
int start() {
  if (g_server != nullptr) return 0;
  GError* error = nullptr;
  g_server = g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &error, "Xvfb", "-displayfd", "1", "-nolisten",
                              "tcp", "-screen", "0", "1280x1024x24", nullptr);
  if (g_server == nullptr) {
    g_printerr("Xvfb did not start: %s\n", error != nullptr ? error->message : "?");
    g_clear_error(&error);
    return -1;
  }
  GDataInputStream* said = g_data_input_stream_new(g_subprocess_get_stdout_pipe(g_server));
  gsize length = 0;
  char* number = g_data_input_stream_read_line(said, &length, nullptr, nullptr);
  g_object_unref(said);
  if (number == nullptr || length == 0) {
    g_printerr("Xvfb gave no display number\n");
    g_free(number);
    return -1;
  }
  const std::string display = std::string(":") + number;
  g_free(number);
  g_setenv("DISPLAY", display.c_str(), TRUE);
  return gtk_init_check(nullptr, nullptr) ? 0 : -1;
}

void stop() {
  if (g_server == nullptr) return;
  g_subprocess_force_exit(g_server);
  g_subprocess_wait(g_server, nullptr, nullptr);
  g_clear_object(&g_server);
}

void* list_new(int columns) {
  GType* types = g_new(GType, columns);
  for (int i = 0; i < columns; ++i) types[i] = G_TYPE_STRING;
  GtkListStore* store = gtk_list_store_newv(columns, types);
  g_free(types);
  return store;
}

// One insert_with_values a row, as a program fills a store it shows.
void list_append(void* store, int rows, const char* const* cells) {
  auto* s = static_cast<GtkListStore*>(store);
  const int columns = gtk_tree_model_get_n_columns(GTK_TREE_MODEL(s));
  gint* indices = g_new(gint, columns);
  GValue* values = g_new0(GValue, columns);
  for (int k = 0; k < columns; ++k) {
    indices[k] = k;
    g_value_init(&values[k], G_TYPE_STRING);
  }
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) g_value_set_static_string(&values[k], cells[r * columns + k]);
    GtkTreeIter iter;
    gtk_list_store_insert_with_valuesv(s, &iter, -1, indices, values, columns);
  }
  for (int k = 0; k < columns; ++k) g_value_unset(&values[k]);
  g_free(values);
  g_free(indices);
}

int list_rows(void* store) { return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr); }

char* list_cell(void* store, int row, int column) {
  GtkTreeIter iter;
  if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, row)) return nullptr;
  char* text = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, column, &text, -1);
  return text;
}

void* tree_new() { return gtk_tree_store_new(1, G_TYPE_STRING); }

// Prepending is the store's fast road: an append walks the siblings.
void tree_prepend(void* store, int count, const char* const* names) {
  auto* s = static_cast<GtkTreeStore*>(store);
  for (int i = 0; i < count; ++i) {
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(s, &iter, nullptr, 0, 0, names[i], -1);
  }
}

int tree_top_count(void* store) { return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr); }

int tree_top_names(void* store, int count, char** out) {
  GtkTreeModel* m = GTK_TREE_MODEL(store);
  GtkTreeIter iter;
  int i = 0;
  for (bool more = gtk_tree_model_get_iter_first(m, &iter); more && i < count; more = gtk_tree_model_iter_next(m, &iter))
    gtk_tree_model_get(m, &iter, 0, &out[i++], -1);
  return i;
}

void unref(void* store) { g_object_unref(store); }
void text_free(char* text) { g_free(text); }

struct View {
  GtkWidget* window;
  GtkTextView* text;
};

void settle(void* /*view*/) {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void* view_new(const char* utf8, int64_t bytes) {
  auto* v = new View;
  v->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(v->window), 600, 400);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* text = gtk_text_view_new();
  v->text = GTK_TEXT_VIEW(text);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(v->text), utf8, static_cast<gint>(bytes));
  gtk_container_add(GTK_CONTAINER(scrolled), text);
  gtk_container_add(GTK_CONTAINER(v->window), scrolled);
  gtk_widget_show_all(v->window);
  // Shown, drawn, and its lines measured as far as its idle work goes.
  while (!gtk_widget_get_mapped(text)) gtk_main_iteration_do(TRUE);
  settle(v);
  return v;
}

void move(void* view, gint count) {
  g_signal_emit_by_name(static_cast<View*>(view)->text, "move-cursor", GTK_MOVEMENT_BUFFER_ENDS, count, FALSE);
}
void view_end(void* view) { move(view, 1); }
void view_home(void* view) { move(view, -1); }
void view_select_all(void* view) { g_signal_emit_by_name(static_cast<View*>(view)->text, "select-all", TRUE); }

void view_marks(void* view, int64_t* cursor, int64_t* bound) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(static_cast<View*>(view)->text);
  GtkTextIter at;
  gtk_text_buffer_get_iter_at_mark(b, &at, gtk_text_buffer_get_insert(b));
  *cursor = gtk_text_iter_get_offset(&at);
  gtk_text_buffer_get_iter_at_mark(b, &at, gtk_text_buffer_get_selection_bound(b));
  *bound = gtk_text_iter_get_offset(&at);
}

int view_lines(void* view) {
  return gtk_text_buffer_get_line_count(gtk_text_view_get_buffer(static_cast<View*>(view)->text));
}

void view_destroy(void* view) {
  auto* v = static_cast<View*>(view);
  gtk_widget_destroy(v->window);
  settle(v);
  delete v;
}

const zvt_gtk_rivals kTable = {start,          stop,          list_new,       list_append, list_rows,
                               list_cell,      tree_new,      tree_prepend,   tree_top_count,
                               tree_top_names,  unref,         text_free,      view_new,    view_end,
                               view_home,      view_select_all, view_marks,   view_lines,  settle,
                               view_destroy};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zvt_gtk_rivals* zvt_gtk_rivals_table() { return &kTable; }
