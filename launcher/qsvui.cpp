// The launcher's binding to the widget toolkit.
#include "launcher/qsvui.h"

#include "launcher/qsvlog.h"
#include "launcher/qsvmain.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/print.h"

namespace {

// No binding of the widget toolkit exists in this build: the pointer stays
// null unless a test installs a double.
qsvUiToolkit* g_toolkit = nullptr;

}  // namespace

int qsvUiToolkit::Modify(const char* device, const char* component, ...) {
  va_list pairs;
  va_start(pairs, component);
  const int result = ui_vmodify(device, component, pairs);
  va_end(pairs);
  return result;
}

int qsvUiToolkit::Inquire(const char* device, const char* component, ...) {
  va_list pairs;
  va_start(pairs, component);
  const int result = ui_vinquire(device, component, pairs);
  va_end(pairs);
  return result;
}

namespace {

int free_list(qsvUiToolkit* ui, ...) {
  va_list pairs;
  va_start(pairs, ui);
  const int result = ui->ui_vfree(pairs);
  va_end(pairs);
  return result;
}

}  // namespace

int qsvUiToolkit::FreeArray(int id, int* count, char*** array) { return free_list(this, id, count, array, 0); }

qsvUiToolkit* qsvUi() { return g_toolkit; }

qsvUiToolkit* qsvSetUiToolkit(qsvUiToolkit* toolkit) {
  qsvUiToolkit* previous = g_toolkit;
  g_toolkit = toolkit;
  return previous;
}

bool qsvInitialize() {
  static bool first_call = true;
  static bool saved = false;
  if (!first_call) {
    qsvLog() << "qsvInitialize: just return saved result = " << (saved ? 1 : 0);
    return saved;
  }
  first_call = false;
  qsvLog() << "qsvInitialize: Set init_it to FALSE, and continue with func";
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr) {
    qsvLog() << "qsvInitialize: the widget toolkit is not part of this build";
    // Nobody would see a dialog or message box: say why on standard error.
    btk_fprintf(btk_stderr(), "%s: %s\n", QSV_PROGRAM_TITLE,
                "the widget toolkit is not part of this build: no dialog or message box can be shown");
    saved = false;
  } else {
    qsvProcessValues& kept = qsvKept();
    saved = ui->ui_initialize(&kept.argc, kept.argv, "qsv_ui", "qsv_ui") != -1;
  }
  qsvLog() << "qsvInitialize: uiInitialize result = " << (saved ? 1 : 0);
  return saved;
}

int qsvMessageDialog(int flags, const char16_t* title, const char16_t* message, void* unused, int buttons,
                     int default_button) {
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr) return -1;
  return ui->ui_message_dialog(flags, title, message, unused, buttons, default_button);
}
