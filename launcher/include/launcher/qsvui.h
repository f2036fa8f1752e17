// How the launcher reaches the widget toolkit: only through one interface
// object, qsvUiToolkit, whose operations forward their arguments unchanged
// to the toolkit's public calls of the same names. The launcher needs the
// toolkit only for the configuration chooser and its message boxes, and
// starts it (qsvInitialize) only then.
//
// The toolkit lives in a module of its own beside the program
// (zelvo_ui.so), which the program loads through the loader it installs
// (qsvSetUiToolkitLoader) the first time a dialog is needed and only when
// there is a display to show it on; otherwise qsvInitialize answers that the
// toolkit cannot be started and the main flow ends with -2. Tests install a
// double of the interface with qsvSetUiToolkit.
//
// The "list" operations take the toolkit's argument lists, ended by 0:
//   modify and retrieve   (attribute id, value) pairs; an array attribute
//                         (Names, Labels, _SelectedNames ...) as (id, count, array)
//   inquire               (attribute id, address) pairs; an array attribute
//                         as (id, address of the count, address of the array)
//   free                  (attribute id, address) pairs; an array attribute
//                         as (id, count, address of the array)
// Ints of every width travel as int, wide texts as const char16_t*.
#pragma once

#include <cstdarg>

#include "baselib/btkfsentry.h"
#include "baselib/btkstring.h"
#include "launcher/acf_file.h"

/// An action, timer, trail or help function: called with the two data
/// words given when it was bound; answers 0.
using qsvUiFunction = int (*)(void* data, void* extra);
/// A timer of the toolkit.
using qsvUiTimer = void*;
/// The application's context-help function: called with the device and
/// component pointed at and the two values given.
using qsvUiHelpFunction = int (*)(const char* device, const char* component, int data, int extra);

// Attribute ids and action numbers the launcher uses.
constexpr int QSV_UI_LABEL = 2;             // Wchar
constexpr int QSV_UI_SENSITIVE = 5;         // Int1
constexpr int QSV_UI_NAMES = 67;            // AsciiArray
constexpr int QSV_UI_LABELS = 68;           // WcharArray
constexpr int QSV_UI_SELECTED_NAMES = 72;   // AsciiArray
constexpr int QSV_UI_ACTION_SELECT = 3;
constexpr int QSV_UI_ACTION_ACTIVATE = 4;
constexpr int QSV_UI_ACTION_CLOSE = 5;

/// Message box flags and buttons (ui_message_dialog).
constexpr int QSV_UI_BUTTON_OK = 32;

/// The toolkit's public calls, in this order (41 operations).
class qsvUiToolkit {
 public:
  virtual ~qsvUiToolkit() = default;
  virtual int ui_initialize(int* argc, char** argv, const char* class_name, const char* application_name) = 0;
  virtual int ui_create_search_path(int count, const char** directories) = 0;
  virtual int ui_preload_image(const char* image_file) = 0;
  virtual int ui_create_device(const char* device, const char* resource) = 0;
  virtual int ui_create_device_from_string(const char* device, const char* resource, const char* text) = 0;
  virtual int ui_destroy_device(const char* device) = 0;
  /// Runs the device's modal loop; the status its ui_exit_device gave.
  virtual int ui_activate_device(const char* device) = 0;
  virtual int ui_exit_device(const char* device, int status) = 0;
  virtual int ui_manage_device(const char* device) = 0;
  virtual int ui_unmanage_device(const char* device) = 0;
  virtual int ui_vinquire(const char* device, const char* component, va_list pairs) = 0;
  virtual int ui_vfree(va_list pairs) = 0;
  virtual int ui_vretrieve(const char* device, const char* component, va_list pairs) = 0;
  virtual int ui_vmodify(const char* device, const char* component, va_list pairs) = 0;
  virtual int ui_vdo_operation(const char* device, const char* component, int operation, va_list arguments) = 0;
  virtual int ui_set_action(const char* device, const char* component, int action, qsvUiFunction function,
                            void* data, void* extra) = 0;
  virtual int ui_remove_action(const char* device, const char* component, int action, qsvUiFunction function) = 0;
  virtual int ui_push_action(const char* device, const char* component, int action) = 0;
  virtual int ui_global_vinquire(va_list pairs) = 0;
  virtual int ui_global_vmodify(va_list pairs) = 0;
  virtual int ui_global_do_voperation(int operation, va_list arguments) = 0;
  virtual int ui_global_set_action(int action, qsvUiFunction function, void* data, void* extra) = 0;
  virtual int ui_global_remove_action(int action, qsvUiFunction function) = 0;
  /// The timer, null when refused.
  virtual qsvUiTimer ui_set_timer(int milliseconds, qsvUiFunction function, void* data, void* extra) = 0;
  virtual int ui_kill_timer(qsvUiTimer timer) = 0;
  virtual int ui_get_clipboard(int kind, void* value_out) = 0;
  virtual int ui_set_clipboard(int kind, const void* value) = 0;
  virtual int ui_set_cursor(const char* cursor) = 0;
  virtual int ui_beep() = 0;
  virtual int ui_set_trail_action(qsvUiFunction function, void* data, void* extra) = 0;
  virtual int ui_write_trail(const char16_t* text) = 0;
  virtual int ui_read_trail(char16_t** line_out) = 0;
  virtual int ui_begin_point_help(const char* device, qsvUiHelpFunction function, int data, int extra) = 0;
  virtual int ui_sub_loop() = 0;
  virtual int ui_update() = 0;
  /// The code of the pressed button.
  virtual int ui_message_dialog(int flags, const char16_t* title, const char16_t* message, void* unused,
                                int buttons, int default_button) = 0;
  /// The chosen file, null for none.
  virtual const char* ui_file_select_dialog(const char16_t* title, int type_count, const char** patterns,
                                            const char16_t** labels, const char* filter, const char* initial_path,
                                            const char* search_path, int flags) = 0;
  virtual const char* ui_dir_select_dialog(const char16_t* title, const char* initial_path, int flags) = 0;
  virtual int ui_rgb_select_dialog(const char16_t* title, int colour) = 0;
  virtual int ui_font_select_dialog(const char16_t* title, char** name, int* style, double* size) = 0;
  virtual int ui_appearance_dialog(const char16_t* title) = 0;

