// Build, release and machine information, and small process values.
#include "coreservices/buildinfo.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/sigset.h"
#include "plat/process.h"
#include "rtlcore/print.h"
#include "rtlcore/wrappers.h"

// Writable on purpose: zel_build_date_code rewrites it in place. Seven digits and the terminator
// fill the eight bytes exactly.
char zel_build_date_code_text[8] = "2016380";

namespace {

constexpr int kReleaseTimesTen = 340;  // release 34.0
constexpr const char* kBuildCode = "P-20-73";
constexpr int kMachineType = 37;  // this build's machine type

constexpr const char* kIllegalExternal = "Illegal External Version";

// Index: internal release number.
constexpr const char* kReleaseNames[] = {
    kIllegalExternal, "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
    "11",  "12",  "13",  "14",  "15",  "16",  "17",  "18",  "19",  "20",  "2000i",
    kIllegalExternal, "2000i2", "2001", "Emberlyn", "Emberlyn 2.0", "Emberlyn 3.0", "Emberlyn 4.0",
    "Zorv Elements/ZEL 5.0", "Zorv 1.0", "Zorv 2.0", "Zorv 2.0", "Zorv 3.0",
};
// zel_release_name uses the release number directly as the index, so a row dropped or added in the
// middle shifts the later names. Index 21 must stay "2000i" and index 33 "Zorv 3.0".
static_assert(sizeof(kReleaseNames) / sizeof(kReleaseNames[0]) == 34);

struct ReleaseCode {
  const char* code;
  int date;  // YYYYWWD
};

// Newest first. Row 0 stands for this build and is never answered.
// Releases before M100 are not listed here; the last row catches every
// older date.
constexpr ReleaseCode kReleaseCodes[] = {
    {"", 0},
    {"M120", 2016260},
    {"M110", 2016130},
    {"M100", 2016050},
    {"Unreleased", -100000},
};

// Looked up by scanning for the code, so the rows need not be sorted and gaps in the numbering do
// no harm.
struct MachineType {
  int code;
  const char* name;
};

constexpr MachineType kMachineTypes[] = {
    {1, "vax"},           {2, ""},            {3, "sun386"},       {4, "nec"},
    {21, "nec_risc"},     {5, "apollo"},      {7, "decstation"},   {8, "hp300"},
    {9, "ibm_ps2"},       {10, "ibm_rt"},     {11, "tek"},         {12, "hp800"},
    {13, "mitsubishi"},   {14, "ibm_rs6000"}, {15, ""},            {16, "dg"},
    {17, "i486"},         {18, "sun3"},       {19, "sun4"},        {22, "mips_risc"},
    {25, "m88k"},         {26, "alpha_vms"},  {24, "alpha_unix"},  {27, "alpha_nt"},
    {29, "i486_nt"},      {28, "r4000_nt"},   {30, "hitachi"},     {32, "power_nt"},
    {33, "nec_mips"},     {34, "i486_linux"}, {35, "ia64_nt"},     {36, "x86e_win64"},
    {37, "x86e_linux64"}, {38, "apple_osx"},
};
static_assert(sizeof(kMachineTypes) / sizeof(kMachineTypes[0]) == 34);

// Callers receive pointers to these static buffers. Each call to zel_release_date_id rewrites the
// first one, so text that must last has to be copied.
char release_date_id[32];
char build_code[16];
char application_name[64];

int mouse_animation = 0;
int menu_flag = 1;
int flag_first = 0;
int tutorial = 0;

// Empty text is not a number here: the result is false for n == 0.
bool all_digits(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return n > 0;
}

}  // namespace

const char* zel_build_date_code() {
  char* text = zel_build_date_code_text;
  // The bounded length matters because the text can be changed from outside: a length equal to the
  // buffer size means there is no terminator, and strtol must not run on it.
  const size_t n = strnlen(text, sizeof zel_build_date_code_text);
  // A sign or anything else but digits is no date code.
  if (n == sizeof zel_build_date_code_text || !all_digits(text, n)) return "INVALID";
  const long value = std::strtol(text, nullptr, 10);
  long year, week, day = 0;
  switch (n) {
    case 4: year = value / 100; week = value % 100; break;
    // The number of digits selects the layout. Five digits are YYWWD: 16380 gives year 16, week
    // 38, day 0. Four digits lack the day, so it stays 0, and six or seven carry the full year.
    case 5: year = value / 1000; week = value / 10 % 100; day = value % 10; break;
    case 6: year = value / 100; week = value % 100; break;
    case 7: year = value / 1000; week = value / 10 % 100; day = value % 10; break;
    default: return "INVALID";
  }
  // Two-digit years are placed in a hundred-year window: 85 to 99 become 1985 to 1999, and 0 to 84
  // become 2000 to 2084. That is the same span the next check accepts.
  if (n <= 5) year += year < 85 ? 2000 : 1900;
  if (year < 1985 || year > 2084 || week < 0 || week > 53) return "INVALID";
  // Stores the normalised form over the input, so 1638 becomes 2016380. After the range check the
  // result has exactly seven digits, and a further call parses it to the same text.
  btk_snprintf(text, sizeof zel_build_date_code_text, "%04d%02d%1d", static_cast<int>(year),
               static_cast<int>(week), static_cast<int>(day));
  return text;
}

