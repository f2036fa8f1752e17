// The launcher's objects for the components of a dialog made from a
// resource file: each knows its component's name and the dialog (device)
// it belongs to, turns its methods into attribute changes on that
// component, and turns the toolkit's actions into virtual calls, first on
// the object that received the action and by default on its parent. All
// calls go through the toolkit interface (launcher/qsvui.h), main thread
// only. Methods answer false on failure and never throw; the toolkit
// reports its own messages.
#pragma once

#include <vector>

#include "baselib/btkstring.h"
#include "launcher/acf_file.h"
#include "launcher/qsvui.h"

class qsvContainer;
class qsvDialog;
class qsvPushButton;
class qsvList;
class qsvSpinBox;

/// The root: a name and the toolkit class it stands for.
class qsvComponent {
 public:
  qsvComponent(const char* name, const char* class_name);
  qsvComponent(const qsvComponent&) = delete;
  qsvComponent& operator=(const qsvComponent&) = delete;
  virtual ~qsvComponent() = default;

  const char* Name() const { return name_.Text(); }
  const char* ClassName() const { return class_name_.Text(); }

 protected:
  friend class qsvActionScope;
  bool created_ = false;
  btkString name_;
  btkString class_name_;
};

/// A component of a dialog.
class qsvUiComponent : public qsvComponent {
 public:
  /// Flags: no name (containers ignore the object), actions not bound,
  /// created.
  static constexpr unsigned kNoName = 2, kNoActions = 4, kCreated = 8;

  /// class_name: "Dialog", "Label", "Layout", "List", "PushButton", "SpinBox".
  qsvUiComponent(const char* name, const char* class_name);

  /// Marks the object created; a class with actions binds them.
  virtual bool Create();
  virtual bool Destroy();
  virtual bool BeforeRun();
  virtual bool AfterRun();
  virtual bool SetSensitive(bool on);
  virtual bool SetSetting(bool value);
  virtual bool Reserved();
  virtual void Attached(qsvContainer* parent);
  virtual void Detached(qsvContainer* parent);
  virtual void SetOwnerDialog(qsvDialog* dialog);
  virtual qsvDialog* OwnerDialog() const;
  /// ui_set_action on the owner dialog's device and the own name; true when
  /// the toolkit took it, or when the object binds no actions.
  virtual bool SetAction(int action, qsvUiComponent* handler, qsvUiFunction callback, void* data);
  virtual bool RemoveAction(int action, qsvUiFunction callback);

  /// "Label" as wide text.
  bool SetLabel(const char* text);
  /// "Visible".
  bool SetVisible(bool on);
  /// "PopupMenu": the menu's name; empty when none is set.
  bool PopupMenu(btkString& menu);
  bool SetPopupMenu(const char* menu);

  unsigned Flags() const { return flags_; }
  qsvContainer* Parent() const { return parent_; }
  bool Setting() const { return setting_; }

 protected:
  friend class qsvContainer;
  friend class qsvLayout;
  /// The owner dialog's device, null without one.
  const char* Device() const;
  /// Modifies one plain attribute of the component.
  bool ModifyOne(int id, intptr_t value);

  unsigned flags_ = 0;
  qsvUiComponent* self_ = this;
  btkString spare_;
  qsvContainer* parent_ = nullptr;
  qsvDialog* owner_ = nullptr;
  bool setting_ = false;
};

/// A component that holds others; it does not own them.
class qsvContainer : public qsvUiComponent {
 public:
  using qsvUiComponent::qsvUiComponent;

  /// Creates every child, stopping at the first that fails.
  bool Create() override;
  bool Destroy() override;
  bool BeforeRun() override;
  bool AfterRun() override;
  bool SetSensitive(bool on) override;
  void SetOwnerDialog(qsvDialog* dialog) override;

