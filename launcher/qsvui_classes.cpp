// The launcher's objects for the components of its dialogs.
#include "launcher/qsvui_classes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"

namespace {

// A bound action calls the virtual operation named by its callback on the
// object it was bound with: 0 when that answered true, -1 otherwise.
template <typename T>
T* bound(void* data) {
  return static_cast<T*>(data);
}

int callback_answer(bool ok) { return ok ? 0 : -1; }

}  // namespace

// ---- qsvActionScope ----------------------------------------------------------------

qsvActionScope::qsvActionScope(qsvComponent& object) : object_(object) {
  qsvUiToolkit* ui = qsvUi();
  const char* delivered = ui != nullptr ? ui->ActionComponent() : nullptr;
  if (delivered == nullptr || *delivered == 0) return;
  saved_ = object_.name_;
  object_.name_ = delivered;
  replaced_ = true;
}

qsvActionScope::~qsvActionScope() {
  if (replaced_) object_.name_ = saved_;
}

// ---- qsvComponent and qsvUiComponent ---------------------------------------------

qsvComponent::qsvComponent(const char* name, const char* class_name)
    : name_(name != nullptr ? name : ""), class_name_(class_name != nullptr ? class_name : "") {}

qsvUiComponent::qsvUiComponent(const char* name, const char* class_name) : qsvComponent(name, class_name) {
  // Without a name containers ignore the object, and it takes no actions.
  if (name_.IsEmpty()) flags_ |= kNoName | kNoActions;
}

bool qsvUiComponent::Create() {
  flags_ |= kCreated;
  created_ = true;
  return true;
}

bool qsvUiComponent::Destroy() {
  flags_ &= ~kCreated;
  created_ = false;
  return true;
}

bool qsvUiComponent::BeforeRun() { return true; }
bool qsvUiComponent::AfterRun() { return true; }
bool qsvUiComponent::SetSensitive(bool on) { return ModifyOne(UI_sensitive_Attr, on ? 1 : 0); }

bool qsvUiComponent::SetSetting(bool value) {
  setting_ = value;
  return true;
}

bool qsvUiComponent::Reserved() { return false; }
void qsvUiComponent::Attached(qsvContainer*) {}
void qsvUiComponent::Detached(qsvContainer*) {}
void qsvUiComponent::SetOwnerDialog(qsvDialog* dialog) { owner_ = dialog; }
qsvDialog* qsvUiComponent::OwnerDialog() const { return owner_; }

const char* qsvUiComponent::Device() const { return owner_ != nullptr ? owner_->Name() : nullptr; }

bool qsvUiComponent::SetAction(int action, qsvUiComponent* handler, qsvUiFunction callback, void* data) {
  if ((flags_ & kNoActions) != 0) return true;
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->ui_set_action(Device(), Name(), action, callback, handler, data) == 0;
}

bool qsvUiComponent::RemoveAction(int action, qsvUiFunction callback) {
  if ((flags_ & kNoActions) != 0) return true;
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->ui_remove_action(Device(), Name(), action, callback) == 0;
}

bool qsvUiComponent::ModifyOne(int id, intptr_t value) {
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->Modify(Device(), Name(), id, value, 0) == 0;
}

bool qsvUiComponent::SetLabel(const char* text) {
  qsvUiToolkit* ui = qsvUi();
  const btkWString wide{btkString(text != nullptr ? text : "")};
  return ui != nullptr && ui->Modify(Device(), Name(), UI_label_Attr, wide.Text(), 0) == 0;
}

bool qsvUiComponent::SetVisible(bool on) { return ModifyOne(UI_visible_Attr, on ? 1 : 0); }

bool qsvUiComponent::PopupMenu(btkString& menu) {
  menu = "";
  qsvUiToolkit* ui = qsvUi();
  char* inquired = nullptr;
  if (ui == nullptr || ui->Inquire(Device(), Name(), UI_popup_menu_Attr, &inquired, 0) != 0) return false;
  if (inquired != nullptr) menu = inquired;
  ui->FreeText(UI_popup_menu_Attr, &inquired);
  return true;
}

