// Shared between the PushButton's class, its look and its Windows part.
#pragma once

#include "comp_common.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"

namespace pb {

// Attributes.
constexpr int kBitmap = 1, kLabel = 2, kVisible = 3, kSensitive = 5, kColumns = 12, kHelpText = 25, kUserInput = 30,
              kButtonStyle = 36, kImageFG = 37, kImageBG = 38, kModalOveride = 42, kMapped = 43, kTrailTagList = 51,
              kHorzOffset = 57, kVertOffset = 58, kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61,
              kAttachBottom = 62, kWidth = 70, kHeight = 71, kStyleAware = 76, kResizeHorz = 78, kResizeVert = 79,
              kInitWidth = 82, kInitHeight = 83, kExtActivateCommand = 113, kExtActivateCommandID = 114, kWrap = 123,
              kAlignment = 124, kRectangle = 144, kResizeable = 160, kTokenStart = 182, kTokenEnd = 183,
              kHighlight = 187, kWidthGroup = 188, kHeightGroup = 189, kMinWidth = 192, kMinHeight = 193,
              kKeyboardInput = 201, kKeyPressed = 202, kAlwaysAvailable = 204, kAccelerator = 209,
              kForegroundColor = 210, kBackgroundColor = 211, kTopOffset = 214, kBottomOffset = 215,
              kLeftOffset = 216, kRightOffset = 217, kDefaultButton = 234, kButtonAlignment = 235, kCursor = 242,
              kUserData = 260, kActivateCommand = 261, kActivateCommandID = 262, kSymbolNames = 277,
              kSymbolImages = 278, kMenuPos = 300, kFontName = 307, kFontStyle = 308, kFontSize = 309,
              kAcceleratorCode = 310, kDragCursor = 321, kHTMLAction = 325, kIllegalDragCursor = 328,
              kMaxColumns = 332, kFontClass = 360, kTruncateLabel = 375, kBoldShadow = 389,
              kDefaultButtonAction = 393, kDisplayFlags = 402, kValidDropTypes = 404, kValidDropSite = 405,
              kValidDragSite = 423, kLastKeyPressed = 478, kRichText = 505, kUseStandardWidth = 517, kStyle = 519,
              kStyleID = 520, kStyleStates = 521, kSystemFunction = 524, kHTMLID = 557, kClassParts = 747, kX = 749,
              kY = 750, kFont = 751, kInCallback = 759;
// Actions.
constexpr int kArm = 1, kDisarm = 2, kSelect = 3, kActivate = 4, kMove = 12, kLButtonArm = 13, kLButtonActivate = 15,
              kLButtonDblClk = 16, kRButtonArm = 21, kFocusIn = 31, kFocusOut = 32, kKey = 34, kEnter = 39,
              kExit = 40;
constexpr int kClassMenuBar = 13, kClassMenuPane = 14, kClassStdButton = 29;
constexpr int kKeyTab = 9, kKeyReturn = 13, kKeyLeft = 4, kKeyRight = 5, kKeyUp = 6, kKeyDown = 7;
// Style states.
constexpr int kNormal = 0, kHot = 1, kPressed = 2, kFocused = 3, kDisabled = 4, kSelected = 6, kHover = 7,
              kActivated = 9;

using comp::get;
using comp::has;
using comp::path;
using comp::put;

}  // namespace pb

/// The five values of a look: highlight, sensitive, in-callback, focus
/// flags (2: the button has the keyboard focus), hover bits (1 inside, 2
/// pressed).
struct pushbtn_look {
  int highlight, sensitive, in_callback, focus, hover;
};

// The class (pushbutton.cpp).
/// Turns an input action into the kernel's actions; 1 when the button must
/// be redrawn, 0 when not (for Arm: the press is abandoned).
int pushbtn_action(DBHandle c, int action, int a, int b, int x, int y);
bool pushbtn_is_default(DBHandle c);
bool pushbtn_in_menu(DBHandle c);

// The look (pushbutton_look.cpp).
int pushbtn_style_part(DBHandle c);
/// Fills the caption for the look; the caption flags.
int pushbtn_describe(DBHandle c, const pushbtn_look& look, ui_caption_t* cap);
/// Whether the style defines the button's part in the state.
bool pushbtn_part_defined(DBHandle c, int state);
/// Draws the button into gc (its window's context), animating from the
/// remembered look.
int pushbtn_draw(DBHandle c, void* window, void* gc, int focus, int hover);
int pushbtn_draw_foreground(DBHandle c, void* gc, const void* area);
int pushbtn_get_size(DBHandle c, int* size, const void* minimum);
int pushbtn_update_size(DBHandle c, int force);
/// Measures an image or a text as the button lays them out.
int pushbtn_measure(DBHandle c, const char* image, const char16_t* text, int* size);

// The Windows part (uint_pushbutton.cpp).
struct pushbtn_ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*pre_callback)(DBHandle c);
  int (*post_callback)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
};
const pushbtn_ops* pushbtn_platform();
/// The menu-choice feedback: the parent's _Rectangle and the sound.
void pushbtn_menu_feedback(DBHandle c);
