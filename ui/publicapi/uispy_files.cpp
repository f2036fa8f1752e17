// The inspector's files: whole files written through a temporary, the
// snapshot of a component as an image file, the memory report of the
// component database, and the handlers of the menu entries and drawing
// areas that reach them and the pages.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "coreservices/zelfunc.h"
#include "fileaccess/zfa.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfautil.h"
#include "plat/file.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/devices.h"
#include "uikernel/relations.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uipublicapi/ui.h"
#include "uispy_internal.h"
#include "uistyles/images.h"

namespace spy {
namespace {

// Saves a picture of the selected component, writes the component database's statistics to a
// report file, and stores whole files through a ".part" file. window_handler maps a control's name
// to its handler and passes names it doesn't know to handler. A snapshot goes from selected_key to
// the image operation, then to the file dialog, and write_whole_file stores the encoded bytes. The
// report is written straight to its own name and shown once it is complete.
constexpr const char* kBusy = "UI busy cursor image";
constexpr const char* kReport = "ui_memory.txt";

// Writes the bytes to an open file and closes it; false on any failure.
bool write_and_close(Zfa** z, std::string_view bytes) {
  bool ok = bytes.empty() || zfa_write_file(*z, static_cast<int>(bytes.size()), bytes.data()) == 0;
  // The close stands first so that && can't skip it after a failed write. Its own result counts
  // too, since buffered bytes may fail to reach the file only then.
  ok = zfa_close(*z) == 0 && ok;
  zfa_free_zel_file(z);
  return ok;
}

void error_box(const char16_t* title, const char16_t* text) {
  ui_message_dialog(UI_MSGBOX_ERROR, title, text, nullptr, UI_MSGBOX_OK, UI_MSGBOX_OK);
}

// The component of a window's selected node as device and component names.
bool component_names(DBHandle c, std::string* device, std::string* component) {
  const DBHandle d = _ui_krn_get_device(c);
  const char* dn = d != DB_HANDLE_ERROR ? db_key_name(d) : nullptr;
  const char* cn = db_key_name(c);
  if (dn == nullptr || cn == nullptr) return false;
  *device = dn;
  *component = cn;
  return true;
}

void save_snapshot(const char* window) {
  const DBHandle current = selected_key(window);
  if (db_key_is_valid(current) == 0) return;
  std::string device, component;
  if (!component_names(current, &device, &component)) return;
  ui_set_cursor(kBusy);
  // The picture is taken before the file dialog opens, so that dialog can't be in it. The struct
  // starts zeroed, and each way out from here on frees its pixels.
  ui_image_desc_t picture{};
  if (ui_do_operation(device.c_str(), component.c_str(), UI_get_component_image_Op, &picture) != 0) {
    freemem(picture.pixels);
    return;
  }
  static const char* const kPatterns[] = {"*.PNG", "*.BIF", "*.JPG,*.JPEG", "*.PCX", "*.BMP,*.RLE"};
  static const char16_t* const kLabels[] = {u"Portable Network Graphics (*.png)", u"UI Image Format (*.bif)",
                                            u"JPEG File Interchange Format (*.jpg;*.jpeg)", u"PC Paintbrush (*.pcx)",
                                            u"Windows Bitmap (*.bmp;*.rle)"};
  char* name = ui_file_select_dialog(u"Save Snapshot", 5, kPatterns, kLabels, "*.PNG", nullptr, nullptr,
                                     UI_FILE_ASK_REPLACE);
  if (name == nullptr) {
    freemem(picture.pixels);
    return;
  }
  ui_set_cursor(kBusy);
  // The format number goes into the top byte and the lower 24 bits stay: flags 0x12 and a .png
  // name (7) give 0x07000012.
  picture.flags = (picture.flags & 0xFFFFFFu) | (static_cast<uint32_t>(snapshot_format(name)) << 24);
  uint8_t* data = nullptr;
  int size = 0;
  // A negative size has to be caught here, because the cast below would turn it into a huge
  // length.
  if (ui_global_do_operation(UI_global_write_image_Op, name, &picture, &data, &size) != 0 || size < 0) {
    error_box(u"Save Snapshot", u"Unable to save the snapshot in the desired image format");
  } else if (!write_whole_file(name, std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(size)),
                               false)) {
    error_box(u"Save Snapshot", u"Cannot open the selected file for writing");
  }
  freemem(data);
  freemem(picture.pixels);
  freemem(name);
}

// The viewer of the report, chosen once: the application's when it binds
// one, else the toolkit's own.
int show_report(const char16_t* path, int flags) {
  using viewer_fn = int (*)(const char16_t*, int);
  // Kept for the life of the process, so a viewer bound after the first report isn't taken up. The
  // lambda captures nothing and so converts to the plain function pointer.
  static viewer_fn viewer = nullptr;
  if (viewer == nullptr) {
    if (zel_is_bound("zel_typefile") != 0) {
      viewer = reinterpret_cast<viewer_fn>(zel_call("zel_typefile"));
    } else {
      viewer = [](const char16_t* file, int) {
        return _ui_file_view_dialog(narrow(file).c_str(), 40, 80, 1);
      };
    }
  }
  return viewer(path, flags);
}

int on_snapshot(const char*, const char*, int, void*, void* window) {
  save_snapshot(static_cast<const char*>(window));
  return 0;
}

int on_dump_mem(const char*, const char*, int, void*, void*) {
  write_memory_report();
  return 0;
}

// A resized sample area shows its page again at the new size.
int on_sample(const char*, const char* component, int, void*, void* window) {
  const char* w = static_cast<const char*>(window);
  const DBHandle key = selected_key(w);
  if (std::strcmp(component, "font_sample") == 0) show_font(w, key);
  else if (std::strcmp(component, "image_sample") == 0) show_image(w, key);
  else draw_style_sample(w);
  return 0;
}

struct FileHandler {
  const char* name;
  uit_action_fn function;
};
constexpr FileHandler kFileHandlers[] = {
    {"snapshot", on_snapshot},
    {"dump_mem", on_dump_mem},
    {"font_sample", on_sample},
    {"image_sample", on_sample},
    {"style_sample", on_sample},
};

}  // namespace

