// Style definition files and the style manager: real files in a scratch
// folder, images made in the image database or written as PNG files, and
// pixel probes of what the loaded styles draw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "style_files.h"
#include "style_fixture.h"
#include "testkit/capture.h"
#include "testkit/hostile_files.h"
#include "testkit/tempdir.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/show_window.h"
#include "plat/window.h"
#include "uiresources/compiled.h"
#include "uiresources/respath.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/services.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_files.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

using style_tests::options;
using style_tests::rgb_of;
using style_tests::StyleTest;
using style_tests::Surface;

// Reads a definition held in memory into data of 238 entries.
struct DefinitionRead {
  ui_style_data_t* data = nullptr;
  std::string said;
  char name[1024] = "";
  explicit DefinitionRead(const std::string& text, ui_color_scheme_t** scheme = nullptr) {
    zvt::CaptureStd capture(2);
    data = _ui_style_read_definition("mem.sdf", text.c_str(), static_cast<int>(text.size()), 0, name, scheme, nullptr,
                                     nullptr, -1);
    said = capture.text();
  }
  ~DefinitionRead() { _ui_style_free_data(data); }
  const ui_style_part_t& part(int p) const { return data->entries[p]; }
};

TEST_F(StyleTest, DefinitionLines) {
  {
    DefinitionRead r("[PushButton(Hot)]\nBGColor = 255 0 0 128\nbgcolor = white\n[PushButton]\nBGColor = 255 0 0\n");
    ASSERT_NE(r.data, nullptr);
    const DBHandle image = r.part(0).bg_image[1];
    ASSERT_NE(image, DB_HANDLE_ERROR);
    EXPECT_STREQ(_ui_krn_image_name(image), " 0x800000ff");
    EXPECT_EQ(r.part(0).bg[1], 15);
    EXPECT_EQ(r.part(0).bg[0], 0x010000FF);
    // A second style naming the colour shares the image.
    DefinitionRead again("[Frame]\nBGColor = 255 0 0 128\n");
    EXPECT_EQ(again.part(212).bg_image[0], image);
  }
  {
    DefinitionRead r("[ListItem(Hot)]\nFGColor = Red\n[ListItem(Selected)] = ListItem(Hot)\n[ListItem(Hot)]\nFGColor = Blue\n");
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.part(68).fg[6], 9);  // copied as it stood
    EXPECT_EQ(r.part(68).fg[1], 12);
  }
  {
    DefinitionRead r("[PushButton]\nFGColor = 3\n[PushButton(Hovering)]\nFGColor = 5\n");
    EXPECT_NE(r.said.find("[PushButton(Hovering)]: Unknown token at line 3"), std::string::npos) << r.said;
    EXPECT_EQ(r.part(0).fg[0], 5);  // the previous section still holds
  }
  {
    DefinitionRead r("[TabTop(Hot)]\nImage = arrow.png ; note\nBGColor = 300 0 0 128\nSizingType = NoResize\n");
    EXPECT_NE(r.said.find("Failed to load image \"arrow.png \""), std::string::npos) << r.said;
    EXPECT_NE(r.said.find("Failed to load image \" 0x80000012c\""), std::string::npos) << r.said;
    ASSERT_NE(r.data, nullptr);
    EXPECT_STREQ(_ui_krn_image_name(r.part(94).image[1]), "arrow.png ");
    EXPECT_EQ(r.part(94).sizing_type, 0);
  }
  {
    DefinitionRead r("; only a comment\n\n   ; and another\n");
    EXPECT_EQ(r.data, nullptr);
  }
  {
    DefinitionRead r("Name = Blue Sky   ; the name\n[Frame]\nBGColor = Red\n[Menu] = Frame\nContentMargins = 1, -2, 3, 4\n"
                     "Size = 5, 6\n[Layout]\nContentMargins = 1, 2\n");
    ASSERT_NE(r.data, nullptr);
    EXPECT_STREQ(r.name, "Blue Sky");
    EXPECT_EQ(r.part(159).content_margins[1], 65534);
    EXPECT_EQ(r.part(159).size[1], 6);
    EXPECT_EQ(r.part(159).bg[0], 9);  // the Frame's whole entry, copied
    EXPECT_NE(r.said.find("ContentMargins = 1, 2: Missing values at line 8"), std::string::npos) << r.said;
  }
}

