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

// The actions without a name: never written to a trail by name. The
// global ones are raised without a component.
inline constexpr int UI_Help_Action = 45, UI_Idle_Action = 46, UI_GrabSet_Action = 51,
                     UI_TrailOutOfSequence_Action = 55, UI_TrailEnd_Action = 56,
                     UI_PostCmdUpdateInterface_Action = 65, UI_TrailWritten_Action = 67,
                     UI_RedrawEnabled_Action = 70, UI_TrailPreWrite_Action = 71,
                     UI_ChildResize_Action = 73, UI_ColorUpdate_Action = 74;

// Internal actions above the named ones, each raised on its own classes:
// a dialog gained or lost the keyboard focus, or its blocked state changed;
// a MenuPane's sensitivity changed (shares 85 with the dialog's); a
// component runs its queued application entries.
inline constexpr int UI_DialogFocusGained_Action = 85, UI_DialogFocusLost_Action = 86,
                     UI_BlockedChanged_Action = 87, UI_MenuSensitivity_Action = 85,
                     UI_Application_Action = 93;
