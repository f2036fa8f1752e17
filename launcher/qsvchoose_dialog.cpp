// The configuration chooser dialog, on the launcher's component objects.
#include <cstring>
#include <vector>

#include "ezutil.h"
#include "launcher/qsvui_classes.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"

qsvConfigDialog::qsvConfigDialog(const ACF_FileList& list) : qsvDialog("qsv_ui", "qsv_ui"), list_(list) {
  AddChild(&start_);
  AddChild(&cancel_);
  AddChild(&configurations_);
  AddChild(&frame_);
}

// The members go before the dialog part; the device must not outlive them
// with their bindings.
qsvConfigDialog::~qsvConfigDialog() { Destroy(); }

bool qsvConfigDialog::Run(const btkString& product) {
  if (!CreateOnce()) {
    const btkString text(EzTranslate(91553800, "Display of configuration dialog failed."));
    btk_fprintf(btk_stdout(), "%s\n", text.Text());
    return false;
  }
  // Each translated text is copied: the translation's buffer is reused by
  // the next call. PRODUCT comes from a file: only ever an argument.
  const btkString title(EzTranslate(91537412, "Select an Configuration file", product.Text()));
  const btkString start(EzTranslate(91537409, "Start"));
  const btkString cancel(EzTranslate(91537410, "Cancel"));
  const btkString frame(EzTranslate(91537413, "Configuration Files"));
  SetTitle(title.Text());
  start_.SetLabel(start.Text());
  cancel_.SetLabel(cancel.Text());
  frame_.SetLabel(frame.Text());

  // One item per configuration: its file as the name, its description as
  // the label.
  configurations_.ClearItems();
  for (int i = 0; i < list_.Count(); ++i)
    configurations_.AddItem(list_[i]->path.NativeText(), list_[i]->description.Text(), 0);
  configurations_.Update();
  if (list_.Count() > 0) configurations_.SetSelection({list_[0]->path.NativeText()});
  return qsvDialog::Run();
}

void qsvConfigDialog::Accept() {
  std::vector<btkString> names;
  // Unless exactly one is selected the dialog stays open.
  if (!configurations_.Selection(names) || names.size() != 1) return;
  for (int i = 0; i < list_.Count(); ++i) {
    if (std::strcmp(list_[i]->path.NativeText(), names[0].Text()) == 0) {
      chosen_ = i;
      break;
    }
  }
  Exit(true);
}

bool qsvConfigDialog::OnButtonActivated(qsvPushButton* button) {
  if (button == &cancel_) {
    Exit(false);
  } else if (button == &start_) {
    Accept();
  }
  return true;
}

bool qsvConfigDialog::ConfigList::OnActivate() {
  dialog_.Accept();
  return true;
}

// Start can be pressed only while something is selected.
bool qsvConfigDialog::ConfigList::OnSelect(char**, int count) {
  dialog_.start_.SetSensitive(count > 0);
  return true;
}
