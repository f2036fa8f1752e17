// The launcher's binding to the widget toolkit.
#include "launcher/qsvui.h"

#include <clocale>
#include <cstring>
#include <vector>

#include "baselib/procutil.h"
#include "coreservices/msg.h"
#include "coreservices/spath.h"
#include "ctwcfun/lang.h"
#include "launcher/qsvlog.h"
#include "launcher/qsvmain.h"
#include "plat/present.h"
#include "rtlcore/print.h"
#include "rtlcore/stdio_ops.h"
#include "uikernel/global_names.h"

namespace {

// Null until the program's loader binds the toolkit's module, or a test
// installs a double.
qsvUiToolkit* g_toolkit = nullptr;
// Run by load_toolkit(), which ignores its answer and reads g_toolkit afterwards, so a loader has
// to install the toolkit through qsvSetUiToolkit().
bool (*g_loader)() = nullptr;
// Set just before the loader runs and not cleared again here: a failed load is not repeated for
// the next dialog.
bool g_load_tried = false;

}  // namespace

// The variadic members only wrap the virtual-style va_list calls: the result is held in a local
// because va_end has to run before the return.
int qsvUiToolkit::Modify(const char* device, const char* component, ...) {
  va_list pairs;
  va_start(pairs, component);
  const int result = ui_vmodify(device, component, pairs);
  va_end(pairs);
  return result;
}

int qsvUiToolkit::Inquire(const char* device, const char* component, ...) {
  va_list pairs;
  va_start(pairs, component);
  const int result = ui_vinquire(device, component, pairs);
  va_end(pairs);
  return result;
}

int qsvUiToolkit::Retrieve(const char* device, const char* component, ...) {
  va_list pairs;
  va_start(pairs, component);
  const int result = ui_vretrieve(device, component, pairs);
  va_end(pairs);
  return result;
}

// Here the variable part starts after operation, so va_start names that parameter and not
// component as in the calls above.
int qsvUiToolkit::DoOperation(const char* device, const char* component, int operation, ...) {
  va_list arguments;
  va_start(arguments, operation);
  const int result = ui_vdo_operation(device, component, operation, arguments);
  va_end(arguments);
  return result;
}

namespace {

// Turns a plain argument list into the va_list that ui_vfree takes. The callers below close their
// list with 0.
int free_list(qsvUiToolkit* ui, ...) {
  va_list pairs;
  va_start(pairs, ui);
  const int result = ui->ui_vfree(pairs);
  va_end(pairs);
  return result;
}

}  // namespace

// The toolkit frees an array attribute given its count and the address of
// the array.
int qsvUiToolkit::FreeArray(int id, int* count, char*** array) { return free_list(this, id, *count, array, 0); }
// Unlike FreeArray, the count comes by value; the address of the caller's pointer is passed on in
// both.
int qsvUiToolkit::FreeInts(int id, int count, int** array) { return free_list(this, id, count, array, 0); }
// A text has no count: the pointer itself is passed, not its address.
int qsvUiToolkit::FreeText(int id, void* text) { return free_list(this, id, text, 0); }

// Does not load anything: the result stays null until load_toolkit() has run a loader that
// installs a toolkit, or one was set directly.
qsvUiToolkit* qsvUi() { return g_toolkit; }

// Has to come before the first load attempt. A loader set after g_load_tried became true is not
// run.
void qsvSetUiToolkitLoader(bool (*loader)()) { g_loader = loader; }

// Takes no ownership: the former pointer goes back to the caller, who can put it in place again
// later. While a toolkit is installed, the loader is not run.
qsvUiToolkit* qsvSetUiToolkit(qsvUiToolkit* toolkit) {
  qsvUiToolkit* previous = g_toolkit;
  g_toolkit = toolkit;
  return previous;
}

