// Search components, search path table, search strings and the files read
// along them, on real folders of a scratch directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "coreservices/spath.h"
#include "coreservices/zelfunc.h"
#include "ctwcfun/lang.h"
#include "plat/crtfile.h"
#include "plat/module.h"
#include "rtlcore/memmgr.h"
#include "testkit/hostile_files.h"
#include "testkit/tempdir.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uir_test_support.h"
#include "uiresources/compiled.h"
#include "uiresources/mgr_text.h"
#include "uiresources/reschk.h"
#include "uiresources/reslink.h"
#include "uiresources/respath.h"
#include "uiresources/restext.h"
#include "uiresources/trans.h"

namespace {

// Options the code under test sees, answered by the upcall below. The map outlives a test, so
// SetUp empties it. The readers keep some values for a run: changing an entry later has no effect
// on those until _ui_search_path_reset, or _ui_trans_msgid_reset for UI_MSGID_DISPLAY.
std::map<std::string, std::string> g_rp_options;
int g_rp_language = 0;

// Stands in for the environment. UI_MSG_AUDIENCE is answered before the map is looked at, so no
// case can change it. A name not in the map gives null, which means unset and differs from an
// empty value. The pointer goes into the map's own string and holds only until that entry is
// changed or cleared.
const char* rp_test_option(const char* name) {
  if (std::string(name) == "UI_MSG_AUDIENCE") return "HOOKWORM";
  const auto it = g_rp_options.find(name);
  return it != g_rp_options.end() ? it->second.c_str() : nullptr;
}
// The language is a number: the cases use 0 for none, where no translation is read, 2 with a
// French folder and 3 with a German one.
int rp_test_language() { return g_rp_language; }

// The search paths, components and upcalls belong to the process, not to the test object, so SetUp
// brings them to a known state and TearDown undoes them. Without that a folder added by one case
// would be searched by the next. The folder tree is made once for the suite and shared.
class SearchPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_platform_upcalls fake{};
    fake._ui_getenv_hidden = rp_test_option;
    fake._ui_current_language = rp_test_language;
    // The install hands back the table that was in force. It is kept in saved_ and put back by
    // TearDown, so upcalls set for one test, including those a test adds later itself, do not
    // outlast it.
    saved_ = ui_platform_upcalls_install(fake);
    g_rp_options.clear();
    g_rp_language = 0;
    _ui_search_path_reset();
    _ui_trans_msgid_reset();
    // These two components are set by hand in some cases, so they are emptied here by hand as
    // well; otherwise a system or toolkit folder from an earlier case could satisfy a search.
    zel_search_component_set_path(u"SYSTEM_DIRECTORY", u"");
    zel_search_component_set_path(u"UI_ZELTK_RESOURCE", u"");
  }
  // Folders the cases search, read only: an application folder, a user
  // folder and a system directory.
  static void SetUpTestSuite() {
    // Both the application and the user folder hold an a.res with different text, so the text read
    // tells which folder won. The system directory has a German folder but no French one, which
    // gives the case of a missing translation folder.
    shared_ = new zvt::TempDir("respath");
    shared_->write("app/text/resource/a.res", "(Dialog app)");
    shared_->write("app/text/resource/german/a.txt", "");
    shared_->write("app/pic.png", "");
    shared_->write("app/text/resource/pic.bmp", "BM-app");
    shared_->write("user/a.res", "(Dialog user)");
    shared_->write("sys/text/resource/german/x.txt", "");
    // Translation files of the application folder, for language 3.
    const std::string german = "app/text/resource/german/";
    // Three records. The first has a CRLF after its header and a line of one blank behind it. In
    // the second the file holds a doubled backslash before n, which must read as one backslash and
    // n, then the escapes for newline and tab, and an unknown one, \y, which stays as written. The
    // third header has no bracket, so its key is the text after the hash sign.
    shared_->write(german + "dlg.txt",
                   "# {7} [1] d.ok.Label\r\nOK\nGut\n\n \n"
                   "# [2] d.esc.Label\nCancel\\\\n\nAbbrechen\\n\\tx\\y\n\n"
                   "#no bracket key\nOrphan\nWaise\n");
    // The last line ends without a newline, so the second record is lost while the first is kept.
    shared_->write(german + "nonl.txt", "# [1] k\nFirst\nErste\n\n# [2] l\nSrc\nTrans");
    // 99999999999 and 4294967296, which is 2 to the power 32, do not fit 32 bits, and the number
    // of 33 digits does not fit 64 bits either. The second header also leaves out the file number
    // in braces.
    shared_->write(german + "numbers.txt",
                   "# {99999999999} [4294967296] k\nS\nT\n\n# [123456789012345678901234567890123] l\nU\nV\n");
    // A line of 9000 characters against the limit of 8191. The record after it is well formed, yet
    // it is not reached: the load ends with no entries.
    shared_->write(german + "long.txt", "# [1] k\nS\n" + std::string(9000, 'x') + "\n\n# [2] l\nU\nV\n");
    shared_->write(german + "empty.txt", "\n  \n");
    // The file stops after the source line, where a translation is due.
    shared_->write(german + "short.txt", "# [1] k\nS\n");
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  void TearDown() override {
    _ui_search_path_reset();
    _ui_trans_msgid_reset();
    zel_search_component_set_path(u"SYSTEM_DIRECTORY", u"");
    ui_platform_upcalls_install(saved_);
  }
  // Initialises, then adds the application folder as path 1.
  int init_with_app() {
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so work only
    // in void functions. The initialisation makes the default path 0, so after a reset the added
    // folder gets index 1, and callers assert that before they ask for path 1.
    EXPECT_EQ(0, _ui_search_path_init());
    const std::string app = dir_.file("app");
    const char* folders[] = {app.c_str()};
    return _ui_create_search_path(1, folders);
  }
  // A null path and an empty one both come back as an empty string, so the cases cannot tell a
  // component that is not set from one that was emptied.
  std::string component(const char* name) {
    const WCHAR* path = zel_search_component_get_path(uir_w(name).c_str());
    return path != nullptr ? uir_n(path) : std::string();
  }
  static zvt::TempDir* shared_;
  // Bound when gtest builds the test object, which happens after SetUpTestSuite has made the
  // folder. A suite derived from this one runs that function again for itself, so the reference
  // must not be kept beyond one test.
  const zvt::TempDir& dir_ = *shared_;
  ui_platform_upcalls saved_{};
};