TEST_F(StyleTest, DefinitionColourScheme) {
  ui_color_scheme_t* scheme = nullptr;
  DefinitionRead r("Name = Mine\nWindowBackground = 250 250 250\nMenuBackground = 250 250 250\nWindowText = Red\n"
         "SelectedText = 250 0 0\n[PushButton]\nFGColor = 1\n",
         &scheme);
  ASSERT_NE(scheme, nullptr);
  EXPECT_STREQ(scheme->name, "Mine");
  EXPECT_EQ(scheme->window[20 - 16], 128);
  EXPECT_EQ(scheme->window[24 - 16], 128);
  EXPECT_EQ(scheme->window[21 - 16], 9);
  EXPECT_EQ(scheme->window[27 - 16], 129);
  EXPECT_EQ(scheme->window[42 - 16], 12);
  EXPECT_EQ(scheme->user[0], 0x01FAFAFA);
}

// A nine-sliced background with coloured corners, a one-colour background,
// and a glyph with a text shadow, drawn by a style loaded from a file.
TEST_F(StyleTest, LoadedStyleDraws) {
  init();
  const uint32_t R = 0xFF0000FF, G = 0x00FF00FF, Bl = 0x0000FFFF, Y = 0xFFFF00FF, C = 0x808080FF;
  rgba_image("nine", 3, 3, {R, C, G, C, C, C, Bl, C, Y});
  std::vector<uint8_t> glyph = {0, 255, 0, 255};
  ui_image_desc_t d{0x17, 2, 2, 1, -1, -1, glyph.data()};
  ASSERT_EQ(_ui_image_make("dots", &d, nullptr), 0);
  zvt::TempDir dir("styles");
  dir.write("look.sdf",
            "[PushButton]\nBGImage = nine\nSizingMargins = 1, 1, 1, 1\n"
            "[Label]\n"
            "[Frame]\nBGColor = Red\n[Frame(ReadOnly)]\nBGColor = 0 0 255 255\n[Frame(Disabled)]\nImage = dots\n"
            "FGColor = Green\nTextShadowColor = Yellow\nBGColor = Cyan\n");
  zvt::CaptureStd quiet(2);
  const int index = _ui_style_load_file(dir.file("look.sdf").c_str(), 0, -1, nullptr);
  ASSERT_GE(index, 2) << quiet.text();
  Surface s(200, 30);
  const ui_rect_t rect{0, 0, 200, 30};
  ASSERT_EQ(_ui_style_draw_part(&s.gc, index, 0, 0, &rect, nullptr, nullptr), 0);
  EXPECT_EQ(s.at(0, 0), 0xFF0000u);
  EXPECT_EQ(s.at(199, 0), 0x00FF00u);
  EXPECT_EQ(s.at(0, 29), 0x0000FFu);
  EXPECT_EQ(s.at(199, 29), 0xFFFF00u);
  EXPECT_EQ(s.at(100, 15), 0x808080u);
  EXPECT_EQ(s.at(100, 0), 0x808080u);
  // Frame in state 8: state 5's background (one blue pixel, drawn as a
  // fill) and state 4's glyph in its colour over its shadow.
  Surface f(12, 12);
  const ui_rect_t frame{0, 0, 12, 12};
  ASSERT_EQ(_ui_style_draw_part(&f.gc, index, 212, 8, &frame, nullptr, nullptr), 0);
  EXPECT_EQ(f.at(0, 0), 0x0000FFu);
  EXPECT_EQ(f.at(11, 11), 0x0000FFu);
  EXPECT_EQ(f.at(5, 5), rgb_of(10));  // the glyph's left column at the centre
  EXPECT_EQ(f.at(5, 6), rgb_of(10));
  EXPECT_EQ(f.at(6, 7), rgb_of(11));  // its shadow, one right and down
  EXPECT_EQ(f.at(7, 7), 0x0000FFu);
  // Hit tests: a point on the right edge misses.
  const ui_point_t inside{10, 10}, edge{200, 10};
  EXPECT_EQ(_ui_style_hit_test(index, 0, 0, &rect, &inside), 1);
  EXPECT_EQ(_ui_style_hit_test(index, 0, 0, &rect, &edge), 0);
  // The loaded style falls back to style 0 for what it does not define.
  EXPECT_EQ(_ui_style_get_text_color(index, 68, 0), 21);
  EXPECT_EQ(_ui_style_image_names(index, nullptr), 3);
}

