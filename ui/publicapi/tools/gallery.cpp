// ui_gallery: one dialog, "UI Gallery", that shows every component class
// the toolkit places, and a class of the program's own, with buttons that
// open the standard dialogs and the inspector. The dialog comes from
// gallery.res beside the program.
//
// It starts the toolkit as any program does, so the toolkit's own options
// work here too (-uitrailout FILE records a trail, -uitrail FILE plays
// one). Its own option, -out DIR, names a folder where it writes
// rects.txt once the dialog shows (one line per class: the class, the
// component, and its rectangle on the screen) and values.txt when it ends
// (the values a user can change). It ends with 0 through File > Exit or
// the dialog's close box.
//
// A ghost session replayed from a trail never returns from ui_initialize:
// the replay makes the program's toolkit calls itself and ends the process
// at the trail's end. So what the replay must see is set up before the
// toolkit starts (the -out option and the end's values), and the program's
// own class, whose code a replay cannot call, is added at run time rather
// than named in gallery.res, so that the dialog itself is made again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "coreservices/buildinfo.h"
#include "coreservices/runmode.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/module.h"
#include "rtlcore/memmgr.h"
#include "uicontainers/userdefined.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/user_class.h"
#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"

namespace {

constexpr const char* kGallery = "gallery";
constexpr const char* kPalette = "palette";
constexpr const char* kPatchClass = "GalleryPatch";
// The dialog the Dock holds: a file holds one dialog.
constexpr const char* kPaletteText =
    "(Dialog palette (Components (Label docked)) (Resources (.Label \"Palette\") (.DialogStyle 1)"
    " (docked.Label \"A dialog in the Dock\") (.Layout (Grid (Rows 1) (Cols 1) docked))))";
constexpr const char* kApplication = "ui_gallery";
constexpr const char* kDirectoryVariable = "UI_GALLERY_DIRECTORY";
constexpr const char* kResourceVariable = "UI_GALLERY_RES_DIRECTORY";
constexpr const char* kResource = "gallery.res";

std::string g_out;  // -out DIR, empty without

// ---- The program's own class: a patch of colour holding a second one ----------------------

int patch_size(const char*, const char*, int* size, int* minimum) {
  size[0] = 120, size[1] = 36;
  minimum[0] = 20, minimum[1] = 12;
  return 0;
}

// The inner patch sits in the left half of the outer one.
int patch_resize(const char* device, const char* name, int* rect) {
  if (std::strcmp(name, "patch") != 0) return 0;
  int inner[4] = {6, 6, rect[2] / 2, rect[3] - 12};
  const DBHandle d = _ui_krn_global_device_hash_find(device);
  const DBHandle outer = d != DB_HANDLE_ERROR ? _ui_krn_find_in_device(d, name) : DB_HANDLE_ERROR;
  const DBHandle child = outer != DB_HANDLE_ERROR ? db_subkey_by_name(outer, "patch_in") : DB_HANDLE_ERROR;
  if (child == DB_HANDLE_ERROR || inner[2] <= 0 || inner[3] <= 0) return 0;
  return _ui_krn_class_do_operation(child, UI_set_component_rect_Op, inner);
}

void define_patch(const char* name, int* count_a, ui_user_class_default** list_a, int* count_b, int** list_b,
                  int* count_c, ui_user_class_action** list_c, ui_method* hooks, int* count_d, int** list_d,
                  int* count_e, int** list_e) {
  static ui_user_class_default defaults[] = {{UI_background_color_Attr, 255}};
  static int settable[] = {UI_visible_Attr, UI_background_color_Attr, UI_sensitive_Attr};
  static int parents[] = {UI_NakedWindow_Class, 0};
  static int children[] = {UI_Label_Class, 0};
  const int self = _ui_krn_class_id_by_name(name);
  parents[1] = self;
  children[1] = self;
  *count_a = 1, *list_a = defaults;
  *count_b = 3, *list_b = settable;
  *count_c = 0, *list_c = nullptr;
  *count_d = 2, *list_d = parents;
  *count_e = 2, *list_e = children;
  const auto as_method = [](auto f) { return reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(f)); };
  hooks[UI_USER_GET_SIZE] = as_method(patch_size);
  hooks[UI_USER_RESIZE] = as_method(patch_resize);
}