namespace {

// The value of an environment variable; false when it is unset.
bool env_value(const char* name, btkString& value) {
  const char* text = nullptr;
  // A variable that is set but empty still answers true, so callers that care about content must
  // test the value too. When unset, value is left as it was.
  if (!btk_getenv_value(name, &text)) return false;
  value = text != nullptr ? text : "";
  return true;
}

// The name of a language id in the locale table ("generic" for none).
const char* language_name(int id) {
  // Both an id without a row and a row with an empty name end as "generic", so the result is never
  // null and can go straight into a path.
  const lang_locale_row* row = lang_locale_entry(id);
  return row != nullptr && row->name[0] != '\0' ? row->name : "generic";
}

// The C library locale for the two Chinese languages; the numbers keep the
// C locale's form. A locale the system lacks is left alone.
void set_chinese_locale(const char* language) {
  const char* locale = std::strcmp(language, "chinese_tw") == 0   ? "zh_TW.UTF-8"
                       : std::strcmp(language, "chinese_cn") == 0 ? "zh_CN.UTF-8"
                                                                  : nullptr;
  // Any other language leaves the process locale untouched.
  if (locale == nullptr) return;
  if (std::setlocale(LC_ALL, locale) != nullptr) std::setlocale(LC_NUMERIC, "C");
}

// A search variable as the core services keep it; names and values are at
// most 259 characters, so a longer one is refused whole.
void put_search_component(const char* name, const btkString& value) {
  if (std::strlen(name) > 259 || value.Length() > 259) {
    qsvLog() << "qsvSetSearchVar: too long to set: " << name;
    return;
  }
  // The braces matter: with parentheses this line would declare a function taking a btkString, not
  // a variable.
  const btkWString wide_name{btkString(name)};
  const btkWString wide_value{value};
  zel_search_component_set_path(wide_name.Text(), wide_value.Text());
}

// The toolkit's interface, its module loaded on first need: only where
// its windows can be seen, and tried once.
qsvUiToolkit* load_toolkit() {
  if (g_toolkit == nullptr && !g_load_tried && g_loader != nullptr && plat::interactive()) {
    // Marked only once all conditions hold, so a call made without a display does not use up the
    // single try.
    g_load_tried = true;
    g_loader();
  }
  return g_toolkit;
}

// ui_global_vmodify with an argument list.
int global_modify(qsvUiToolkit* ui, ...) {
  va_list pairs;
  va_start(pairs, ui);
  const int result = ui->ui_global_vmodify(pairs);
  va_end(pairs);
  return result;
}

}  // namespace

void qsvSetChineseLocale() { set_chinese_locale(language_name(lang_current())); }

// Stores a search path, with $LANG replaced by the current language's name. For a language id
// other than 0, a second variable named with "_EN" keeps the path for language 0:
// ZEL_LANG_TEXT_DIR also gives ZEL_LANG_TEXT_DIR_EN.
void qsvSetSearchVar(const char* name, const char* value) {
  static bool first_call = true;
  // The language must be settled before the first $LANG is replaced, since the directory name
  // comes from lang_current(). Later calls reuse that choice.
  if (first_call) {
    first_call = false;
    langLoadExtTbl(1);
    if (lang_is_generic(lang_current()) != 0) lang_determine_locale();
    set_chinese_locale(language_name(lang_current()));
  }
  btkString text = btkFSEntry(value).GetPath();
  if (text.Matches("*$LANG*")) {
    const int language = lang_current();
    if (language != 0) {
      // Copied before text is changed below, because the twin needs the $LANG mark still in place.
      btkString base = text;
      base.Replace("$LANG", language_name(0), 1, -1);
      char twin[300];
      // A name too long for the buffer is cut to 299 characters, still above the limit of 259, so
      // it is refused and not stored under a shortened name.
      btk_snprintf(twin, sizeof twin, "%s_EN", name);
      put_search_component(twin, base);
    }
    text.Replace("$LANG", language_name(language), 1, -1);
  }
  put_search_component(name, text);
}

// Looks below the kept load point, so that must be set first. The caller's entry changes only on
// success: "pimsetup.sdf" becomes the full path under compiled_resource, or stays as it is.
bool qsvFindCompiledFile(btkFSEntry& entry) {
  btkFSEntry candidate = btkFSEntry::MakeChild(qsvKept().loadPoint, "bin/pim/text/compiled_resource");
  candidate.Join(entry.GetName());
  if (!candidate.Exists()) return false;
  entry = candidate;
  return true;
}