TEST_F(StyleTest, ManagerLoadsOnceAndUnloads) {
  init();
  zvt::TempDir dir("styles");
  dir.write("a.sdf", "[PushButton]\nBGColor = Red\n");
  const std::string path = dir.file("a.sdf");
  zvt::CaptureStd said(2);
  const int first = _ui_style_load_file(path.c_str(), 0, -1, nullptr);
  ASSERT_GE(first, 2);
  dir.write("a.sdf", "[PushButton]\nBGColor = Blue\n");
  EXPECT_EQ(_ui_style_load_file(path.c_str(), 0, -1, nullptr), first);
  EXPECT_EQ(_ui_style_get_background_color(first, 0, 0), 9);  // not read again
  EXPECT_STREQ(_ui_style_name(first), path.c_str());
  char** names = nullptr;
  const int count = _ui_style_names(&names);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(names[2], path.c_str());
  for (int i = 0; i < count; ++i) freemem(names[i]);
  freemem(names);

  // Unloading empties the record: the index falls back to style 0 and the
  // next load reads the file again.
  Surface s(10, 10);
  const ui_rect_t rect{0, 0, 10, 10};
  ASSERT_EQ(_ui_style_unload_named(path.c_str()), 0);
  EXPECT_EQ(_ui_style_get_background_color(first, 0, 0), _ui_style_get_background_color(0, 0, 0));
  EXPECT_EQ(_ui_style_draw_part(&s.gc, first, 0, 0, &rect, nullptr, nullptr), 0);
  EXPECT_EQ(_ui_style_lookup(path.c_str()), -1);
  const int again = _ui_style_load_file(path.c_str(), 0, -1, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(_ui_style_get_background_color(again, 0, 0), 12);
  EXPECT_EQ(_ui_style_unload_named("Glass"), -1);

  // A file that is not there is remembered as failed.
  const std::string missing = dir.file("none.sdf");
  EXPECT_EQ(_ui_style_load_file(missing.c_str(), 0, -1, nullptr), -1);
  EXPECT_EQ(_ui_style_load_file(missing.c_str(), 0, -1, nullptr), -1);
  const std::string text = said.text();
  EXPECT_NE(text.find("Could not open style definition file '" + missing + "'"), std::string::npos) << text;
  EXPECT_NE(text.find("Loaded visual style from " + path), std::string::npos) << text;
  EXPECT_NE(text.find("Unloaded visual style from " + path), std::string::npos) << text;
}

// A built-in image whose part the current style pictures is described and,
// under display scaling, drawn as that picture; other built-ins stay.
TEST_F(StyleTest, TheCurrentStylesPictureStandsForABuiltInImage) {
  ASSERT_EQ(_ui_image_load_builtin(), 0);
  const uint32_t R = 0xFF0000FF;
  rgba_image("subst", 5, 3, std::vector<uint32_t>(15, R));
  const auto size_of = [](const char* name) {
    ui_image_desc_t d{0x3, 0, 0, 0, -1, -1, nullptr};
    EXPECT_EQ(_ui_image_get_info(name, &d, nullptr), 0) << name;
    return std::pair{d.width, d.height};
  };
  const char* const kCheck = "UI CheckButton unsel image";
  const char* const kRadio = "UI RadioGroup unsel image";
  const auto check = size_of(kCheck), radio = size_of(kRadio);
  ASSERT_NE(check, (std::pair{5, 3}));
  zvt::TempDir dir("styles");
  dir.write("user.sdf", "Name = Subst\n[CheckButtonUnset]\nImage = subst\n");
  options()["UI_STYLE_FILE"] = dir.file("user.sdf");
  init();
  EXPECT_EQ(size_of(kCheck), (std::pair{5, 3}));
  EXPECT_EQ(size_of(kRadio), radio);
  options()["UI_SCALING"] = "200";
  _ui_scaling_forget();
  Surface s(20, 20);
  ui_image_ref_t ref = _ui_image_ref(kCheck);
  ref.gc = &s.gc;
  zvt::CaptureStd quiet(2);
  ASSERT_EQ(_ui_image_draw(&ref, 0), 0);
  EXPECT_EQ(s.at(0, 0), 0xFF0000u);
  EXPECT_EQ(s.at(9, 5), 0xFF0000u) << "the picture at twice its size";
  EXPECT_EQ(s.at(10, 6), 0xFFFFFFu);
  options().erase("UI_SCALING");
  _ui_scaling_forget();
}

TEST_F(StyleTest, PrefixesFollowStyleZero) {
  zvt::TempDir dir("styles");
  dir.write("user.sdf", "Name = Blue\n[PushButton]\nBGColor = Yellow\n");
  dir.write("buttons.sdf", "[PushButton]\nBGColor = Red\n");
  dir.write("styles/blue/buttons.sdf", "[PushButton]\nBGColor = Green\n");
  options()["UI_STYLE_FILE"] = dir.file("user.sdf");
  const std::string said = init();
  EXPECT_NE(said.find("Using Blue visual style from"), std::string::npos) << said;
  ASSERT_STREQ(_ui_style_record_name(0), "Blue");
  const std::string prefix = dir.path() + "/styles/blue/";
  const char* names[] = {"Blue", "Red"};
  const char* prefixes[] = {prefix.c_str(), nullptr};
  ASSERT_EQ(_ui_style_set_prefixes(2, names, prefixes), 0);
  // An empty name is refused and keeps the table.
  const char* bad_names[] = {"Blue", ""};
  EXPECT_EQ(_ui_style_set_prefixes(2, bad_names, prefixes), -1);
  EXPECT_EQ(_ui_style_set_prefixes(1, nullptr, prefixes), -1);
  EXPECT_EQ(_ui_style_update_prefix_index(), 0);

  zvt::CaptureStd quiet(2);
  const int aware = _ui_style_load_file("buttons.sdf", 1, -1, nullptr);
  ASSERT_GE(aware, 2) << quiet.text();
  EXPECT_EQ(_ui_style_get_background_color(aware, 0, 0), 10);
  EXPECT_EQ(_ui_style_lookup((prefix + "buttons.sdf").c_str()), aware);
  EXPECT_STREQ(_ui_style_name(aware), "buttons.sdf");
  const std::string plain = dir.file("buttons.sdf");
  const int unaware = _ui_style_load_file(plain.c_str(), 0, -1, nullptr);
  EXPECT_EQ(_ui_style_get_background_color(unaware, 0, 0), 9);
  EXPECT_EQ(_ui_style_get_background_color(0, 0, 0), 11);
}

TEST_F(StyleTest, VisualStyleOption) {
  struct Case {
    const char* value;
    const char* style;
    const char* scheme;
  } cases[] = {{"classic", "Windows Classic", "Modern"},
               {"Black", "Windows Classic (High Contrast)", "High Contrast Black"},
               {"standard", "Windows Classic", nullptr},
               {nullptr, "Windows Classic", nullptr}};
  for (const Case& c : cases) {
    _ui_style_terminate();
    options().clear();
    if (c.value != nullptr) options()["UI_VISUAL_STYLE"] = c.value;
    _ui_color_scheme_select("Standard");
    const std::string said = init();
    EXPECT_STREQ(_ui_style_record_name(0), c.style) << (c.value ? c.value : "(unset)");
    EXPECT_NE(said.find(std::string("Using ") + c.style + " visual style"), std::string::npos) << said;
    if (c.scheme != nullptr) {
      const char* current = nullptr;
      ASSERT_EQ(_ui_color_scheme_name(&current), 0);
      EXPECT_STREQ(current, c.scheme);
    }
  }
  // Without a display no graphics are asked for.
  _ui_style_terminate();
  options().clear();
  _ui_set_display_type(0);
  init(5);
  EXPECT_STREQ(_ui_style_record_name(0), "No Graphics");
}

}  // namespace