// ---- Files -------------------------------------------------------------------------------------

// The folder of the running program, with its slash.
std::string program_folder() {
  char path[4096] = "";
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return "./";
  std::string s(path, n);
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? "./" : s.substr(0, slash + 1);
}

// Written whole under another name first, so that a reader never sees half.
void write_out(const char* name, const std::string& text) {
  if (g_out.empty()) return;
  const std::string path = g_out + "/" + name, part = path + ".part";
  if (!plat::write_file(part.c_str(), text) || plat::rename_name(part.c_str(), path.c_str()) != 0)
    std::fprintf(stderr, "ui_gallery: cannot write %s\n", path.c_str());
}

// ---- What the gallery reports ------------------------------------------------------------------

std::string rect_line(const char* what, const char* name, const int* r) {
  return std::string(what) + " " + name + " " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " +
         std::to_string(r[2]) + " " + std::to_string(r[3]) + "\n";
}

bool shown(DBHandle c) {
  // A Shadow is never managed itself: it shows where its associate does.
  if (_ui_krn_get_class_id(c) == UI_Shadow_Class) {
    const auto associate = static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_associate_Attr));
    return associate != c && db_key_is_valid(associate) != 0 && shown(associate);
  }
  return _ui_krn_is_managed(c) == 1 && _ui_attr_retrieve_int(c, UI_visible_Attr) != 0 &&
         _ui_attr_retrieve_int(c, UI_width_Attr) > 0 && _ui_attr_retrieve_int(c, UI_height_Attr) > 0;
}

// The first shown component of each class below c, depth first.
void collect(DBHandle c, std::set<std::string>& seen, std::string& out) {
  for (DBHandle k = db_first_subkey(c); k != DB_HANDLE_ERROR; k = db_next_subkey(c, k)) {
    if (_ui_krn_get_class_id(k) < 0 || _ui_krn_is_sub_component(k) == 1 || !shown(k)) continue;
    const char* type = _ui_krn_get_type_name(k);
    const char* name = _ui_krn_component_name(k);
    int r[4] = {0, 0, 0, 0};
    if (type != nullptr && name != nullptr && seen.insert(type).second &&
        ui_do_operation(kGallery, name, UI_get_comp_screen_rect_Op, r) == 0)
      out += rect_line(type, name, r);
    collect(k, seen, out);
  }
}

void write_rects() {
  const DBHandle d = _ui_krn_global_device_hash_find(kGallery);
  if (d == DB_HANDLE_ERROR) return;
  std::string out;
  int r[4] = {0, 0, 0, 0};
  if (ui_do_operation(kGallery, kGallery, UI_get_comp_screen_rect_Op, r) == 0) out += rect_line("Dialog", kGallery, r);
  std::set<std::string> seen{"Dialog"};
  collect(d, seen, out);
  // The placeholder stands where the component that replaced it shows.
  if (ui_do_operation(kGallery, "holder", UI_get_comp_screen_rect_Op, r) == 0) out += rect_line("PHolder", "holder", r);
  // The first title of the menu bar, where a user opens a menu.
  int title[4] = {0, 0, 0, 0}, bar[4] = {0, 0, 0, 0};
  if (ui_do_operation(kGallery, "menubar", UI_get_item_rect_Op, "file", title) == 0 &&
      ui_do_operation(kGallery, "menubar", UI_get_comp_screen_rect_Op, bar) == 0) {
    title[0] += bar[0], title[1] += bar[1];
    out += rect_line("title", "file", title);
  }
  write_out("rects.txt", out);
}