  /// A child without a name, or one already held, is not added.
  virtual bool AddChild(qsvUiComponent* child);
  virtual bool RemoveChild(qsvUiComponent* child);
  /// The child of that name, null when none.
  qsvUiComponent* Find(const char* name) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }

  // The child-event handlers: true unless a subclass decides otherwise.
  // The components of this family call the first five; the others are
  // there for the toolkit's other kinds of component, which a subclass
  // binds itself.
  virtual bool OnButtonActivated(qsvPushButton* button);
  virtual bool OnListSelection(qsvList* list, char** names, int count);
  /// item: null when the list could only tell the state of a check.
  virtual bool OnListItemChanged(qsvList* list, const char* item, int state);
  virtual bool OnListActivated(qsvList* list);
  virtual bool OnSpinBoxUpdated(qsvSpinBox* spin_box);
  virtual bool OnSpinBoxActivated(qsvSpinBox* spin_box);
  virtual bool OnCheckButtonChanged(qsvUiComponent* button, int state);
  virtual bool OnRadioGroupSelection(qsvUiComponent* group, const char* item);
  virtual bool OnOptionMenuSelection(qsvUiComponent* menu, const char* item);
  virtual bool OnTextChanged(qsvUiComponent* text);
  virtual bool OnTextActivated(qsvUiComponent* text);
  virtual bool OnSliderUpdated(qsvUiComponent* slider, int value);
  virtual bool OnScrollBarUpdated(qsvUiComponent* scroll_bar, int value);
  virtual bool OnThumbWheelUpdated(qsvUiComponent* wheel, int value);
  virtual bool OnTabSelection(qsvUiComponent* tab, const char* page);
  virtual bool OnTreeSelection(qsvUiComponent* tree, char** nodes, int count);
  virtual bool OnTreeActivated(qsvUiComponent* tree);
  virtual bool OnTreeExpanded(qsvUiComponent* tree, const char* node);
  virtual bool OnTreeCollapsed(qsvUiComponent* tree, const char* node);
  virtual bool OnTableCellSelection(qsvUiComponent* table, int row, int column);
  virtual bool OnTableCellActivated(qsvUiComponent* table, int row, int column);
  virtual bool OnTableCellChanged(qsvUiComponent* table, int row, int column);
  virtual bool OnToolBarActivated(qsvUiComponent* tool_bar, const char* item);
  virtual bool OnMenuActivated(qsvUiComponent* menu, const char* item);
  virtual bool OnDrawingAreaInput(qsvUiComponent* area);
  virtual bool OnProgressBarUpdated(qsvUiComponent* bar, int value);
  virtual bool OnSashMoved(qsvUiComponent* sash);
  virtual bool OnComponentFocus(qsvUiComponent* component, bool in);

 protected:
  std::vector<qsvUiComponent*> children_;
};

/// Layout: its children answer to the layout's dialog for events.
class qsvLayout : public qsvContainer {
 public:
  explicit qsvLayout(const char* name) : qsvContainer(name, "Layout") {}
  bool AddChild(qsvUiComponent* child) override;
};

/// Dialog: a device made from a resource file; its own owner dialog, its
/// name the device's name.
class qsvDialog : public qsvContainer {
 public:
  /// description: resource text that makes the device instead of the file
  /// (empty: the file).
  qsvDialog(const char* name, const char* resource, const char* description = "");
  ~qsvDialog() override;

  /// The device and its bindings, then the children; a device whose
  /// bindings or children fail is destroyed again.
  bool Create() override;
  /// The children, then the device.
  bool Destroy() override;
  bool AddChild(qsvUiComponent* child) override;

  /// Create once: the first success is kept.
  bool CreateOnce();
  /// "Label" of the dialog itself, the device made first when needed.
  bool SetTitle(const char* text);
  /// Modal until the device is exited: true when every part agreed and the
  /// device ended with status 0.
  bool Run();
  /// Ends the device's loop: status 0 for true, -1 for false.
  bool Exit(bool ok);

  /// "DefaultButton" of the dialog: the button's name, empty for none.
  virtual bool SetDefaultButton(qsvPushButton* button);
  virtual bool OnActivate();
  virtual bool OnMinimize();
  virtual bool OnRestore();
  /// By default ends the device with status 0.
  virtual bool OnClose();
  virtual bool OnPostManage();
  virtual bool OnHelp();
  virtual bool OnMove();

 private:
  btkString resource_;
  btkString description_;
};

class qsvLabel : public qsvUiComponent {
 public:
  explicit qsvLabel(const char* name) : qsvUiComponent(name, "Label") {}
};

class qsvPushButton : public qsvUiComponent {
 public:
  explicit qsvPushButton(const char* name) : qsvUiComponent(name, "PushButton") {}
  /// Binds Activate.
  bool Create() override;
  /// By default the parent's OnButtonActivated.
  virtual bool OnActivate();
};

class qsvSpinBox : public qsvUiComponent {
 public:
  explicit qsvSpinBox(const char* name) : qsvUiComponent(name, "SpinBox") {}
  /// Binds Activate and Update.
  bool Create() override;
  virtual bool OnActivate();
  /// By default the parent's OnSpinBoxUpdated.
  virtual bool OnUpdate();