namespace {

TEST_F(StyleTest, HighContrastForcesItsScheme) {
  options()["UI_VISUAL_STYLE"] = "classic";
  plat::set_high_contrast(true);
  const std::string said = init();
  plat::set_high_contrast(false);
  EXPECT_STREQ(_ui_style_record_name(0), "Windows Classic (High Contrast)") << said;
  const char* current = nullptr;
  ASSERT_EQ(_ui_color_scheme_name(&current), 0);
  EXPECT_STREQ(current, "Standard");
}

// A style's glyph that is a built-in style image is drawn as style 0
// pictures the built-in's part, in the state drawn.
TEST_F(StyleTest, AGlyphOfABuiltInImageIsStyleZerosPictureOfItsPart) {
  ASSERT_EQ(_ui_image_load_builtin(), 0);
  rgba_image("red", 5, 3, std::vector<uint32_t>(15, 0xFF0000FF));
  rgba_image("green", 5, 3, std::vector<uint32_t>(15, 0x00FF00FF));
  zvt::TempDir dir("styles");
  dir.write("user.sdf", "[CheckButtonUnset]\nImage = red\n[CheckButtonUnset(Hot)]\nImage = green\n");
  options()["UI_STYLE_FILE"] = dir.file("user.sdf");
  init();
  zvt::CaptureStd said(2);
  const int index = _ui_style_load_file("glyph.sdf", 0, -1, "[PushButton]\nImage = UI CheckButton unsel image\n");
  ASSERT_GE(index, 2) << said.text();
  // Each state as the colours at the centre and at the picture's corners.
  const struct {
    int state;
    uint32_t colour;
  } cases[] = {{0, 0xFF0000}, {1, 0x00FF00}};
  for (const auto& c : cases) {
    Surface s(21, 21);
    const ui_rect_t rect{0, 0, 21, 21};
    ASSERT_EQ(_ui_style_draw_part(&s.gc, index, 0, c.state, &rect, nullptr, nullptr), 0) << c.state;
    const std::vector<uint32_t> seen = {s.at(10, 10), s.at(8, 9), s.at(12, 11), s.at(7, 10), s.at(10, 8)};
    EXPECT_EQ(seen, (std::vector<uint32_t>{c.colour, c.colour, c.colour, 0xFFFFFFu, 0xFFFFFFu})) << c.state;
  }
}

// Definitions in folders of a temporary directory, found along search paths.
class StyleFolders : public StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    if (HasFatalFailure()) return;
    options()["UI_SEARCH_CURRENT_DIR"] = "F";
    ASSERT_EQ(_ui_search_path_init(), 0);
  }
  void TearDown() override {
    _ui_free_resource_libraries();
    _ui_search_path_reset();
    StyleTest::TearDown();
  }
  // A search path of one folder.
  int folder_path(const char* folder) {
    const std::string path = dir_.file(folder);
    const char* folders[] = {path.c_str()};
    return _ui_create_search_path(1, folders);
  }
  zvt::TempDir dir_{"styles"};
};