// At the end of the process, however it ends: the program's own exit or
// the end of a replayed trail.
void write_values(int /*code*/) {
  if (_ui_krn_global_device_hash_find(kGallery) == DB_HANDLE_ERROR) return;
  int check = -1, slider = -1, spin = -1;
  ui_inquire(kGallery, "check", UI_set_Attr, &check, 0);
  ui_inquire(kGallery, "slider", UI_integer_Attr, &slider, 0);
  ui_inquire(kGallery, "spin", UI_integer_Attr, &spin, 0);
  write_out("values.txt", "check " + std::to_string(check) + "\nslider " + std::to_string(slider) + "\nspin " +
                              std::to_string(spin) + "\n");
}

// ---- The buttons and the menu -----------------------------------------------------------------

void on_exit(void*, void*) { ui_exit_device(kGallery, 0); }

void on_file(void*, void*) {
  const char* patterns[] = {"*"};
  const char16_t* labels[] = {u"All files"};
  char* chosen = ui_file_select_dialog(u"Open", 1, patterns, labels, "*", nullptr, nullptr, UI_FILE_KEEP_CWD);
  freemem(chosen);
}
void on_directory(void*, void*) { freemem(ui_dir_select_dialog(u"Choose a directory", nullptr, UI_FILE_KEEP_CWD)); }
void on_font(void*, void*) {
  char* name = nullptr;
  int style = 0;
  double size = 10;
  ui_font_select_dialog(u"Font", &name, &style, &size);
}
void on_rgb(void*, void*) { ui_rgb_select_dialog(u"RGB color", 0x01000000); }
void on_color(void*, void*) { ui_color_select_dialog(u"Color", -1); }
void on_inspector(void*, void*) { ui_global_do_operation(UI_global_open_spy_Op); }

// ---- The dialog --------------------------------------------------------------------------------

bool checked(int result, const char* what) {
  if (result == 0) return true;
  std::fprintf(stderr, "ui_gallery: %s failed\n", what);
  return false;
}

// What resource texts cannot say: the Tree's items, the PHolder's
// resource and the actions.
bool fill() {
  bool ok = true;
  const auto check = [&ok](int result, const char* what) { ok = checked(result, what) && ok; };
  struct Item {
    const char *name, *parent;
    const char16_t *label, *cells;
  };
  const Item items[] = {{"root", nullptr, u"Models", u"Models\t2\tfolder"},
                        {"part", "root", u"bracket.prt", u"bracket.prt\t12 kB\tpart"},
                        {"drawing", "root", u"bracket.drw", u"bracket.drw\t40 kB\tdrawing"}};
  for (const Item& i : items) {
    check(ui_do_operation(kGallery, "tree", UI_insert_item_Op, nullptr, i.name, UI_parent_name_Attr, i.parent,
                          UI_label_Attr, i.label, 0),
          "a Tree item");
    check(ui_do_operation(kGallery, "tree", UI_set_row_cell_labels_Op, i.name, i.cells), "a Tree row");
  }
  check(ui_do_operation(kGallery, "tree", UI_item_modify_Op, "root", UI_expanded_Attr, 1, 0), "the Tree's root opened");
  check(ui_modify(kGallery, "holder", UI_file_name_Attr, kResource, UI_res_name_Attr, "filled", 0),
        "the PHolder's resource");
  struct Button {
    const char* name;
    ui_action_fn fn;
  };
  const Button buttons[] = {{"file_dialog", on_file}, {"dir_dialog", on_directory}, {"font_dialog", on_font},
                            {"rgb_dialog", on_rgb},   {"color_dialog", on_color},  {"inspector", on_inspector},
                            {"quit", on_exit}};
  for (const Button& b : buttons)
    check(ui_add_action(kGallery, b.name, UI_Activate_Action, b.fn, nullptr, nullptr), b.name);
  check(ui_add_action(kGallery, kGallery, UI_Close_Action, on_exit, nullptr, nullptr), "the close box");
  return ok;
}

