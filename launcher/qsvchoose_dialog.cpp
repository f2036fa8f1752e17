// The configuration chooser dialog, on the toolkit interface.
#include <cstdio>
#include <cstring>
#include <vector>

#include "ezutil.h"
#include "launcher/qsvui.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"

namespace {

constexpr const char kDevice[] = "qsv_ui";  // device, resource and the dialog component
constexpr const char kStart[] = "Start";
constexpr const char kCancel[] = "Cancel";
constexpr const char kList[] = "List1";
constexpr const char kLayout[] = "Layout1";

qsvConfigDialog* self(void* dialog) { return static_cast<qsvConfigDialog*>(dialog); }

}  // namespace

bool qsvConfigDialog::Create() {
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr || ui->ui_create_device(kDevice, kDevice) != 0) return false;
  created_ = true;
  struct Binding {
    const char* component;
    int action;
    qsvUiFunction function;
  };
  const Binding bindings[] = {
      {kDevice, QSV_UI_ACTION_CLOSE, OnClose},
      {kStart, QSV_UI_ACTION_ACTIVATE, OnStart},
      {kCancel, QSV_UI_ACTION_ACTIVATE, OnCancel},
      {kList, QSV_UI_ACTION_SELECT, OnListSelect},
      {kList, QSV_UI_ACTION_ACTIVATE, OnStart},  // a double click accepts the item
  };
  for (const Binding& b : bindings) {
    if (ui->ui_set_action(kDevice, b.component, b.action, b.function, this, nullptr) != 0) {
      // No half-bound dialog stays.
      Destroy();
      return false;
    }
  }
  return true;
}

void qsvConfigDialog::Destroy() {
  if (!created_) return;
  created_ = false;
  if (qsvUi() != nullptr) qsvUi()->ui_destroy_device(kDevice);
}

bool qsvConfigDialog::Run(const btkString& product) {
  if (!Create()) {
    const btkString text(EzTranslate(91553800, "Display of configuration dialog failed."));
    btk_fprintf(btk_stdout(), "%s\n", text.Text());
    return false;
  }
  qsvUiToolkit* ui = qsvUi();

  // Each translated text is copied: the translation's buffer is reused by
  // the next call.
  const btkWString title(EzTranslate(91537412, "Select an Configuration file", product.Text()));
  const btkWString start(EzTranslate(91537409, "Start"));
  const btkWString cancel(EzTranslate(91537410, "Cancel"));
  const btkWString frame(EzTranslate(91537413, "Configuration Files"));
  ui->Modify(kDevice, kDevice, QSV_UI_LABEL, title.Text(), 0);
  ui->Modify(kDevice, kStart, QSV_UI_LABEL, start.Text(), 0);
  ui->Modify(kDevice, kCancel, QSV_UI_LABEL, cancel.Text(), 0);
  ui->Modify(kDevice, kLayout, QSV_UI_LABEL, frame.Text(), 0);

  // One item per configuration: its file as the name, its description as
  // the label.
  const int n = list_.Count();
  btkClassXArray<btkWString> labels;
  std::vector<const char*> name_texts;
  std::vector<const char16_t*> label_texts;
  for (int i = 0; i < n; ++i) labels.Append(btkWString(list_[i]->description));
  for (int i = 0; i < n; ++i) {
    name_texts.push_back(list_[i]->path.NativeText());
    label_texts.push_back(labels[i].Text());
  }
  ui->Modify(kDevice, kList, QSV_UI_NAMES, n, name_texts.data(), QSV_UI_LABELS, n, label_texts.data(), 0);
  if (n > 0) ui->Modify(kDevice, kList, QSV_UI_SELECTED_NAMES, 1, name_texts.data(), 0);

  const int status = ui->ui_activate_device(kDevice);
  if (status == 0) ui->ui_unmanage_device(kDevice);
  return status == 0;
}

void qsvConfigDialog::Accept() {
  qsvUiToolkit* ui = qsvUi();
  int count = 0;
  char** names = nullptr;
  if (ui->Inquire(kDevice, kList, QSV_UI_SELECTED_NAMES, &count, &names, 0) != 0) return;
  const bool one = count == 1 && names != nullptr && names[0] != nullptr;
  if (one) {
    for (int i = 0; i < list_.Count(); ++i) {
      if (std::strcmp(list_[i]->path.NativeText(), names[0]) == 0) {
        chosen_ = i;
        break;
      }
    }
  }
  ui->FreeArray(QSV_UI_SELECTED_NAMES, &count, &names);
  // Unless exactly one is selected the dialog stays open.
  if (one) ui->ui_exit_device(kDevice, 0);
}

int qsvConfigDialog::OnStart(void* dialog, void*) {
  self(dialog)->Accept();
  return 0;
}

int qsvConfigDialog::OnCancel(void*, void*) {
  qsvUi()->ui_exit_device(kDevice, -1);
  return 0;
}

// Closing the window ends the dialog as a success with nothing chosen.
int qsvConfigDialog::OnClose(void*, void*) {
  qsvUi()->ui_exit_device(kDevice, 0);
  return 0;
}

// Start can be pressed only while something is selected.
int qsvConfigDialog::OnListSelect(void*, void*) {
  qsvUiToolkit* ui = qsvUi();
  int count = 0;
  char** names = nullptr;
  if (ui->Inquire(kDevice, kList, QSV_UI_SELECTED_NAMES, &count, &names, 0) != 0) return 0;
  ui->FreeArray(QSV_UI_SELECTED_NAMES, &count, &names);
  ui->Modify(kDevice, kStart, QSV_UI_SENSITIVE, count > 0 ? 1 : 0, 0);
  return 0;
}
