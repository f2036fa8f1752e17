// Translations of resource texts and the message-id display that shows,
// in place of a text, where it comes from. Main thread only.
#pragma once

/// Forms of the message-id display.
enum : int {
  UI_MSGID_OFF = 0,
  UI_MSGID_NAMED = 1,
  UI_MSGID_NUMERIC = 2,
};

/// The display form, decided on the first call: numeric in run mode 43,
/// else off; a non-empty UI_MSGID_DISPLAY option overrides it ("numeric"
/// exactly gives the numeric form, anything else the named form).
int _ui_trans_msgid_form();
/// 1 while either form is on.
int _ui_trans_msgid_display();
/// Forgets the decided form (the toolkit ends).
void _ui_trans_msgid_reset();