bool uiInitialize(int* argc, char** argv, const char* class_name, const char* application_name) {
  // The toolkit's system directory variable, "." unless the user set it.
  char variable[300];
  // For "qsv_ui" this gives QSV_UI_DIRECTORY, which qsvInitialize() has already set by then, so
  // "." is not used on that path.
  btk_snprintf(variable, sizeof variable, "%s_DIRECTORY", btkString(application_name).Uppered().Text());
  if (!btk_getenv_value(variable, nullptr)) btk_setenv_value(variable, ".");

  bool log = false;
  bool trail_out = false;
  bool complete = true;
  for (int i = 0; i < *argc;) {
    if (std::strcmp(argv[i], "-uilog") == 0) {
      log = true;
      // Moves the null after the last argument down too, so argv stays terminated. With {"p",
      // "-uilog", "a"} the "a" lands at index 1 and the count drops to 2; i stays, so "a" is
      // looked at next.
      for (int j = i; j < *argc; ++j) argv[j] = argv[j + 1];
      --*argc;
      continue;
    }
    if (std::strcmp(argv[i], "-uitrailout") == 0) {
      // This switch and its file name stay in argv, as the toolkit reads them itself.
      trail_out = true;
      if (i + 1 == *argc) {
        btk_fprintf(btk_stderr(), "uiInitialize: -uitrailout must be followed by filename!\n");
        complete = false;
      }
    }
    ++i;
  }
  if (!complete) return false;
  if (log && trail_out) {
    btk_fprintf(btk_stderr(), "uiInitialize: -uilog & -uitrailout are not compatible!\n");
    return false;
  }
  qsvUiToolkit* ui = load_toolkit();
  if (ui == nullptr) {
    const char* reason = plat::interactive() ? "the widget toolkit cannot be loaded: no dialog or message box can be shown"
                                             : "no display: no dialog or message box can be shown";
    qsvLog() << "uiInitialize: " << reason;
    // Nobody would see a dialog or message box: say why on standard error.
    btk_fprintf(btk_stderr(), "%s: %s\n", QSV_PROGRAM_TITLE, reason);
    return false;
  }
  if (ui->ui_initialize(argc, argv, class_name, application_name) == -1) return false;
  if (trail_out) return true;  // the toolkit's own option handling sets the switch
  return global_modify(ui, UI_trail_output_enabled_Attr, log ? 1 : 0, 0) != -1;
}