bool qsvUiComponent::SetPopupMenu(const char* menu) {
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->Modify(Device(), Name(), UI_popup_menu_Attr, menu != nullptr ? menu : "", 0) == 0;
}

// ---- qsvContainer ------------------------------------------------------------------

bool qsvContainer::Create() {
  for (qsvUiComponent* child : children_)
    if (!child->Create()) return false;
  return qsvUiComponent::Create();
}

bool qsvContainer::Destroy() {
  bool ok = true;
  for (qsvUiComponent* child : children_) ok = child->Destroy() && ok;
  return qsvUiComponent::Destroy() && ok;
}

bool qsvContainer::BeforeRun() {
  return std::all_of(children_.begin(), children_.end(), [](qsvUiComponent* c) { return c->BeforeRun(); });
}

bool qsvContainer::AfterRun() {
  bool ok = true;
  for (qsvUiComponent* child : children_) ok = child->AfterRun() && ok;
  return ok;
}

bool qsvContainer::SetSensitive(bool on) {
  bool ok = true;
  for (qsvUiComponent* child : children_) ok = child->SetSensitive(on) && ok;
  return qsvUiComponent::SetSensitive(on) && ok;
}

void qsvContainer::SetOwnerDialog(qsvDialog* dialog) {
  qsvUiComponent::SetOwnerDialog(dialog);
  for (qsvUiComponent* child : children_) child->SetOwnerDialog(dialog);
}

bool qsvContainer::AddChild(qsvUiComponent* child) {
  if (child == nullptr || (child->Flags() & kNoName) != 0) return false;
  if (std::find(children_.begin(), children_.end(), child) != children_.end()) return true;
  children_.push_back(child);
  child->parent_ = this;
  child->Attached(this);
  return true;
}

bool qsvContainer::RemoveChild(qsvUiComponent* child) {
  const auto at = std::find(children_.begin(), children_.end(), child);
  if (at == children_.end()) return false;
  children_.erase(at);
  child->parent_ = nullptr;
  child->Detached(this);
  return true;
}

qsvUiComponent* qsvContainer::Find(const char* name) const {
  for (qsvUiComponent* child : children_)
    if (name != nullptr && std::strcmp(child->Name(), name) == 0) return child;
  return nullptr;
}

