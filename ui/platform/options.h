// The names of the configuration options the back end reads through
// _ui_getenv_hidden.
#pragma once

// Desktop settings: numbers override the system's; yes/no switches are on
// for a first character "T" or "t".
inline constexpr char kOptDoubleClick[] = "UI_DOUBLE_CLICK_TIME";
inline constexpr char kOptCaretBlink[] = "UI_CARET_BLINK_TIME";
inline constexpr char kOptMenuDelay[] = "UI_MENU_DELAY";
inline constexpr char kOptMenuDropLeft[] = "UI_MENU_DROP_LEFT";
inline constexpr char kOptMenuDropRight[] = "UI_MENU_DROP_RIGHT";
inline constexpr char kOptOverlayPlane[] = "UI_OVERLAY_PLANE";
inline constexpr char kOptDragFullWindows[] = "UI_DRAG_FULL_WINDOWS";
inline constexpr char kOptSnapToDefault[] = "UI_SNAP_TO_DEFAULT_BUTTON";
inline constexpr char kOptMouseVanish[] = "UI_MOUSE_VANISH";
inline constexpr char kOptMirrorPositions[] = "UI_MIRROR_POSITIONS";

// Scaling, monitors and look-and-feel.
inline constexpr char kOptScaling[] = "UI_SCALING";
inline constexpr char kOptHighDpi[] = "UI_HIGH_DPI";
inline constexpr char kOptMonitors[] = "UI_MONITORS";
inline constexpr char kOptVirtualScreenRect[] = "UI_VIRTUAL_SCREEN_RECT";
inline constexpr char kOptVirtualScreen[] = "UI_VIRTUAL_SCREEN";
inline constexpr char kOptDualDisplay[] = "UI_DUAL_DISPLAY";
inline constexpr char kOptLookAndFeel[] = "UI_LOOK_AND_FEEL";

// Popups save the screen behind them unless this starts with "F" or "f".
inline constexpr char kOptPopupSaveUnder[] = "UI_POPUP_SAVEUNDER";

// Real mouse capture stays on unless this starts with "T" or "Y".
inline constexpr char kOptNoCapture[] = "UI_NO_CAPTURE";

// A child resize check that fails reaches the crash reporter when this
// holds the word "resize"; the invisible-pick mode's override.
inline constexpr char kOptResizeFatal[] = "UI_FATAL_CHECKS";
inline constexpr char kOptInvisiblePick[] = "UI_INVISIBLE_PICK";

// The inspector's state collector opens to developers only, where the
// product's palettes are bound (read by the public layer).
inline constexpr char kOptSpyDeveloper[] = "UI_SPY_DEVELOPER";

// Ghost sessions: the mode words ("rec", "play", "trail", "anim", "skip",
// "bif", "exit", "spy") and the directory of the ghost files (read by the
// public layer, which keeps the names itself).
inline constexpr char kOptGhost[] = "UI_GHOST";
inline constexpr char kOptGhostDir[] = "UI_GHOST_DIR";

// Timers and tweens.
inline constexpr char kOptTimerTrace[] = "UI_TIMER_TRACE";
inline constexpr char kOptResizeAnimation[] = "UI_RESIZE_ANIMATION";

// The ZGLWindow turns the wheel's direction round when this starts with
// "T" or "t" (read by the containers, which keep the name themselves).
inline constexpr char kOptZglReverseWheel[] = "UI_ZGL_REVERSE_WHEEL";