// A request made too early still returns the index its path will have, 1 and then 2, while the
// count stays 0. The initialisation then makes the default path and replays both, which gives 3.
// The order matters because callers hold those indices already.
TEST_F(SearchPaths, RequestsBeforeInitialisationAreQueuedAndReplayedInOrder) {
  const std::string app = dir_.file("app"), user = dir_.file("user");
  const char* first[] = {app.c_str()};
  const char* second[] = {user.c_str(), ""};
  EXPECT_EQ(1, _ui_create_search_path(1, first));
  EXPECT_EQ(2, _ui_create_search_path(2, second));
  EXPECT_EQ(0, _ui_search_path_count());
  ASSERT_EQ(0, _ui_search_path_init());
  ASSERT_EQ(3, _ui_search_path_count());
  // With the switch off, CURRENT_DIR does not lead the strings, so the fixed components are found
  // at position 0. It is set before the first search string is asked for.
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  const std::string one = _ui_search_path(1, UI_SEARCH_RESOURCE);
  const std::string two = _ui_search_path(2, UI_SEARCH_RESOURCE);
  const std::string fixed = "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,";
  ASSERT_EQ(0u, one.find(fixed));
  const std::string own = one.substr(fixed.size());  // "UI_SEARCH_<n>_RES,"
  EXPECT_EQ(0u, own.find("UI_SEARCH_"));
  // The piece cut out above still ends in its comma. It is dropped here because components are
  // looked up by bare name.
  EXPECT_EQ(dir_.file("app/text/resource"), component(own.substr(0, own.size() - 1).c_str()));
  // The second path's own folder, then the system folder its empty name stands for.
  EXPECT_NE(std::string::npos, two.find("_RES,UI_SYSTEM_RESOURCE,"));
  // Both folders also joined the default path after its system folder.
  const std::string main_path = _ui_search_path(0, UI_SEARCH_RESOURCE);
  EXPECT_NE(std::string::npos, main_path.find("UI_SYSTEM_RESOURCE," + own));
  // The length leaves room for the fixed part, one system entry and one component for each of the
  // two real folders. The empty name in the second request therefore adds no second system entry
  // to the default path.
  EXPECT_EQ(main_path.size(), fixed.size() + std::string("UI_SYSTEM_RESOURCE,").size() + 2 * own.size());
}

// The start loads the extensions of UI_EXTENSIONS_DIR: each library
// registers itself, and each compiled_resource folder joins the search
// paths; an extension with neither and one whose library does not load
// are passed over.
TEST_F(SearchPaths, ExtensionsRegisterAndTheirCompiledResourcesJoinTheSearchPaths) {
  // An extension is a folder whose library lies at bin/x86e_linux64/obj under the extension's own
  // name. Of the three made here only uirext has a compiled_resource folder, so the count of paths
  // rises by one, from 1 to 2. The .keep file is there just to make the folder exist.
  zvt::TempDir dir("respath_ext");
  const std::string module_bytes = zvt::file_bytes(ZV_UIR_EXTENSION);
  ASSERT_FALSE(module_bytes.empty());
  const std::string library = dir.file("ext/uirext/bin/x86e_linux64/obj/uirext");
  dir.write("ext/uirext/bin/x86e_linux64/obj/uirext", module_bytes);
  dir.write("ext/uirext/text/compiled_resource/.keep", "");
  dir.write("ext/bare/readme", "nothing to load");
  dir.write("ext/broken/bin/x86e_linux64/obj/broken", "not a library");
  g_rp_options["UI_EXTENSIONS_DIR"] = dir.file("ext");
  ASSERT_EQ(0, _ui_search_path_init());
  ASSERT_EQ(1, _ui_search_path_count());
  EXPECT_EQ(0, _ui_load_extensions());
  EXPECT_EQ(2, _ui_search_path_count());
  // The library is opened by the same path to read the counter it exports, where 1 means it
  // registered once. FreeLibrary gives back the reference taken by this load, so the pointer to
  // the counter must not be used after it.
  HMODULE extension = LoadLibraryA(library.c_str());
  ASSERT_NE(extension, nullptr);
  const auto* registered = reinterpret_cast<const int*>(GetProcAddress(extension, "uirext_registered"));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(*registered, 1);
  FreeLibrary(extension);
}

TEST_F(SearchPaths, AMissingFolderIsSkippedWithAWarningAndThePathStillMade) {
  ASSERT_EQ(0, _ui_search_path_init());
  const std::string missing = dir_.file("nowhere"), app = dir_.file("app");
  const char* folders[] = {missing.c_str(), app.c_str()};
  // Starts at -2, a value no check here accepts, so a call that never ran cannot pass for a
  // result.
  int index = -2;
  const std::string err = uir_stderr_of([&] { index = _ui_create_search_path(2, folders); });
  EXPECT_EQ(1, index);
  EXPECT_NE(std::string::npos, err.find("ui_create_search_path: Ignoring non-existent folder \"" + missing + "\""))
      << err;
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  const std::string own = _ui_search_path(1, UI_SEARCH_TRANSLATION);
  // The string has three fixed components, for example UI_USER_RESOURCE, UI_USER_APP_RESOURCE and
  // UI_ZELTK_TRANSLATION, each closed by a comma. Four commas less three leaves one own component.
  // CURRENT_DIR would add a fifth comma, which is why the switch is turned off first.
  EXPECT_EQ(1, std::count(own.begin(), own.end(), ',') - 3) << own;  // one folder's component only
  // A count of 32768 is refused with -1. The array behind it holds only two names, so the refusal
  // has to come before the list is walked.
  EXPECT_EQ(-1, _ui_create_search_path(32768, folders));
}