  // The argument-list forms the launcher calls.
  int Modify(const char* device, const char* component, ...);
  int Inquire(const char* device, const char* component, ...);
  /// (attribute id, address) pairs: the values as stored, no copies.
  int Retrieve(const char* device, const char* component, ...);
  int DoOperation(const char* device, const char* component, int operation, ...);
  /// ui_vfree of one inquired array attribute.
  int FreeArray(int id, int* count, char*** array);
  /// ui_vfree of one inquired array of ints.
  int FreeInts(int id, int count, int** array);
  /// ui_vfree of one inquired text: the address of the char* or char16_t*.
  int FreeText(int id, void* text);

  /// The component a bound action was delivered for while its function
  /// runs, null otherwise (and for global actions).
  const char* ActionComponent() const { return action_component_; }

 protected:
  /// Set by the binding around a bound function's call: the previous value
  /// comes back, for nested actions.
  const char* SetActionComponent(const char* component) {
    const char* previous = action_component_;
    action_component_ = component;
    return previous;
  }

 private:
  const char* action_component_ = nullptr;
};

/// The process-wide interface object; null until the toolkit's module is
/// loaded (or a test installs a double).
qsvUiToolkit* qsvUi();
/// The program's loader of the toolkit's module: binds the interface object
/// with qsvSetUiToolkit and answers true, or logs why not and answers false.
/// Run at most once, by the first toolkit start on a display.
void qsvSetUiToolkitLoader(bool (*loader)());
/// Installs toolkit (null removes it) and gives the previous object back;
/// the caller keeps ownership. For tests.
qsvUiToolkit* qsvSetUiToolkit(qsvUiToolkit* toolkit);

/// Starts the toolkit for the launcher's dialogs, once per process; later
/// calls give the first call's result. Before the toolkit it sets the
/// root (ZEL_DIRECTORY, for the start only when it had a value), the UI
/// directory (QSV_UI_DIRECTORY: where text/resource/qsv_ui.res lies, else
/// the load point), the text directories as search variables and starts the
/// message catalog from "qsvmsg.ndx". False when the toolkit cannot be
/// started.
bool qsvInitialize();
/// Takes the launcher's own toolkit options out of the vector ("-uilog" is
/// removed, "-uitrailout" needs a file name after it, the two exclude each
/// other) and starts the toolkit with the rest; the trail output switch
/// follows "-uilog" unless "-uitrailout" was given. Sets the application's
/// "<NAME>_DIRECTORY" to "." when unset. False when the options are wrong
/// or the toolkit does not start.
bool uiInitialize(int* argc, char** argv, const char* class_name, const char* application_name);
/// Sets search variable name to the path value; "$LANG" in it becomes the
/// current language's name, and for another language than the base one
/// name + "_EN" gets the base language's form as well. The first call
/// loads the language table and settles the locale.
void qsvSetSearchVar(const char* name, const char* value);
/// The file of entry's name in the load point's
/// "bin/pim/text/compiled_resource": true, with entry set to it, when it
/// exists.
bool qsvFindCompiledFile(btkFSEntry& entry);
/// The C library locale of the two Chinese languages: zh_TW.UTF-8 or
/// zh_CN.UTF-8 with the numbers of the C locale; a locale the system lacks
/// leaves everything as it was.
void qsvSetChineseLocale();

/// A message box: ui_message_dialog with the six arguments unchanged; -1
/// without a toolkit.
int qsvMessageDialog(int flags, const char16_t* title, const char16_t* message, void* unused, int buttons,
                     int default_button);