// A file that failed under one search path is tried again only under a
// search path whose folders differ.
TEST_F(StyleFolders, FailedFileRetriedUnderOtherSearchPaths) {
  dir_.write("a/text/resource/keep", "");
  dir_.write("b/text/resource/x.sdf", "[PushButton]\nBGColor = Red\n");
  zvt::CaptureStd said(2);
  const int one = folder_path("a"), two = folder_path("b");
  init();
  EXPECT_EQ(_ui_style_load_file("x.sdf", 0, one, nullptr), -1);
  dir_.write("a/text/resource/x.sdf", "[PushButton]\nBGColor = Blue\n");
  EXPECT_EQ(_ui_style_load_file("x.sdf", 0, one, nullptr), -1);  // remembered, not looked for again
  const int index = _ui_style_load_file("x.sdf", 0, two, nullptr);
  ASSERT_GE(index, 2) << said.text();
  EXPECT_EQ(_ui_style_get_background_color(index, 0, 0), 9);
  EXPECT_EQ(_ui_style_lookup("x.sdf"), index);
}

// The readers of style definitions and of images refuse each row of the
// hostile table at once, saying why, and read nothing of it.
TEST_F(StyleFolders, HostileFilesAreRefused) {
  dir_.write("h/text/resource/keep", "");
  zvt::CaptureStd quiet(2);
  const int path = folder_path("h");
  init();
  const std::string res = dir_.file("h/text/resource/");
  struct Reader {
    const char* what;
    const char* ext;
    bool (*read)(const std::string& kind, const std::string& file, int path);  // true when it read
  };
  const Reader readers[] = {
      {"definition by path", ".sdf",
       [](const std::string&, const std::string& file, int) {
         char name[1024] = "";
         ui_style_data_t* data =
             _ui_style_read_definition(file.c_str(), nullptr, 0, 0, name, nullptr, nullptr, nullptr, -1);
         _ui_style_free_data(data);
         return data != nullptr;
       }},
      {"definition by full name", ".sdf",
       [](const std::string&, const std::string& file, int) {
         std::string text, located;
         return _ui_style_open_file(file.c_str(), 0, &text, &located) == 0;
       }},
      {"definition found along the path", ".sdf",
       [](const std::string& kind, const std::string&, int id) {
         std::string text, located;
         return _ui_style_open_file(kind.c_str(), id, &text, &located) == 0;
       }},
      {"image", ".gif", [](const std::string& kind, const std::string&, int id) {
         return _ui_image_load_row((kind + ".gif").c_str(), id) == 0;
       }},
  };
  // Each file made once; each reader meets it through a link of its own name.
  zvt::for_each_hostile_file(dir_.path(), [&](const zvt::HostileFile& row, const std::string& made) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(reader.what) + ": " + row.kind);
      const std::string file = res + row.kind + reader.ext;
      std::filesystem::create_symlink(made, file);
      zvt::CaptureStd said(2);
      EXPECT_FALSE(reader.read(row.kind, file, path));
      const std::string err = said.text();
      // A directory is named with its closing '/'.
      EXPECT_NE(err.find("File '" + file), std::string::npos) << err;
      EXPECT_NE(err.find(row.refusal()), std::string::npos) << err;
      std::filesystem::remove(file);
    }
  });
}