TEST_F(SearchPaths, SearchStringsFollowTheSwitches) {
  struct Case {
    const char* current;   // UI_SEARCH_CURRENT_DIR
    const char* compiled;  // UI_COMPILED_RESOURCES
    int index, kind;
    const char* expected;  // with "<own>" for path 1's component base
  } cases[] = {
      {"F", nullptr, 1, UI_SEARCH_RESOURCE, "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,<own>_RES,"},
      {"t", nullptr, 1, UI_SEARCH_IMAGE,
       "CURRENT_DIR,UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,<own>_RES,"},
      {"F", nullptr, 1, UI_SEARCH_TRANSLATION,
       "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_TRANSLATION,<own>_TRANS,"},
      {"F", nullptr, 1, UI_SEARCH_COMPILED, "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,<own>_STYLE,"},
      {"T", "false", 1, UI_SEARCH_COMPILED, ""},
      {"T", nullptr, 1, UI_SEARCH_USER, "CURRENT_DIR,UI_USER_RESOURCE,UI_USER_APP_RESOURCE,"},
      {"F", nullptr, -1, UI_SEARCH_RESOURCE, "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,"},
      {"F", nullptr, 0, UI_SEARCH_RESOURCE,
       "UI_USER_RESOURCE,UI_USER_APP_RESOURCE,UI_ZELTK_RESOURCE,UI_SYSTEM_RESOURCE,<own>_RES,"},
      // Neither switch set and no run mode: the application's setting (on).
      {nullptr, nullptr, -1, UI_SEARCH_USER, "CURRENT_DIR,UI_USER_RESOURCE,UI_USER_APP_RESOURCE,"},
  };
  // The reset comes first and the options are set before the paths are made, because the switches
  // are kept once read; a row would otherwise be judged by the switches of the row before. The
  // rows show that both "t" and "T" turn the current folder on, and that turning compiled
  // resources off empties the whole string of that kind.
  for (const Case& c : cases) {
    _ui_search_path_reset();
    g_rp_options.clear();
    if (c.current != nullptr) g_rp_options["UI_SEARCH_CURRENT_DIR"] = c.current;
    if (c.compiled != nullptr) g_rp_options["UI_COMPILED_RESOURCES"] = c.compiled;
    ASSERT_EQ(1, init_with_app());
    const std::string base = "UI_SEARCH_";
    std::string got = _ui_search_path(c.index, c.kind);
    // Path 1's base number differs from run to run: put the marker back.
    const size_t at = got.find(base);
    // The search for the next underscore starts behind the base, so in "UI_SEARCH_4_RES," the part
    // "UI_SEARCH_4" is replaced and "<own>_RES," remains. Index -1 has no own component, so its
    // string is compared as it is.
    if (at != std::string::npos) got.replace(at, got.find('_', at + base.size()) - at, "<own>");
    EXPECT_EQ(c.expected, got) << c.index << " kind " << c.kind << " current " << (c.current ? c.current : "-");
  }
  _ui_search_path_reset();
  g_rp_options.clear();
  // With no option set the application's own setting decides, and 0 takes CURRENT_DIR out of the
  // string. It is set to 1 again afterwards because it is process state, and the last row of the
  // table expects it on.
  _ui_set_search_current_dir(0);
  EXPECT_EQ("UI_USER_RESOURCE,UI_USER_APP_RESOURCE,", _ui_search_path(-1, UI_SEARCH_USER));
  _ui_set_search_current_dir(1);
}

TEST_F(SearchPaths, LibraryAndCheckSwitchesAreReadOncePerRun) {
  struct Case {
    std::map<std::string, std::string> options;
    int check, images, libraries, reload;
  } cases[] = {
      {{}, 0, 1, 1, 0},
      {{{"UI_CHECK_COMPILED", "true"}, {"UI_RELOAD_RESOURCES", "no"}}, 1, 1, 1, 1},
      {{{"UI_CHECK_COMPILED", "T"}, {"UI_COMPILED_RESOURCES", "F"}}, 0, 1, 1, 0},
      {{{"UI_CHECK_COMPILED", "yes"}, {"UI_USE_IMAGE_LIBRARIES", "false"}, {"UI_RESOURCE_LIBRARIES", "f"}}, 0, 0, 0, 0},
      {{{"UI_IMAGE_LIBRARIES", "t"}, {"UI_USE_IMAGE_LIBRARIES", "false"}}, 0, 1, 1, 0},
  };
  // With nothing set, both library switches are on, and check and reload are off. The words do not
  // count alike: check stays off for "yes", while reload turns on even for "no". Turning compiled
  // resources off also turns the check off, and UI_IMAGE_LIBRARIES wins over
  // UI_USE_IMAGE_LIBRARIES when both are given.
  for (const Case& c : cases) {
    _ui_search_path_reset();
    g_rp_options = c.options;
    EXPECT_EQ(c.check, _ui_check_compiled_on());
    EXPECT_EQ(c.images, _ui_image_libraries_on());
    EXPECT_EQ(c.libraries, _ui_resource_libraries_on());
    EXPECT_EQ(c.reload, _ui_reload_resources_on());
    // Changed after the first read on purpose: the answer must stay that of the first read until
    // the next reset.
    g_rp_options["UI_RELOAD_RESOURCES"] = "x";
    EXPECT_EQ(c.reload, _ui_reload_resources_on()) << "kept for the run";
  }
  _ui_search_path_reset();
  g_rp_options.clear();
}