bool qsvContainer::OnButtonActivated(qsvPushButton*) { return true; }
bool qsvContainer::OnListSelection(qsvList*, char**, int) { return true; }
bool qsvContainer::OnListItemChanged(qsvList*, const char*, int) { return true; }
bool qsvContainer::OnListActivated(qsvList*) { return true; }
bool qsvContainer::OnSpinBoxUpdated(qsvSpinBox*) { return true; }
bool qsvContainer::OnSpinBoxActivated(qsvSpinBox*) { return true; }
bool qsvContainer::OnCheckButtonChanged(qsvUiComponent*, int) { return true; }
bool qsvContainer::OnRadioGroupSelection(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnOptionMenuSelection(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnTextChanged(qsvUiComponent*) { return true; }
bool qsvContainer::OnTextActivated(qsvUiComponent*) { return true; }
bool qsvContainer::OnSliderUpdated(qsvUiComponent*, int) { return true; }
bool qsvContainer::OnScrollBarUpdated(qsvUiComponent*, int) { return true; }
bool qsvContainer::OnThumbWheelUpdated(qsvUiComponent*, int) { return true; }
bool qsvContainer::OnTabSelection(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnTreeSelection(qsvUiComponent*, char**, int) { return true; }
bool qsvContainer::OnTreeActivated(qsvUiComponent*) { return true; }
bool qsvContainer::OnTreeExpanded(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnTreeCollapsed(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnTableCellSelection(qsvUiComponent*, int, int) { return true; }
bool qsvContainer::OnTableCellActivated(qsvUiComponent*, int, int) { return true; }
bool qsvContainer::OnTableCellChanged(qsvUiComponent*, int, int) { return true; }
bool qsvContainer::OnToolBarActivated(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnMenuActivated(qsvUiComponent*, const char*) { return true; }
bool qsvContainer::OnDrawingAreaInput(qsvUiComponent*) { return true; }
bool qsvContainer::OnProgressBarUpdated(qsvUiComponent*, int) { return true; }
bool qsvContainer::OnSashMoved(qsvUiComponent*) { return true; }
bool qsvContainer::OnComponentFocus(qsvUiComponent*, bool) { return true; }

bool qsvLayout::AddChild(qsvUiComponent* child) {
  if (!qsvContainer::AddChild(child)) return false;
  // The dialog is every component's parent for events.
  child->SetOwnerDialog(owner_);
  if (owner_ != nullptr) child->parent_ = owner_;
  return true;
}

// ---- qsvDialog -----------------------------------------------------------------------

namespace {

// Each bound function runs the handler under the name the action came for.
template <typename T, bool (T::*handler)()>
int call_handler(void* object, void*) {
  T* target = bound<T>(object);
  const qsvActionScope scope(*target);
  return callback_answer((target->*handler)());
}

constexpr qsvUiFunction dialog_close = call_handler<qsvDialog, &qsvDialog::OnClose>;
constexpr qsvUiFunction dialog_activate = call_handler<qsvDialog, &qsvDialog::OnActivate>;
constexpr qsvUiFunction dialog_post_manage = call_handler<qsvDialog, &qsvDialog::OnPostManage>;
constexpr qsvUiFunction dialog_help = call_handler<qsvDialog, &qsvDialog::OnHelp>;
constexpr qsvUiFunction dialog_move = call_handler<qsvDialog, &qsvDialog::OnMove>;
constexpr qsvUiFunction dialog_minimize = call_handler<qsvDialog, &qsvDialog::OnMinimize>;
constexpr qsvUiFunction dialog_restore = call_handler<qsvDialog, &qsvDialog::OnRestore>;

// The help request has no name among the toolkit's actions.
constexpr int kHelpAction = 45;

struct DialogBinding {
  int action;
  qsvUiFunction callback;
};
constexpr DialogBinding kDialogBindings[] = {
    {UI_Close_Action, dialog_close},       {UI_Activate_Action, dialog_activate},
    {UI_PostManageNotify_Action, dialog_post_manage}, {kHelpAction, dialog_help},
    {UI_Move_Action, dialog_move},         {UI_Minimize_Action, dialog_minimize},
    {UI_Restore_Action, dialog_restore},
};

}  // namespace

qsvDialog::qsvDialog(const char* name, const char* resource, const char* description)
    : qsvContainer(name, "Dialog"), resource_(resource != nullptr ? resource : ""),
      description_(description != nullptr ? description : "") {
  owner_ = this;
}

qsvDialog::~qsvDialog() {
  // The children are gone already: only the device is left to end.
  if (created_ && qsvUi() != nullptr) qsvUi()->ui_destroy_device(Name());
}

bool qsvDialog::Create() {
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr) return false;
  const int made = description_.IsEmpty()
                       ? ui->ui_create_device(Name(), resource_.Text())
                       : ui->ui_create_device_from_string(Name(), resource_.Text(), description_.Text());
  if (made != 0) return false;
  bool ok = true;
  for (const DialogBinding& b : kDialogBindings) {
    ok = SetAction(b.action, this, b.callback, nullptr);
    if (!ok) break;
  }
  // No half-bound device stays.
  if (!ok || !qsvContainer::Create()) {
    ui->ui_destroy_device(Name());
    qsvUiComponent::Destroy();
    return false;
  }
  return true;
}

bool qsvDialog::Destroy() {
  const bool had_device = created_;
  bool ok = qsvContainer::Destroy();
  if (had_device && qsvUi() != nullptr) ok = qsvUi()->ui_destroy_device(Name()) == 0 && ok;
  return ok;
}

bool qsvDialog::AddChild(qsvUiComponent* child) {
  if (child == nullptr || (child->Flags() & kNoName) != 0) return false;
  child->SetOwnerDialog(this);
  return qsvContainer::AddChild(child);
}

bool qsvDialog::CreateOnce() { return created_ || Create(); }

bool qsvDialog::SetTitle(const char* text) { return CreateOnce() && SetLabel(text); }

bool qsvDialog::Run() {
  if (!CreateOnce()) return false;
  if (!BeforeRun()) return false;
  qsvUiToolkit* ui = qsvUi();
  const int status = ui->ui_activate_device(Name());
  if (status == 0) ui->ui_unmanage_device(Name());
  const bool after = AfterRun();
  return after && status == 0;
}

bool qsvDialog::Exit(bool ok) {
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->ui_exit_device(Name(), ok ? 0 : -1) == 0;
}

bool qsvDialog::SetDefaultButton(qsvPushButton* button) {
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr &&
         ui->Modify(Name(), Name(), UI_default_button_Attr, button != nullptr ? button->Name() : "", 0) == 0;
}

bool qsvDialog::OnActivate() { return true; }
bool qsvDialog::OnMinimize() { return true; }
bool qsvDialog::OnRestore() { return true; }
bool qsvDialog::OnClose() { return Exit(true); }
bool qsvDialog::OnPostManage() { return true; }
bool qsvDialog::OnHelp() { return true; }
bool qsvDialog::OnMove() { return true; }

// ---- qsvPushButton and qsvSpinBox -----------------------------------------------------

namespace {

constexpr qsvUiFunction button_activate = call_handler<qsvPushButton, &qsvPushButton::OnActivate>;
constexpr qsvUiFunction spin_activate = call_handler<qsvSpinBox, &qsvSpinBox::OnActivate>;
constexpr qsvUiFunction spin_update = call_handler<qsvSpinBox, &qsvSpinBox::OnUpdate>;

}  // namespace

bool qsvPushButton::Create() {
  return qsvUiComponent::Create() && SetAction(UI_Activate_Action, this, button_activate, nullptr);
}

bool qsvPushButton::OnActivate() { return parent_ == nullptr || parent_->OnButtonActivated(this); }

bool qsvSpinBox::Create() {
  return qsvUiComponent::Create() && SetAction(UI_Activate_Action, this, spin_activate, nullptr) &&
         SetAction(UI_Update_Action, this, spin_update, nullptr);
}

bool qsvSpinBox::OnActivate() { return true; }
bool qsvSpinBox::OnUpdate() { return parent_ == nullptr || parent_->OnSpinBoxUpdated(this); }

bool qsvSpinBox::InquireInt(int id, int& value) {
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->Inquire(Device(), Name(), id, &value, 0) == 0;
}

bool qsvSpinBox::Value(int& value) { return InquireInt(UI_integer_Attr, value); }
bool qsvSpinBox::SetValue(int value) { return ModifyOne(UI_integer_Attr, value); }
bool qsvSpinBox::Minimum(int& value) { return InquireInt(UI_min_integer_Attr, value); }
bool qsvSpinBox::Maximum(int& value) { return InquireInt(UI_max_integer_Attr, value); }

// ---- qsvList ---------------------------------------------------------------------------

namespace {

constexpr qsvUiFunction list_activate = call_handler<qsvList, &qsvList::OnActivate>;
constexpr qsvUiFunction list_drag_enter = call_handler<qsvList, &qsvList::OnDragEnter>;
constexpr qsvUiFunction list_drag_over = call_handler<qsvList, &qsvList::OnDragOver>;
constexpr qsvUiFunction list_drag_leave = call_handler<qsvList, &qsvList::OnDragLeave>;

// Select hands the list its selected names; nothing is called when they
// cannot be read.
int list_select(void* l, void*) {
  qsvList* list = bound<qsvList>(l);
  const qsvActionScope scope(*list);
  qsvUiToolkit* ui = qsvUi();
  int count = 0;
  char** names = nullptr;
  if (ui == nullptr || ui->Inquire(list->OwnerDialog()->Name(), list->Name(), UI_selected_names_Attr, &count, &names,
                                   0) != 0)
    return -1;
  const bool ok = list->OnSelect(names, count);
  ui->FreeArray(UI_selected_names_Attr, &count, &names);
  return callback_answer(ok);
}

// What a drop hands over: text or file names.
constexpr int kDroppedText = 1, kDroppedFiles = 4;

}  // namespace

int qsvList::UpdateAction(void* l, void*) {
  qsvList* list = bound<qsvList>(l);
  const qsvActionScope scope(*list);
  return callback_answer(list->ItemChanged());
}

int qsvList::DropAction(void* l, void*) {
  qsvList* list = bound<qsvList>(l);
  const qsvActionScope scope(*list);
  return callback_answer(list->Dropped());
}

bool qsvList::Create() {
  const struct {
    int action;
    qsvUiFunction callback;
  } bindings[] = {
      {UI_Select_Action, list_select},        {UI_Update_Action, UpdateAction},
      {UI_Activate_Action, list_activate},    {UI_DragEnter_Action, list_drag_enter},
      {UI_DragOver_Action, list_drag_over},   {UI_DragLeave_Action, list_drag_leave},
      {UI_Drop_Action, DropAction},
  };
  if (!qsvUiComponent::Create()) return false;
  for (const auto& b : bindings)
    if (!SetAction(b.action, this, b.callback, nullptr)) return false;
  return true;
}

bool qsvList::OnActivate() { return parent_ == nullptr || parent_->OnListActivated(this); }
bool qsvList::OnSelect(char** names, int count) {
  return parent_ == nullptr || parent_->OnListSelection(this, names, count);
}
bool qsvList::OnItemChanged(const char* item, int state) {
  return parent_ == nullptr || parent_->OnListItemChanged(this, item, state);
}
bool qsvList::OnDragEnter() { return true; }
bool qsvList::OnDragOver() { return true; }
bool qsvList::OnDragLeave() { return true; }
bool qsvList::OnDropText(const char16_t*) { return true; }
bool qsvList::OnDropFiles(char**, int) { return true; }

bool qsvList::ItemChanged() {
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr) return false;
  // The item the user just entered, when the list knows it.
  char* entered = nullptr;
  if (ui->Inquire(Device(), Name(), UI_last_entered_item_Attr, &entered, 0) != 0) entered = nullptr;
  const btkString item(entered != nullptr ? entered : "");
  if (entered != nullptr) ui->FreeText(UI_last_entered_item_Attr, &entered);
  if (!item.IsEmpty()) {
    int state = 0;
    if (ui->DoOperation(Device(), Name(), UI_item_retrieve_Op, item.Text(), UI_set_Attr, &state, 0) != 0)
      return false;
    return OnItemChanged(item.Text(), state);
  }
  // Otherwise only a check list can tell: the state of the first item whose
  // check can be changed, among the selectable ones when there are any.
  int type = 0;
  if (ui->Retrieve(Device(), Name(), UI_list_type_Attr, &type, 0) != 0 || (type & 2) == 0) return true;
  int state_count = 0, name_count = 0, selectable_count = 0;
  int* states = nullptr;
  char** names = nullptr;
  char** selectable = nullptr;
  if (ui->Inquire(Device(), Name(), UI_item_states_Attr, &state_count, &states, UI_names_Attr, &name_count, &names,
                  UI_selectable_names_Attr, &selectable_count, &selectable, 0) != 0)
    return false;
  // 1 when the item's check can be changed: by name, or by position.
  auto checkable = [&](const char* name, int at) {
    int check = 0;
    const int read = name != nullptr
                         ? ui->DoOperation(Device(), Name(), UI_item_retrieve_Op, name, UI_check_sensitive_Attr, &check, 0)
                         : ui->DoOperation(Device(), Name(), UI_item_index_retrieve_Op, at, UI_check_sensitive_Attr,
                                           &check, 0);
    return read == 0 && check == 1;
  };
  int state = 0;
  if (selectable_count > 0) {
    for (int i = 0; i < selectable_count; ++i) {
      if (!checkable(selectable[i], -1)) continue;
      for (int at = 0; at < name_count && at < state_count; ++at) {
        if (std::strcmp(names[at], selectable[i]) == 0) {
          state = states[at];
          break;
        }
      }
      break;
    }
  } else {
    for (int at = 0; at < name_count && at < state_count; ++at) {
      if (checkable(nullptr, at)) {
        state = states[at];
        break;
      }
    }
  }
  ui->FreeInts(UI_item_states_Attr, state_count, &states);
  ui->FreeArray(UI_names_Attr, &name_count, &names);
  ui->FreeArray(UI_selectable_names_Attr, &selectable_count, &selectable);
  return OnItemChanged(nullptr, state);
}

bool qsvList::Dropped() {
  qsvUiToolkit* ui = qsvUi();
  int kind = 0;
  if (ui == nullptr || ui->Inquire(Device(), Name(), UI_drag_type_Attr, &kind, 0) != 0) return false;
  if (kind == kDroppedFiles) {
    int count = 0;
    char** files = nullptr;
    if (ui->Inquire(Device(), Name(), UI_drag_files_Attr, &count, &files, 0) != 0) return false;
    const bool ok = OnDropFiles(files, count);
    ui->FreeArray(UI_drag_files_Attr, &count, &files);
    return ok;
  }
  if (kind == kDroppedText) {
    char16_t* text = nullptr;
    if (ui->Inquire(Device(), Name(), UI_drag_text_Attr, &text, 0) != 0) return false;
    const bool ok = OnDropText(text != nullptr ? text : u"");
    ui->FreeText(UI_drag_text_Attr, &text);
    return ok;
  }
  // Anything else is not the list's to take.
  return true;
}

void qsvList::AddItem(const char* name, const char* label, int state) {
  items_.push_back(Item{btkString(name != nullptr ? name : ""),
                        btkWString(btkString(label != nullptr ? label : "")), state});
}

void qsvList::ClearItems() { items_.clear(); }

void qsvList::AddGroup(const char* name, const char* label, const char* first_item) {
  groups_.push_back(Group{btkString(name != nullptr ? name : ""), btkWString(btkString(label != nullptr ? label : "")),
                          btkString(first_item != nullptr ? first_item : "")});
}

void qsvList::ClearGroups() { groups_.clear(); }

bool qsvList::Update() {
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr) return false;
  std::vector<const char*> names;
  std::vector<const char16_t*> labels;
  for (const Item& item : items_) {
    names.push_back(item.name.Text());
    labels.push_back(item.label.Text());
  }
  const int n = static_cast<int>(items_.size());
  // A check list (ListType with 2) takes the items' states in the same call.
  int type = 0;
  int sent = 0;
  if (ui->Retrieve(Device(), Name(), UI_list_type_Attr, &type, 0) == 0 && (type & 2) != 0) {
    std::vector<int> states;
    for (const Item& item : items_) states.push_back(item.state);
    sent = ui->Modify(Device(), Name(), UI_names_Attr, n, names.data(), UI_labels_Attr, n, labels.data(),
                      UI_item_states_Attr, n, states.data(), 0);
  } else {
    sent = ui->Modify(Device(), Name(), UI_names_Attr, n, names.data(), UI_labels_Attr, n, labels.data(), 0);
  }
  if (sent != 0 || groups_.empty()) return sent == 0;
  std::vector<const char*> group_names, firsts;
  std::vector<const char16_t*> group_labels;
  for (const Group& group : groups_) {
    group_names.push_back(group.name.Text());
    group_labels.push_back(group.label.Text());
    firsts.push_back(group.first_item.Text());
  }
  const int g = static_cast<int>(groups_.size());
  return ui->Modify(Device(), Name(), UI_group_names_Attr, g, group_names.data(), UI_group_labels_Attr, g,
                    group_labels.data(), UI_group_items_Attr, g, firsts.data(), 0) == 0;
}
bool qsvList::SetSelection(const std::vector<const char*>& names) {
  qsvUiToolkit* ui = qsvUi();
  return ui != nullptr && ui->Modify(Device(), Name(), UI_selected_names_Attr, static_cast<int>(names.size()),
                                     names.data(), 0) == 0;
}

bool qsvList::Selection(std::vector<btkString>& names) {
  names.clear();
  qsvUiToolkit* ui = qsvUi();
  int count = 0;
  char** selected = nullptr;
  if (ui == nullptr || ui->Inquire(Device(), Name(), UI_selected_names_Attr, &count, &selected, 0) != 0) return false;
  for (int i = 0; i < count && selected != nullptr; ++i) names.emplace_back(selected[i] != nullptr ? selected[i] : "");
  ui->FreeArray(UI_selected_names_Attr, &count, &selected);
  return true;
}