#ifdef ZV_UIS_RESOURCES
// A definition kept in a resource library of the search path is found by
// name before the path's folders are looked in.
TEST_F(StyleFolders, ADefinitionInAResourceLibraryComesBeforeTheFolders) {
  dir_.write("a/text/resource/library.sdf", "[PushButton]\nBGColor = Blue\n");
  dir_.write("a/text/resource/plain.sdf", "[PushButton]\nBGColor = Green\n");
  zvt::CaptureStd said(2);
  const int path = folder_path("a");
  ASSERT_EQ(_ui_add_resource_library(path, ZV_UIS_RESOURCES), 0);  // its library.sdf is red
  const struct {
    const char* name;
    const char* library_search;  // UI_STYLE_RESOURCE_SEARCH
    int colour;
  } cases[] = {
      {"library", nullptr, 9},
      {"library.sdf", nullptr, 9},
      {"plain", nullptr, 10},  // in no library: the folder's
      {"library", "F", 12},    // libraries not searched: the folder's
  };
  for (const auto& c : cases) {
    if (c.library_search != nullptr) options()["UI_STYLE_RESOURCE_SEARCH"] = c.library_search;
    _ui_style_terminate();
    init();
    const int index = _ui_style_load_file(c.name, 0, path, nullptr);
    EXPECT_EQ(index >= 2 ? _ui_style_get_background_color(index, 0, 0) : -1, c.colour) << c.name << said.text();
  }
  // The product's own definition (attribute 4045) is looked for under id 0.
  options().erase("UI_STYLE_RESOURCE_SEARCH");
  ASSERT_EQ(_ui_add_resource_library(0, ZV_UIS_RESOURCES), 0);
  _ui_style_terminate();
  _ui_style_set_user_file("library");
  init();
  EXPECT_EQ(_ui_style_get_background_color(0, 0, 0), 9) << said.text();
}
#endif

// The manager and the queries in each display mode: no graphics without a
// display, Windows Classic with one, and in the windowless views (mode 4,
// a Windows display type with the views' row) no transitions.
class StyleModes : public StyleTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    _ui_set_windowless(0);
    StyleTest::TearDown();
  }
};

