// The native theme style: style 0 when the "standard" look is asked for and
// the desktop's theme draws. A table gives every toolkit part its theme
// class, theme part, glyph part and the theme state of each toolkit state;
// the slots draw and measure through the theme functions (_uint_ux_*).
// Also the theme handles of its rows, opened on a hidden "Themes" window
// whose end (a theme change) closes them, and the checked-state part
// substitution.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/text.h"
#include "plat/window.h"
#include "style_internal.h"
#include "uiplatform/colors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiplatform/theme.h"
#include "uiplatform/uint.h"
#include "uistyles/styles.h"

namespace {

// ---- The table -------------------------------------------------------------------------------

// One row as written: the part, its class (null: not themed), theme part,
// glyph part, use part, variant, tint, and the numbers of its state and
// glyph state vectors in kStates.
struct Entry {
  // The index into g_rows that put writes without a check, so it has to lie below UI_STYLE_PARTS.
  // An id that stands in both tables ends with the row from kLater, because that table is put
  // second.
  int id;
  // Three cases matter here. A null class makes common refuse the row, and the icon rows 230 to
  // 237 are built that way. A class whose first character is zero counts as one whose opening has
  // already failed. Any other string is handed to the theme opening as it is.
  const char16_t* cls;
  // A part of -1 means the row has a glyph but no main part; common turns such rows down. A glyph
  // of 0 or less is not drawn. A use of -1 means the row serves itself, and a tint of -1 means no
  // tint. The last two numbers are row indexes into kStates, so a new vector must go at the end or
  // these numbers shift.
  int part, glyph, use, variant, tint, states, glyph_states;
};

// The base rows.
const Entry kBase[] = {
    {0, u"BUTTON", 1, 0, -1, 0, -1, 1, 0},
    {1, u"BUTTON", 1, 0, -1, 0, -1, 2, 0},
    {2, u"BUTTON", 1, 0, -1, 0, -1, 1, 0},
    {3, u"TOOLBAR", 1, 0, 2, 0, -1, 3, 0},
    {4, u"BUTTON", -1, 3, -1, 0, -1, 0, 4},
    {5, u"BUTTON", -1, 3, -1, 0, -1, 0, 5},
    {6, u"BUTTON", -1, 3, -1, 0, -1, 0, 6},
    {7, u"BUTTON", -1, 2, -1, 0, -1, 0, 4},
    {8, u"BUTTON", -1, 2, -1, 0, -1, 0, 5},
    {9, u"BUTTON", 1, 0, -1, 12, -1, 1, 0},
    {10, u"BUTTON", 1, 0, -1, 10, -1, 1, 0},
    {11, u"BUTTON", 1, 0, -1, 10, -1, 1, 0},
    {12, u"BUTTON", 1, 0, -1, 10, -1, 1, 0},
    {13, u"BUTTON", 1, 0, -1, 13, -1, 1, 0},
    {14, u"BUTTON", 1, 0, -1, 11, -1, 1, 0},
    {15, u"BUTTON", 1, 0, -1, 11, -1, 1, 0},
    {16, u"BUTTON", 1, 0, -1, 12, -1, 2, 0},
    {17, u"BUTTON", 1, 0, -1, 10, -1, 2, 0},
    {18, u"BUTTON", 1, 0, -1, 10, -1, 2, 0},
    {19, u"BUTTON", 1, 0, -1, 10, -1, 2, 0},
    {20, u"BUTTON", 1, 0, -1, 13, -1, 2, 0},
    {21, u"BUTTON", 1, 0, -1, 11, -1, 2, 0},
    {22, u"BUTTON", 1, 0, -1, 11, -1, 2, 0},
    {23, u"TOOLBAR", 3, 0, 9, 0, -1, 3, 0},
    {24, u"TOOLBAR", 1, 0, 10, 10, -1, 7, 0},
    {25, u"TOOLBAR", 1, 0, 11, 10, -1, 7, 0},
    {26, u"TOOLBAR", 4, 0, 12, 0, -1, 7, 0},
    {27, u"TOOLBAR", 1, 0, 13, 13, -1, 3, 0},
    {28, u"TOOLBAR", 1, 0, 14, 11, -1, 7, 0},
    {29, u"TOOLBAR", 1, 0, 15, 11, -1, 7, 0},
    {37, u"HEADER", 1, 0, -1, 0, -1, 8, 0},
    {38, u"HEADER", 1, 0, -1, 0, -1, 8, 0},
    {40, u"HEADER", 1, 0, -1, 0, -1, 8, 0},
    {43, u"HEADER", 1, 0, -1, 0, -1, 8, 0},
    {44, u"HEADER", 1, 0, -1, 2, -1, 8, 0},
    {45, u"SCROLLBAR", 1, 0, -1, 0, -1, 9, 0},
    {46, u"SCROLLBAR", 6, 0, -1, 0, -1, 9, 0},
    {47, u"SCROLLBAR", 3, 9, -1, 0, -1, 9, 0},
    {48, u"SCROLLBAR", 7, 0, -1, 0, -1, 9, 0},
    {49, u"SCROLLBAR", 1, 0, -1, 0, -1, 10, 0},
    {50, u"SCROLLBAR", 1, 0, -1, 0, -1, 11, 0},
    {51, u"SCROLLBAR", 4, 0, -1, 0, -1, 9, 0},
    {52, u"SCROLLBAR", 2, 8, -1, 0, -1, 9, 0},
    {53, u"SCROLLBAR", 5, 0, -1, 0, -1, 9, 0},
    {54, u"SCROLLBAR", 1, 0, -1, 0, -1, 12, 0},
    {55, u"COMBOBOX", 0, 0, -1, 0, -1, 13, 0},
    {56, u"COMBOBOX", 1, 0, -1, 0, -1, 13, 0},
    {57, u"COMBOBOX", 1, 0, -1, 0, -1, 13, 0},
    {59, u"COMBOBOX", 0, 0, -1, 0, -1, 9, 0},
    {60, u"COMBOBOX", 1, 0, -1, 0, -1, 9, 0},
    {61, u"COMBOBOX", 1, 0, -1, 0, -1, 9, 0},
    {63, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {64, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {65, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {66, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {78, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {79, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {80, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {81, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {85, u"EDIT", 0, 0, -1, 0, -1, 15, 0},
    {86, u"EDIT", 0, 0, -1, 0, -1, 15, 0},
    {87, u"EDIT", 0, 0, -1, 0, -1, 15, 0},
    {88, u"EDIT", 0, 0, -1, 0, -1, 15, 0},
    {90, u"EDIT", 1, 0, -1, 0, -1, 16, 0},
    {91, u"BUTTON", 4, 0, -1, 0, -1, 17, 0},
    {95, u"TAB", 5, 0, -1, 0, -1, 18, 0},
    {96, u"TAB", 6, 0, -1, 0, -1, 18, 0},
    {97, u"TAB", 7, 0, -1, 0, -1, 18, 0},
    {98, u"TAB", 7, 0, -1, 0, -1, 18, 0},
    {99, u"TAB", 9, 0, -1, 0, -1, 0, 0},
    {100, u"TAB", 10, 0, -1, 0, -1, 0, 0},
    {102, u"TAB", 5, 0, -1, 1, -1, 18, 0},
    {103, u"TAB", 6, 0, -1, 1, -1, 18, 0},
    {104, u"TAB", 7, 0, -1, 1, -1, 18, 0},
    {105, u"TAB", 7, 0, -1, 1, -1, 18, 0},
    {106, u"TAB", 9, 0, -1, 0, -1, 0, 0},
    {107, u"TAB", 10, 0, -1, 1, -1, 0, 0},
    {109, u"TAB", 5, 0, -1, 2, -1, 18, 0},
    {110, u"TAB", 6, 0, -1, 2, -1, 18, 0},
    {111, u"TAB", 7, 0, -1, 2, -1, 18, 0},
    {112, u"TAB", 7, 0, -1, 2, -1, 18, 0},
    {113, u"TAB", 9, 0, -1, 0, -1, 0, 0},
    {114, u"TAB", 10, 0, -1, 2, -1, 0, 0},
    {116, u"TAB", 5, 0, -1, 3, -1, 18, 0},
    {117, u"TAB", 6, 0, -1, 3, -1, 18, 0},
    {118, u"TAB", 7, 0, -1, 3, -1, 18, 0},
    {119, u"TAB", 7, 0, -1, 3, -1, 18, 0},
    {120, u"TAB", 9, 0, -1, 0, -1, 0, 0},
    {121, u"TAB", 10, 0, -1, 3, -1, 0, 0},
    {122, u"TRACKBAR", 3, 0, -1, 0, -1, 19, 0},
    {123, u"TRACKBAR", 5, 0, -1, 0, -1, 19, 0},
    {124, u"TRACKBAR", 4, 0, -1, 0, -1, 19, 0},
    {125, u"TRACKBAR", 1, 0, -1, 15, -1, 20, 0},
    {126, u"TRACKBAR", 6, 0, -1, 0, -1, 19, 0},
    {127, u"TRACKBAR", 7, 0, -1, 0, -1, 19, 0},
    {128, u"TRACKBAR", 8, 0, -1, 0, -1, 19, 0},
    {129, u"TRACKBAR", 2, 0, -1, 15, -1, 20, 0},
    {130, u"EDIT", 0, 0, -1, 0, -1, 15, 0},
    {131, u"SPIN", 1, 0, -1, 0, -1, 21, 0},
    {132, u"SPIN", 2, 0, -1, 0, -1, 21, 0},
    {133, u"PROGRESS", 1, 0, -1, 0, -1, 0, 0},
    {134, u"PROGRESS", 3, 0, -1, 5, -1, 0, 0},
    {135, u"PROGRESS", 3, 0, -1, 5, 0x10000FF, 0, 0},
    {136, u"PROGRESS", 3, 0, -1, 5, 0x100FFFF, 0, 0},
    {137, u"PROGRESS", 3, 0, -1, 5, 0x1FFFF00, 0, 0},
    {138, u"PROGRESS", 1, 0, -1, 0, -1, 0, 0},
    {139, u"PROGRESS", 3, 0, -1, 7, -1, 0, 0},
    {140, u"PROGRESS", 3, 0, -1, 7, 0x10000FF, 0, 0},
    {141, u"PROGRESS", 3, 0, -1, 7, 0x100FFFF, 0, 0},
    {142, u"PROGRESS", 3, 0, -1, 7, 0x1FFFF00, 0, 0},
    {145, u"PROGRESS", 2, 0, -1, 0, -1, 0, 0},
    {146, u"PROGRESS", 4, 0, -1, 6, -1, 0, 0},
    {147, u"PROGRESS", 4, 0, -1, 6, 0x10000FF, 0, 0},
    {148, u"PROGRESS", 4, 0, -1, 6, 0x100FFFF, 0, 0},
    {149, u"PROGRESS", 4, 0, -1, 6, 0x1FFFF00, 0, 0},
    {150, u"PROGRESS", 2, 0, -1, 0, -1, 0, 0},
    {151, u"PROGRESS", 4, 0, -1, 8, -1, 0, 0},
    {152, u"PROGRESS", 4, 0, -1, 8, 0x10000FF, 0, 0},
    {153, u"PROGRESS", 4, 0, -1, 8, 0x100FFFF, 0, 0},
    {154, u"PROGRESS", 4, 0, -1, 8, 0x1FFFF00, 0, 0},
    {159, u"MENU", 2, 0, -1, 0, -1, 0, 0},
    {163, u"REBAR", 0, 0, -1, 0, -1, 0, 0},
    {165, u"REBAR", 0, 0, -1, 2, -1, 0, 0},
    {166, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {167, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {168, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {169, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {173, u"TREEVIEW", -1, 2, -1, 0, -1, 0, 20},
    {174, u"TREEVIEW", -1, 2, -1, 0, -1, 0, 22},
    {176, u"REBAR", 2, 0, -1, 0, -1, 20, 0},
    {177, u"TOOLBAR", 6, 0, -1, 0, -1, 0, 0},
    {180, u"REBAR", 1, 0, -1, 0, -1, 20, 0},
    {181, u"TOOLBAR", 5, 0, -1, 0, -1, 0, 0},
    {187, u"PROGRESS", 1, 0, -1, 0, -1, 0, 0},
    {188, u"STATUS", 0, 1, 2, 0, -1, 0, 0},
    {190, u"LISTVIEW", 0, 0, -1, 0, -1, 14, 0},
    {192, u"TOOLTIP", 1, 0, -1, 0, -1, 20, 0},
    {197, u"STATUS", -1, 3, -1, 0, -1, 0, 0},
    {198, nullptr, 0, 0, 210, 0, -1, 0, 0},
    {199, nullptr, 0, 0, 211, 0, -1, 0, 0},
    {200, u"WINDOW", 15, 0, -1, 0, -1, 23, 0},
    {201, u"WINDOW", 17, 0, -1, 0, -1, 23, 0},
    {202, u"WINDOW", 21, 0, -1, 0, -1, 23, 0},
    {203, u"WINDOW", 18, 0, -1, 0, -1, 23, 0},
    {204, u"WINDOW", 23, 0, -1, 0, -1, 23, 0},
    {210, u"WINDOW", 1, 0, -1, 0, -1, 24, 0},
    {211, u"WINDOW", 5, 0, -1, 0, -1, 24, 0},
    {212, u"WINDOW", 1, 0, -1, 0, -1, 24, 0},
    {214, nullptr, 0, 0, 226, 0, -1, 0, 0},
    {215, nullptr, 0, 0, 227, 0, -1, 0, 0},
    {216, u"WINDOW", 15, 0, -1, 0, -1, 25, 0},
    {217, u"WINDOW", 17, 0, -1, 0, -1, 25, 0},
    {218, u"WINDOW", 21, 0, -1, 0, -1, 25, 0},
    {219, u"WINDOW", 18, 0, -1, 0, -1, 25, 0},
    {220, u"WINDOW", 23, 0, -1, 0, -1, 25, 0},
    {226, u"WINDOW", 1, 0, -1, 0, -1, 26, 0},
    {227, u"WINDOW", 5, 0, -1, 0, -1, 26, 0},
    {228, u"WINDOW", 1, 0, -1, 0, -1, 26, 0},
    {230, nullptr, 32513, 0, -1, 0, -1, 0, 0},
    {231, nullptr, 0, 32513, -1, 0, -1, 0, 0},
    {232, nullptr, 32515, 0, -1, 0, -1, 0, 0},
    {233, nullptr, 0, 32515, -1, 0, -1, 0, 0},
    {234, nullptr, 32516, 0, -1, 0, -1, 0, 0},
    {235, nullptr, 0, 32516, -1, 0, -1, 0, 0},
    {236, nullptr, 32514, 0, -1, 0, -1, 0, 0},
    {237, nullptr, 0, 32514, -1, 0, -1, 0, 0},
};

// The rows that replace base rows on platform version 6 and later.
const Entry kLater[] = {
    // The header sort arrows: an empty class and a failed opening.
    {39, u"", 0, 0, -1, 0, -1, 0, 0},
    {41, u"", 0, 0, -1, 0, -1, 0, 0},
    {30, u"MENU", 14, 0, -1, 0, -1, 27, 0},
    {33, u"MENU", 12, 11, -1, 0, -1, 28, 29},
    {34, u"MENU", 12, -1, -1, 0, -1, 28, 0},
    {36, u"MENU", 12, 11, -1, 0, -1, 28, 30},
    {38, u"HEADER", 1, 4, -1, 0, -1, 31, 20},
    {40, u"HEADER", 1, 4, -1, 0, -1, 31, 22},
    {43, u"HEADER", 5, 0, -1, 0, -1, 32, 0},
    {45, u"SCROLLBAR", 1, 0, -1, 0, -1, 33, 0},
    {46, u"SCROLLBAR", 6, 0, -1, 0, -1, 34, 0},
    {47, u"SCROLLBAR", 3, 9, -1, 0, -1, 34, 0},
    {48, u"SCROLLBAR", 7, 0, -1, 0, -1, 34, 0},
    {49, u"SCROLLBAR", 1, 0, -1, 0, -1, 35, 0},
    {50, u"SCROLLBAR", 1, 0, -1, 0, -1, 36, 0},
    {51, u"SCROLLBAR", 4, 0, -1, 0, -1, 34, 0},
    {52, u"SCROLLBAR", 2, 8, -1, 0, -1, 34, 0},
    {53, u"SCROLLBAR", 5, 0, -1, 0, -1, 34, 0},
    {54, u"SCROLLBAR", 1, 0, -1, 0, -1, 37, 0},
    {55, u"COMBOBOX", 5, 0, -1, 0, -1, 38, 0},
    {56, u"COMBOBOX", 6, 0, -1, 0, -1, 14, 0},
    {57, u"COMBOBOX", 6, 0, -1, 0, -1, 39, 0},
    {59, u"COMBOBOX", 4, 0, -1, 0, -1, 18, 0},
    {60, u"COMBOBOX", 6, 0, -1, 0, -1, 40, 0},
    {61, u"COMBOBOX", 6, 0, -1, 0, -1, 40, 0},
    {63, u"LISTBOX", 3, 0, -1, 0, -1, 41, 0},
    {64, u"LISTBOX", 1, 0, -1, 0, -1, 41, 0},
    {65, u"LISTBOX", 4, 0, -1, 0, -1, 41, 0},
    {66, u"LISTBOX", 2, 0, -1, 0, -1, 41, 0},
    {68, u"LISTVIEW", 6, 0, 66, 0, -1, 42, 0},
    {69, u"LISTVIEW", 10, 0, -1, 0, -1, 0, 0},
    {70, u"LISTVIEW", 6, 0, -1, 0, -1, 42, 0},
    {72, u"LISTVIEW", -1, 8, -1, 0, -1, 0, 8},
    {73, u"LISTVIEW", 7, 0, -1, 0, -1, 43, 0},
    {74, u"LISTVIEW", 6, 0, -1, 0, -1, 44, 0},
    {76, u"LISTVIEW", -1, 9, -1, 0, -1, 0, 8},
    {77, u"LISTVIEW", 7, 0, -1, 0, -1, 45, 0},
    {78, u"LISTBOX", 3, 0, -1, 0, -1, 41, 0},
    {79, u"LISTBOX", 1, 0, -1, 0, -1, 41, 0},
    {80, u"LISTBOX", 4, 0, -1, 0, -1, 41, 0},
    {81, u"LISTBOX", 2, 0, -1, 0, -1, 41, 0},
    {85, u"EDIT", 6, 0, -1, 0, -1, 46, 0},
    {86, u"EDIT", 7, 0, -1, 0, -1, 46, 0},
    {87, u"EDIT", 8, 0, -1, 0, -1, 46, 0},
    {88, u"EDIT", 9, 0, -1, 0, -1, 46, 0},
    {130, u"EDIT", 6, 0, -1, 0, -1, 46, 0},
    {134, u"PROGRESS", 5, 0, -1, 0, -1, 20, 0},
    {135, u"PROGRESS", 5, 0, -1, 0, -1, 22, 0},
    {136, u"PROGRESS", 5, 0, -1, 0, -1, 47, 0},
    {137, u"PROGRESS", 5, 0, -1, 0, -1, 48, 0},
    {139, u"PROGRESS", 5, 0, -1, 0, -1, 20, 0},
    {140, u"PROGRESS", 5, 0, -1, 0, -1, 22, 0},
    {141, u"PROGRESS", 5, 0, -1, 0, -1, 47, 0},
    {142, u"PROGRESS", 5, 0, -1, 0, -1, 48, 0},
    {143, u"PROGRESS", 7, 0, -1, 0, -1, 0, 0},
    {144, u"PROGRESS", 8, 3, -1, 9, -1, 20, 0},
    {146, u"PROGRESS", 6, 0, -1, 0, -1, 20, 0},
    {147, u"PROGRESS", 6, 0, -1, 0, -1, 22, 0},
    {148, u"PROGRESS", 6, 0, -1, 0, -1, 47, 0},
    {149, u"PROGRESS", 6, 0, -1, 0, -1, 48, 0},
    {151, u"PROGRESS", 6, 0, -1, 0, -1, 20, 0},
    {152, u"PROGRESS", 6, 0, -1, 0, -1, 22, 0},
    {153, u"PROGRESS", 6, 0, -1, 0, -1, 47, 0},
    {154, u"PROGRESS", 6, 0, -1, 0, -1, 48, 0},
    {155, u"PROGRESS", 9, 0, -1, 0, -1, 0, 0},
    {156, u"PROGRESS", 10, 4, -1, 9, -1, 20, 0},
    {159, u"MENU", 10, 0, -1, 0, -1, 0, 0},
    {160, u"MENU", 9, 0, -1, 0, -1, 0, 0},
    {161, u"MENU", 13, 0, -1, 0, -1, 0, 0},
    {162, u"MENU", 15, 0, -1, 0, -1, 0, 0},
    {163, u"MENU", 7, 0, -1, 0, -1, 17, 0},
    {164, u"MENU", 8, 0, -1, 0, -1, 49, 0},
    {165, u"MENU", 7, 0, -1, 2, -1, 17, 0},
    {166, u"LISTBOX", 3, 0, -1, 0, -1, 41, 0},
    {167, u"LISTBOX", 1, 0, -1, 0, -1, 41, 0},
    {168, u"LISTBOX", 4, 0, -1, 0, -1, 41, 0},
    {169, u"LISTBOX", 2, 0, -1, 0, -1, 41, 0},
    {190, u"LISTBOX", 3, 0, -1, 0, -1, 41, 0},
    {193, u"TOOLTIP", 3, 6, -1, 0, -1, 20, 20},
    {194, u"TOOLTIP", 3, 6, -1, 0, -1, 20, 47},
    {195, u"TOOLTIP", 3, 6, -1, 0, -1, 20, 50},
    {196, u"TOOLTIP", 3, 6, -1, 0, -1, 20, 48},
};

// The theme states of toolkit states 0 to 10; vector 0 is all "as state 0".
constexpr int8_t kStates[51][11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 0, 4, 3, 3, 2, 4, 3, 3},
    {5, 2, 3, 0, 4, 0, 3, 2, 4, 3, 3},
    {1, 2, 3, 2, 4, 5, 6, 2, 5, 3, 5},
    {1, 2, 3, 0, 4, 0, 0, 2, 4, 3, 3},
    {5, 6, 7, 0, 8, 0, 0, 6, 8, 7, 7},
    {9, 10, 11, 0, 12, 0, 0, 10, 12, 11, 11},
    {1, 2, 3, 2, 4, 3, 3, 2, 5, 3, 5},
    {1, 2, 3, 0, 0, 0, 0, 2, 0, 0, 0},
    {1, 2, 3, 0, 4, 0, 0, 0, 0, 0, 0},
    {5, 6, 7, 0, 8, 0, 0, 0, 0, 0, 0},
    {9, 10, 11, 0, 12, 0, 0, 0, 0, 0, 0},
    {13, 14, 15, 0, 16, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 0, 4, 2, 0, 2, 0, 0, 0},
    {1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 5, 4, 6, 0, 0, 0, 0, 0},
    {1, 2, 0, 5, 4, 6, 3, 2, 0, 0, 0},
    {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 3, 4, 0, 3, 2, 0, 0, 0},
    {1, 2, 3, 4, 5, 0, 0, 2, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 0, 4, 0, 0, 2, 0, 0, 0},
    {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 0, 4, 3, 3, 2, 0, 0, 0},
    {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0},
    {5, 6, 7, 0, 8, 7, 7, 6, 0, 0, 0},
    {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0},
    {1, 2, 1, 2, 3, 0, 4, 2, 0, 0, 0},
    {2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0},
    {1, 0, 0, 0, 2, 0, 2, 0, 0, 0, 0},
    {3, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0},
    {4, 5, 6, 0, 1, 0, 0, 5, 0, 0, 0},
    {1, 3, 3, 0, 0, 0, 0, 2, 0, 0, 0},
    {1, 2, 3, 0, 4, 0, 0, 17, 0, 0, 0},
    {1, 2, 3, 0, 4, 0, 0, 5, 0, 0, 0},
    {5, 6, 7, 0, 8, 0, 0, 18, 0, 0, 0},
    {9, 10, 11, 0, 12, 0, 0, 19, 0, 0, 0},
    {13, 14, 15, 0, 16, 0, 0, 20, 0, 0, 0},
    {1, 2, 3, 0, 4, 0, 3, 2, 0, 0, 0},
    {1, 2, 3, 0, 4, 2, 3, 2, 0, 0, 0},
    {1, 2, 3, 0, 4, 0, 3, 0, 0, 0, 0},
    {1, 3, 0, 2, 4, 0, 0, 0, 0, 0, 0},
    {9, 10, 13, 0, 0, 12, 11, 0, 0, 0, 0},
    {9, 10, 13, 0, 0, 12, 11, 10, 0, 0, 0},
    {1, 2, 5, 0, 0, 4, 3, 0, 0, 0, 0},
    {1, 2, 5, 0, 0, 4, 3, 2, 0, 0, 0},
    {1, 2, 0, 3, 4, 0, 0, 0, 0, 0, 0},
    {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 2, 3, 2, 4, 0, 5, 2, 0, 0, 0},
    {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// A third value beside a real handle and null: not opened yet, so an opening may still be tried.
// Null is the lasting failure. Since _ui_theme_open can return either one, test its result with
// opened() and not against null alone.
const HTHEME kUnopened = reinterpret_cast<HTHEME>(intptr_t{-1});

// A row of the working table.
struct ThemeRow {
  // Points at the string literal of the table entry, so nothing here has to be freed. Rows of
  // parts that neither table lists keep null, which is how the slots come to refuse them.
  const char16_t* cls = nullptr;
  int part = 0, glyph = 0, use = -1, variant = 0, tint = -1;
  // The hidden window the handle was opened on. Rows with the same class name share one window and
  // one handle, and _uint_themes_proc finds the rows to reset by this field.
  HWND window = nullptr;
  HTHEME theme = kUnopened;  // null after a failed opening
  // Theme state by toolkit state. Zero means the theme has no look of its own for that state and
  // theme_state falls back to entry 0.
  int8_t states[UI_STYLE_STATES] = {};
  int8_t glyph_states[UI_STYLE_STATES] = {};
  DBHandle font = 0;  // 0 not yet made, DB_HANDLE_ERROR none
};

// Indexed by part number. Check a part with valid() before using it here; the slots do so first
// and then cast it straight to an index.
std::array<ThemeRow, UI_STYLE_PARTS> g_rows;
ATOM g_themes_class = 0;
// Keeps a second run of the builder from adding the theme-change handler again, which would make
// one change run it twice.
bool g_change_handler = false;
// The style's name; the record points here, so a theme change renames it
// in place.
char g_name[1100] = "";

// Builds a fresh row and overwrites the old one whole, window and handle included, so it may run
// only after build_table has let go of the windows. Example: part 47 with vectors 9 and 0 gets
// states 1, 2, 3, 0, 4 and then zeros, and glyph states that are zero throughout.
void put(const Entry& e) {
  ThemeRow r;
  r.cls = e.cls;
  r.part = e.part;
  r.glyph = e.glyph;
  r.use = e.use;
  r.variant = e.variant;
  r.tint = e.tint;
  std::copy(std::begin(kStates[e.states]), std::end(kStates[e.states]), r.states);
  std::copy(std::begin(kStates[e.glyph_states]), std::end(kStates[e.glyph_states]), r.glyph_states);
  // A class whose first character is zero starts with a null handle, the mark of a failed opening.
  // _ui_theme_open then returns at once and creates no window for it.
  r.theme = e.cls != nullptr && e.cls[0] == 0 ? nullptr : kUnopened;
  g_rows[static_cast<size_t>(e.id)] = r;
}

void build_table() {
  // Handles of a table built before stay with their hidden window, which
  // closes them when it goes.
  for (ThemeRow& r : g_rows) {
    // DestroyWindow sends WM_DESTROY before it returns, and _uint_themes_proc then looks up the
    // handle in these rows, closes it and clears the window field of the rows that shared it.
    // Later turns of the loop therefore skip them. The table must not be cleared before this loop,
    // or the handles could no longer be found and closed.
    if (r.window != nullptr && IsWindow(r.window) != FALSE) DestroyWindow(r.window);
  }
  g_rows.fill(ThemeRow{});
  for (const Entry& e : kBase) put(e);
  // The second pass replaces whole rows, so nothing of the base row survives. Example: part 46
  // moves from vector 9 to vector 34, and its state 7, which showed theme state 1 by falling back,
  // now shows 5.
  if (_uint_get_os_version() >= 6.0) {
    for (const Entry& e : kLater) put(e);
  }
}

// Guards the two array indexes, the part into g_rows and the state into the state vectors. Slots
// that take no state pass 0.
bool valid(int part, int state) { return part >= 0 && part < UI_STYLE_PARTS && state >= 0 && state < UI_STYLE_STATES; }

// Example with vector 9: state 1 gives 2, while state 3 holds 0 and so gives entry 0, which is 1.
int theme_state(const ThemeRow& r, int state) { return r.states[state] != 0 ? r.states[state] : r.states[0]; }
int glyph_state(const ThemeRow& r, int state) {
  // Three steps: the glyph's own state, then its state 0, then the main part's state. Example:
  // part 47 has glyph 9 but an all-zero glyph vector, so in state 1 its glyph is drawn with the
  // main part's theme state 2.
  if (r.glyph_states[state] != 0) return r.glyph_states[state];
  if (r.glyph_states[0] != 0) return r.glyph_states[0];
  return theme_state(r, state);
}

bool opened(HTHEME t) { return t != nullptr && t != kUnopened; }

bool defined_in(HTHEME t, int part, int a, int b) {
  // A theme may define a part as a whole (state 0) or for particular states, so an answer for
  // either of the two numbers is enough.
  return _uint_ux_is_theme_part_defined(t, part, a) != FALSE || _uint_ux_is_theme_part_defined(t, part, b) != FALSE;
}

// The row test most slots start with: a class, a part or no glyph, a
// theme that opens and defines the part.
HTHEME common(int id) {
  const ThemeRow& r = g_rows[static_cast<size_t>(id)];
  // Rows made of a glyph alone are refused here, so slots that start with common do not serve
  // them. image_size, part_image and draw_image open the theme themselves for that reason.
  if (r.cls == nullptr || (r.part < 0 && r.glyph != 0)) return nullptr;
  HTHEME t = _ui_theme_open(id);
  if (!opened(t)) return nullptr;
  // Theme part 0 stands for the class as a whole in the table, and it is accepted without asking
  // the theme whether it is defined.
  if (r.part != 0 && !defined_in(t, r.part, 0, r.states[0])) return nullptr;
  return t;
}

int after_use(int part) {
  // Names the row whose font, text and colours stand in for this part's: part 3 borrows from row
  // 2, part 24 from row 10. It takes one step and does not follow chains, so the row named in use
  // should have -1 itself, as the table's targets do.
  const int use = g_rows[static_cast<size_t>(part)].use;
  return use >= 0 ? use : part;
}

// Margins {left, top, right, bottom} of a part made for the top or
// horizontal form, turned to the row's orientation.
void arrange(int variant, const int* m, int* out) {
  // With margins {1, 2, 3, 4}, variant 1 gives {1, 4, 3, 2}, variant 2 gives {2, 1, 4, 3}, variant
  // 3 gives {4, 1, 2, 3} and variant 4 gives {2, 3, 4, 1}. These turns match top_form: in variant
  // 3 the left edge of the drawn part comes from the bottom of the top form. Change both together,
  // or borders and pixels disagree.
  const int l = m[0], t = m[1], r = m[2], b = m[3];
  int a[4] = {l, t, r, b};
  switch (variant) {
    case 1: a[0] = l, a[1] = b, a[2] = r, a[3] = t; break;
    case 2: a[0] = t, a[1] = l, a[2] = b, a[3] = r; break;
    case 3: a[0] = b, a[1] = l, a[2] = t, a[3] = r; break;
    case 4: a[0] = t, a[1] = r, a[2] = b, a[3] = l; break;
    default: break;
  }
  std::copy(a, a + 4, out);
}

bool sizing_margins(HTHEME t, int part, int state, int* out) {
  MARGINS m{};
  const RECT r{0, 0, 100, 100};
  // On failure out is left untouched. Callers that ignore the result therefore pass an array that
  // already holds zeros, so that a theme without sizing margins adds nothing.
  if (_uint_ux_get_theme_margins(t, nullptr, part, state, TMT_SIZINGMARGINS, &r, &m) != S_OK) return false;
  out[0] = m.cxLeftWidth, out[1] = m.cyTopHeight, out[2] = m.cxRightWidth, out[3] = m.cyBottomHeight;
  return true;
}

// The bit above the 24 colour bits marks a direct colour, and the tints in the table are written
// the same way. White, 0xFFFFFF, becomes 0x1FFFFFF, so no colour can be mistaken for the -1 that
// means none.
int toolkit_color(COLORREF c) { return 0x1000000 | static_cast<int>(c & 0xFFFFFF); }

// ---- Slots -----------------------------------------------------------------------------------

int part_defined(ui_sdata, ui_smap, int part, int state) {
  if (!valid(part, state)) return -1;
  // The redirect has to come before the row is looked up, because the pushed look of some parts
  // lives in another row. The opaque, flat and drawing slots do the same.
  _ui_style_theme_state(&part, state);
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  if (r.cls == nullptr) return -1;
  // Such a row exists to be known as a part with no look, so it is defined in state 0 and in no
  // other state.
  if (r.cls[0] == 0) return state == 0 ? 0 : -1;
  // This answers from the table alone and opens no theme. A state other than 0 counts when its own
  // entry is not zero. Example: part 0 uses vector 1, so state 1 is defined and state 3, whose
  // entry is 0, is not, although drawing it would fall back to state 0.
  if (r.part >= 0 && (state == 0 || r.states[state] != 0)) return 0;
  if (r.glyph > 0 && r.glyph_states[state] != 0) return 0;
  return -1;
}

int part_opaque(ui_sdata, ui_smap, int part, int state, int* out) {
  if (!valid(part, state)) return -1;
  _ui_style_theme_state(&part, state);
  HTHEME t = common(part);
  // Failure here is returned as -1, which says that this style has no answer; 0 and 1 in out are
  // real answers. The same split runs through the slots.
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  *out = _uint_ux_is_theme_background_partially_transparent(t, r.part, theme_state(r, state)) != FALSE ? 0 : 1;
  return 0;
}

int part_flat(ui_sdata, ui_smap, int part, int state, int* out) {
  if (!valid(part, state)) return -1;
  _ui_style_theme_state(&part, state);
  HTHEME t = common(part);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  int fill = -1;
  // A theme that states no fill type gives -1 rather than a flat value of 0, so the caller can
  // tell "unknown" from "not solid".
  if (_uint_ux_get_theme_enum_value(t, r.part, theme_state(r, state), TMT_FILLTYPE, &fill) != S_OK) return -1;
  *out = fill == FT_SOLID ? 1 : 0;
  return 0;
}

// The border a bordered, sizable window's frame takes on each side
// {left, top, right, bottom}.
void thick_frame(int* out) {
  // Growing an empty rectangle leaves the frame alone: the left and top come out negative, the
  // right and bottom positive. A frame of 8 pixels gives {-8, -8, 8, 8}, which turns into widths
  // {8, 8, 8, 8}.
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, WS_BORDER | WS_THICKFRAME, FALSE, 0);
  out[0] = -r.left, out[1] = -r.top, out[2] = r.right, out[3] = r.bottom;
}

// The height of a captioned, sizable window's caption and top border: the
// strip of a frame that its caption part covers.
int caption_strip() {
  // The same trick with a caption in the style. If the empty rectangle grows upward to -31, the
  // strip is 31 pixels high, the sizing border included.
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, WS_CAPTION | WS_THICKFRAME, FALSE, 0);
  return -r.top;
}

// The window parts come as two blocks 16 apart: 200 to 212 and 216 to 228. These three tests hold
// the numbers for both blocks, so a part added to one block needs its partner 16 further on
// considered as well.
bool title_bar(int part) { return part == 210 || part == 211 || part == 226 || part == 227; }
bool frame(int part) { return part == 212 || part == 228; }
bool caption_button(int part) { return (part >= 200 && part <= 204) || (part >= 216 && part <= 220); }

// A theme part's true size in state 0; {0, 0} when the theme has none.
SIZE theme_size(HTHEME t, int theme_part) {
  // The 100 by 100 rectangle is only a yardstick for the theme's size call; a part that stretches
  // may simply report it back, as part_size has to allow for.
  const RECT whole{0, 0, 100, 100};
  SIZE s{};
  if (_uint_ux_get_theme_part_size(t, nullptr, theme_part, 0, &whole, TS_TRUE, &s) != S_OK) return SIZE{0, 0};
  return s;
}

int border_widths(ui_sdata, ui_smap, int part, int* out) {
  if (!valid(part, 0)) return -1;
  HTHEME t = common(part);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  int m[4];
  if (!sizing_margins(t, r.part, r.states[0], m)) return -1;
  // The theme gives margins for the top or horizontal form, so they are turned before the later
  // steps, which work on real sides.
  arrange(r.variant, m, out);
  // A split portion has no border on the side that meets the other one:
  // the right portion's left side, the bottom one's top, and so on.
  if (r.variant >= 10 && r.variant <= 13) out[r.variant - 10] = 0;
  // Fetched for title bars and read in that branch alone; the frame branch takes its sides from
  // the theme's own border parts.
  int border[4];
  thick_frame(border);
  // A title bar lies inside the window's sizing border.
  if (title_bar(part)) {
    // Stops at side 2 because the sizing border touches a title bar at the left, top and right but
    // not at its bottom. A margin of 10 beside a border of 8 leaves 2; a margin of 5 leaves 0 and
    // not -3.
    for (int side = 0; side < 3; ++side) out[side] = std::max(0, out[side] - border[side]);
  }
  // A frame's sides are its border parts; its top is the caption.
  if (frame(part)) {
    // Starts at zero so that a theme without sizing margins for a border part adds nothing below,
    // since the results of these two calls are not looked at.
    int left[4] = {}, right[4] = {};
    sizing_margins(t, 7, 0, left);
    sizing_margins(t, 8, 0, right);
    // The sides keep the larger of the margin found so far and the border part's own width. The
    // top and bottom are instead replaced: the top by the caption part's height plus the larger
    // top margin of the two side parts, the bottom likewise from the bottom part.
    out[0] = std::max(out[0], static_cast<int>(theme_size(t, 7).cx));
    out[2] = std::max(out[2], static_cast<int>(theme_size(t, 8).cx));
    out[1] = static_cast<int>(theme_size(t, r.part).cy) + std::max(left[1], right[1]);
    out[3] = static_cast<int>(theme_size(t, 9).cy) + std::max(left[3], right[3]);
  }
  return 0;
}

// Content margins the style fixes, by part.
bool fixed_margins(int part, int* out) {
  static const struct {
    int first, last, m[4];
  } kFixed[] = {
      {0, 2, {8, 4, 8, 4}},     {9, 9, {8, 4, 8, 4}},     {13, 13, {8, 4, 8, 4}},   {16, 16, {8, 4, 8, 4}},
      {20, 20, {8, 4, 8, 4}},   {3, 3, {4, 4, 4, 4}},     {23, 23, {4, 4, 4, 4}},   {27, 27, {4, 4, 4, 4}},
      {188, 188, {4, 4, 4, 4}}, {4, 8, {2, 2, 2, 2}},     {37, 38, {2, 2, 2, 2}},   {40, 40, {2, 2, 2, 2}},
      {42, 44, {2, 2, 2, 2}},   {10, 12, {3, 4, 8, 4}},   {17, 19, {3, 4, 8, 4}},   {14, 15, {8, 3, 8, 4}},
      {21, 22, {8, 3, 8, 4}},   {24, 26, {3, 4, 4, 4}},   {28, 29, {4, 3, 4, 4}},   {95, 98, {6, 3, 6, 2}},
      {102, 105, {6, 2, 6, 3}}, {109, 112, {6, 3, 4, 3}}, {116, 119, {4, 3, 6, 3}}, {57, 57, {0, 0, 0, 0}},
      {61, 61, {0, 0, 0, 0}},
  };
  for (const auto& f : kFixed) {
    // The first range that holds the part wins. Part 11 falls in 10 to 12 and gets {3, 4, 8, 4},
    // each passed through _ui_scale_table. Parts 57 and 61 are listed with zeros on purpose: they
    // return true, which ends the search in content_margins with no margin at all.
    if (part >= f.first && part <= f.last) {
      for (int i = 0; i < 4; ++i) out[i] = _ui_scale_table(f.m[i]);
      return true;
    }
  }
  return false;
}

bool list_like(int part) {
  // These parts get their sizing margins as content margins when the theme reports no inset for
  // their content.
  return (part >= 63 && part <= 66) || (part >= 78 && part <= 81) || (part >= 85 && part <= 88) || part == 130 ||
         (part >= 166 && part <= 169) || part == 190;
}

int content_margins(ui_sdata, ui_smap, int part, int* out) {
  if (!valid(part, 0)) return -1;
  if (part == 68) return -1;
  // Runs before the theme is opened, so the listed parts get their margins even when no theme can
  // be used. Parts below that borrow another part's margins are renumbered after this test, so the
  // table is searched by the original number.
  if (fixed_margins(part, out)) return 0;
  if (part == 56 || part == 60) part = 59;
  if (part == 131 || part == 132) part = 130;
  if (part == 198 || part == 199 || part == 211 || part == 214 || part == 215 || part == 226 || part == 227)
    part = 210;
  // A frame's content starts inside the sizing border; the caption is not counted here, while
  // border_widths does count it.
  if (frame(part)) {
    thick_frame(out);
    return 0;
  }
  // Bars take one scaled pixel on each side. Parts 175 and 179 have no row in either table, so
  // common refuses them and they get their pixel in the branch for a missing theme.
  const bool bar = part == 165 || part == 175 || part == 179 || (part == 210 && _uint_get_os_version() >= 6.0);
  HTHEME t = common(part);
  if (t == nullptr) {
    // Part 210 counts as a bar on version 6 and later but, unlike the other bars, it gives no
    // margins without a theme.
    if (!bar || part == 210) return -1;
    std::fill(out, out + 4, _ui_scale(1));
    return 0;
  }
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  if (bar || part == 159) {
    std::fill(out, out + 4, bar ? _ui_scale(1) : 3);
    return 0;
  }
  const RECT whole{0, 0, 100, 100};
  RECT c = whole;
  // Part 30 skips the query, so its content rectangle stays the whole one and its margins come out
  // as zeros.
  if (part != 30 && _uint_ux_get_theme_background_content_rect(t, nullptr, r.part, r.states[0], &whole, &c) != S_OK)
    return -1;
  // The distance of the content rectangle from the 100 by 100 one on each side. A content
  // rectangle of {3, 2, 97, 98} gives {3, 2, 3, 2}.
  int m[4] = {c.left, c.top, 100 - c.right, 100 - c.bottom};
  if (m[0] == 0 && m[1] == 0 && m[2] == 0 && m[3] == 0) {
    if (list_like(part)) {
      // Reached when the theme reports no inset on any side. The result is ignored safely for the
      // arithmetic that follows, because m holds zeros at this point and a failed call leaves it
      // so.
      sizing_margins(t, r.part, r.states[0], m);
    } else if (part == 70 || part == 74) {
      const int g[4] = {9, 2, 5, 2};
      std::copy(g, g + 4, m);
    }
  }
  if ((part == 99 || part == 106 || part == 113 || part == 120) && _uint_get_os_version() >= 6.0) {
    // Integer halves, and one less at the bottom but not below zero: {3, 3, 3, 3} becomes {1, 1,
    // 3, 2}.
    m[0] /= 2, m[1] /= 2, m[3] = std::max(0, m[3] - 1);
  }
  if (part == 163 && _uint_get_os_version() >= 6.0) m[0] = m[1] = m[2] = 0, m[3] = 1;
  // Mirrors the right margin to the left and the bottom one to the top, so that the part's content
  // sits even within it.
  if (part == 164) m[0] = m[2], m[1] = m[3];
  arrange(r.variant, m, out);
  return 0;
}

// What a caption button's rectangle loses on each side in drawing: a
// scaled pixel on version 6 and later, before the title bar's content
// margins; none when the title bar has no theme.
void button_margins(int* out) {
  std::fill(out, out + 4, 0);
  HTHEME t = common(210);
  // Leaves the zeros in place. part_size and draw_part both call this function, the one to add
  // what the other takes away, so the size asked for and the area drawn stay in step.
  if (t == nullptr) return;
  if (_uint_get_os_version() >= 6.0) {
    std::fill(out, out + 4, _ui_scale(1));
    return;
  }
  const ThemeRow& r = g_rows[210];
  const RECT whole{0, 0, 100, 100};
  RECT c = whole;
  if (_uint_ux_get_theme_background_content_rect(t, nullptr, r.part, r.states[0], &whole, &c) != S_OK) return;
  const int m[4] = {c.left, c.top, 100 - c.right, 100 - c.bottom};
  arrange(r.variant, m, out);
}

int part_size(ui_sdata, ui_smap, int part, int* out) {
  if (!valid(part, 0)) return -1;
  // The portions of a split button measure as the arrow part 26, and the caption buttons below as
  // part 203. From here on the part number is the borrowed one, and the tests further down go by
  // it.
  if ((part >= 10 && part <= 12) || (part >= 17 && part <= 19) || part == 24 || part == 25) part = 26;
  if (caption_button(part)) part = 203;
  if (part == 211 || part == 226 || part == 227) part = 210;
  if (part == 228) part = 212;
  HTHEME t = common(part);
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  if (t == nullptr) {
    // A part with a class but no usable theme has no size. One without a class is a message image:
    // a main part number means the large system icon size, a glyph number alone the small one.
    if (r.cls != nullptr) return -1;
    if (r.part != 0) {
      out[0] = GetSystemMetrics(SM_CXICON), out[1] = GetSystemMetrics(SM_CYICON);
      return 0;
    }
    if (r.glyph != 0) {
      out[0] = GetSystemMetrics(SM_CXSMICON), out[1] = GetSystemMetrics(SM_CYSMICON);
      return 0;
    }
    return -1;
  }
  const RECT whole{0, 0, 100, 100};
  SIZE s{};
  // Writes the size into s as well as reporting success, so whoever calls it again must expect s
  // to change.
  auto true_size = [&](int kind) {
    return _uint_ux_get_theme_part_size(t, nullptr, r.part, r.states[0], &whole, kind, &s) == S_OK;
  };
  const int vw = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
  // Scroll bar parts take their thickness from the system metrics so that they fit the bars of
  // other windows. Where the theme supplies the other dimension, a failed call gives 0 rather than
  // failing the slot.
  switch (part) {
    case 45: case 47: case 49: out[0] = out[1] = vw; return 0;
    case 50: case 52: case 54: out[0] = out[1] = hh; return 0;
    case 46: case 48: case 56: case 57: case 60: case 61:
      out[0] = vw, out[1] = true_size(TS_TRUE) ? s.cy : 0;
      return 0;
    case 51: case 53:
      out[0] = true_size(TS_TRUE) ? s.cx : 0, out[1] = hh;
      return 0;
    case 139: out[0] = 1, out[1] = 0; return 0;
    case 151: out[0] = 0, out[1] = 1; return 0;
    default: break;
  }
  // The step along the bar is one chunk and the gap after it: a chunk of 6 and a gap of 2 give 8.
  // Draw_part advances by the same sum.
  if (r.variant == 7 || r.variant == 8) {
    int chunk = 0, gap = 0;
    if (_uint_ux_get_theme_int(t, r.part, r.states[0], 2411, &chunk) != S_OK ||
        _uint_ux_get_theme_int(t, r.part, r.states[0], 2412, &gap) != S_OK)
      return -1;
    const bool got = true_size(TS_TRUE);
    out[0] = r.variant == 7 ? chunk + gap : (got ? s.cx : 0);
    out[1] = r.variant == 7 ? (got ? s.cy : 0) : chunk + gap;
    return 0;
  }
  if (!true_size(r.variant == 15 ? TS_MIN : TS_TRUE)) return -1;
  // A part that stretches reports the yardstick of 100 by 100 as its true size. The minimum size
  // is then tried, and only if that fails too is 100 by 100 put back, since the failed call may
  // have touched s.
  if (s.cx == 100 && s.cy == 100 && !true_size(TS_MIN)) s = SIZE{100, 100};
  int w = s.cx, h = s.cy;
  // The theme measured the top form; variants 2 to 4 lie turned by a quarter, so width and height
  // change places.
  if (r.variant >= 2 && r.variant <= 4) std::swap(w, h);
  if (r.variant >= 10 && r.variant <= 13) {
    int m[4] = {};
    sizing_margins(t, r.part, r.states[0], m);
    // A split portion has no border where it meets its neighbour, so that side's margin is taken
    // off. With variant 10, a width of 20 and a left margin of 3 leave 17. plain widens the
    // drawing by the same margin.
    if (r.variant == 10) w -= m[0];
    if (r.variant == 12) w -= m[2];
    if (r.variant == 11) h -= m[1];
    if (r.variant == 13) h -= m[3];
  }
  const bool six = _uint_get_os_version() >= 6.0;
  if (part == 26) {
    // The minimum is applied before the extra width. At a scale of one, a theme width of 9 is
    // raised to 12 and then becomes 14, while a width of 0 on an older version stays 0.
    if (six) w = std::max(w, _ui_scale(12));
    if (w > 0) w += _ui_scale(2);
  }
  if (part == 43) w = std::max(w, _ui_scale(16));
  if (six && part == 122) w = std::max(w, _ui_scale(11));
  if (six && (part == 131 || part == 132)) w = std::max(w, _ui_scale(15));
  int border[4];
  thick_frame(border);
  if (part == 203) {
    BOOL composed = FALSE;
    int size[2] = {s.cx, s.cy};
    // Three sources for a caption button's size: fixed sizes while the desktop is composed, the
    // sizes measured on a hidden window on version 6 and later without composition, and the
    // theme's own size before that.
    if (six && _uint_ux_dwm_is_composition_enabled(&composed) == S_OK && composed != FALSE) {
      const bool later = _uint_get_os_version() > 6.0;
      size[0] = _ui_scale(later ? 31 : 28), size[1] = _ui_scale(later ? 17 : 15);
    } else if (six) {
      _ui_caption_button_size(5, size);
    }
    // The margins a caption button loses in drawing come back.
    int lost[4] = {};
    button_margins(lost);
    w = size[0] + lost[0] + lost[2], h = size[1] + lost[1] + lost[3];
  }
  if (part == 210) {
    // Draw_part lets the title bar reach under the sizing border on both sides, so that share of
    // the theme's width is not part of the size reported here. The height comes from the system's
    // caption metric and replaces the theme's.
    w -= border[0] + border[2];
    h = GetSystemMetrics(SM_CYCAPTION);
  }
  if (part == 212) {
    const SIZE left = theme_size(t, 7), right = theme_size(t, 8), bottom = theme_size(t, 9);
    // The smallest frame that still holds both side borders, the bottom border and the sizing
    // border; the height adds the caption, the taller side and the bottom.
    w = std::max({w, static_cast<int>(left.cx + right.cx), static_cast<int>(bottom.cx), border[0] + border[2]});
    h = std::max(h + static_cast<int>(std::max(left.cy, right.cy) + bottom.cy), border[1] + border[3]);
  }
  out[0] = w, out[1] = h;
  return 0;
}

int image_size(ui_sdata, ui_smap, int part, const char* name, int flags, int* out) {
  if (!valid(part, 0) || name != nullptr) return -1;
  // At most two turns: the part itself, then its sibling from the list below. The row is read
  // again at the top because part may have changed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ThemeRow& r = g_rows[static_cast<size_t>(part)];
    if (r.cls != nullptr && r.cls[0] == 0) {
      out[0] = out[1] = 0;
      return 0;
    }
    if (r.cls != nullptr && r.glyph > 0) {
      HTHEME t = _ui_theme_open(part);
      const int gs = r.glyph_states[0] >= 0 ? r.glyph_states[0] : r.states[0];
      if (opened(t) && defined_in(t, r.glyph, 0, gs)) {
        const RECT whole{0, 0, 100, 100};
        SIZE s{};
        if (_uint_ux_get_theme_part_size(t, nullptr, r.glyph, gs, &whole, TS_TRUE, &s) != S_OK) return -1;
        out[0] = s.cx, out[1] = s.cy;
        if (r.part >= 0) {
          const RECT content{0, 0, s.cx, s.cy};
          RECT extent{};
          // Asks how large the main part must be to hold a glyph of this size and reports the
          // larger of the two. A 13 by 13 glyph whose main part needs 22 by 22 reports 22 by 22.
          // If the call fails, the glyph's own size stands.
          if (_uint_ux_get_theme_background_extent(t, nullptr, r.part, r.states[0], &content, &extent) == S_OK) {
            out[0] = std::max(out[0], static_cast<int>(extent.right - extent.left));
            out[1] = std::max(out[1], static_cast<int>(extent.bottom - extent.top));
          }
        }
        return 0;
      }
    }
    if (r.cls == nullptr && r.part != 0) {
      out[0] = GetSystemMetrics(SM_CXICON), out[1] = GetSystemMetrics(SM_CYICON);
      return 0;
    }
    if (r.cls == nullptr && r.glyph != 0) {
      out[0] = GetSystemMetrics(SM_CXSMICON), out[1] = GetSystemMetrics(SM_CYSMICON);
      return 0;
    }
    // The menu check parts try a sibling once.
    static constexpr int kSibling[] = {33, 32, 33, 36, 35};
    // The list is indexed from part 32: 32 goes to 33, 33 to 32, 34 to 33, 35 to 36 and 36 to 35.
    // As 33 and 32 name each other, the attempt count is what ends the search.
    if (attempt == 0 && part >= 32 && part <= 36) {
      part = kSibling[part - 32];
      continue;
    }
    break;
  }
  (void)flags;
  return -1;
}

int part_font(ui_sdata, ui_smap, int part, DBHandle* font) {
  if (!valid(part, 0)) return -1;
  // The font is looked up and kept in the borrowed row, so parts that share a row through use also
  // share one font.
  part = after_use(part);
  HTHEME t = common(part);
  if (t == nullptr) return -1;
  ThemeRow& r = g_rows[static_cast<size_t>(part)];
  if (r.font == 0) {
    LOGFONTW lf{};
    // Set before the attempt, so a theme without a font for the part is remembered and not asked
    // again. Opening a theme sets the field back to 0, which lets the new theme be asked afresh.
    r.font = DB_HANDLE_ERROR;
    if (_uint_ux_get_theme_font(t, nullptr, r.part >= 0 ? r.part : r.glyph, 0, TMT_FONT, &lf) == S_OK) {
      if (HFONT native = CreateFontIndirectW(&lf); native != nullptr) r.font = _ui_font_from_native(native);
    }
  }
  if (r.font == DB_HANDLE_ERROR) return -1;
  *font = r.font;
  return 0;
}

// Whether the theme's text of a row may be measured and drawn in the
// caller's font: it may unless the theme has a font of its own for the
// part that differs in what the text shows.
bool font_fits(HTHEME t, const ThemeRow& r, DBHandle font) {
  // Without a font of its own the caller takes the device's.
  if (font == 0 || font == DB_HANDLE_ERROR) return true;
  // Only properties that change the look of the text are compared. The slots that call this give
  // up on false, so text in a font of the caller's own is not measured or drawn with the theme's.
  LOGFONTW theirs{}, mine{};
  // A theme that names no font for the part has nothing to disagree with, hence true; a caller's
  // font that cannot be read, just below, counts as a mismatch.
  if (_uint_ux_get_theme_font(t, nullptr, r.part >= 0 ? r.part : r.glyph, 0, TMT_FONT, &theirs) != S_OK) return true;
  void* native = _ui_font_native(font);
  if (native == nullptr || GetObjectW(native, sizeof mine, &mine) == 0) return false;
  return theirs.lfHeight == mine.lfHeight && theirs.lfWidth == mine.lfWidth && theirs.lfWeight == mine.lfWeight &&
         theirs.lfItalic == mine.lfItalic && theirs.lfUnderline == mine.lfUnderline &&
         theirs.lfStrikeOut == mine.lfStrikeOut && theirs.lfCharSet == mine.lfCharSet &&
         std::u16string_view(theirs.lfFaceName) == std::u16string_view(mine.lfFaceName);
}

// A label as the theme's text calls take it: mnemonic marks gone when asked
// (flag 1), line ends as CR LF, no final line end.
std::u16string theme_text(const WCHAR* text, int length, int flags) {
  // Counts up to the terminator or to length, whichever comes first. A negative length means there
  // is no limit but the terminator, so such text must be terminated.
  int n = 0;
  while ((length < 0 || n < length) && text[n] != 0) ++n;
  std::u16string plain(text, static_cast<size_t>(n));
  if ((flags & 1) != 0 && !plain.empty()) {
    if (const WCHAR* stripped = _ui_text_strip_mnemonic(plain.c_str(), n, nullptr, nullptr); stripped != nullptr)
      plain = stripped;
  }
  if (!plain.empty()) {
    if (const WCHAR* lines = _ui_wstr_to_crlf(nullptr, plain.c_str(), static_cast<int>(plain.size()), 0x200);
        lines != nullptr)
      plain = lines;
  }
  // Takes off a single line end at the very end, so a label that ends in two line ends keeps one
  // and still shows an empty last line.
  if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, u"\r\n") == 0) plain.resize(plain.size() - 2);
  return plain;
}

int text_extent(ui_sdata, ui_smap, int part, DBHandle font, const WCHAR* text, int length, int flags, int* out) {
  if (!valid(part, 0) || text == nullptr || out == nullptr) return -1;
  const int id = after_use(part);
  HTHEME t = common(id);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(id)];
  if (!font_fits(t, r, font)) return -1;
  std::u16string s = theme_text(text, length, flags);
  const bool empty = s.empty();
  // An empty label is measured as "M" so that it still has a line's height; its width is reported
  // as 0 further down.
  if (empty) s = u"M";
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return -1;
  void* native = font != 0 && font != DB_HANDLE_ERROR ? _ui_font_native(font) : nullptr;
  HGDIOBJ before = native != nullptr ? SelectObject(dc, native) : nullptr;
  RECT e{};
  const int theme_part = r.part >= 0 ? r.part : r.glyph;
  const HRESULT hr = _uint_ux_get_theme_text_extent(t, dc, theme_part, r.part >= 0 ? r.states[0] : r.glyph_states[0],
                                                    s.c_str(), static_cast<int>(s.size()), DT_CALCRECT | DT_NOPREFIX,
                                                    nullptr, &e);
  // The font must leave the device context before the context is deleted, and this has to happen
  // before the result is tested, or a failed measurement would leak the context.
  if (before != nullptr) SelectObject(dc, before);
  DeleteDC(dc);
  if (hr != S_OK) return -1;
  out[0] = empty ? 0 : e.right - e.left;
  out[1] = e.bottom - e.top;
  return 0;
}

int content_offset(ui_sdata, ui_smap, int part, int state, int* out) {
  if (!valid(part, state)) return -1;
  // Lets through states 2, 5, 6, 8, 9 and 10; in the others the part has no say about its
  // content's offset.
  if (state != 2 && (state < 5 || state == 7)) return -1;
  const bool none = (part >= 0 && part <= 22) || part == 45 || part == 49 || part == 50 || part == 54 ||
                    part == 56 || part == 57 || part == 60 || part == 61 || part == 131 || part == 132 ||
                    part == 164;
  // Part 3 stands in both lists, and the offset below tests this one first, so its content moves
  // by one scaled pixel. The parts in the first list alone answer with an explicit zero, which
  // differs from the -1 of parts in neither list.
  const bool one = part == 3 || (part >= 23 && part <= 29) || part == 37 || part == 38 || part == 40 ||
                   (part >= 42 && part <= 44);
  if (!none && !one) return -1;
  out[0] = out[1] = one ? _ui_scale(1) : 0;
  return 0;
}

bool header_or_tab(int part) {
  return part == 37 || part == 38 || part == 40 || (part >= 42 && part <= 44) || (part >= 95 && part <= 98) ||
         (part >= 102 && part <= 105) || (part >= 109 && part <= 112) || (part >= 116 && part <= 119);
}

// A colour property of a chosen row, part and state; -1 when the theme has
// none or a state shows what state 0 shows.
int theme_color(int row, int theme_part, int tstate, int tstate0, int property) {
  HTHEME t = common(row);
  if (t == nullptr) return -1;
  COLORREF c = 0, c0 = 0;
  if (_uint_ux_get_theme_color(t, theme_part, tstate, property, &c) != S_OK) return -1;
  // The comparison is skipped when both states have the same number, so state 0 reports its
  // colour. For another state, a colour equal to that of state 0 is turned into -1, and color_of
  // passes this on as having no colour of its own.
  if (tstate != tstate0 && _uint_ux_get_theme_color(t, theme_part, tstate0, property, &c0) == S_OK && c0 == c)
    return -1;
  return toolkit_color(c);
}

// GTK 3 draws no text over a bar's fill (its text stands beside the bar);
// the next layer draws the label over the fill inverted, between the
// fill's colour and GTK's selection text colour (a selected tree row's).
bool filled_bar(int row) {
  // Looked up by name on the first call and kept. The drawing function of the same name further
  // down is a separate overload that paints such a bar.
  static const int bars[] = {uis_part_by_name("ProgressHorzBar"), uis_part_by_name("ProgressHorzChunkBar"),
                             uis_part_by_name("ProgressVertBar"), uis_part_by_name("ProgressVertChunkBar")};
  return std::find(std::begin(bars), std::end(bars), row) != std::end(bars);
}
int bar_color(int row, bool fg, int* out) {
  // The Tree's node part opens the TREEVIEW class, whose selected item
  // gives the text colour.
  static const int tree = uis_part_by_name("TreeCollapsedNode");
  const ThemeRow& r = g_rows[static_cast<size_t>(row)];
  // The text colour opens the tree's row directly, because common refuses rows that have a glyph
  // and no main part, as the TREEVIEW rows do. The fill colour comes from the bar's own row
  // through common.
  HTHEME t = fg ? _ui_theme_open(tree) : common(row);
  COLORREF c = 0;
  if (!opened(t) || (fg ? _uint_ux_get_theme_color(t, TVP_TREEITEM, TREIS_SELECTED, TMT_TEXTCOLOR, &c)
                        : _uint_ux_get_theme_color(t, r.part, theme_state(r, 0), TMT_FILLCOLOR, &c)) != S_OK)
    return -1;
  *out = toolkit_color(c);
  return 0;
}

// Picks the row, theme part and state whose colour answers for the part, then asks theme_color.
// Many parts have no colour here and return -1. Text and fill share the choice, with fg marking
// the cases that hold for text alone.
int color_of(int part, int state, int property, int* out) {
  if (!valid(part, state)) return -1;
  int row = after_use(part);
  if (row > 192) return -1;
  if (filled_bar(row)) return bar_color(row, property == TMT_TEXTCOLOR, out);
  const bool fg = property == TMT_TEXTCOLOR;
  const ThemeRow* r = &g_rows[static_cast<size_t>(row)];
  int theme_part = r->part, ts = theme_state(*r, state), ts0 = r->states[0];
  // An empty branch on purpose: these rows keep their own part and states as set above. It must
  // stay ahead of the others, or they would fall through to the refusal at the end.
  if (fg && ((row >= 0 && row <= 2) || (row >= 9 && row <= 22) || row == 30 || row == 164)) {
  } else if (fg && header_or_tab(row)) {
    if (state == 4 || state == 8) {
      // Headers and tabs take their text colour in states 4 and 8 from the push button of row 2,
      // and in other states from their own row. r has to move along with row, because the state
      // numbers are read from r's vectors.
      row = 2;
      r = &g_rows[2];
      theme_part = r->part, ts = theme_state(*r, state), ts0 = r->states[0];
    }
  } else if (row == 68 || row == 83 || row == 91 || row == 172 || (fg && row == 192)) {
  } else if (fg && row >= 4 && row <= 8) {
    theme_part = r->glyph, ts = glyph_state(*r, state), ts0 = r->glyph_states[0];
  } else if ((row == 55 || row == 59 || row == 85 || row == 90 || row == 130) && (state == 4 || state == 5)) {
    // Combo boxes and edit fields take both colours in states 4 and 5 from row 90, whichever of
    // the listed rows was asked for.
    row = 90;
    r = &g_rows[90];
    theme_part = r->part, ts = theme_state(*r, state), ts0 = r->states[0];
  } else if (!fg && row == 55 && state == 6 && _uint_get_os_version() >= 6.0) {
    *out = 255;
    return 0;
  } else if ((row == 63 || row == 78) && state == 4) {
    row = 63;
    theme_part = 1, ts = 4, ts0 = g_rows[63].states[0];
  } else if (fg && row == 66 && state != 4) {
    // Part 68 reaches this branch by a round trip: its use names row 66, and text of row 66
    // outside state 4 is answered by row 68. With the base table alone, row 68 has no class, so
    // theme_color gives -1.
    row = 68;
    r = &g_rows[68];
    theme_part = r->part, ts = theme_state(*r, state), ts0 = r->states[0];
  } else {
    return -1;
  }
  const int c = theme_color(row, theme_part, ts, ts0, property);
  if (c == -1) return -1;
  *out = c;
  return 0;
}

int foreground_color(ui_sdata, ui_smap, int part, int state, int* out) { return color_of(part, state, TMT_TEXTCOLOR, out); }
int background_color(ui_sdata, ui_smap, int part, int state, int* out) { return color_of(part, state, TMT_FILLCOLOR, out); }

// The system icon of a row without a class (a message image): the large
// one its part names, else the small one its glyph names; the desktop's
// icons while its theme is on.
HICON system_icon(const ThemeRow& r) {
  if (r.cls != nullptr) return nullptr;
  const int id = r.part != 0 ? r.part : r.glyph;
  // The number must fit the 16 bits of a resource id. Row 230 loads icon 32513 by its part, row
  // 231 the same one by its glyph. LoadIconW returns a shared icon, so the callers do not destroy
  // it.
  return id > 0 && id <= 0xFFFF ? LoadIconW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id))) : nullptr;
}

int part_image(ui_sdata, ui_smap, int part, int state, DBHandle* out) {
  if (!valid(part, state)) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  if (r.cls == nullptr && system_icon(r) != nullptr) {
    *out = DB_HANDLE_ERROR;
    // Success with DB_HANDLE_ERROR as the handle says that there is an image but none to hand
    // over; draw_image paints it.
    return 0;
  }
  if (r.cls == nullptr || r.glyph <= 0) return -1;
  // A row that also has a main part is accepted without a look at the theme. Only a glyph standing
  // alone is checked, since there the glyph is all there is to draw.
  if (r.part < 0) {
    HTHEME t = _ui_theme_open(part);
    if (!opened(t) || !defined_in(t, r.glyph, 0, glyph_state(r, state))) return -1;
  }
  *out = DB_HANDLE_ERROR;
  return 0;
}

int hit_test(ui_sdata, ui_smap, int part, int state, const ui_rect_t* rect, const ui_point_t* point, int* out) {
  if (!valid(part, state)) return -1;
  HTHEME t = common(part);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  const RECT rc{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
  // The rectangle is half open: a point on its right or bottom edge is outside. Outside is a
  // definite 0 and not a refusal.
  if (point->x < rc.left || point->x >= rc.right || point->y < rc.top || point->y >= rc.bottom) {
    *out = 0;
    return 0;
  }
  const POINT at{point->x, point->y};
  // A hit unless the theme says the point is nowhere on the part.
  auto hits = [&](int theme_part, const RECT& area) {
    WORD hit = 0;
    const HRESULT hr =
        _uint_ux_hit_test_theme_background(t, nullptr, theme_part, theme_state(r, state), 0, &area, nullptr, at, &hit);
    // A theme call that fails counts as a hit, so a theme that cannot answer leaves the whole
    // rectangle sensitive.
    return hr != S_OK || hit != HTNOWHERE ? 1 : 0;
  };
  if (!frame(part)) {
    *out = hits(r.part, rc);
    return 0;
  }
  // A frame is its caption strip and its borders: the inside is not it.
  int b[4];
  thick_frame(b);
  // The strip and the bottom are tested before the sides, so the corners belong to them. For a
  // frame 200 by 100 with a strip of 31 and borders of 8, y below 31 is the strip, y from 92 the
  // bottom, x below 8 the left, x from 192 the right, and (100, 50) is no hit.
  const LONG strip = rc.top + caption_strip(), bottom = rc.bottom - b[3];
  if (at.y < strip) {
    *out = hits(30, RECT{rc.left, rc.top, rc.right, strip});
  } else if (at.y >= bottom) {
    *out = hits(36, RECT{rc.left, bottom, rc.right, rc.bottom});
  } else if (at.x < rc.left + b[0]) {
    *out = hits(32, RECT{rc.left, strip, rc.left + b[0], bottom});
  } else if (at.x >= rc.right - b[2]) {
    *out = hits(34, RECT{rc.right - b[2], strip, rc.right, bottom});
  } else {
    *out = 0;
  }
  return 0;
}

// The theme part and states of a change of look, read from the new part's
// row; null when the theme has no such change.
HTHEME look_change(int part, int state, int new_part, int new_state, int* theme_part, int* from, int* to) {
  if (!valid(part, state) || !valid(new_part, new_state)) return nullptr;
  // An arrow's or a spin button's change is its thumb's or its pair's.
  if (new_part == 45 || new_part == 49) part = new_part = 47;
  if (new_part == 50 || new_part == 54) part = new_part = 52;
  if (new_part == 132) part = new_part = 131;
  const bool pushable = (new_part >= 2 && new_part <= 3) || (new_part >= 9 && new_part <= 15) ||
                        (new_part >= 23 && new_part <= 29);
  // States 5 and 6 of the pushable parts are compared as states 0 and 1, so moving between them
  // becomes the change between those two looks.
  if (pushable && state == 5 && new_state == 6) state = 0, new_state = 1;
  else if (pushable && state == 6 && new_state == 5) state = 1, new_state = 0;
  // Checking a box changes its part: the look it leaves is the pressed one.
  if (new_part >= 4 && new_part <= 8 && part != new_part && state == 0 && new_state == 0) {
    part = new_part;
    if (new_part == 4 || new_part == 7) {
      state = 2;
    } else {
      new_state = 2;
    }
  }
  const ThemeRow& o = g_rows[static_cast<size_t>(part)];
  const ThemeRow& n = g_rows[static_cast<size_t>(new_part)];
  if (n.cls == nullptr) return nullptr;
  // Unlike glyph_state, this stops at the glyph's state 0 and does not fall back to the main
  // part's states.
  auto glyph_entry = [&n](int s) { return n.glyph_states[s] != 0 ? n.glyph_states[s] : n.glyph_states[0]; };
  // A change counts only within one theme part, main part or glyph. Both state numbers are read
  // from the new part's row, because the theme opened below is the new part's too.
  if (o.part >= 0 && o.part == n.part) {
    *theme_part = n.part, *from = theme_state(n, state), *to = theme_state(n, new_state);
  } else if (o.glyph >= 0 && o.glyph == n.glyph) {
    *theme_part = n.glyph, *from = glyph_entry(state), *to = glyph_entry(new_state);
  } else {
    return nullptr;
  }
  // Two toolkit states can map to one theme state. With vector 1, states 2 and 5 both give 3, so
  // nothing changes on screen.
  if (*from == *to) return nullptr;
  HTHEME t = _ui_theme_open(new_part);
  if (!opened(t)) return nullptr;
  if (*theme_part != 0 && (!defined_in(t, *theme_part, 0, *from) || !defined_in(t, *theme_part, 0, *to)))
    return nullptr;
  return t;
}

int appearance_changes(ui_sdata, ui_smap, int part, int state, int new_part, int new_state, int* out) {
  int theme_part = 0, from = 0, to = 0;
  if (look_change(part, state, new_part, new_state, &theme_part, &from, &to) == nullptr) return -1;
  *out = 1;
  return 0;
}

int transition_duration(ui_sdata, ui_smap, int part, int state, int new_part, int new_state, int* out) {
  int theme_part = 0, from = 0, to = 0;
  // look_change fills theme_part, from and to, and they are read only when it returned a handle;
  // the short circuit in the test below keeps to that.
  HTHEME t = look_change(part, state, new_part, new_state, &theme_part, &from, &to);
  DWORD duration = 0;
  if (t == nullptr || _uint_ux_get_theme_transition_duration(t, theme_part, from, to, 6000, &duration) != S_OK)
    return -1;
  *out = static_cast<int>(duration);
  return 0;
}

int window_region(ui_sdata, ui_smap, int part, int state, const ui_rect_t* rect, HRGN* out) {
  if (!valid(part, state) || rect == nullptr || out == nullptr) return -1;
  HTHEME t = common(part);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  const RECT rc{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
  HRGN region = nullptr;
  if (_uint_ux_get_theme_background_region(t, nullptr, r.part, theme_state(r, state), &rc, &region) != S_OK ||
      region == nullptr)
    return -1;
  // The part's whole rectangle shapes nothing.
  RECT box{};
  // A region equal to the whole rectangle is reported as none. It is deleted here because it was
  // not handed out; when 0 is returned the region passes to the caller.
  if (GetRgnBox(region, &box) == SIMPLEREGION && box.left == rc.left && box.top == rc.top && box.right == rc.right &&
      box.bottom == rc.bottom) {
    DeleteObject(region);
    return -1;
  }
  *out = region;
  return 0;
}

int window_shape(HWND window, ui_sdata data, ui_smap map, int part, int state, const ui_rect_t* rect) {
  HRGN region = nullptr;
  // Without a shape from the theme the window is left as it was; its layered size and region are
  // touched only after this test.
  if (window_region(data, map, part, state, rect, &region) != 0) return -1;
  _ui_gr_set_window_layered_size(window, 0, 0);
  _uint_set_window_region(window, region, TRUE);
  return 0;
}

// ---- Drawing ---------------------------------------------------------------------------------

// The theme part over a rectangle, clipped to clip, tinted when the row has
// a tint.
bool background(HTHEME t, HDC dc, const ThemeRow& r, int theme_part, int tstate, const RECT& rect, const RECT& clip) {
  if (_uint_ux_draw_theme_background(t, dc, theme_part, tstate, &rect, &clip) != S_OK) return false;
  // The tint recolours the pixels inside clip, not just those the part painted, and it reads them
  // back from the device. Callers that paint in pieces therefore pass the piece cut to the clip,
  // or pixels beside it would change hue.
  if (r.tint != -1) _ui_style_tint_region(dc, &clip, r.tint);
  return true;
}

RECT intersect(const RECT& a, const RECT& b) {
  // Rectangles that do not meet give one whose right lies left of its left, or whose bottom lies
  // above its top. The tint function returns at once for such a rectangle.
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A filled bar (variants 5 and 6): a sample of the part's own length,
// stretched over the bar from where its colour fades.
bool filled_bar(HTHEME t, HDC dc, const ThemeRow& r, int tstate, const RECT& bar, const RECT& clip) {
  // Variant 6 grows upward from the bottom edge and variant 5 rightward from the left edge. In
  // what follows, positions are counted from that starting edge.
  const bool vertical = r.variant == 6;
  const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  SIZE s{};
  int sample = length;
  if (_uint_ux_get_theme_part_size(t, dc, r.part, tstate, &bar, TS_TRUE, &s) == S_OK) {
    sample = vertical ? s.cy : s.cx;
  } else if (int chunk = 0; _uint_ux_get_theme_int(t, r.part, tstate, 2411, &chunk) == S_OK) {
    sample = chunk;
  }
  // Holds the sample between one pixel and the bar's length. With a theme size of 60, a bar of 200
  // gets a sample of 60 and a bar of 40 one of 40, which already covers it and needs no
  // stretching.
  sample = std::clamp(sample, 1, std::max(1, length));
  const RECT part = vertical ? RECT{bar.left, bar.bottom - sample, bar.right, bar.bottom}
                             : RECT{bar.left, bar.top, bar.left + sample, bar.bottom};
  if (!background(t, dc, r, r.part, tstate, part, intersect(part, clip))) return false;
  if (sample >= length) return true;
  int keep = sample;
  // Walks back from the sample's far end, one slice at a time, while the slices are nearly grey.
  // If the last 10 of 60 pixels have faded, keep ends at 50, and those 50 are stretched over the
  // bar so that the faded tail does not show in it.
  while (keep > 1) {
    const RECT slice = vertical ? RECT{bar.left, bar.bottom - keep, bar.right, bar.bottom - keep + 1}
                                : RECT{bar.left + keep - 1, bar.top, bar.left + keep, bar.bottom};
    if (_ui_style_region_saturation(dc, &slice) > 0.1) break;
    --keep;
  }
  // No slice had enough colour, as with a grey theme; the whole sample is stretched instead of a
  // single line.
  if (keep <= 1) keep = sample;
  // Source and target are on the same device and share the starting edge, so the copy enlarges the
  // sample where it stands and paints over it.
  if (vertical) {
    StretchBlt(dc, bar.left, bar.top, bar.right - bar.left, length, dc, bar.left, bar.bottom - keep,
               bar.right - bar.left, keep, SRCCOPY);
  } else {
    StretchBlt(dc, bar.left, bar.top, length, bar.bottom - bar.top, dc, bar.left, bar.top, keep,
               bar.bottom - bar.top, SRCCOPY);
  }
  return true;
}

// A cleared 32-bit top-down section in a memory context of its own.
struct Section {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ before = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  // bits stays null when either the context or the bitmap could not be made, so ok() is the one
  // test needed before at() or the context is used.
  Section(int w, int h) : width(w), height(h) {
    if (dc != nullptr) bitmap = plat::top_down_section(dc, w, h, &bits);
    if (bitmap != nullptr) {
      before = SelectObject(dc, bitmap);
      // Clearing sets the alpha bytes to zero too. The marquee depends on this, since it reads the
      // alpha that drawing left behind.
      std::fill(bits, bits + static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    }
  }
  ~Section() {
    // A bitmap cannot be deleted while it is selected, so the old one goes back in first, then the
    // bitmap goes, then the context.
    if (before != nullptr) SelectObject(dc, before);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
  }
  // The object owns its handles; a copy would free them twice.
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  bool ok() const { return bits != nullptr; }
  // Rows run from the top without padding, so the index is y * width + x. Neither coordinate is
  // checked.
  uint32_t& at(int x, int y) { return bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// A part in its top or horizontal form (every variant but 2-9) over rc,
// the theme calls clipped to box.
bool plain(HTHEME t, HDC dc, const ThemeRow& r, int part, int state, const RECT& rc, const RECT& box) {
  RECT draw = rc;
  if (r.variant >= 10 && r.variant <= 13) {
    int m[4] = {};
    sizing_margins(t, r.part, r.states[0], m);
    // The part is drawn larger, so that the border on the joining side falls outside box and is
    // cut off. If the portion starts at x 50 and the margin is 3, drawing starts at 47 while box
    // still starts at 50.
    if (r.variant == 10) draw.left -= m[0];
    if (r.variant == 11) draw.top -= m[1];
    if (r.variant == 12) draw.right += m[2];
    if (r.variant == 13) draw.bottom += m[3];
  }
  // These four are drawn one pixel longer at the bottom. For parts 112 and 119 this runs inside
  // turned, so the bottom meant is that of the top form and not of the screen.
  if (part == 98 || part == 105 || part == 112 || part == 119) draw.bottom += 1;
  const int tstate = theme_state(r, state);
  if (r.part >= 0 && !background(t, dc, r, r.part, tstate, draw, box)) return false;
  // The glyph is placed in the part's real rectangle and not in the widened one. Its result is not
  // looked at: the main part alone decides whether drawing worked.
  if (r.glyph > 0) _uint_ux_draw_theme_background(t, dc, r.glyph, glyph_state(r, state), &rc, &box);
  if (r.variant == 1) {
    // The negative height flips the box upside down in place. For a box from 0 to 20 the target
    // starts at row 19 and runs upward, so the top row lands at the bottom.
    StretchBlt(dc, box.left, box.bottom - 1, box.right - box.left, -(box.bottom - box.top), dc, box.left, box.top,
               box.right - box.left, box.bottom - box.top, SRCCOPY);
  }
  return true;
}

// Where pixel (x, y) of a part turned by variant 2 (transposed), 3
// (transposed and mirrored across) or 4 (transposed and mirrored upright)
// over a width x height rectangle lies in the part's top form.
POINT top_form(int variant, int x, int y, int width, int height) {
  // Take a rectangle 30 wide and 100 high, whose top form is 100 wide and 30 high. Pixel (5, 40)
  // lies at (40, 5) for variant 2, at (40, 24) for variant 3 and at (59, 5) for variant 4.
  if (variant == 3) return POINT{y, width - 1 - x};
  if (variant == 4) return POINT{height - 1 - y, x};
  return POINT{y, x};
}

// Variants 2-4: the part is drawn in its top form over a turned copy of
// what lies under it, then turned into place; the device's clip keeps the
// copy inside the clip.
bool turned(HTHEME t, HDC dc, const ThemeRow& r, int part, int state, const RECT& rc) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // The second section has width and height swapped, as the top form needs; mixing them up would
  // send at() outside the pixels.
  Section here(w, h), top(h, w);
  if (!here.ok() || !top.ok()) return false;
  // What lies under the part is copied first, so that a part with see-through places blends with
  // the real background when it is drawn turned.
  BitBlt(here.dc, 0, 0, w, h, dc, rc.left, rc.top, SRCCOPY);
  // A window's pixels are opaque whatever their alpha byte holds.
  const uint32_t opaque = GetObjectType(dc) == OBJ_MEMDC ? 0u : 0xFF000000u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const POINT p = top_form(r.variant, x, y, w, h);
      top.at(p.x, p.y) = here.at(x, y) | opaque;
    }
  }
  const RECT whole{0, 0, h, w};
  if (!plain(t, top.dc, r, part, state, whole, whole)) return false;
  // GDI may still hold drawing calls in its batch. They must be carried out before the pixels are
  // read directly from memory.
  GdiFlush();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The same mapping serves both ways: above it says where a screen pixel is written in the
      // top form, here where it is read back, so the turn undoes itself exactly.
      const POINT p = top_form(r.variant, x, y, w, h);
      here.at(x, y) = top.at(p.x, p.y);
    }
  }
  return BitBlt(dc, rc.left, rc.top, w, h, here.dc, 0, 0, SRCCOPY) != FALSE;
}

// The marquee (variant 9): the glyph part (the moving chunk) shows through
// the main part's alpha.
bool marquee(HTHEME t, HDC dc, const ThemeRow& r, int state, const RECT& rc) {
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  Section mask(w, h), chunk(w, h);
  if (!mask.ok() || !chunk.ok()) return false;
  const RECT whole{0, 0, w, h};
  // Drawn onto cleared pixels for the sake of its alpha. Its colours are not used; the chunk's
  // colours are shown through it.
  if (_uint_ux_draw_theme_background(t, mask.dc, r.part, theme_state(r, state), &whole, nullptr) != S_OK) return false;
  if (r.glyph > 0 &&
      _uint_ux_draw_theme_background(t, chunk.dc, r.glyph, glyph_state(r, state), &whole, nullptr) != S_OK)
    return false;
  GdiFlush();
  // The chunk's own colour (a GTK chunk has round corners of its own, so
  // its premultiplied edge is taken back to its colour) takes the mask's
  // alpha.
  for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
    // The chunk's alpha is raised to at least 1 so that the division below cannot be by zero for
    // clear pixels.
    const uint32_t a = mask.bits[i] >> 24, c = chunk.bits[i], own = std::max(1u, c >> 24);
    // Undoes the chunk's premultiplied alpha and applies the mask's. A value of 64 at alpha 128
    // goes back to 127, and under a mask alpha of 128 it becomes 63. The cap at 255 catches values
    // larger than their alpha allows.
    auto scaled = [a, own](uint32_t v) { return std::min(255u, v * 255 / own) * a / 255; };
    chunk.bits[i] = a << 24 | scaled((c >> 16) & 255) << 16 | scaled((c >> 8) & 255) << 8 | scaled(c & 255);
  }
  // AlphaBlend expects premultiplied colours with AC_SRC_ALPHA, and the loop above has just
  // produced them.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return AlphaBlend(dc, rc.left, rc.top, w, h, chunk.dc, 0, 0, w, h, blend) != FALSE;
}

// Declared ahead because overlays calls it and it calls overlays. The recursion ends at the arrow
// part: it redraws itself only in state 8, and then in state 4.
int draw_part(ui_gc_t* gc, ui_sdata, ui_smap, int part, int state, int, const ui_rect_t* rect, HRGN clip);

// A separator of style 0 along one edge of a split portion, between its
// content margins; nothing where it would have no room.
void separator(ui_gc_t* gc, int part, int state, int separator_part, bool upright, const RECT& rc) {
  // The margins are those of the split portion and not of the separator. For a portion 24 high
  // with margins of 4 above and below, an upright separator is 16 high.
  int size[2] = {}, m[4] = {};
  if (uis_get_part_size(0, separator_part, size) != 0 || content_margins(nullptr, nullptr, part, m) != 0) return;
  const ui_rect_t at = upright ? ui_rect_t{rc.left, rc.top + m[1], size[0], rc.bottom - m[3] - (rc.top + m[1])}
                               : ui_rect_t{rc.left + m[0], rc.top, rc.right - m[2] - (rc.left + m[0]), size[1]};
  if (at.width > 0 && at.height > 0) _ui_style_draw_core(gc, 0, separator_part, state, 0, &at, nullptr);
}

// What a split button's portion shows over its face: the fly-out mark or
// the drop-down arrow, and the separator where it meets the other portion.
void overlays(ui_gc_t* gc, int part, int state, const RECT& rc, HRGN clip) {
  const ui_rect_t whole{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
  constexpr int kArrow = 26;
  if (part == 11 || part == 18 || part == 25)
    _ui_style_draw_labeled(gc, 0, part, state, "UI FlyOutButton horz unsel image", 0, &whole);
  if (part == 12 || part == 15 || part == 19 || part == 22 || part == 29)
    draw_part(gc, nullptr, nullptr, kArrow, state == 4 || state == 8 ? 4 : 0, 0, &whole, clip);
  if (part == kArrow && state == 8) draw_part(gc, nullptr, nullptr, kArrow, 4, 0, &whole, clip);
  // Portions side by side get an upright separator at their left edge, portions one above the
  // other a level one at their top edge. Parts 28 and 29 show theirs only outside states 0, 4 and
  // 8.
  if ((part >= 10 && part <= 12) || (part >= 17 && part <= 19)) separator(gc, part, state, 158, true, rc);
  if (part == 14 || part == 15 || part == 21 || part == 22) separator(gc, part, state, 157, false, rc);
  if ((part == 28 || part == 29) && state != 0 && state != 4 && state != 8) separator(gc, part, state, 177, false, rc);
}

// A window's frame: the caption part over the top strip only, the border
// parts down the sides and along the bottom. Under a clip the inside is
// left alone.
bool window_frame(HTHEME t, HDC dc, const ThemeRow& r, int part, int state, const RECT& rc, const RECT& box,
                  bool clipped) {
  int b[4];
  thick_frame(b);
  // Saved only when the clip is about to be narrowed; the restore at the end goes by the same
  // number, and 0 means that there is nothing to undo.
  const int saved = clipped ? SaveDC(dc) : 0;
  if (clipped) ExcludeClipRect(dc, rc.left + b[0], rc.top + b[1], rc.right - b[2], rc.bottom - b[3]);
  // Cut at the bottom of the rectangle, so a frame lower than its caption strip does not paint
  // below itself.
  const RECT top{rc.left, rc.top, rc.right, std::min(rc.bottom, static_cast<LONG>(rc.top + caption_strip()))};
  const bool ok = background(t, dc, r, r.part, theme_state(r, state), top, intersect(top, box));
  if (ok) {
    const int side = part == 212 && state != 4 ? 1 : 2;
    const LONG band_bottom = rc.bottom - b[3];
    // A frame too low to have room between strip and bottom border gets no sides. The results of
    // the border drawings are not looked at; the caption part decides success.
    if (band_bottom > top.bottom) {
      const RECT left{rc.left, top.bottom, rc.left + b[0], band_bottom};
      const RECT right{rc.right - b[2], top.bottom, rc.right, band_bottom};
      _uint_ux_draw_theme_background(t, dc, 7, side, &left, &box);
      _uint_ux_draw_theme_background(t, dc, 8, side, &right, &box);
    }
    const RECT bottom{rc.left, band_bottom, rc.right, rc.bottom};
    _uint_ux_draw_theme_background(t, dc, 9, side, &bottom, &box);
  }
  if (saved != 0) RestoreDC(dc, saved);
  return ok;
}

int draw_part(ui_gc_t* gc, ui_sdata, ui_smap, int part, int state, int, const ui_rect_t* rect, HRGN clip) {
  if (gc == nullptr || rect == nullptr || !valid(part, state)) return -1;
  _ui_style_theme_state(&part, state);
  HTHEME t = common(part);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  HDC dc = gc->dc;
  // An empty rectangle is a success with nothing to paint. The test stands after the theme lookup,
  // so a part this style cannot draw is still refused whatever its size.
  if (rect->width <= 0 || rect->height <= 0) return 0;
  const int tstate = theme_state(r, state);
  // The gc's own clip is in force on its device already; a given clip is
  // added to it for this drawing.
  int saved = 0;
  if (clip != nullptr) {
    saved = SaveDC(dc);
    _ui_gr_set_clip_region(gc, clip, 2);
  }
  RECT rc{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
  RECT box = rc;
  if (clip != nullptr) {
    RECT c{};
    // Narrows the box that limits the theme calls to the clip's bounding box. The exact shape of
    // the clip is kept by the device's clip region set above.
    if (GetRgnBox(clip, &c) != 0) box = intersect(rc, c);
  }
  bool ok = true;
  if (r.variant >= 2 && r.variant <= 4) {
    // This and the marquee work in sections of their own and copy back the whole rectangle; they
    // take no box and leave the clipping to the device.
    ok = turned(t, dc, r, part, state, rc);
  } else if (r.variant == 9) {
    ok = marquee(t, dc, r, state, rc);
  } else if (r.variant == 5 || r.variant == 6) {
    ok = filled_bar(t, dc, r, tstate, rc, box);
  } else if (r.variant == 7 || r.variant == 8) {
    int chunk = 0, gap = 0;
    const bool sized = _uint_ux_get_theme_int(t, r.part, tstate, 2411, &chunk) == S_OK &&
                       _uint_ux_get_theme_int(t, r.part, tstate, 2412, &gap) == S_OK && chunk > 0;
    const bool up = r.variant == 8;
    const int length = up ? rc.bottom - rc.top : rc.right - rc.left;
    // Without usable sizes the bar is filled in one piece. The chunk then equals the length, so
    // the loop below runs once and cannot stand still on a chunk of 0.
    if (!sized) chunk = length, gap = 0;
    // With a chunk of 6, a gap of 2 and a length of 28, pieces start at 0, 8, 16 and 24. The last
    // one would reach 30, and the intersection with box cuts it off at 28.
    for (int at = 0; ok && at < length; at += chunk + gap) {
      const RECT piece = up ? RECT{rc.left, rc.bottom - at - chunk, rc.right, rc.bottom - at}
                            : RECT{rc.left + at, rc.top, rc.left + at + chunk, rc.bottom};
      ok = background(t, dc, r, r.part, tstate, piece, intersect(piece, box));
    }
  } else if (frame(part)) {
    ok = window_frame(t, dc, r, part, state, rc, box, clip != nullptr || gc->clip != nullptr);
  } else {
    RECT draw = rc;
    // Caption buttons keep off the title bar's edge; a title bar reaches
    // under the window's sizing border, which hides its outer edge.
    if (caption_button(part)) {
      int m[4];
      button_margins(m);
      draw = RECT{rc.left + m[0], rc.top + m[1], rc.right - m[2], rc.bottom - m[3]};
    }
    if (part == 210 || part == 226) {
      int b[4];
      thick_frame(b);
      // Only the drawing rectangle grows; box still limits the theme call to the title bar itself,
      // so the outer edge is drawn out of sight.
      draw.left -= b[0], draw.top -= b[1], draw.right += b[2];
    }
    // Margins that leave a caption button no area count as drawn and not as a failure, so the
    // caller does not turn to another way of drawing it.
    ok = draw.right > draw.left && draw.bottom > draw.top ? plain(t, dc, r, part, state, draw, box) : true;
    if (ok) overlays(gc, part, state, rc, clip);
  }
  // Takes the added clip off the device again. The branches above record their result in ok and do
  // not return early, so that this line is reached.
  if (saved != 0) RestoreDC(dc, saved);
  return ok ? 0 : -1;
}

int draw_image(ui_gc_t* gc, ui_sdata data, ui_smap map, int part, int state, const char* name, int,
               const ui_rect_t* rect) {
  if (gc == nullptr || rect == nullptr || name != nullptr || !valid(part, state)) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(part)];
  if (r.cls == nullptr) {
    HICON icon = system_icon(r);
    // The icon is checked ahead of the size: a missing icon is a refusal, while an empty rectangle
    // for an existing one is a success.
    if (icon == nullptr || rect->width <= 0 || rect->height <= 0) return icon != nullptr ? 0 : -1;
    return DrawIconEx(gc->dc, rect->x, rect->y, icon, rect->width, rect->height, 0, nullptr, DI_NORMAL) != FALSE ? 0
                                                                                                              : -1;
  }
  if (r.glyph <= 0) return -1;
  // A part with both a main part and a glyph is drawn whole, and plain adds the glyph. What
  // remains below is the glyph standing alone, which common would refuse.
  if (r.part >= 0) return draw_part(gc, data, map, part, state, 0, rect, nullptr);
  HTHEME t = _ui_theme_open(part);
  if (!opened(t)) return -1;
  const RECT rc{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
  return _uint_ux_draw_theme_background(t, gc->dc, r.glyph, glyph_state(r, state), &rc, nullptr) == S_OK ? 0 : -1;
}

int draw_text(ui_gc_t* gc, ui_sdata data, ui_smap map, int part, int state, DBHandle font, const WCHAR* text,
              int flags, const ui_rect_t* rect) {
  if (gc == nullptr || rect == nullptr || text == nullptr || !valid(part, state)) return -1;
  if (header_or_tab(part) && state == 4) {
    int colour = -1;
    // The refusal that follows is deliberate: the text is not drawn here, but the colour stays set
    // on the gc for whoever draws it next.
    if (foreground_color(data, map, part, state, &colour) == 0) _ui_gr_set_foreground(gc, colour);
    return -1;
  }
  if (part == 90) return -1;
  // GTK 3 shows a bar's text beside the bar, never over its fill: the
  // label of the filled bars is left to the next layer (bar_color).
  if (filled_bar(part)) return -1;
  // With this flag the theme draws the text in states 4 and 8 only; other states are refused.
  if ((flags & 0x10000) != 0 && state != 4 && state != 8) return -1;
  const int row_id = after_use(part);
  HTHEME t = common(row_id);
  if (t == nullptr) return -1;
  const ThemeRow& r = g_rows[static_cast<size_t>(row_id)];
  // The same test as in text_extent, so text is drawn by the theme exactly when it could be
  // measured by it.
  if (!font_fits(t, r, font)) return -1;
  const int theme_part = r.part >= 0 ? r.part : r.glyph;
  const int tstate = r.part >= 0 ? theme_state(r, state) : glyph_state(r, state);
  // Mnemonic marks stay for the theme's call to underline.
  const std::u16string line = theme_text(text, -1, flags & ~1);
  RECT rc{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
  // The marked letter is underlined unless the keyboard cues hide it
  // (flag 0x10).
  DWORD format = DT_LEFT | DT_TOP;
  // Without flag 1 an ampersand is an ordinary character. With flag 1 alone the marked letter is
  // underlined, and with 0x11 the mark is removed but no line is drawn.
  if ((flags & 1) == 0) format |= DT_NOPREFIX;
  if ((flags & 1) != 0 && (flags & 0x10) != 0) format |= DT_HIDEPREFIX;
  HGDIOBJ before = nullptr;
  if (font != DB_HANDLE_ERROR) {
    if (void* native = _ui_font_native(font); native != nullptr) before = SelectObject(gc->dc, native);
  }
  const HRESULT hr = _uint_ux_draw_theme_text(t, gc->dc, theme_part, tstate, line.c_str(),
                                              static_cast<int>(line.size()), format, &rc, nullptr);
  if (before != nullptr) SelectObject(gc->dc, before);
  return hr == S_OK ? 0 : -1;
}

// "%s%s (%ws)": the theme's name without directory, the kind, the colour.
bool name_style() {
  WCHAR file[1024] = {}, colour[1024] = {}, size[1024] = {};
  // On failure g_name keeps what it held, so a theme change that cannot be read leaves the former
  // name in place.
  if (_uint_ux_get_current_theme_name(file, 1024, colour, 1024, size, 1024) != S_OK) return false;
  std::string name = plat::to_utf8(file);
  if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  // No desktop composition here: never the glass kind.
  const char* kind = _uint_get_os_version() >= 6.0 ? " Basic" : "";
  // A file named Plain with the colour Blue gives "Plain Basic (Blue)" on version 6 and later and
  // "Plain (Blue)" before. A name too long for the buffer is cut off and still terminated.
  std::snprintf(g_name, sizeof g_name, "%s%s (%s)", name.c_str(), kind, plat::to_utf8(colour).c_str());
  return true;
}

// The desktop's theme changed: the style takes the new theme's name and
// every look is drawn again.
LRESULT theme_changed(HWND, UINT, WPARAM, LPARAM) {
  // An empty name means the builder has not named the style yet, so there is nothing to rename.
  // The colours are marked as changed either way.
  if (g_name[0] != '\0') name_style();
  _ui_color_mark_changed();
  return 0;
}

}  // namespace

// ---- Services ------------------------------------------------------------------------------------

HTHEME _ui_theme_open(int part) {
  if (part < 0 || part >= UI_STYLE_PARTS) return nullptr;
  ThemeRow& r = g_rows[static_cast<size_t>(part)];
  // Returns an open handle, or the null of an earlier failure, without another attempt. The slots
  // call this often, so the common case must stay this short.
  if (r.theme != kUnopened) return r.theme;
  // This answer is not stored in the row. Once the theme is switched on, the next call goes on to
  // open it.
  if (_uint_ux_is_theme_active() == FALSE || r.cls == nullptr) return kUnopened;
  if (g_themes_class == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = _uint_themes_proc;
    wc.hInstance = _uint_get_instance();
    wc.lpszClassName = u"Themes";
    g_themes_class = _uint_register_class(&wc);
    if (g_themes_class == 0) return kUnopened;
    _uint_register_wnd_proc(_uint_themes_proc, g_themes_class);
  }
  // With an application window the hidden one becomes its child and goes when it goes; without one
  // it has to be a popup, since a child window needs a parent.
  HWND app = _uint_get_app_window();
  HWND window = CreateWindowExW(0, MAKEINTATOM(g_themes_class), r.cls, app != nullptr ? WS_CHILD : WS_POPUP, 0, 0,
                                0, 0, app, nullptr, _uint_get_instance(), nullptr);
  HTHEME t = window != nullptr ? _uint_ux_open_theme_data(window, r.cls) : nullptr;
  if (t == nullptr) {
    if (window != nullptr) DestroyWindow(window);
    r.theme = nullptr;  // never tried again
    return nullptr;
  }
  const std::u16string_view cls(r.cls);
  // The handle is shared by the rows of the same class, so one opening serves, for example, all
  // the SCROLLBAR rows. Names are compared by content and not by pointer. Each row's font is
  // forgotten because it came from an earlier theme.
  for (ThemeRow& other : g_rows) {
    if (&other != &r && (other.cls == nullptr || cls != other.cls)) continue;
    other.window = window;
    other.theme = t;
    other.font = 0;
  }
  return t;
}

LRESULT _uint_themes_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Runs for each way the window can go: a theme change, a rebuilt table or the end of its parent.
  // The rows are reset before the handle is closed, so none of them keeps a closed handle, and it
  // is closed once although many rows held it.
  if (message == WM_DESTROY) {
    HTHEME closed = nullptr;
    for (ThemeRow& r : g_rows) {
      if (r.window != window) continue;
      if (closed == nullptr && opened(r.theme)) closed = r.theme;
      r.window = nullptr;
      r.theme = kUnopened;
    }
    if (closed != nullptr) _uint_ux_close_theme_data(closed);
    return 0;
  }
  if (message == WM_THEMECHANGED) {
    // Destroying the window sends WM_DESTROY to the branch above before this returns. The rows are
    // then unopened again, and the next use opens the new theme on a new window.
    DestroyWindow(window);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void _ui_style_theme_state(int* part, int state) {
  // In states 5, 6 and 8 the push buttons borrow the look of the tool bar buttons: part 2 becomes
  // 3, and 9 to 15 become 23 to 29, so 12 turns into 26. Other parts and states are left alone.
  // The caller's part is changed in place, so the call must come before the row is read.
  if (state != 5 && state != 6 && state != 8) return;
  if (*part == 2) {
    *part = 3;
  } else if (*part >= 9 && *part <= 15) {
    *part += 14;
  }
}

int uis_native_theme_builder(ui_style_t* record) {
  // Without an active theme the builder refuses before it touches the table. The record is written
  // at the very end, so a failure at any step leaves the caller's record unchanged.
  if (_uint_ux_is_theme_active() == FALSE) return -1;
  build_table();
  if (!name_style()) return -1;
  if (!g_change_handler) {
    g_change_handler = true;
    _uint_add_app_message_handler(WM_THEMECHANGED, theme_changed);
  }
  // Starts from the style without graphics and replaces the slots listed below, so a method not
  // set here keeps what that style has.
  ui_style_t r = _ui_style_no_graphics();
  ui_style_methods_t& m = r.methods;
  m.part_defined = part_defined;
  m.part_opaque = part_opaque;
  m.part_flat = part_flat;
  m.border_widths = border_widths;
  m.content_margins = content_margins;
  m.part_size = part_size;
  m.image_size = image_size;
  m.text_extent = text_extent;
  m.part_font = part_font;
  m.content_offset = content_offset;
  m.foreground_color = foreground_color;
  m.background_color = background_color;
  m.part_image = part_image;
  m.appearance_changes = appearance_changes;
  m.transition_duration = transition_duration;
  m.hit_test = hit_test;
  m.window_region = window_region;
  m.window_shape = window_shape;
  m.draw_part = draw_part;
  m.draw_image = draw_image;
  m.draw_text = draw_text;
  // The record holds a pointer to the static buffer and no copy, which is how theme_changed can
  // rename the style without finding the record again.
  r.name = g_name;
  r.map = _ui_style_identity_map();
  r.user = 0;
  *record = r;
  return 0;
}