TEST_F(SearchPaths, AnIndexOutOfRangeIsReportedAndSearchedAsMinusOne) {
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  ASSERT_EQ(1, init_with_app());
  std::string got;
  const std::string err = uir_stderr_of([&] { got = _ui_search_path(99, UI_SEARCH_RESOURCE); });
  EXPECT_NE(std::string::npos, err.find("_ui_search_path - index 99 is out of range")) << err;
  EXPECT_EQ(_ui_search_path(-1, UI_SEARCH_RESOURCE), got);
  // The message is captured only to keep it out of the test's output. A negative index other than
  // -1 is treated like one past the end, so both ends of the range fall back to the same string.
  uir_stderr_of([&] { got = _ui_search_path(-2, UI_SEARCH_TRANSLATION); });
  EXPECT_EQ(_ui_search_path(-1, UI_SEARCH_TRANSLATION), got);
}

TEST_F(SearchPaths, SystemComponentsComeFromTheSystemDirectory) {
  struct Case {
    const char* msgid;  // UI_MSGID_DISPLAY
    int language;
    const char* translation;  // under the system directory
  } cases[] = {
      {nullptr, 2, "/text/resource/french"},
      {"named", 2, "/text/resource/german"},  // the display reads the source texts
      {"numeric", 0, "/text/resource/german"},
  };
  // SYSTEM_DIRECTORY must be set before the initialisation, which derives the three UI_SYSTEM
  // components from it. Both resets are needed, since the display form is kept apart from the
  // search paths.
  for (const Case& c : cases) {
    _ui_search_path_reset();
    _ui_trans_msgid_reset();
    g_rp_options.clear();
    if (c.msgid != nullptr) g_rp_options["UI_MSGID_DISPLAY"] = c.msgid;
    g_rp_language = c.language;
    zel_search_component_set_path(u"SYSTEM_DIRECTORY", uir_w(dir_.file("sys")).c_str());
    ASSERT_EQ(0, _ui_search_path_init());
    EXPECT_EQ(dir_.file("sys/text/resource"), component("UI_SYSTEM_RESOURCE"));
    // A translation folder that does not exist stays empty.
    const std::string expected = c.language == 2 && c.msgid == nullptr ? "" : dir_.file("sys") + c.translation;
    EXPECT_EQ(expected, component("UI_SYSTEM_TRANSLATION")) << (c.msgid ? c.msgid : "-");
    // No compiled folder was made.
    EXPECT_EQ("", component("UI_SYSTEM_COMPILED_RESOURCE"));
  }
  // Still the form read for the last row of the loop, "numeric". The capital spelling below reads
  // as the named form, so only the lower-case word selects numbers.
  EXPECT_EQ(UI_MSGID_NUMERIC, _ui_trans_msgid_form());
  g_rp_options["UI_MSGID_DISPLAY"] = "NUMERIC";
  _ui_trans_msgid_reset();
  EXPECT_EQ(UI_MSGID_NAMED, _ui_trans_msgid_form());
}

TEST_F(SearchPaths, TheUserFolderComesFirstAndTheFileNameIsRecorded) {
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  ASSERT_EQ(1, init_with_app());
  ui_res_context ctx;
  std::string text;
  // Without a user folder the application's file is read.
  ASSERT_EQ(0, _ui_mgr_read_resource_text("a", 1, &text, &ctx));
  EXPECT_EQ("(Dialog app)", text);
  EXPECT_EQ(dir_.file("app/text/resource/a.res"), ctx.file);
  EXPECT_EQ(1, _ui_mgr_resource_exists("a.res", 1));
  EXPECT_EQ(1, _ui_mgr_resource_exists("a", 0));   // the default path holds every folder
  EXPECT_EQ(0, _ui_mgr_resource_exists("a", -1));  // no folder of its own

  // The user folder is taken up when the paths are initialised, so the option is set after a reset
  // and before the paths are made again. The same request for "a" then gives the user's text
  // although the application's file is still there.
  _ui_search_path_reset();
  g_rp_options["UI_USER_DIR"] = dir_.file("user");
  ASSERT_EQ(1, init_with_app());
  ASSERT_EQ(0, _ui_mgr_read_resource_text("a", 1, &text, &ctx));
  EXPECT_EQ("(Dialog user)", text);
  EXPECT_EQ(dir_.file("user/a.res"), ctx.file);
  // The user-only search finds it too, the other extension case does not.
  EXPECT_EQ(1, _ui_mgr_resource_exists("a", -1));
  EXPECT_EQ(0, _ui_mgr_resource_exists("a.RES", -1));

  // A missing file gives -1 and a message that quotes the name as it was asked for, without an
  // extension.
  int status = 0;
  const std::string err = uir_stderr_of([&] { status = _ui_mgr_read_resource_text("absent", 1, &text, &ctx); });
  EXPECT_EQ(-1, status);
  EXPECT_NE(std::string::npos, err.find("Could not open resource file 'absent'")) << err;
  EXPECT_EQ(0, _ui_mgr_resource_exists("absent", 1));
}

TEST_F(SearchPaths, ALoadSetsTheToolkitTranslationFolderForALanguage) {
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  ASSERT_EQ(1, init_with_app());
  zel_search_component_set_path(u"UI_ZELTK_RESOURCE", uir_w(dir_.file("app/text/resource")).c_str());
  std::string text;
  // The folder is set by the load and not by the initialisation: the same paths serve both reads,
  // and only the language changes between them. Language 0 leaves the component empty, and 3 makes
  // it the German folder under the toolkit's resource folder. The null context shows that a caller
  // need not ask for the file name.
  g_rp_language = 0;
  ASSERT_EQ(0, _ui_mgr_read_resource_text("a", 1, &text, nullptr));
  EXPECT_EQ("", component("UI_ZELTK_TRANSLATION"));
  g_rp_language = 3;
  ASSERT_EQ(0, _ui_mgr_read_resource_text("a", 1, &text, nullptr));
  EXPECT_EQ(dir_.file("app/text/resource/german"), component("UI_ZELTK_TRANSLATION"));
  zel_search_component_set_path(u"UI_ZELTK_RESOURCE", u"");
}

