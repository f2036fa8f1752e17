// Fixed facts about the build: its date code and release number, the build
// code, the names of internal release numbers, the release code in force at
// a date, the machine type and its name; beside them a few process-wide
// values that the widget toolkit sets and reads, and the process id.
//
// Texts returned here live for the process; the ones built on request sit
// in process-wide buffers that the next call of the same function rewrites.
#pragma once

#include <cstdint>

/// The build date code as built: YYYYWWD (year, week, day), writable so that
/// a build can be stamped afterwards; zel_build_date_code rewrites it in its
/// normal form.
extern char zel_build_date_code_text[8];

/// Checks and normalises the build date code and answers it, or "INVALID"
/// (the text then stays as it is). Accepted lengths: YYWW, YYWWD, YYYYWW,
/// YYYYWWD; a two-digit year below 85 is 20yy, else 19yy; the year must lie
/// in 1985..2084 and the week in 0..53.
const char* zel_build_date_code();
/// The release number times ten followed by the date code ("3402016380").
const char* zel_release_date_id();
/// "P-20-73".
const char* zel_build_code();
/// The internal version text shown in the launcher's banner: the release
/// date id.
const char* get_internal_version();
/// The name of internal release number index (0..33); null above.
const char* zel_release_name(unsigned index);
/// The code of the newest release older than date (YYYYWWD), "" when the
/// table holds none.
const char* zel_release_code_for_date(int date);

/// The machine type of this build: 37, "x86e_linux64".
int zel_machine_type();
/// ALT_ZMT when that is set; else the name of code in the machine-type
/// table, "" for a code the table does not hold (or holds without a name).
const char* zel_machine_type_name(int code);

/// The application name that messages substitute for "NameOfApp"; empty.
const char* zel_application_name();
/// Stores name (cut to 63 bytes) as the application name; null leaves it.
void zel_application_name_set(const char* name);

/// The mouse-animation flag (0 at start); the setter answers the previous
/// value.
int zel_get_mouse_animation();
int zel_set_mouse_animation(int value);
/// Stores value in the menu flag (1 at start) and answers the previous one.
int zel_swap_menu_flag(int value);
/// A process-wide flag that tells UI code to skip an interactive step; 0
/// until a host that runs without a user (or a test) sets it.
int global_flag_first();
/// Stores value in the flag and answers the previous one.
int global_flag_first_set(int value);
/// The process-wide tutorial switch (off at start), which plays trails back
/// in their animated form; the setter answers the previous value.
int tutorial_mode();
int set_tutorial_mode(int on);

/// The process id.
uint32_t zel_process_id();
/// Raises the signal (ctsu_raise), telling on standard error that it does
/// and how it went; -1 answers 0 at once, silently. 1 when raised (or not
/// supported), else 0.
int zel_raise_signal(int signal);