TEST_P(StyleModes, ManagerAndQueries) {
  const int mode = GetParam();
  _ui_set_display_type(mode);
  _ui_set_windowless(mode == 4 ? 1 : 0);
  ASSERT_EQ(_ui_sysdep_index(), mode);
  const std::string said = init(5);
  const char* name = mode == 0 ? "No Graphics" : "Windows Classic";
  EXPECT_STREQ(_ui_style_record_name(0), name);
  EXPECT_NE(said.find(std::string("Using ") + name + " visual style"), std::string::npos) << said;
  zvt::CaptureStd quiet(2);
  const int index =
      _ui_style_load_file("t.sdf", 0, -1, "[PushButton(Hot)]\nTransitionDuration = 150\nBGColor = Red\n");
  ASSERT_GE(index, 2);
  EXPECT_EQ(_ui_style_transition_duration(index, 0, 0, 0, 1), mode == 4 ? 0 : 150);
  EXPECT_EQ(_ui_style_transition_duration(index, 0, 1, 0, 1), 0);
  EXPECT_EQ(_ui_style_state_change_visible(index, 0, 0, 0, 1), 1);
  EXPECT_EQ(_ui_style_get_background_color(index, 0, 1), 9);
  EXPECT_EQ(_ui_style_defines_part(index, 0, 1), 1);
  if (mode != 0) {
    // The loaded part draws on a surface in both windowed modes.
    Surface s(8, 8);
    const ui_rect_t rect{0, 0, 8, 8};
    ASSERT_EQ(_ui_style_draw_part(&s.gc, index, 0, 1, &rect, nullptr, nullptr), 0);
    EXPECT_EQ(s.at(4, 4), 0xFF0000u);
  }
  EXPECT_EQ(_ui_style_unload(index), 0);
  EXPECT_EQ(_ui_style_defines_part(index, 0, 1), 0);
  EXPECT_EQ(_ui_style_transition_duration(index, 0, 0, 0, 1), 0);
}
INSTANTIATE_TEST_SUITE_P(DisplayModes, StyleModes, ::testing::Values(0, 2, 4));


}  // namespace

namespace {

// A background with transparent pixels shapes a window: the region holds
// the opaque pixels only; an opaque background gives no region.
TEST_F(StyleTest, WindowRegionFromBackground) {
  init();
  const uint32_t O = 0x102030FF, X = 0x00000000;
  rgba_image("holed", 3, 3, {X, X, X, O, X, O, O, O, O});
  rgba_image("solid", 2, 2, {O, O, O, 0x405060FF});
  zvt::CaptureStd quiet(2);
  const int index = _ui_style_load_file("shape.sdf", 0, -1,
                                        "[PopupHelp]\nBGImage = holed\n[Menu]\nBGImage = solid\n");
  ASSERT_GE(index, 2);
  const ui_style_t* s = _ui_style_at(index);
  ASSERT_NE(s, nullptr);
  const ui_rect_t rect{0, 0, 3, 3};
  HRGN region = nullptr;
  ASSERT_EQ(s->methods.window_region(s->data, s->map, 192, 0, &rect, &region), 0);
  ASSERT_NE(region, nullptr);
  struct Probe {
    int x, y;
    bool in;
  } probes[] = {{0, 0, false}, {1, 0, false}, {0, 1, true}, {1, 1, false}, {2, 1, true}, {1, 2, true}};
  for (const Probe& p : probes) EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.in) << p.x << "," << p.y;
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box.top, 1);  // the transparent first row adds nothing
  DeleteObject(region);
  region = reinterpret_cast<HRGN>(1);
  ASSERT_EQ(s->methods.window_region(s->data, s->map, 159, 0, &rect, &region), 0);
  EXPECT_EQ(region, nullptr);
}

// A plain top-level window to be shaped.
HWND shape_test_window(DWORD style, int x, int y, int width, int height) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ShapeTestWindow";
    return RegisterClassW(&wc);
  }();
  return atom != 0 ? CreateWindowExW(0, u"ShapeTestWindow", u"", style, x, y, width, height, nullptr, nullptr,
                                     nullptr, nullptr)
                   : nullptr;
}