  /// "Integer", "MinInteger", "MaxInteger"; false when the toolkit refuses.
  bool Value(int& value);
  bool SetValue(int value);
  bool Minimum(int& value);
  bool Maximum(int& value);

 private:
  bool InquireInt(int id, int& value);
};

class qsvList : public qsvUiComponent {
 public:
  explicit qsvList(const char* name) : qsvUiComponent(name, "List") {}
  /// Binds Select, Update, Activate and the drag and drop actions.
  bool Create() override;
  /// By default the parent's OnListActivated.
  virtual bool OnActivate();
  /// By default the parent's OnListSelection.
  virtual bool OnSelect(char** names, int count);
  /// An item's "Set" state changed; item is null when the list could tell
  /// only the state. By default the parent's OnListItemChanged.
  virtual bool OnItemChanged(const char* item, int state);
  virtual bool OnDragEnter();
  virtual bool OnDragOver();
  virtual bool OnDragLeave();
  /// Something dropped on the list: a text, or files by name.
  virtual bool OnDropText(const char16_t* text);
  virtual bool OnDropFiles(char** names, int count);

  /// One item: its name, its label (narrow, shown as wide text) and state.
  void AddItem(const char* name, const char* label, int state);
  void ClearItems();
  int ItemCount() const { return static_cast<int>(items_.size()); }
  /// One group: its name, its label (narrow, shown as wide text) and the
  /// item it starts at; it runs to the next group's first item.
  void AddGroup(const char* name, const char* label, const char* first_item);
  void ClearGroups();
  /// Sends the items' names and labels, and their states to a check list;
  /// then the groups, when there are any.
  bool Update();
  /// "_SelectedNames".
  bool SetSelection(const std::vector<const char*>& names);
  bool Selection(std::vector<btkString>& names);

 private:
  struct Item {
    btkString name;
    btkWString label;
    int state;
  };
  struct Group {
    btkString name;
    btkWString label;
    btkString first_item;
  };
  // The bound Update and Drop: they find which item changed and what was
  // dropped before the handlers run.
  static int UpdateAction(void* list, void* extra);
  static int DropAction(void* list, void* extra);
  bool ItemChanged();
  bool Dropped();

  std::vector<Item> items_;
  std::vector<Group> groups_;
};

/// While a bound action's function runs, the object takes the name of the
/// component the toolkit delivered the action for, so one object can serve
/// several components; its own name comes back afterwards.
class qsvActionScope {
 public:
  explicit qsvActionScope(qsvComponent& object);
  ~qsvActionScope();
  qsvActionScope(const qsvActionScope&) = delete;
  qsvActionScope& operator=(const qsvActionScope&) = delete;

 private:
  qsvComponent& object_;
  btkString saved_;
  bool replaced_ = false;
};

/// The configuration chooser: a modal dialog (device and resource
/// "qsv_ui") that lists the configurations by description, preselects the
/// first and ends with Start (one chosen) or Cancel. The list stays the
/// caller's.
class qsvConfigDialog : public qsvDialog {
 public:
  explicit qsvConfigDialog(const ACF_FileList& list);
  ~qsvConfigDialog() override;

  /// product is the message argument of the title. True when the dialog
  /// ended with status 0: after Start with ChosenIndex() set, or after its
  /// window was closed with ChosenIndex() still -1. False for Cancel and
  /// when the dialog cannot be shown.
  bool Run(const btkString& product);
  /// The list position of the accepted configuration, -1 until one is.
  int ChosenIndex() const { return chosen_; }

  bool OnButtonActivated(qsvPushButton* button) override;

 private:
  // The list answers to the dialog: a double click accepts, a selection
  // decides whether Start can be pressed.
  class ConfigList : public qsvList {
   public:
    explicit ConfigList(qsvConfigDialog& dialog) : qsvList("List1"), dialog_(dialog) {}
    bool OnActivate() override;
    bool OnSelect(char** names, int count) override;

   private:
    qsvConfigDialog& dialog_;
  };

  void Accept();

  const ACF_FileList& list_;
  int chosen_ = -1;
  qsvPushButton start_{"Start"};
  qsvPushButton cancel_{"Cancel"};
  ConfigList configurations_{*this};
  qsvLayout frame_{"Layout1"};
};