const char* zel_release_date_id() {
  // Joins the two without a separator: 340 and 2016380 give "3402016380".
  btk_snprintf(release_date_id, sizeof release_date_id, "%-d%s", kReleaseTimesTen, zel_build_date_code());
  return release_date_id;
}

const char* zel_build_code() {
  if (build_code[0] == 0) btk_snprintf(build_code, sizeof build_code, "%s", kBuildCode);
  return build_code;
}

const char* get_internal_version() { return zel_release_date_id(); }

const char* zel_release_name(unsigned index) {
  // The unsigned index lets one comparison cover both ends: a negative argument turns into a huge
  // number and yields null.
  return index < sizeof(kReleaseNames) / sizeof(kReleaseNames[0]) ? kReleaseNames[index] : nullptr;
}

const char* zel_release_code_for_date(int date) {
  constexpr size_t rows = sizeof(kReleaseCodes) / sizeof(kReleaseCodes[0]);
  static_assert(rows >= 2);
  // Starts at 1 to skip the row for this build. The rows must stay newest first, since the first
  // one older than the date wins: 2016200 fails against 2016260, passes against 2016130 and gives
  // "M110".
  for (size_t i = 1; i < rows; ++i) {
    if (kReleaseCodes[i].date < date) return kReleaseCodes[i].code;
  }
  return "";
}

int zel_machine_type() { return kMachineType; }

const char* zel_machine_type_name(int code) {
  // When set, the environment variable replaces the name for every code, known or not.
  if (const char* forced = btk_getenv("ALT_ZMT")) return forced;
  for (const MachineType& m : kMachineTypes) {
    if (m.code == code) return m.name;
  }
  // Some listed codes also have an empty name, so an empty result does not prove that the code is
  // unknown.
  return "";
}

const char* zel_application_name() { return application_name; }

void zel_application_name_set(const char* name) {
  if (name == nullptr) return;
  size_t n = 0;
  // Keeps one byte back for the terminator, so longer names are cut to 63 characters.
  while (n + 1 < sizeof application_name && name[n] != '\0') {
    application_name[n] = name[n];
    ++n;
  }
  application_name[n] = '\0';
}

int zel_get_mouse_animation() { return mouse_animation; }

// Returns the old value, as the other setters here do, so a caller can restore it later.
int zel_set_mouse_animation(int value) {
  const int previous = mouse_animation;
  mouse_animation = value;
  return previous;
}

int zel_swap_menu_flag(int value) {
  const int previous = menu_flag;
  menu_flag = value;
  return previous;
}

int global_flag_first() { return flag_first; }

int global_flag_first_set(int value) {
  const int previous = flag_first;
  flag_first = value;
  return previous;
}

int tutorial_mode() { return tutorial; }

int set_tutorial_mode(int on) {
  const int previous = tutorial;
  // Any nonzero value is stored as 1, so the returned previous mode is 0 or 1.
  tutorial = on != 0 ? 1 : 0;
  return previous;
}

uint32_t zel_process_id() { return GetCurrentProcessId(); }

int zel_raise_signal(int signal) {
  // -1 means there is nothing to raise: no message is printed and the result is 0.
  if (signal == -1) return 0;
  stdio_redirect_fprintf(stderr, "RAISING SIGNAL : Signal number : %d\n", signal);
  switch (ctsu_raise(signal)) {
    case 0:
      stdio_redirect_fprintf(stderr, "Raised Signal number : %d\n", signal);
      return 1;
    case 1:
      stdio_redirect_fprintf(stderr, "BAD ARGS\n");
      return 0;
    case 2:
      stdio_redirect_fprintf(stderr, "SYSTEM ERROR\n");
      return 0;
    case 3:
      stdio_redirect_fprintf(stderr, "APPLICATION ERROR\n");
      return 0;
    case 4:
      stdio_redirect_fprintf(stderr, "OPERATION NOT SUPPORTED\n");
      return 1;
    default:
      return 0;
  }
}