zvt::TempDir* SearchPaths::shared_ = nullptr;

int g_rp_image_hooks = 0;
// Counts a call only when it comes with an open file, so a hook called with null would leave the
// count short.
void rp_image_hook(FILE* file) { g_rp_image_hooks += file != nullptr ? 1 : 0; }

TEST_F(SearchPaths, ImagesAreReadWithTheFirstExtensionFoundIntoOwnedMemory) {
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  ASSERT_EQ(1, init_with_app());
  // The hook is bound by name through a generic function type, so the compiler does not check its
  // parameters against the caller's. The count is compared with its value from before the read,
  // which keeps the check right when the test is repeated in one process.
  zel_bind("dbg_load_image", reinterpret_cast<zel_function>(rp_image_hook));
  const int hooks = g_rp_image_hooks;
  char* bytes = nullptr;
  int size = 0, owned = 0;
  // pic.png lies beside, not in, the resource folder: the second extension wins.
  ASSERT_EQ(0, _ui_mgr_read_image_file("pic", ".png", ".bmp", "rb", &bytes, &size, &owned, 1));
  EXPECT_EQ("BM-app", std::string(bytes, static_cast<size_t>(size)));
  EXPECT_EQ(1, owned);
  EXPECT_EQ(hooks + 1, g_rp_image_hooks);
  // An owned result of 1 makes the caller responsible for the memory, which goes back through
  // freemem. The pointer is not cleared here, so the null expected below shows that a failed read
  // resets the outputs itself.
  freemem(bytes);
  int status = 0;
  const std::string err = uir_stderr_of(
      [&] { status = _ui_mgr_read_image_file("pic", ".gif", nullptr, "rb", &bytes, &size, &owned, 1); });
  EXPECT_EQ(-1, status);
  EXPECT_EQ(nullptr, bytes);
  EXPECT_EQ(0, owned);
  EXPECT_NE(std::string::npos, err.find("Could not open image file 'pic'")) << err;
}

// Every reader of a named file refuses each row of the hostile table at
// once, saying why, and reads nothing of it: a FIFO without a writer held a
// blocking open, /dev/zero and the sparse file were read until memory ran
// out, a directory read as an empty file.
TEST_F(SearchPaths, HostileFilesAreRefusedByEveryReader) {
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  ASSERT_EQ(0, _ui_search_path_init());
  const zvt::TempDir own("hostile");
  const std::string root = own.path();
  g_rp_language = 3;  // translations are read for a language
  own.write(std::string("text/resource/") + lang_locale_entry(3)->name + "/.keep", "");
  const char* folders[] = {root.c_str()};
  ASSERT_EQ(1, _ui_create_search_path(1, folders));
  const std::string res = root + "/text/resource/";
  _ui_compiled_install();
  // Each reader: where the hostile file goes, and the read (0 when it read).
  struct Reader {
    const char* what;
    std::string (*place)(const std::string& res, const std::string& kind);
    int (*read)(const std::string& kind, const std::string& path);
  };
  const Reader readers[] = {
      {"resource text", [](const std::string& r, const std::string& k) { return r + k + ".res"; },
       [](const std::string& k, const std::string&) {
         std::string text;
         return _ui_mgr_read_resource_text(k.c_str(), 1, &text, nullptr);
       }},
      {"include", [](const std::string& r, const std::string& k) { return r + k + ".res"; },
       [](const std::string& k, const std::string&) {
         ui_res_context ctx;
         if (_ui_res_init_context(&ctx) != 0) return -2;
         const int read = _ui_parse_resource("top.res", "#include <" + k + ">\n", &ctx, 1);
         _ui_res_reset_context(&ctx);
         return read;
       }},
      {"image file", [](const std::string& r, const std::string& k) { return r + k + ".png"; },
       [](const std::string& k, const std::string&) {
         char* bytes = nullptr;
         int size = 0, owned = 0;
         const int read = _ui_mgr_read_image_file(k.c_str(), ".png", nullptr, "rb", &bytes, &size, &owned, 1);
         freemem(bytes);
         return read;
       }},
      {"compiled resource", [](const std::string& r, const std::string& k) { return r + k + ".rc"; },
       [](const std::string&, const std::string& path) {
         return _ui_read_compiled_resource_file_version(path.c_str(), "hostile", nullptr) >= 0 ? 0 : -1;
       }},
      {"resource text compiled", [](const std::string& r, const std::string& k) { return r + k + ".res"; },
       [](const std::string&, const std::string& path) {
         void* image = nullptr;
         int size = 0;
         const int read = WriteCompiledResourceFile(path.c_str(), &image, &size);
         freemem(image);
         return read;
       }},
      {"text file", [](const std::string& r, const std::string& k) { return r + k + ".txt"; },
       [](const std::string&, const std::string& path) {
         char* text = _ui_read_text_file(path.c_str());
         freemem(text);
         return text != nullptr ? 0 : -1;
       }},
      {"resource check", [](const std::string& r, const std::string& k) { return r + k + ".res"; },
       [](const std::string&, const std::string& path) { return _ui_check_resource_file(path.c_str()) != 0 ? 0 : -1; }},
      {"translation", [](const std::string& r, const std::string& k) {
         return r + lang_locale_entry(3)->name + "/" + k + ".txt";
       },
       [](const std::string& k, const std::string& path) {
         // Cuts off the last two parts of the path: from "/r/text/resource/german/x.txt" the inner
         // search finds the last slash, the outer one the slash before "german", and
         // "/r/text/resource" is left. The reader adds the language's folder itself.
         const std::string dir = path.substr(0, path.rfind('/', path.rfind('/') - 1));
         const int read = _ui_trans_init(k.c_str(), dir.c_str());
         // Closed after a refused read as well, because a failed load leaves a table behind.
         _ui_trans_close();
         return read;
       }},
  };
  // Each file made once; each reader meets it through a link of its own name.
  zvt::for_each_hostile_file(own.path(), [&](const zvt::HostileFile& row, const std::string& made) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(reader.what) + ": " + row.kind);
      const std::string path = reader.place(res, row.kind);
      std::filesystem::create_symlink(made, path);
      int read = 0;
      const std::string err = uir_stderr_of([&] { read = reader.read(row.kind, path); });
      EXPECT_NE(read, 0);
      // A directory is named with its closing '/'.
      EXPECT_NE(err.find("File '" + path), std::string::npos) << err;
      EXPECT_NE(err.find(row.refusal()), std::string::npos) << err;
      // Several readers place their link under the same name, such as the kind with .res, and
      // create_symlink throws when the name exists. Only the link goes; the file it leads to
      // serves the next reader.
      plat::remove_name(path.c_str());
    }
  });
  // Pairs with the install before the readers, so that later tests do not run with it in place.
  _ui_compiled_withdraw();
}

