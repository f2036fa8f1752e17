// The toolkit's actions: id and the name trail lines and programs use,
// UI_<name>_Action. The named rows are the ones a trail line may carry;
// the ids between them are unused.
#pragma once

#define UI_ACTION_ROWS(X) \
  X(0, None)                \
  X(1, Arm)                 \
  X(2, Disarm)              \
  X(3, Select)              \
  X(4, Activate)            \
  X(5, Close)               \
  X(6, Resize)              \
  X(7, Update)              \
  X(8, Input)               \
  X(9, Delay)               \
  X(10, Block)              \
  X(11, Unblock)            \
  X(12, Move)               \
  X(13, LButtonArm)         \
  X(14, LButtonDisarm)      \
  X(15, LButtonActivate)    \
  X(16, LButtonDblClk)      \
  X(17, MButtonArm)         \
  X(18, MButtonDisarm)      \
  X(19, MButtonActivate)    \
  X(20, MButtonDblClk)      \
  X(21, RButtonArm)         \
  X(22, RButtonDisarm)      \
  X(23, RButtonActivate)    \
  X(24, RButtonDblClk)      \
  X(25, Minimize)           \
  X(26, Restore)            \
  X(27, Drag)               \
  X(28, Drop)               \
  X(29, Expand)             \
  X(30, Collapse)           \
  X(31, FocusIn)            \
  X(32, FocusOut)           \
  X(33, Link)               \
  X(34, Key)                \
  X(35, CellSelect)         \
  X(36, CellActivate)       \
  X(37, CellInput)          \
  X(38, CellDelete)         \
  X(39, Enter)              \
  X(40, Exit)               \
  X(41, Popup)              \
  X(42, Open)               \
  X(43, DestroyNotify)      \
  X(44, Trigger)            \
  X(47, Trail)              \
  X(48, KeyDown)            \
  X(49, KeyUp)              \
  X(50, DragOver)           \
  X(52, GrabRemoved)        \
  X(53, DropOverNothing)    \
  X(54, DragFinished)       \
  X(57, DefaultButton)      \
  X(58, PopupOver)          \
  X(59, DragEnter)          \
  X(60, DragLeave)          \
  X(61, DragOverNothing)    \
  X(62, ColumnSelect)       \
  X(63, PreManageNotify)    \
  X(64, PostManageNotify)   \
  X(66, Power)              \
  X(68, Timer)              \
  X(69, RowSelect)          \
  X(72, Wheel)              \
  X(75, InstantiateNotify)  \
  X(76, CloseNotify)        \
  X(77, Focus)              \
  X(78, Docked)             \
  X(79, Undocked)           \
  X(80, GroupActivate)      \
  X(81, HTMLEnter)          \
  X(82, HTMLExit)           \
  X(83, HTMLActivate)       \
  X(84, HTMLRButtonArm)     \

#define UI_ACTION_ID(id, name) inline constexpr int UI_##name##_Action = id;
UI_ACTION_ROWS(UI_ACTION_ID)
#undef UI_ACTION_ID

// Raised on a dialog only, never written to a trail: the dialog gained and
// lost the keyboard focus.
inline constexpr int UI_DialogFocusGained_Action = 85, UI_DialogFocusLost_Action = 86;