// Places a child the application puts itself: at least as large as its
// minimum size, which its text and the look's font decide.
int place(const char* name, int width, int height, int x, int y) {
  int min_width = 0, min_height = 0;
  if (ui_do_operation(kGallery, name, UI_get_component_min_size_Op, &min_width, &min_height) != 0) return -1;
  if (ui_do_operation(kGallery, name, UI_set_component_size_Op, std::max(width, min_width),
                      std::max(height, min_height)) != 0)
    return -1;
  return ui_do_operation(kGallery, name, UI_set_component_pos_Op, x, y);
}

// What goes over components that show already: the Shadow over its Label
// and the children of the NakedWindows and the ZGLWindow, which the
// application places itself; the program's own class is one of them.
bool fill_shown() {
  bool ok = true;
  const auto check = [&ok](int result, const char* what) { ok = checked(result, what) && ok; };
  check(ui_do_operation(kGallery, kGallery, UI_add_component_Op, "shadow", "Shadow", UI_component_Attr, "shadowed", 0),
        "the Shadow");
  check(ui_do_operation(kGallery, "naked", UI_add_component_Op, "naked_label", "Label", UI_label_Attr, u"NakedWindow",
                        0),
        "the NakedWindow's child");
  check(place("naked_label", 100, 18, 10, 6), "the NakedWindow's child");
  check(ui_do_operation(kGallery, "patchbox", UI_add_component_Op, "patch", kPatchClass, UI_background_color_Attr, 2,
                        0),
        "the program's own class");
  check(ui_do_operation(kGallery, "patch", UI_add_component_Op, "patch_in", kPatchClass, UI_background_color_Attr, 6, 0),
        "the inner patch");
  check(place("patch", 120, 32, 6, 4), "the program's own class");
  check(ui_do_operation(kGallery, "graphics", UI_add_component_Op, "graphics_label", "Label", UI_label_Attr,
                        u"A Label over a ZGLWindow", 0),
        "the ZGLWindow's child");
  check(place("graphics_label", 160, 18, 12, 12), "the ZGLWindow's child");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The toolkit's search paths begin at the program's installation, and
  // the application's resources are looked for in a folder of their own:
  // both are the program's folder here, unless the user named others.
  const std::string folder = program_folder();
  zel_application_name_set(kApplication);
  for (const char* variable : {kDirectoryVariable, kResourceVariable})
    if (GetEnvironmentVariableA(variable, nullptr, 0) == 0) SetEnvironmentVariableA(variable, folder.c_str());
  // Taken out before the toolkit reads the rest: a replay does not return.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-out") == 0 && i + 1 < argc)
      g_out = argv[++i];
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  zel_atexit(write_values);
  if (ui_initialize(&argc, argv, "UiGallery", kApplication) != 0) return 1;
  if (argc > 1) {
    std::fprintf(stderr, "usage: ui_gallery [-out DIR] [toolkit options]\n");
    return 2;
  }
  int id = -1;
  if (ui_global_do_operation(UI_register_component_class_Op, kPatchClass, reinterpret_cast<void*>(define_patch), &id) !=
          0 ||
      id < UI_BUILTIN_CLASSES) {
    std::fprintf(stderr, "ui_gallery: cannot register %s\n", kPatchClass);
    return 1;
  }
  if (ui_create_device(kGallery, kResource) != 0 ||
      ui_create_device_from_string(kPalette, kPalette, kPaletteText) != 0) {
    std::fprintf(stderr, "ui_gallery: cannot make the dialog from %s\n", kResource);
    return 1;
  }
  if (!fill()) return 1;
  if (ui_do_operation(kGallery, "dock", UI_add_dialog_Op, kPalette) != 0 || ui_manage_device(kGallery) != 0 ||
      ui_manage_device(kPalette) != 0 || !fill_shown())
    return 1;
  ui_sub_loop();
  write_rects();
  zel_exit(ui_activate_device(kGallery));
  return 1;  // zel_exit returns only when an exit function threw
}
