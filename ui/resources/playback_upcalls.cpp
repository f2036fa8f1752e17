// The playback's upcall table and its answers without a window system or
// ghost sessions.
#include "uiresources/playback_upcalls.h"

namespace {

int playback_no() { return 0; }
int playback_offer_line(const WCHAR* /*line*/) { return 1; }
double playback_units(double value, int /*x*/) { return value; }
void playback_nothing() {}

}  // namespace

UI_UPCALL_DEFINE(ui_playback_upcalls, UI_PLAYBACK_UPCALL_LIST)