// A captioned window's default shape is its rectangle; maximised, the frame
// that hangs over its monitor's work area is cut off.
TEST_F(StyleTest, AMaximisedWindowsDefaultShapeStaysOnItsMonitor) {
  init();
  // Side by side; the second monitor's work area stops 40 pixels short.
  plat::set_monitors({{{0, 0, 800, 600}, {0, 0, 800, 600}}, {{800, 0, 1600, 600}, {800, 0, 1600, 560}}});
  const struct {
    int x, show;
    RECT want;  // the region's box on the screen; empty: the window's rectangle
  } cases[] = {
      {100, SW_SHOWNORMAL, {}},
      {100, SW_SHOWMAXIMIZED, {0, 0, 800, 600}},
      {900, SW_SHOWMAXIMIZED, {800, 0, 1600, 560}},
  };
  for (const auto& c : cases) {
    HWND w = shape_test_window(WS_OVERLAPPEDWINDOW, c.x, 50, 300, 200);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, c.show);
    RECT at{};
    GetWindowRect(w, &at);
    const ui_rect_t size{0, 0, at.right - at.left, at.bottom - at.top};
    EXPECT_EQ(_ui_style_window_shape(w, -1, -1, -1, &size), 0);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetWindowRgn(w, region), SIMPLEREGION) << c.x << " " << c.show;
    RECT box{};
    GetRgnBox(region, &box);
    DeleteObject(region);
    box = {box.left + at.left, box.top + at.top, box.right + at.left, box.bottom + at.top};
    const RECT want = c.want.right > 0 ? c.want : at;
    EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}),
              std::vector<LONG>({want.left, want.top, want.right, want.bottom}))
        << c.x << " " << c.show << ": window " << at.left << "," << at.top << "," << at.right << "," << at.bottom;
    DestroyWindow(w);
  }
  plat::set_monitors({});
}

// A top-level window is shaped through the styles' row with its whole
// rectangle at origin 0, 0, as the dialogs and popups ask: a frame whose
// border corners are transparent cuts the window's corners at any size,
// and its middle is kept, so that only the border shapes it.
TEST_F(StyleTest, AFramesBorderShapesAWindowOfAnySize) {
  init();
  // 6 x 6 at depth 24 (a 32-bit image would make the window layered
  // instead): transparent corners and a transparent 2 x 2 middle.
  constexpr uint32_t O = 0x10203000, X = 0x00000003;  // the low byte is the flag byte
  const uint32_t rows[36] = {X, O, O, O, O, X,  //
                             O, O, O, O, O, O,  //
                             O, O, X, X, O, O,  //
                             O, O, X, X, O, O,  //
                             O, O, O, O, O, O,  //
                             X, O, O, O, O, X};
  std::vector<uint8_t> bytes;
  for (uint32_t p : rows) {
    for (int sh = 24; sh >= 0; sh -= 8) bytes.push_back(static_cast<uint8_t>(p >> sh));
  }
  ui_image_desc_t desc{0x17, 6, 6, 24, -1, -1, bytes.data()};
  ASSERT_EQ(_ui_image_make("cornered", &desc, nullptr), 0);
  zvt::CaptureStd quiet(2);
  const int index = _ui_style_load_file("frame.sdf", 0, -1,
                                        "[Frame]\nBGImage = cornered\nSizingMargins = 2, 2, 2, 2\n"
                                        "ContentMargins = 2, 2, 2, 2\n");
  ASSERT_GE(index, 2);
  ASSERT_EQ(ui_styles_upcalls_current()._ui_style_part_by_name("Frame"), 212);
  for (const auto& [width, height] : {std::pair{300, 200}, std::pair{120, 90}}) {
    HWND w = shape_test_window(WS_POPUP, 10, 10, width, height);
    ASSERT_NE(w, nullptr);
    const int whole[4] = {0, 0, width, height};
    EXPECT_EQ(ui_styles_upcalls_current()._ui_style_window_shape(w, index, 212, 0, whole), 0);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(w, region), COMPLEXREGION) << width;
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(std::vector<LONG>({box.left, box.top, box.right, box.bottom}), std::vector<LONG>({0, 0, width, height}));
    const struct {
      int x, y;
      bool in;
    } probes[] = {{0, 0, false},         {width - 1, 0, false}, {0, height - 1, false}, {width - 1, height - 1, false},
                  {1, 0, true},          {0, 1, true},          {width / 2, height / 2, true},
                  {width - 2, height - 1, true}};
    for (const auto& p : probes) EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.in) << width << ": " << p.x << "," << p.y;
    DeleteObject(region);
    DestroyWindow(w);
  }
}

}  // namespace