// The search string names components, not folders, and stays the same throughout. The sum must
// therefore take in the folder each name stands for. Emptying the component again brings back the
// first value, so the sum depends on the present state and not on how often it changed.
TEST_F(SearchPaths, TheChecksumChangesWithAComponentsFolder) {
  g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
  ASSERT_EQ(1, init_with_app());
  const std::string search = _ui_search_path(1, UI_SEARCH_RESOURCE);
  const unsigned before = _ui_search_path_checksum(search);
  EXPECT_EQ(before, _ui_search_path_checksum(search));
  zel_search_component_set_path(u"UI_ZELTK_RESOURCE", uir_w(dir_.file("user")).c_str());
  const unsigned after = _ui_search_path_checksum(search);
  EXPECT_NE(before, after);
  zel_search_component_set_path(u"UI_ZELTK_RESOURCE", u"");
  EXPECT_EQ(before, _ui_search_path_checksum(search));
}


std::string rp_text(const WCHAR* text) { return text != nullptr ? uir_n(text) : std::string("<none>"); }

// Knows a single message, 0xabcd, and returns null for any other id, which gives the cases both a
// hit and a miss.
const char16_t* rp_catalogue(int id, int) { return id == 0xabcd ? u"Catalogue" : nullptr; }

class Translations : public SearchPaths {
 protected:
  void SetUp() override {
    // The base goes first because it clears the options and sets the language to 0; values set
    // before it would be lost.
    SearchPaths::SetUp();
    g_rp_options["UI_SEARCH_CURRENT_DIR"] = "F";
    g_rp_language = 3;
    ASSERT_EQ(1, init_with_app());
  }
  void TearDown() override {
    // Closing without a table is an error that prints a message, so it is done only when one
    // exists. It comes before the base's part, which puts the former upcalls back.
    if (_ui_trans_table() != nullptr) _ui_trans_close();
    SearchPaths::TearDown();
  }
  // Passes no folder, so the file is looked for along the search paths made in SetUp. Messages are
  // captured even when the caller does not want them, which keeps expected complaints out of the
  // output.
  int load(const char* name, std::string* messages = nullptr) {
    int result = 0;
    const std::string err = uir_stderr_of([&] { result = _ui_trans_init(name, nullptr); });
    if (messages != nullptr) *messages = err;
    return result;
  }
};

TEST_F(Translations, AFileIsReadIntoEntriesWithItsEscapes) {
  std::string err;
  ASSERT_EQ(0, load("dlg", &err));
  EXPECT_NE(std::string::npos, err.find("trans_extract_resid() - can not extract resid from '#no bracket key'")) << err;
  const ui_message_t* t = _ui_trans_table();
  ASSERT_EQ(1u, t->files.size());
  EXPECT_EQ(7, t->files[0].number);
  EXPECT_EQ(3, t->files[0].count);
  ASSERT_EQ(3u, t->entries.size());
  EXPECT_EQ("d.ok.Label", t->entries[0].key);
  EXPECT_EQ(1, t->entries[0].number);
  EXPECT_EQ("OK", t->entries[0].source);
  EXPECT_EQ("d.esc.Label", t->entries[1].key);
  // One backslash and the letter n, not a newline: the doubled backslash in the file was reduced
  // first and the n after it left alone.
  EXPECT_EQ("Cancel\\n", t->entries[1].source);
  EXPECT_EQ(u"Abbrechen\n\tx\\y", t->entries[1].translation);
  EXPECT_EQ("no bracket key", t->entries[2].key);

  // The key is tried with the source, then the source alone: "Orphan" under the key of "OK" still
  // finds "Waise". "Press OK" matches because it ends in the entry's source, while "Okay" only
  // begins like it and finds nothing. Blank and empty texts come back as given.
  const struct {
    const char* key;
    const char* text;
    const char* expected;
  } lookups[] = {
      {"d.ok.Label", "OK", "Gut"},
      {"d.ok.Label", "Press OK", "Gut"},    // the entry's source is the end of the text
      {"d.ok.Label", "Orphan", "Waise"},    // a changed source falls back to the source
      {"d.ok.Label", "Okay", "<none>"},
      {"elsewhere", "OK", "Gut"},
      {nullptr, "Cancel\\n", "Abbrechen\n\tx\\y"},
      {"elsewhere", "  ", "  "},
      {"elsewhere", "", ""},
  };
  for (const auto& l : lookups)
    EXPECT_EQ(l.expected, rp_text(_ui_trans_string(l.key, l.text))) << (l.key ? l.key : "-") << " " << l.text;
  // Several lookups above ended at this entry and the value is still 1, so it is a mark of use and
  // not a count.
  EXPECT_EQ(1, t->entries[0].used);
  EXPECT_EQ("d.ok.Label", trans_make_key("d.ok", 2, nullptr));
}