// Sets up paths, messages and the toolkit once per process. Later calls return the first result,
// failure included, without trying again.
bool qsvInitialize() {
  static bool first_call = true;
  static bool saved = false;
  if (!first_call) {
    qsvLog() << "qsvInitialize: just return saved result = " << (saved ? 1 : 0);
    return saved;
  }
  first_call = false;
  qsvLog() << "qsvInitialize: Set init_it to FALSE, and continue with func";
  qsvProcessValues& kept = qsvKept();

  btkString root;
  if (env_value("QSV_ALT_ROOT", root)) {
    qsvLog() << "Using QSV_ALT_ROOT = " << root;
    // Replaces the load point for the whole process, so later users of qsvKept(), such as
    // qsvFindCompiledFile(), search the other root as well.
    kept.loadPoint = btkFSEntry(root);
  } else {
    root = kept.loadPoint.GetPath();
  }
  btkString zel_directory;
  env_value("ZEL_DIRECTORY", zel_directory);
  // The variable points at the root during the set-up; the value read above is put back near the
  // end.
  btk_setenv_value("ZEL_DIRECTORY", root.Text());

  btkString project, project_path;
  // Both variables are needed; with only one of them project_text stays empty and no project path
  // is set.
  const bool with_project = env_value("P_CURR_PROJ", project) && env_value("P_PROJECT_PATH", project_path);
  const btkFSEntry project_text =
      with_project ? btkFSEntry::MakeChild(btkFSEntry::MakeChild(btkFSEntry(project_path), project), "apps/dsq/text")
                   : btkFSEntry();

  btkString ui_directory;
  // A value given from outside skips the search for qsv_ui.res and also the project's
  // UI_USER_RESOURCE below.
  if (!env_value("QSV_UI_DIRECTORY", ui_directory)) {
    // Order is priority: the loop stops at the first directory that holds the resource file. Index
    // 2 exists only when VRQSRC is set.
    std::vector<btkFSEntry> candidates{kept.loadPoint, btkFSEntry::MakeChild(kept.loadPoint, "apps/hovelmark")};
    btkString source;
    if (env_value("VRQSRC", source)) candidates.push_back(btkFSEntry::MakeChild(btkFSEntry(source), "apps/hovelmark"));
    bool found = false;
    for (size_t i = 0; i < candidates.size() && !found; ++i) {
      btkFSEntry res = btkFSEntry::MakeChild(candidates[i], "text/resource/qsv_ui.res");
      if (i == 2) qsvLog() << "look for res file: " << res;
      if (res.Exists()) {
        found = true;
        ui_directory = candidates[i].GetPath();
        qsvLog() << "Found qsv_ui.res at " << ui_directory;
      }
    }
    if (!found) {
      qsvLog() << "Failed to find qsv_ui.res";
      // Without the file the load point is still used, so the text directories below have a base.
      ui_directory = kept.loadPoint.GetPath();
    }
    btk_setenv_value("QSV_UI_DIRECTORY", ui_directory.Text());
    qsvLog() << "set QSV_UI_DIRECTORY to: " << ui_directory;
    if (with_project) {
      const btkFSEntry resource = btkFSEntry::MakeChild(project_text, "resource");
      qsvLog() << "Set UI_USER_RESOURCE to PROJECT dir: [" << resource << "]";
      qsvSetSearchVar("UI_USER_RESOURCE", resource.NativeText());
    }
  }

  const btkFSEntry ui_entry(ui_directory);
  qsvSetSearchVar("ZEL_LANG_TEXT_DIR", btkFSEntry::MakeChild(ui_entry, "text/$LANG").NativeText());
  qsvSetSearchVar("ZEL_TEXT_DIR", btkFSEntry::MakeChild(ui_entry, "text/usascii").NativeText());
  if (with_project) {
    qsvSetSearchVar("PROJ_LANG_TEXT_DIR", btkFSEntry::MakeChild(project_text, "$LANG").NativeText());
    qsvSetSearchVar("PROJ_TEXT_DIR", btkFSEntry::MakeChild(project_text, "usascii").NativeText());
  }

  msg_init(u"qsvmsg.ndx");

  // The style file goes to the toolkit, when there is one; its answer does
  // not matter.
  btkFSEntry style("pimsetup.sdf");
  if (qsvFindCompiledFile(style)) {
    if (qsvUiToolkit* ui = load_toolkit()) global_modify(ui, UI_style_Attr, style.NativeText(), 0);
  }

  // Passes the kept count by address: a removed -uilog also shortens kept.argc.
  saved = uiInitialize(&kept.argc, kept.argv, "qsv_ui", "qsv_ui");
  qsvLog() << "qsvInitialize: uiInitialize result = " << (saved ? 1 : 0);
  // Runs after the toolkit's start whether or not that succeeded.
  qsvSetChineseLocale();
  // Only a value that was not empty is put back; otherwise the root set above remains.
  if (!zel_directory.IsEmpty()) {
    qsvLog() << "Restore ZEL_DIRECTORY to " << zel_directory;
    btk_setenv_value("ZEL_DIRECTORY", zel_directory.Text());
  }
  return saved;
}

// Gives -1 when no toolkit is installed. It does not load one, so qsvInitialize() has to come
// first.
int qsvMessageDialog(int flags, const char16_t* title, const char16_t* message, void* unused, int buttons,
                     int default_button) {
  qsvUiToolkit* ui = qsvUi();
  if (ui == nullptr) return -1;
  return ui->ui_message_dialog(flags, title, message, unused, buttons, default_button);
}
