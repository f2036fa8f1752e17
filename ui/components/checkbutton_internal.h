// Shared between the CheckButton's class and its Windows part.
#pragma once

#include "comp_common.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"

/// The seven values of a CheckButton's look: Set, _MixedValue, highlight,
/// sensitive, in-callback, focus flags (2: it has the keyboard focus),
/// hover bits (1 inside, 2 pressed).
struct checkbtn_look {
  int set, mixed, highlight, sensitive, in_callback, focus, hover;
};

// The class (checkbutton.cpp).
/// Turns an input action into the kernel's actions (a: message time or key
/// code, b: key code); 1 when the button must be redrawn.
int checkbtn_action(DBHandle c, int action, int a, int b);
bool checkbtn_in_menu(DBHandle c);
/// The style part for a look index (2 mixed, else Set); negative: the
/// current one.
int checkbtn_style_part(DBHandle c, int index);
/// Fills the caption for the look; the caption flags.
int checkbtn_describe(DBHandle c, const checkbtn_look& look, ui_caption_t* cap);
/// Draws the button into gc (its window's context, or a view's context
/// when window is null), animating from the remembered look.
int checkbtn_draw(DBHandle c, void* window, void* gc, int focus, int hover);

// The Windows part (uint_checkbutton.cpp).
struct checkbtn_ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, int x, int y, int width, int height);
};
const checkbtn_ops* checkbtn_platform();