TEST_F(Translations, FaultyFilesKeepWhatWasReadBefore) {
  const struct {
    const char* name;
    int result;
    size_t entries;
    const char* message;
  } cases[] = {
      {"nonl", -1, 1, "Translation for 'Src' is lost!"},
      {"long", -1, 0, "too long (Max = 8191)"},
      {"short", -1, 0, "Premature end of translation file"},
      {"empty", 0, 0, "translation file 'empty' is empty"},
      {"absent", -1, 0, "Did not find resource translation file \"absent.txt\""},
  };
  // Each load starts a new table: the one entry of "nonl" is gone after "long". A failure still
  // leaves a table that can be used, with the records completed before the fault, and an empty
  // file is no failure but only draws a message.
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(c.result, load(c.name, &err)) << c.name;
    EXPECT_EQ(c.entries, _ui_trans_table()->entries.size()) << c.name;
    EXPECT_NE(std::string::npos, err.find(c.message)) << c.name << "\n" << err;
  }
  // A number that does not fit reads as 0, however many digits it has.
  ASSERT_EQ(0, load("numbers"));
  const ui_message_t* t = _ui_trans_table();
  EXPECT_EQ(0, t->files[0].number);
  ASSERT_EQ(2u, t->entries.size());
  EXPECT_EQ(0, t->entries[0].number);
  EXPECT_EQ(0, t->entries[1].number);
}

TEST_F(Translations, TheLanguageAndTheDisplayDecideWhatIsRead) {
  // With no language and no display form the load succeeds without reading entries, and lookups
  // give null. The named form makes it read the file although the language is still 0, and then
  // "OK" answers with itself and not with "Gut".
  g_rp_language = 0;
  ASSERT_EQ(0, load("dlg"));
  EXPECT_EQ(0u, _ui_trans_table()->entries.size());
  EXPECT_EQ(nullptr, _ui_trans_string("d.ok.Label", "OK"));
  g_rp_options["UI_MSGID_DISPLAY"] = "named";
  _ui_trans_msgid_reset();
  ASSERT_EQ(0, load("dlg"));
  EXPECT_EQ("OK", rp_text(_ui_trans_string("d.ok.Label", "OK")));  // the source stands for itself
  _ui_trans_msgid_reset();
  EXPECT_EQ(0, _ui_trans_close());
  std::string err = uir_stderr_of([] { EXPECT_EQ(-1, _ui_trans_close()); });
  EXPECT_NE(std::string::npos, err.find("_ui_trans_close - failed to free translation table")) << err;
}

TEST_F(Translations, MessageReferencesAreIdsOnly) {
  // Starts from the table now in force and not from an empty one, so the faked options and
  // language stay while the catalogue is added.
  ui_platform_upcalls with = ui_platform_upcalls_current();
  with._ui_msg_text = rp_catalogue;
  ui_platform_upcalls_install(with);
  ASSERT_EQ(0, load("dlg"));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\r0000abcd", "Catalogue"}, {"\r0000ABCD", "Catalogue"}, {"\r000abcd", "<none>"},
      {"\r0000abcde", "<none>"},    {"0x55d0c0ffee00", "<none>"}, {"\r0000beef", "<none>"},
  };
  // A reference is a carriage return followed by exactly eight hex digits in either case. Seven or
  // nine digits are no reference, nor is a text that looks like an address. 0000beef is well
  // formed, but the catalogue has no such message.
  for (const auto& c : cases) EXPECT_EQ(c.expected, rp_text(_ui_trans_attr_text("d.ok.Label", c.text, 455))) << c.text;
  // Labels' elements are named by the Names of the same component.
  std::vector<ui_res_attr_desc> attrs(1);
  attrs[0].id = 67;  // Names
  attrs[0].sarr = {"first", "second"};
  const std::string err = uir_stderr_of([&] {
    EXPECT_EQ("second", trans_get_array_item_name(attrs, 68, 1));
    EXPECT_EQ("5", trans_get_array_item_name(attrs, 68, 5));
  });
  EXPECT_NE(std::string::npos, err.find("Using array index instead. (Attr = Labels [68])")) << err;
  EXPECT_EQ("d.Labels.second", trans_make_key("d", 68, "second"));
  // A table of catalogue texts for given sources.
  const char* sources[] = {"Hello", nullptr, "Bye"};
  const int numbers[] = {0xabcd, 1, 2};
  int result = 0;
  const std::string specific = uir_stderr_of([&] { result = _ui_trans_create_specific(sources, numbers, 3); });
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::string::npos, specific.find("_ui_trans_create_specific: Lookup string 1 is NULL")) << specific;
  EXPECT_NE(std::string::npos, specific.find("Failed to find translation for string 'Bye'")) << specific;
  const ui_message_t* t = _ui_trans_table();
  ASSERT_EQ(1u, t->files.size());
  EXPECT_EQ("(msg file)", t->files[0].name);
  EXPECT_EQ(5, t->files[0].number);
  EXPECT_EQ(1u, t->entries.size());
  EXPECT_EQ("Catalogue", rp_text(_ui_trans_string(nullptr, "Hello")));
}

TEST_F(Translations, AResourceBringsTheFilesOfItsIncludes) {
  ui_res_context ctx;
  // The resource's own file comes first, its name taken from the path without folder and
  // extension, so "/some/where/dlg.res" gives "dlg"; the includes follow in their order. The
  // missing one makes the result -1 but keeps its place among the files, which makes three, and
  // the entries are 3 from dlg and 2 from numbers.
  ctx.includes = {"numbers", "absent"};
  int result = 0;
  uir_stderr_of([&] { result = _ui_trans_load_resource(&ctx, "/some/where/dlg.res"); });
  EXPECT_EQ(-1, result);  // the missing one
  const ui_message_t* t = _ui_trans_table();
  ASSERT_EQ(3u, t->files.size());
  EXPECT_EQ("dlg", t->files[0].name);
  EXPECT_EQ("numbers", t->files[1].name);
  EXPECT_EQ(5u, t->entries.size());
  EXPECT_EQ("T", rp_text(_ui_trans_string("k", "S")));
}


