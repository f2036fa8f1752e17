// The built-in component classes: id, class name and the name programs use,
// UI_<name>_Class ("UI Desktop" is UI_Desktop_Class).
#pragma once

#define UI_CLASS_ROWS(X) \
  X(0, "UI Desktop", Desktop)             \
  X(1, "BrowserWindow", BrowserWindow)    \
  X(2, "CascadeButton", CascadeButton)    \
  X(3, "CheckButton", CheckButton)        \
  X(4, "Dialog", Dialog)                  \
  X(5, "DrawingArea", DrawingArea)        \
  X(6, "FlyOutButton", FlyOutButton)      \
  X(7, "GifWindow", GifWindow)            \
  X(8, "HTMLWindow", HTMLWindow)          \
  X(9, "InputPanel", InputPanel)          \
  X(10, "Label", Label)                   \
  X(11, "Layout", Layout)                 \
  X(12, "List", List)                     \
  X(13, "MenuBar", MenuBar)               \
  X(14, "MenuPane", MenuPane)             \
  X(15, "NakedWindow", NakedWindow)       \
  X(16, "OptionMenu", OptionMenu)         \
  X(17, "ZGLWindow", ZGLWindow)           \
  X(18, "PHolder", PHolder)               \
  X(19, "ProgressBar", ProgressBar)       \
  X(20, "PushButton", PushButton)         \
  X(21, "RadioGroup", RadioGroup)         \
  X(22, "Sash", Sash)                     \
  X(23, "ScrollBar", ScrollBar)           \
  X(24, "ScrolledLayout", ScrolledLayout) \
  X(25, "Separator", Separator)           \
  X(26, "Shadow", Shadow)                 \
  X(27, "Slider", Slider)                 \
  X(28, "SpinBox", SpinBox)               \
  X(29, "StdButton", StdButton)           \
  X(30, "Tab", Tab)                       \
  X(31, "Table", Table)                   \
  X(32, "TextArea", TextArea)             \
  X(33, "ThumbWheel", ThumbWheel)         \
  X(34, "ToolBar", ToolBar)               \
  X(35, "Dock", Dock)                     \
  X(36, "Tree", Tree)                     \
  X(37, "ExternalFile", ExternalFile)

#define UI_CLASS_ID(id, resource, name) inline constexpr int UI_##name##_Class = id;
UI_CLASS_ROWS(UI_CLASS_ID)
#undef UI_CLASS_ID