// Exactly one selected node gives a handle; none or several give DB_HANDLE_ERROR, which the
// callers have to expect.
DBHandle selected_key(const char* window) {
  const DBHandle tree = component_of(window, "db");
  if (tree == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const int count = _ui_attr_count(tree, UI_selected_names_Attr);
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(tree, UI_selected_names_Attr));
  if (count != 1 || names == nullptr || names[0] == nullptr) return DB_HANDLE_ERROR;
  return db_key_by_name(names[0]);
}

uit_action_fn window_handler(const char* control) {
  if (control == nullptr) return nullptr;
  // This table is searched before handler, so a name in it takes precedence.
  for (const FileHandler& n : kFileHandlers) {
    if (std::strcmp(n.name, control) == 0) return n.function;
  }
  return handler(control);
}

// Writes "a.uis" as "a.uis.part" and then moves it into place, so a failed write leaves an
// existing "a.uis" as it was. The file has to be closed before the move, and on failure the
// partial file is deleted.
bool write_whole_file(const std::string& path, std::string_view bytes, bool text) {
  if (path.empty()) return false;
  const std::string part = path + ".part";
  Zfa* z = zfa_new_from_name(part.c_str());
  if (z == nullptr) return false;
  if (text) zfa_put_encode(z, ZFA_ENC_NATIVE);
  if (zfa_fopen(z, 0, text ? "w" : "wb") != 0) {
    zfa_free_zel_file(&z);
    return false;
  }
  if (!write_and_close(&z, bytes) || MoveFileExA(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) == FALSE) {
    DeleteFileA(part.c_str());
    return false;
  }
  return true;
}

// Takes the type from the last dot after the last slash, in any case: "shot.jpeg" gives 6, while
// "a.b/shot" has its dot in the directory part and gives 0, as an unknown type does.
int snapshot_format(const char* file_name) {
  const std::string name = file_name != nullptr ? file_name : "";
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string type = name.substr(dot + 1);
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (type == "PCX") return 1;
  if (type == "BMP" || type == "RLE") return 3;
  if (type == "JPG" || type == "JPEG") return 6;
  if (type == "PNG") return 7;
  return 0;
}

void write_memory_report() {
  Zfa* z = zfa_new_from_name(kReport);
  if (z != nullptr) zfa_put_encode(z, ZFA_ENC_NATIVE);
  // After a failed open, the test below relies on the free call having set z to null.
  if (z != nullptr && zfa_fopen(z, 0, "w") != 0) zfa_free_zel_file(&z);
  if (z == nullptr) {
    // Nowhere to keep it: the report is only printed.
    Zfa* out = zfa_stdout();
    db_write_statistics(out, "/UI/UI_COMPONENT_DB");
    zfa_flush_file(out);
    return;
  }
  const bool written = db_write_statistics(z, "/UI/UI_COMPONENT_DB") == 0;
  const bool closed = zfa_close(z) == 0;
  zfa_free_zel_file(&z);
  if (written && closed) show_report(u"ui_memory.txt", 0);
}

}  // namespace spy