TEST_F(Translations, IdentifierTextsOfTheDisplay) {
  const struct {
    const char* form;  // UI_MSGID_DISPLAY
    const char* key;
    const char* text;
    const char* expected;
  } cases[] = {
      {"named", "d.ok.Label", "&File...", "[dlg::d.ok.Label = 'File']"},
      {"named", "d.ok.Label", "Save & Exit", "[dlg::d.ok.Label = 'Save & Exit']"},
      {"named", "d.ok.Label", "<b>Bold</b> face<i", "[dlg::d.ok.Label = 'Bold face']"},
      {"named", "d.ok.Label", "...", "[dlg::d.ok.Label = '...']"},
      {"named", "d.none", "OK", "[[unknown file]::d.none = 'OK']"},
      {"named", "d.ok.Label", "", "[empty string passed]"},
      {"numeric", "d.esc.Label", "Cancel", "[Cancel #7:2]"},
      {"numeric", "d.none", "OK", "[[unknown file]::d.none = 'OK']"},
      {"NUMERIC", "d.esc.Label", "Cancel", "[dlg::d.esc.Label = 'Cancel']"},
  };
  // The named form strips the text: an ampersand before a letter, trailing dots and tags go, even
  // a tag left open, while an ampersand before a blank stays. A text of dots alone is kept. The
  // numeric form shows file and entry number, so "#7:2" is entry 2 of the file numbered 7.
  for (const auto& c : cases) {
    g_rp_options["UI_MSGID_DISPLAY"] = c.form;
    _ui_trans_msgid_reset();
    ASSERT_EQ(0, load("dlg"));
    std::string got;
    const std::string err = uir_stderr_of([&] { got = _ui_trans_create_display_text(c.key, c.text); });
    EXPECT_EQ(c.expected, got) << c.form << " " << c.text;
    // Only the numeric form needs an entry's numbers, so only there is a missing key reported
    // before the named text is used instead.
    if (std::string(c.form) == "numeric" && std::string(c.key) == "d.none") {
      EXPECT_NE(std::string::npos, err.find("Resid not found in trans_table: d.none. Can not create numeric resource ids"))
          << err;
    }
  }
  _ui_trans_msgid_reset();
  // The help prefix goes before an existing help text, or makes one.
  ASSERT_EQ(1, db_initialize(29));
  const DBHandle key = db_add_subkey(DB_ROOT_KEY, "k", DB_STORAGE_PLAIN);
  // The first call finds no help text and makes "<n>"; the second puts its prefix in front, which
  // gives "<m><n>". The text is read before db_terminate ends the database it came from.
  EXPECT_EQ(0, _ui_trans_prefix_help(key, "n"));
  EXPECT_EQ(0, _ui_trans_prefix_help(key, "m"));
  const WCHAR* help = nullptr;
  db_retrieve_value(db_value_by_name(key, 25), &help);
  EXPECT_EQ("<m><n>", rp_text(help));
  db_terminate();
}


TEST_F(SearchPaths, TextFilesAreReadWholeAndNameArraysEmptied) {
  int size = -1;
  char* text = _ui_read_text_file(dir_.file("user/a.res").c_str(), &size);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ("(Dialog user)", std::string(text));
  // The size counts the 13 characters of "(Dialog user)" without the terminating zero that the
  // string built above relies on. The text belongs to the caller and goes back through freemem; on
  // failure the call returns null.
  EXPECT_EQ(13, size);
  freemem(text);
  const std::string err = uir_stderr_of([&] { text = _ui_read_text_file(dir_.file("none.res").c_str()); });
  EXPECT_EQ(nullptr, text);
  EXPECT_NE(std::string::npos, err.find("Could not open file '" + dir_.file("none.res") + "'")) << err;

  ASSERT_EQ(1, db_initialize(29));
  const DBHandle key = db_add_subkey(DB_ROOT_KEY, "tab", DB_STORAGE_PLAIN);
  const char* names[] = {"a", "b"};
  // Only 67 and 452 exist beforehand, each with elements, so the call has to empty existing arrays
  // as well as make missing ones.
  ASSERT_NE(DB_HANDLE_ERROR, db_add_value(key, 67, DB_TYPE_ASCII_ARRAY, names, 2));
  const int colours[] = {1, 2, 3};
  ASSERT_NE(DB_HANDLE_ERROR, db_add_value(key, 452, DB_TYPE_INT_ARRAY, colours, 3));
  // The handles start as errors, so an entry the call left alone would show up in the comparison
  // below. They come back in the order of the ids listed next, each with a count of 0 and the type
  // of its row, whether the array was emptied or newly made.
  DBHandle arrays[4] = {DB_HANDLE_ERROR, DB_HANDLE_ERROR, DB_HANDLE_ERROR, DB_HANDLE_ERROR};
  ASSERT_EQ(0, clean_arrays(key, arrays));
  const int ids[] = {67, 68, 87, 41};
  const int types[] = {DB_TYPE_ASCII_ARRAY, DB_TYPE_WCHAR_ARRAY, DB_TYPE_ASCII_ARRAY, DB_TYPE_WCHAR_ARRAY};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(db_value_by_name(key, ids[i]), arrays[i]) << ids[i];
    int count = -1, type = -1;
    db_value_info_count(arrays[i], &count);
    db_value_info_type(arrays[i], &type);
    EXPECT_EQ(0, count) << ids[i];
    EXPECT_EQ(types[i], type) << ids[i];
  }
  int count = -1;
  // The colours are not among the four returned handles, so their array is looked up by id. It was
  // there with three elements and is emptied too, but its neighbour 451 is not created.
  db_value_info_count(db_value_by_name(key, 452), &count);
  EXPECT_EQ(0, count);
  EXPECT_EQ(DB_HANDLE_ERROR, db_value_by_name(key, 451));  // not made when missing
  db_terminate();
}

}  // namespace
