// Making style data and records, the built-in default style data with its
// pictures, and the scheme builders that fill style 0.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "style_internal.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

// Pictures of the built-in default images: one letter a pixel, rows top to
// bottom (depth 8: colour-table indexes by letter; depth 1: X black).
struct picture {
  // pixels holds width times height letters without separators, and pixel (x, y) is letter y *
  // width + x. Nothing checks the length, so a changed size needs a matching string.
  int number, width, height;
  const char* pixels;
};
// Numbers 2 and 14 to 16 have no entry because make_default_images computes them. After the gap at
// 2, an entry's index is one less than its number: picture 13 is kPictures[12], which the
// mirroring code relies on.
constexpr picture kPictures[] = {
    {0, 8, 8,
     "...........DW.....D..W....D..W...D....W..D....W.D......WWWWWWWWW"},
    {1, 8, 8,
     "DDDDDDDWD......W.D....W..D....W...D..W....D..W.....DW..........."},
    {3, 11, 11,
     "TTTTTTTTTTTTSSSSSSSSSTTSSSSTSSSSTTSSSSTSSSSTTSSSSTSSSSTTSTTTTTTTSTTSSSSTSSSSTTSSSSTSSSSTTSSSSTSSSST"
     "TSSSSSSSSSTTTTTTTTTTTT"},
    {4, 11, 11,
     "TTTTTTTTTTTTSSSSSSSSSTTSSSSSSSSSTTSSSSSSSSSTTSSSSSSSSSTTSTTTTTTTSTTSSSSSSSSSTTSSSSSSSSSTTSSSSSSSSST"
     "TSSSSSSSSSTTTTTTTTTTTT"},
    {5, 1, 2,
     "DW"},
    {6, 2, 1,
     "DW"},
    {7, 3, 3,
     "DDDDMDDDD"},
    {8, 1, 2,
     "BM"},
    {9, 3, 3,
     "DDDDBDDDD"},
    {10, 1, 5,
     "WL.DK"},
    {11, 5, 1,
     "WL.DK"},
    {12, 3, 3,
     "PPPPHPPPP"},
    {13, 40, 30,
     "................P.......................................PP......................"
     "................PPP.....................................PHPP...................."
     "................PHHPP...................................PHHHPP.................."
     "................PHHHHPP.................................PHHHHHPP................"
     "................PHHHHHHPP...............................PHHHHHHHPP.............."
     "................PHHHHHHHHPP.............................PHHHHHHHHHPP............"
     "................PHHHHHHHHHHPP...........................PHHHHHHHHHHHPP.........."
     "................PHHHHHHHHHHHHPP.........................PHHHHHHHHHHHHHPP........"
     "................PHHHHHHHHHHHHHHPP............PPPPPPPPPPPPHHHHHHHHHHHHHHHPPP....."
     "...PPPHHHHHHHHHHHHHHHHHHHHHHHHHHHHPPP.....PPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPP.."
     ".PPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPP..PHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHP."
     "PPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPPPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHP"
     "PPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPP.PHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHP."
     ".PPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPP...PPHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHPP.."
     "...PPPHHHHHHHHHHHHHHHHHHHHHHHHHHHHPPP........PPPPPPPPPPPPPPPPPPPPPPPPPPPPPP....."},
    {17, 11, 9,
     "....................................................................XXXXXX.....XXXXXX.............."},
    {18, 6, 7,
     ".......WWWWK.WLLDK.WLBDK.WDDDK.KKKKK......"},
    {19, 6, 7,
     ".......KKKKW.KDDLW.KDBLW.KLLLW.WWWWW......"},
    {20, 10, 9,
     "XXXXXXXXX.XXXXXXXXX.X.......X.X.......X.X.......X.X.......X.X.......X.X.......X.XXXXXXXXX."},
    {21, 6, 7,
     "......WWWWK.WLLDK.WLBDK.WDDDK.KKKKK......."},
    {22, 6, 7,
     "......KKKKW.KDDLW.KDBLW.KLLLW.WWWWW......."},
    {23, 11, 9,
     "...XXXXXX.....XXXXXX.....X....X...XXXXXX.X...XXXXXX.X...X....XXX...X....X.....X....X.....XXXXXX...."},
    {24, 10, 9,
     "...........XX....XX...XX..XX.....XXXX.......XX.......XXXX.....XX..XX...XX....XX..........."},
    {25, 7, 7,
     "........WWWWK..WLLDK..WLBDK..WDDDK..KKKKK........"},
    {26, 7, 7,
     "........KKKKW..KDDLW..KDBLW..KLLLW..WWWWW........"},
    {27, 10, 9,
     "...XXXX.....XX..XX....XX..XX.......XX.......XX........XX..................XX........XX...."},
    {28, 9, 9,
     "LLLLLLLLKLWWWWWWDKLWAAAAADKLWABBBADKLWAB.BADKLWABBBADKLWAAAAADKLDDDDDDDKKKKKKKKKK"},
    {29, 9, 9,
     "LLLLLLLLKLWWWWWWDKLWIIIIIDKLWIBBBIDKLWIB.BIDKLWIBBBIDKLWIIIIIDKLDDDDDDDKKKKKKKKKK"},
};

// The same values appear as constants further down for the classic pictures, so a change must be
// made in both places. Letters without a case, such as the dot, become 255, the transparent value.
int color_of_letter(char c) {
  switch (c) {
    case 'W': return 16;
    case 'L': return 17;
    case 'D': return 18;
    case 'K': return 19;
    case 'B': return 20;
    case 'T': return 21;
    case 'S': return 22;
    case 'M': return 24;
    case 'H': return 28;
    case 'P': return 29;
    case 'A': return 32;
    case 'I': return 35;
    case 'X': return 0;
    default: return 255;
  }
}

constexpr int kDefaultImages = 30;
// Keeps the pixels next to the handle, since make_image passes on a pointer into this vector.
struct built_image {
  DBHandle key = DB_HANDLE_ERROR;
  std::vector<uint8_t> pixels;
};

// Depth-1 glyphs of the default pictures.
bool glyph(int n) { return n == 17 || n == 20 || n == 23 || n == 24 || n == 27; }

// The vector's own storage is passed on, so it must not be resized afterwards. If the name cannot
// be added, the error handle is returned and ends up in the style entries like a normal one.
DBHandle make_image(const char* name, int width, int height, int depth, std::vector<uint8_t>* pixels) {
  const DBHandle key = _ui_krn_image_add(name, 1);
  if (key == DB_HANDLE_ERROR) return key;
  _ui_krn_image_set_info(key, width, height, depth, -1, pixels->data());
  return key;
}

struct default_state {
  ui_style_data_t* data = nullptr;
  built_image images[kDefaultImages];
};
default_state& defaults() {
  static default_state s;
  return s;
}

// Fills s.images at the index that equals each picture's number, so that fill_default_data can
// refer to pictures by number. It has to run first, because the style entries copy the handles.
void make_default_images(default_state& s) {
  char name[64];
  for (const picture& p : kPictures) {
    built_image& b = s.images[p.number];
    b.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<uint8_t>(color_of_letter(p.pixels[i]));
    std::snprintf(name, sizeof name, "UI Style Manager Default Image %d", p.number);
    b.key = make_image(name, p.width, p.height, glyph(p.number) ? 1 : 8, &b.pixels);
  }
  // The balloons 14-16 mirror 13.
  const picture& up_left = kPictures[12];
  for (int n = 14; n <= 16; ++n) {
    built_image& b = s.images[n];
    const int w = up_left.width, h = up_left.height;
    b.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // 14 is flipped left to right, 15 top to bottom and 16 both ways. For 14, target column 0
        // therefore reads source column 39.
        const int sx = n == 14 || n == 16 ? w - 1 - x : x, sy = n == 15 || n == 16 ? h - 1 - y : y;
        b.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(color_of_letter(up_left.pixels[sy * w + sx]));
      }
    }
    std::snprintf(name, sizeof name, "UI Style Manager Default Image %d", n);
    b.key = make_image(name, w, h, 8, &b.pixels);
  }
  // Image 2: the group-header band, a gradient on its first row.
  built_image& band = s.images[2];
  // Unlike the other pictures, the band has four bytes for each pixel and holds real colours, not
  // colour indexes. It is mixed from the colours in force at the first call and stays that way
  // until the default data is dropped.
  const int w = 300, h = 13;
  band.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  // The pixels start with a first byte of 255 and zeros behind it; the loop below then overwrites
  // the first row only, and that row alone gets a fourth byte of 1.
  for (size_t i = 0; i < band.pixels.size(); i += 4) band.pixels[i] = 255;
  const COLORREF c1 = _ui_color_to_rgb(43), c2 = _ui_color_to_rgb(22);
  for (int i = 0; i < w; ++i) {
    // The weight runs from 0 at the left to exactly 65535 at the right, so both ends hit their
    // colours. At column 150 it is 32876, and mixing 0 with 255 gives 127 there.
    const int64_t weight = static_cast<int64_t>(i) * 65535 / std::max(w - 1, 1);
    const auto mix = [&](int a, int b) { return static_cast<uint8_t>((a * (65535 - weight) + b * weight) / 65535); };
    uint8_t* px = &band.pixels[static_cast<size_t>(i) * 4];
    px[0] = mix(GetRValue(c1), GetRValue(c2));
    px[1] = mix(GetGValue(c1), GetGValue(c2));
    px[2] = mix(GetBValue(c1), GetBValue(c2));
    px[3] = 1;
  }
  band.key = make_image("UI Style Manager Default Image 2", w, h, 24, &band.pixels);
}

// Writes the listed states only; the others keep what _ui_style_new_data put there.
void set_states(int32_t* cells, std::initializer_list<std::pair<int, int>> values) {
  for (auto [state, value] : values) cells[state] = value;
}
void set4(int32_t* cells, int a, int b, int c, int d) { cells[0] = a, cells[1] = b, cells[2] = c, cells[3] = d; }

// Entries are addressed by part number, and within one by state number. Pictures come in by
// handle, so img must be filled already. Sizes, colours and margins are set for the parts that
// need them, and parts not named here stay as they were created.
void fill_default_data(ui_style_data_t* data, const built_image* img) {
  auto& e = data->entries;
  constexpr int kGrey = 23, kMenuText = 25, kSelBg = 26, kSelText = 27, kWinText = 21, kSunken = 22, kWinBg = 20,
                kMenuBg = 24, kPopText = 29, kPopBg = 28;
  // System sizes.
  int bar = 0, check_w = 0, check_h = 0;
  _ui_get_menu_metrics(&bar, &check_w, &check_h);
  int scroll = _ui_get_scrollbar_width();
  // The four system sizes are converted together, so the parts below do not mix scaled and
  // unscaled values among them.
  if (_ui_get_user_scaling() <= 256) {
    bar = _ui_unscale(bar), check_w = _ui_unscale(check_w), check_h = _ui_unscale(check_h);
    scroll = _ui_unscale(scroll);
  }
  for (int p : {30, 32, 33, 34, 35, 36}) e[p].size[0] = check_w, e[p].size[1] = check_h;
  for (int p : {163, 164}) e[p].size[1] = bar;
  for (int p : {45, 47, 49, 50, 52, 54}) e[p].size[0] = e[p].size[1] = scroll;
  for (int p : {46, 48, 56, 57, 60, 61}) e[p].size[0] = scroll;
  for (int p : {51, 53}) e[p].size[1] = scroll;

  set_states(e[30].fg, {{0, kMenuText}, {1, kSelText}, {2, kSelText}, {4, kGrey}, {6, kGrey}});
  set_states(e[30].bg, {{0, 255}, {1, kSelBg}, {2, kSelBg}, {6, kSelBg}});
  set4(e[30].content_margins, 1, 1, 1, 1);
  e[39].image[0] = img[0].key;
  e[41].image[0] = img[1].key;
  // These parts share one look: 255 is not used as a background, and states 5 and 6 both take the
  // selection colours.
  for (int p : {68, 83, 172}) {
    set_states(e[p].fg, {{0, kWinText}, {4, kGrey}, {5, kSelText}, {6, kSelText}});
    set_states(e[p].bg, {{0, kSunken}, {2, kWinBg}, {5, kSelBg}, {6, kSelBg}});
    set4(e[p].content_margins, 3, 1, 3, 1);
  }
  for (int p : {70, 74}) {
    set_states(e[p].fg, {{0, kWinText}, {4, kGrey}});
    e[p].image[0] = img[2].key;
    set4(e[p].content_margins, 14, 5, 3, 16);
    e[p].image_position = 7;
    // Each of the two parts gets an array of its own, so the entries do not share one pointer.
    e[p].font = new char[5]{'b', 'o', 'l', 'd', '\0'};
  }
  e[72].image[0] = img[3].key;
  e[76].image[0] = img[4].key;
  set_states(e[90].fg, {{0, kWinText}, {4, kGrey}, {6, kSelText}});
  set_states(e[90].bg, {{0, kSunken}, {4, kWinBg}, {5, kWinBg}, {6, kSelBg}});
  set4(e[90].content_margins, 2, 2, 2, 2);
  for (int p : {94, 101, 108, 115}) set4(e[p].content_margins, 2, 2, 2, 2);
  for (int p = 95; p <= 98; ++p) set4(e[p].content_margins, 6, 3, 6, 2);
  for (int p = 102; p <= 105; ++p) set4(e[p].content_margins, 6, 2, 6, 3);
  for (int p = 109; p <= 112; ++p) set4(e[p].content_margins, 6, 3, 4, 3);
  for (int p = 116; p <= 119; ++p) set4(e[p].content_margins, 4, 3, 6, 3);
  // The picture is one pixel wide and two high, a dark row above a light one, so the part's height
  // is fixed at 2. The next line does the same sideways with picture 6.
  for (int p : {157, 162, 177}) e[p].bg_image[0] = img[5].key, e[p].size[1] = 2;
  for (int p : {158, 181}) e[p].bg_image[0] = img[6].key, e[p].size[0] = 2;
  e[159].bg[0] = kMenuBg;
  e[159].bg_image[0] = img[7].key;
  set4(e[159].sizing_margins, 1, 1, 1, 1);
  set4(e[159].content_margins, 3, 3, 3, 3);
  e[160].bg[0] = kMenuBg;
  e[163].bg[0] = kWinBg;
  e[163].bg_image[0] = img[8].key;
  set4(e[163].sizing_margins, 0, 0, 0, 1);
  set4(e[163].content_margins, -1, -1, -1, 1);
  set_states(e[164].fg, {{0, kMenuText}, {1, kSelText}, {2, kSelText}, {3, kSelText}, {4, kGrey}, {6, kGrey}});
  set_states(e[164].bg, {{0, 255}, {1, kSelBg}, {2, kSelBg}, {3, kSelBg}, {6, kSelBg}});
  set4(e[164].content_margins, 6, 4, 6, 4);
  for (int p : {178, 182}) {
    e[p].bg_image[0] = img[9].key;
    set4(e[p].sizing_margins, 1, 1, 1, 1);
    set4(e[p].content_margins, 3, 3, 3, 3);
  }
  e[183].bg_image[0] = img[10].key, e[183].size[1] = 6;
  // Picture 10 has five rows. Two are kept at the top and two at the bottom, which leaves the
  // middle one to fill the part's height of 6.
  set4(e[183].sizing_margins, 0, 2, 0, 2);
  e[184].bg[0] = 255, e[184].size[1] = 4;
  e[185].bg_image[0] = img[11].key, e[185].size[0] = 6;
  set4(e[185].sizing_margins, 2, 0, 2, 0);
  e[186].bg[0] = 255, e[186].size[0] = 4;
  // Parts 192 to 196 differ just in picture and margins, so the colours are set together. Pictures
  // 12 to 16 follow in the same order.
  for (int p = 192; p <= 196; ++p) e[p].fg[0] = kPopText, e[p].bg[0] = kPopBg;
  e[192].bg_image[0] = img[12].key;
  set4(e[192].sizing_margins, 1, 1, 1, 1);
  set4(e[192].content_margins, 1, 1, 1, 1);
  e[193].bg_image[0] = img[13].key;
  // Margins run left, top, right, bottom. Of the 40 by 30 pixels they fix 39 columns and 29 rows,
  // so one column and one row stretch while the balloon's tip keeps its shape. The three mirrored
  // balloons swap 33 with 6 or 23 with 6 to match.
  set4(e[193].sizing_margins, 33, 23, 6, 6);
  set4(e[193].content_margins, 8, 25, 8, 8);
  e[194].bg_image[0] = img[14].key;
  set4(e[194].sizing_margins, 6, 23, 33, 6);
  set4(e[194].content_margins, 8, 25, 8, 8);
  e[195].bg_image[0] = img[15].key;
  set4(e[195].sizing_margins, 33, 6, 6, 23);
  set4(e[195].content_margins, 8, 8, 8, 25);
  e[196].bg_image[0] = img[16].key;
  set4(e[196].sizing_margins, 6, 6, 33, 23);
  set4(e[196].content_margins, 8, 8, 8, 25);
  e[198].fg[0] = 31, e[198].bg[0] = 255;
  e[214].fg[0] = 34, e[214].bg[0] = 255;
  // Caption buttons of the active and the inactive title bar.
  struct caption {
    // glyph, face and pressed are picture numbers, not handles; the loop below looks them up in
    // img.
    int part, glyph, face, pressed, width, margins[4];
  };
  constexpr caption kCaptions[] = {{200, 17, 18, 19, 17, {3, 3, 2, 3}}, {201, 20, 21, 22, 17, {2, 3, 3, 3}},
                                   {202, 23, 21, 22, 17, {2, 3, 3, 3}}, {203, 24, 25, 26, 18, {3, 3, 3, 3}},
                                   {204, 27, 25, 26, 18, {3, 3, 3, 3}}};
  for (const caption& c : kCaptions) {
    // The second title bar uses the same parts 16 numbers higher, so 200 goes with 216 and 204
    // with 220.
    for (int p : {c.part, c.part + 16}) {
      e[p].fg[4] = 18;
      e[p].shadow[4] = 16;
      e[p].image[0] = img[c.glyph].key;
      e[p].bg_image[0] = img[c.face].key;
      e[p].bg_image[2] = img[c.pressed].key;
      // In state 2 the glyph moves by one pixel both ways, together with the pressed face set just
      // above.
      e[p].offset[2][0] = e[p].offset[2][1] = 1;
      e[p].size[0] = c.width, e[p].size[1] = 16;
      set4(e[p].sizing_margins, c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
    }
  }
  // The pictures are 9 by 9, so margins of 4 leave a single pixel in the middle to stretch.
  for (auto [p, n] : {std::pair{212, 28}, {228, 29}}) {
    e[p].bg_image[0] = img[n].key;
    set4(e[p].sizing_margins, 4, 4, 4, 4);
    set4(e[p].content_margins, 4, 4, 4, 4);
  }
}

}  // namespace

// Built on the first call and then shared, so callers all get the same object and a change to it
// shows everywhere. uis_built_in_data recognises it by its address.
ui_style_data_t* _ui_style_default_data() {
  default_state& s = defaults();
  if (s.data != nullptr) return s.data;
  make_default_images(s);
  s.data = _ui_style_new_data();
  fill_default_data(s.data, s.images);
  return s.data;
}

// Forgets the default data (its images go with the image database).
void uis_drop_default_data() {
  default_state& s = defaults();
  _ui_style_free_data(s.data);
  s.data = nullptr;
  // Dropping the handles and pixels too makes the next call of _ui_style_default_data build the
  // pictures anew.
  for (built_image& b : s.images) b = built_image{};
}

// Works in two passes. The first collects, for each background picture, the smallest and largest
// sizing margins of the parts that use it. The second cuts a uniform middle down to a single
// column or row, so that the picture takes less memory but looks the same when stretched.
void _ui_style_shrink_images(ui_style_data_t* data) {
  if (data == nullptr) return;
  // lo and hi hold left, top, right, bottom. The two extremes are needed because one picture may
  // serve several parts with different margins.
  struct range {
    DBHandle image;
    int lo[4], hi[4];
  };
  std::vector<range> ranges;
  for (const ui_style_part_t& e : data->entries) {
    for (DBHandle image : e.bg_image) {
      if (image == DB_HANDLE_ERROR) continue;
      // The vector stays sorted by handle, which lets the binary search find a picture again. One
      // part may name the same picture in several states; merging its margins twice changes
      // nothing.
      auto it = std::lower_bound(ranges.begin(), ranges.end(), image,
                                 [](const range& r, DBHandle k) { return r.image < k; });
      if (it == ranges.end() || it->image != image) {
        range r{image, {}, {}};
        std::copy(e.sizing_margins, e.sizing_margins + 4, r.lo);
        std::copy(e.sizing_margins, e.sizing_margins + 4, r.hi);
        ranges.insert(it, r);
      } else {
        for (int i = 0; i < 4; ++i) {
          it->lo[i] = std::min(it->lo[i], e.sizing_margins[i]);
          it->hi[i] = std::max(it->hi[i], e.sizing_margins[i]);
        }
      }
    }
  }
  for (const range& r : ranges) {
    // A picture marked static keeps its pixels, because the replacement below ends by passing the
    // old block to freemem.
    if ((_ui_krn_image_flags(r.image) & UI_IMAGE_STATIC) != 0) continue;
    uis_pixels px;
    if (uis_image_pixels(r.image, &px) != 0 || px.pixels == nullptr) continue;
    const int unit = _ui_image_pixel_size(px.depth);
    int w = px.width, h = px.height;
    // Works on a copy, so the picture itself stays untouched until the smaller one is complete.
    std::vector<uint8_t> p(px.pixels, px.pixels + static_cast<size_t>(w) * h * unit);
    bool changed = false;
    // Negative margins count as 0. The smallest margins describe the widest middle that a part
    // stretches, the largest ones the edges that must survive for every part.
    const int l0 = std::max(r.lo[0], 0), r0 = std::max(r.lo[2], 0), l1 = std::max(r.hi[0], 0), r1 = std::max(r.hi[2], 0);
    // Example: a picture 100 wide, used with left and right margins 3, 3 and 5, 4. l0 and r0 are
    // 3, l1 is 5 and r1 is 4, so ten columns are enough and the picture can shrink if its middle
    // is uniform.
    if (l1 + r1 + 1 < w && l0 < w) {
      bool uniform = true;
      for (int y = 0; y < h && uniform; ++y) {
        const uint8_t* row = &p[static_cast<size_t>(y) * w * unit];
        // In the example, columns 4 to 96 must equal column 3 in each row. Testing with the
        // smaller margins also covers the part whose middle is wider.
        for (int x = l0 + 1; x <= w - r0 - 1 && uniform; ++x) uniform = std::memcmp(row + x * unit, row + l0 * unit, unit) == 0;
      }
      if (uniform) {
        const int nw = l1 + r1 + 1;
        std::vector<uint8_t> q(static_cast<size_t>(nw) * h * unit);
        for (int y = 0; y < h; ++y) {
          const uint8_t* row = &p[static_cast<size_t>(y) * w * unit];
          std::memcpy(&q[static_cast<size_t>(y) * nw * unit], row, static_cast<size_t>(l1 + 1) * unit);
          // Keeps the first l1 + 1 columns, the last of them being the remaining middle, and then
          // the last r1. In the example these are columns 0 to 5 and 96 to 99.
          std::memcpy(&q[(static_cast<size_t>(y) * nw + l1 + 1) * unit], row + static_cast<size_t>(w - r1) * unit,
                      static_cast<size_t>(r1) * unit);
        }
        p.swap(q);
        w = nw;
        changed = true;
      }
    }
    // Same test for the rows. It uses w and p as the step above left them, so stride fits a
    // picture that has just become narrower.
    const int t0 = std::max(r.lo[1], 0), b0 = std::max(r.lo[3], 0), t1 = std::max(r.hi[1], 0), b1 = std::max(r.hi[3], 0);
    if (t1 + b1 + 1 < h && t0 < h) {
      const size_t stride = static_cast<size_t>(w) * unit;
      bool uniform = true;
      for (int y = t0 + 1; y <= h - b0 - 1 && uniform; ++y) uniform = std::memcmp(&p[y * stride], &p[t0 * stride], stride) == 0;
      if (uniform) {
        const int nh = t1 + b1 + 1;
        std::vector<uint8_t> q(static_cast<size_t>(nh) * stride);
        std::memcpy(q.data(), p.data(), static_cast<size_t>(t1 + 1) * stride);
        std::memcpy(&q[(t1 + 1) * stride], &p[static_cast<size_t>(h - b1) * stride], static_cast<size_t>(b1) * stride);
        p.swap(q);
        h = nh;
        changed = true;
      }
    }
    if (!changed) continue;
    auto* block = static_cast<uint8_t*>(getmem_null(p.size()));
    // Without memory for the smaller block the picture simply stays at its old size.
    if (block == nullptr) continue;
    std::memcpy(block, p.data(), p.size());
    void* old = nullptr;
    int hot = -1;
    // Hot spot and old block have to be read before the new values are stored, or the old block
    // could not be freed and the hot spot would be lost.
    _ui_krn_image_get_info(r.image, nullptr, nullptr, nullptr, &hot, &old);
    _ui_image_unload(r.image);
    _ui_krn_image_set_info(r.image, w, h, px.depth, hot, block);
    // Freed last, when the picture already points at the new block.
    freemem(old);
  }
}

// ---- Windows Classic ------------------------------------------------------------------

namespace {

// Values match color_of_letter, so a picture drawn in code and one given as letters use the same
// colour indexes.
constexpr uint8_t W = 16, L = 17, D = 18, K = 19, B = 20, T = 21, S = 22, M = 24, H = 28, P = 29, N = 255;

// A picture under construction: colour indexes, 255 transparent.
struct canvas {
  // Pixels lie row by row, one byte each. The drawing methods return the canvas itself, so calls
  // can be chained and later ones paint over earlier ones; crop, transposed, mirrored and
  // recolored return a new one.
  int w = 0, h = 0;
  std::vector<uint8_t> p;
  canvas() = default;
  canvas(int width, int height, uint8_t fill = N) : w(width), h(height), p(static_cast<size_t>(width) * height, fill) {}
  void set(int x, int y, uint8_t c) {
    // Points outside are ignored, so shapes may run over the edge. at() makes no such test and
    // needs coordinates inside the picture.
    if (x >= 0 && y >= 0 && x < w && y < h) p[static_cast<size_t>(y) * w + x] = c;
  }
  uint8_t at(int x, int y) const { return p[static_cast<size_t>(y) * w + x]; }
  // A ring inset pixels in: top and left in tl, bottom and right in br.
  canvas& ring(int inset, uint8_t tl, uint8_t br) {
    for (int x = inset; x < w - inset; ++x) set(x, inset, tl), set(x, h - 1 - inset, br);
    // The loops leave the lower left corner in tl, so the two lines below give both shared corners
    // to br. raised(5, 5) thus has a first row of four W and one K, and a last row of five K.
    for (int y = inset; y < h - inset; ++y) set(inset, y, tl), set(w - 1 - inset, y, br);
    set(w - 1 - inset, inset, br);
    set(inset, h - 1 - inset, br);
    return *this;
  }
  canvas& inside(int inset, uint8_t c) {
    for (int y = inset; y < h - inset; ++y) {
      for (int x = inset; x < w - inset; ++x) set(x, y, c);
    }
    return *this;
  }
  canvas& checker(int inset, uint8_t a, uint8_t b) {
    for (int y = inset; y < h - inset; ++y) {
      // The parity counts from the corner of the whole picture, not from the inset, so the pattern
      // does not depend on how wide the border is.
      for (int x = inset; x < w - inset; ++x) set(x, y, ((x + y) & 1) != 0 ? a : b);
    }
    return *this;
  }
  // Letters: 'X' the colour c, '.' left alone.
  canvas& draw(int x0, int y0, std::initializer_list<const char*> rows, uint8_t c) {
    int y = y0;
    for (const char* r : rows) {
      for (int x = 0; r[x] != '\0'; ++x) {
        // Each row is read to its own end, so rows may be shorter than the canvas and a single "X"
        // paints one pixel.
        if (r[x] == 'X') set(x0 + x, y, c);
      }
      ++y;
    }
    return *this;
  }
  // The rectangle must lie within the source, since at() does not check.
  canvas crop(int x0, int y0, int width, int height) const {
    canvas c(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) c.set(x, y, at(x0 + x, y0 + y));
    }
    return c;
  }
  canvas transposed() const {
    canvas c(h, w);
    for (int y = 0; y < h; ++y) {
      // Swaps rows and columns, so what pointed up then points left. thumb and the tab pictures
      // use this to derive the sideways forms from the upright one.
      for (int x = 0; x < w; ++x) c.set(y, x, at(x, y));
    }
    return c;
  }
  canvas mirrored(bool horizontal) const {
    canvas c(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) c.set(x, y, horizontal ? at(w - 1 - x, y) : at(x, h - 1 - y));
    }
    return c;
  }
  canvas recolored(uint8_t from, uint8_t to) const {
    canvas c = *this;
    // Replaces the colour wherever it occurs, edges and inside alike.
    std::replace(c.p.begin(), c.p.end(), from, to);
    return c;
  }
};

// Two rings of one pixel around the face colour, so 5 by 5 with margins of 2 leaves one pixel to
// stretch.
canvas raised(int w, int h) { return canvas(w, h, B).ring(0, W, K).ring(1, L, D); }
canvas pushed(int w, int h) { return canvas(w, h, B).ring(0, K, K).ring(1, D, D); }
// The inside alternates with a period of two pixels. At 6 by 6 with margins of 2 the middle is 2
// by 2, which can be tiled without a seam.
canvas checked(int w, int h) { return canvas(w, h).ring(0, D, W).checker(1, W, B); }
// With fill N the middle is transparent and the part's own background shows through; otherwise the
// picture brings its colour along.
canvas sunken(int w, int h, uint8_t fill) { return canvas(w, h, fill).ring(0, D, W).ring(1, K, L); }
canvas default_button(int kind) {
  if (kind == 0) return canvas(7, 7, B).ring(0, K, K).ring(1, W, K).ring(2, L, D);
  if (kind == 1) return canvas(7, 7, B).ring(0, K, K).ring(1, D, D);
  // The outermost ring keeps the face colour here. Leaving it out would make the picture smaller,
  // and the three kinds could not share margins of 3.
  return canvas(7, 7, B).ring(1, W, K).ring(2, L, D);
}

// Arrows as rows, the first one the tip.
const std::initializer_list<const char*> kUp7 = {"...X...", "..XXX..", ".XXXXX.", "XXXXXXX"};
const std::initializer_list<const char*> kDown7 = {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};
const std::initializer_list<const char*> kLeft4 = {"...X", "..XX", ".XXX", "XXXX", ".XXX", "..XX", "...X"};
const std::initializer_list<const char*> kRight4 = {"X...", "XX..", "XXX.", "XXXX", "XXX.", "XX..", "X..."};
const std::initializer_list<const char*> kUp3 = {".X.", "XXX"};
const std::initializer_list<const char*> kDown3 = {"XXX", ".X."};

canvas arrow(int w, int h, std::initializer_list<const char*> rows, bool disabled) {
  canvas c(w, h);
  if (!disabled) return c.draw(0, 0, rows, T);
  // The light copy comes first and the dark one is painted over it, one pixel up and left, which
  // leaves a light edge at the lower right. The canvas is therefore two pixels larger each way,
  // such as 9 by 6 for an arrow of 7 by 4.
  return c.draw(2, 2, rows, W).draw(1, 1, rows, D);
}

const std::initializer_list<const char*> kCheck = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...",
                                                   "..X...."};
canvas check_box(int state, int look) {  // state 0 unset, 1 set, 2 mixed; look 0 normal, 1 pressed, 2 disabled
  // The two rings take two pixels a side, which is why the checker pattern starts at 2. The mark
  // is 7 by 7 and sits at 3, in the centre of 13.
  canvas c = sunken(13, 13, look == 0 ? S : B);
  if (state == 2) c.checker(2, B, S);
  if (state != 0) c.draw(3, 3, kCheck, look == 2 || state == 2 ? D : T);
  return c;
}

canvas radio(bool set, int look) {
  static const char* const kRows[] = {"....DDDD....", "..DDKKKKDD..", ".DKKffffKKW.", ".DKffffffLW.",
                                      "DKffffffffLW", "DKffffffffLW", "DKffffffffLW", "DKffffffffLW",
                                      ".DLffffffLW.", ".WLLffffLLW.", "..WWLLLLWW..", "....WWWW...."};
  canvas c(12, 12);
  const uint8_t fill = look == 0 ? S : B;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      const char ch = kRows[y][x];
      // The letter f stands for the inside and is tested first, as color_of_letter does not know
      // it and would return the transparent value.
      c.set(x, y, ch == 'f' ? fill : ch == '.' ? N : color_of_letter(ch));
    }
  }
  // Four pixels starting at 4 are centred in the 12 of the picture.
  if (set) c.draw(4, 4, {".XX.", "XXXX", "XXXX", ".XX."}, look == 2 ? D : T);
  return c;
}

// A thumb whose pointed end faces dir (0 up, 1 down, 2 left, 3 right).
canvas thumb(int w, int h, int dir, bool disabled) {
  const bool vertical = dir < 2;
  const int across = vertical ? w : h, along = vertical ? h : w;
  // The point takes one row for each step of half the width: 5 rows at width 11, unless the thumb
  // is shorter than that. The same 5 appears as the margin on the pointed side in
  // _ui_style_classic_data.
  const int tip = std::min(across / 2, along);
  canvas c(across, along);  // drawn pointing up, turned below
  const int mid = across / 2;
  for (int y = 0; y < along; ++y) {
    // Row 0 is one pixel wide, row 1 three and row 4 nine; from row 5 on, half is large enough to
    // cover the full width.
    const int half = y < tip ? y : across;
    for (int x = 0; x < across; ++x) {
      if (std::abs(x - mid) <= half) c.set(x, y, B);
    }
  }
  for (int y = 0; y < along; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < across; ++x) {
      if (c.at(x, y) != N) {
        if (left == -1) left = x;
        right = x;
      }
    }
    if (left == -1) continue;
    c.set(left, y, W);
    // In the top row left and right are the same pixel. The dark edge is set second, so the tip is
    // dark.
    c.set(right, y, K);
  }
  for (int x = 0; x < across; ++x) c.set(x, along - 1, K);
  if (disabled) c.checker(2, W, B);
  if (dir == 1) c = c.mirrored(false);
  // Transposing turns up into left, and only then does mirroring make it point right. Mirroring
  // sideways before transposing would leave it pointing left.
  if (!vertical) c = c.transposed();
  if (dir == 3) c = c.mirrored(true);
  return c;
}

canvas chunk(int color, bool vertical) {
  canvas c(11, 1);
  // Nine coloured pixels and two transparent ones, so tiling the strip gives separate blocks with
  // gaps. The vertical form is mirrored before it is turned, which puts the gap at the top of each
  // block.
  for (int x = 0; x < 9; ++x) c.set(x, 0, static_cast<uint8_t>(color));
  return vertical ? c.mirrored(true).transposed() : c;
}

canvas tab_top(bool selected) {
  canvas c(5, 5, B);
  c.draw(0, 0, {".XXX."}, W).draw(0, 1, {"X", "X", "X", "X"}, W).draw(1, 1, {"X", "X", "X", "X"}, L);
  c.draw(3, 1, {"X", "X", "X", "X"}, D).draw(4, 1, {"X", "X", "X", "X"}, K).set(4, 0, N);
  // Takes the light line's lowest pixel away, so the selected tab's bottom row shows the face
  // colour there.
  if (selected) c.set(1, 4, B);
  return c;
}

canvas tree_box(bool collapsed) {
  canvas c(9, 9, S);
  // The horizontal stroke is drawn in both cases; a collapsed box adds the vertical one through
  // the same centre (4, 4), which makes a plus.
  c.ring(0, D, D).draw(2, 4, {"XXXXX"}, T);
  if (collapsed) c.draw(4, 2, {"X", "X", "X", "X", "X"}, T);
  return c;
}

canvas size_grip() {
  canvas c(13, 13);
  for (int k = 0; k < 3; ++k) {
    // Three diagonals start at columns 1, 5 and 9 of the bottom row and climb to the right. Each
    // has one light and two dark pixels, so the bottom row begins with light at 1, dark at 2 and
    // 3, and a transparent gap at 4.
    const int start = 4 * k + 1;
    for (int i = 0; i + start < 13; ++i) {
      c.set(start + i, 12 - i, W);
      if (start + i + 1 < 13) c.set(start + i + 1, 12 - i, D);
      if (start + i + 2 < 13) c.set(start + i + 2, 12 - i, D);
    }
  }
  return c;
}

// The index of a picture is the number by which _ui_style_classic_data refers to it, so inserting
// one would shift the meaning of the numbers there. Some pictures are derived from earlier ones,
// such as 78 from 73, so the order of statements matters too.
std::vector<canvas> classic_pictures() {
  std::vector<canvas> v(110);
  v[0] = raised(5, 5);
  v[1] = pushed(5, 5);
  for (int k = 0; k < 3; ++k) v[2 + k] = default_button(k);
  v[5] = checked(6, 6);
  v[6] = canvas(3, 3).ring(0, W, D);
  v[7] = canvas(3, 3).ring(0, D, W);
  v[8] = checked(4, 4);
  for (int s = 0; s < 3; ++s) {
    // Three looks for each state: 9 to 11 unset, 12 to 14 set, 15 to 17 mixed. The radio buttons
    // follow in the same way from 18 to 23.
    for (int look = 0; look < 3; ++look) v[9 + 3 * s + look] = check_box(s, look);
  }
  for (int s = 0; s < 2; ++s) {
    for (int look = 0; look < 3; ++look) v[18 + 3 * s + look] = radio(s == 1, look);
  }
  const canvas up = raised(5, 5), down = pushed(5, 5), on = checked(5, 5);
  // Cuts off the right column, so the left half of a divided button has no edge where the other
  // half joins it.
  v[24] = up.crop(0, 0, 4, 5), v[25] = down.crop(0, 0, 4, 5), v[26] = on.crop(0, 0, 4, 5);
  v[27] = canvas(3, 5).draw(0, 0, {"X..", "XX.", "XXX", "XX.", "X.."}, 0);
  v[28] = canvas(5, 3).draw(0, 0, {"XXXXX", ".XXX.", "..X.."}, 0);
  v[29] = up.crop(0, 0, 5, 4), v[30] = down.crop(0, 0, 5, 4), v[31] = checked(6, 5);
  for (int k = 0; k < 3; ++k) {
    const canvas d = default_button(k);
    // The four crops belong to the main and drop-down halves, side by side and then one above the
    // other. Each loses the pixels on the side where the halves meet.
    v[32 + k] = d.crop(0, 0, 5, 7);
    v[35 + k] = d.crop(1, 0, 6, 7);
    v[38 + k] = d.crop(0, 0, 7, 5);
    v[41 + k] = d.crop(0, 1, 7, 6);
  }
  v[44] = up.crop(3, 0, 2, 5), v[45] = down.crop(3, 0, 2, 5);
  v[46] = arrow(7, 4, kUp7, false), v[49] = arrow(9, 6, kUp7, true);
  v[47] = raised(5, 5), v[48] = canvas(5, 5, B).ring(0, D, D);
  // 47 and 48 are the normal and the pressed face that the arrow parts share.
  v[50] = canvas(2, 2).checker(0, W, B);
  v[51] = canvas(1, 1, K);
  v[52] = arrow(7, 4, kDown7, false), v[53] = arrow(9, 6, kDown7, true);
  v[54] = arrow(4, 7, kLeft4, false), v[55] = arrow(6, 9, kLeft4, true);
  v[56] = arrow(4, 7, kRight4, false), v[57] = arrow(6, 9, kRight4, true);
  v[58] = sunken(5, 5, S), v[59] = sunken(5, 5, N);
  v[60] = arrow(7, 4, kDown7, false), v[61] = canvas(5, 5, B).ring(0, D, D), v[62] = arrow(9, 6, kDown7, true);
  v[63] = canvas(5, 5).ring(0, D, W).ring(1, W, D);
  v[64] = tab_top(false);
  for (int k = 65; k <= 68; ++k) v[k] = tab_top(true);
  v[69] = raised(5, 5);
  // The top tab is flipped downwards, and its light edge, then at the bottom, is turned dark so
  // that the light still seems to come from above.
  v[70] = tab_top(false).mirrored(false).recolored(W, K);
  v[71] = v[72] = tab_top(true).mirrored(false).recolored(W, K);
  v[73] = tab_top(false).transposed();
  for (int k = 74; k <= 77; ++k) v[k] = tab_top(true).transposed();
  v[78] = v[73].mirrored(true).recolored(W, K);
  v[79] = v[80] = v[74].mirrored(true).recolored(W, K);
  v[81] = canvas(6, 6, B).ring(0, W, K).checker(2, W, B);
  v[82] = thumb(11, 8, 0, false), v[83] = thumb(11, 21, 0, true);
  v[84] = thumb(11, 8, 1, false), v[85] = thumb(11, 21, 1, true);
  v[86] = sunken(5, 5, B);
  v[87] = thumb(21, 11, 2, false), v[88] = thumb(21, 11, 2, true);
  v[89] = thumb(8, 11, 3, false), v[90] = thumb(21, 11, 3, true);
  v[91] = arrow(3, 2, kUp3, false), v[92] = arrow(5, 4, kUp3, true);
  v[93] = arrow(3, 2, kDown3, false), v[94] = arrow(5, 4, kDown3, true);
  // The order has to match the colours given to parts 134 to 137 and 146 to 149, as block picture
  // 95 + k uses entry k.
  constexpr int kChunks[] = {26, 9, 11, 14};
  for (int k = 0; k < 4; ++k) v[95 + k] = chunk(kChunks[k], false), v[99 + k] = chunk(kChunks[k], true);
  v[103] = canvas(5, 5, M).ring(0, L, K).ring(1, W, D);
  v[104] = tree_box(true), v[105] = tree_box(false);
  v[106] = canvas(7, 3).draw(0, 0, {"XXXXXX."}, W).draw(0, 1, {"X"}, W).draw(6, 0, {"X", "X", "X"}, D);
  v[106].draw(0, 2, {"XXXXXX"}, D).draw(3, 1, {"X"}, T);
  v[107] = v[106].transposed();
  v[108] = canvas(3, 3, H).ring(0, P, P);
  v[109] = size_grip();
  return v;
}

struct classic_state {
  ui_style_data_t* data = nullptr;
  std::vector<canvas> pictures;
  // Filled along with data and read from that same call only, so the entries need no starting
  // value.
  DBHandle keys[110];
};
classic_state& classic() {
  static classic_state s;
  return s;
}

}  // namespace

// Same scheme as _ui_style_default_data: the first call draws the pictures, registers them and
// fills the entries, and later calls return the same object.
ui_style_data_t* _ui_style_classic_data() {
  classic_state& s = classic();
  if (s.data != nullptr) return s.data;
  // The pictures go into the long-lived state before make_image runs, since it passes on pointers
  // into their vectors.
  s.pictures = classic_pictures();
  char name[64];
  for (int k = 0; k < 110; ++k) {
    canvas& c = s.pictures[k];
    std::snprintf(name, sizeof name, "UI Style Manager Image %d", k);
    // Pictures 27 and 28 are the two small arrow glyphs, drawn in colour 0 alone, and the only
    // ones with depth 1.
    s.keys[k] = make_image(name, c.w, c.h, k == 27 || k == 28 ? 1 : 8, &c.p);
  }
  const DBHandle* img = s.keys;
  ui_style_data_t* data = _ui_style_new_data();
  auto& e = data->entries;
  // Disabled text is dark with a light shadow, the same two colours in which arrow() draws its
  // disabled form.
  const auto text = [&](int p) { e[p].fg[4] = 18, e[p].shadow[4] = 16; };
  const auto bgi = [&](int p, std::initializer_list<std::pair<int, int>> v) {
    for (auto [state, n] : v) e[p].bg_image[state] = img[n];
  };
  const auto offset = [&](int p, std::initializer_list<int> states) {
    for (int st : states) e[p].offset[st][0] = e[p].offset[st][1] = 1;
  };
  const auto sizing = [&](int p, int a, int b, int c, int d) { set4(e[p].sizing_margins, a, b, c, d); };
  const auto content = [&](int p, int a, int b, int c, int d) { set4(e[p].content_margins, a, b, c, d); };
  // Packs both directions into one number, horizontal in the low byte and vertical above it: 1, 1
  // gives 257 and 0, 1 gives 256.
  const auto tile = [&](int p, int horizontal, int vertical) { e[p].sizing_type = horizontal | (vertical << 8); };

  text(0), bgi(0, {{0, 0}, {2, 1}}), offset(0, {2}), sizing(0, 2, 2, 2, 2), content(0, 8, 4, 8, 4);
  text(1), bgi(1, {{0, 2}, {2, 3}, {4, 4}}), offset(1, {2}), sizing(1, 3, 3, 3, 3), content(1, 8, 4, 8, 4);
  // States 5 and 6 share the checked picture and also shift the content, as state 2 does. Its 2 by
  // 2 middle is tiled, since stretching would smear the pattern.
  text(2), bgi(2, {{0, 0}, {2, 1}, {5, 5}, {6, 5}}), offset(2, {2, 5, 6}), sizing(2, 2, 2, 2, 2);
  content(2, 8, 4, 8, 4), tile(2, 1, 1);
  for (int p : {3, 23, 27, 24, 25, 26, 28, 29}) {
    text(p);
    e[p].bg[0] = 255;
    bgi(p, {{1, 6}, {2, 7}, {3, 6}, {5, 8}, {6, 7}, {7, 6}});
    offset(p, {2, 5, 6}), sizing(p, 1, 1, 1, 1), content(p, 4, 4, 4, 4), tile(p, 1, 1);
  }
  for (int p : {24, 25, 26, 28, 29}) {
    // Replaces the checked picture that the loop above gave to state 5, so it must come after it.
    // The narrow parts up to 26 get a fixed width, 28 and 29 a fixed height.
    e[p].bg_image[5] = img[7];
    if (p <= 26) e[p].size[0] = 13; else e[p].size[1] = 13;
  }
  e[25].image[0] = img[27];
  for (int p : {26, 29}) e[p].image[0] = img[28];
  for (int p = 4; p <= 8; ++p) {
    text(p);
    // Parts 4 to 6 are the check-box states and 7 and 8 the radio ones, three pictures each. Part
    // 5 starts at 12, so its normal, pressed and disabled pictures are 12, 13 and 14.
    const int first = p <= 6 ? 9 + 3 * (p - 4) : 18 + 3 * (p - 7);
    e[p].image[0] = img[first], e[p].image[2] = img[first + 1], e[p].image[4] = img[first + 2];
    content(p, 2, 2, 2, 2);
  }
  for (auto [p, a] : {std::pair{9, 24}, {13, 29}}) {
    text(p), bgi(p, {{0, a}, {2, a + 1}, {5, a + 2}, {6, a + 1}}), offset(p, {2, 5, 6});
    // The margin is 1 on the side where the picture was cropped, right for part 9 and bottom for
    // part 13.
    if (p == 9) sizing(p, 2, 2, 1, 2); else sizing(p, 2, 2, 2, 1);
    content(p, 8, 4, 8, 4), tile(p, 1, 1);
  }
  for (int p : {10, 11, 12, 14, 15}) {
    text(p), bgi(p, {{0, 0}, {2, 1}, {5, 1}, {6, 1}}), offset(p, {2, 5, 6});
    if (p <= 12) e[p].size[0] = 13; else e[p].size[1] = 13;
    sizing(p, 2, 2, 2, 2), content(p, 8, 4, 8, 4), tile(p, 1, 1);
  }
  e[11].image[0] = img[27];
  for (int p : {12, 15}) e[p].image[0] = img[28];
  for (auto [p, a] : {std::pair{16, 32}, {20, 38}}) {
    text(p), bgi(p, {{0, a}, {2, a + 1}, {4, a + 2}}), offset(p, {2});
    if (p == 16) sizing(p, 3, 3, 1, 3); else sizing(p, 3, 3, 3, 1);
    content(p, 8, 4, 8, 4);
  }
  for (int p : {17, 18, 19, 21, 22}) {
    // a is the first of three pictures, for states 0, 2 and 4. The wider margin of 3 again lies on
    // the three outer sides, and 2 on the side that meets the main button.
    const int a = p <= 19 ? 35 : 41;
    text(p), bgi(p, {{0, a}, {2, a + 1}, {4, a + 2}}), offset(p, {2});
    if (p <= 19) e[p].size[0] = 14, sizing(p, 2, 3, 3, 3); else e[p].size[1] = 14, sizing(p, 3, 2, 3, 3);
    content(p, 8, 4, 8, 4);
  }
  e[18].image[0] = img[27];
  for (int p : {19, 22}) e[p].image[0] = img[28];
  text(30);
  for (int p : {37, 38, 40, 43, 44}) {
    text(p), bgi(p, {{0, 0}, {2, 1}}), offset(p, {2}), sizing(p, 2, 2, 2, 2), content(p, 2, 2, 2, 2);
  }
  e[43].image[0] = img[28];
  text(42), bgi(42, {{0, 44}, {2, 45}}), offset(42, {2}), sizing(42, 0, 2, 2, 2), content(42, 2, 2, 2, 2);
  for (auto [p, a, b] : {std::tuple{45, 46, 49}, {49, 52, 53}, {50, 54, 55}, {54, 56, 57}}) {
    e[p].image[0] = img[a], e[p].image[4] = img[b];
    bgi(p, {{0, 47}, {2, 48}}), offset(p, {2}), sizing(p, 2, 2, 2, 2);
  }
  for (int p : {46, 48, 51, 53}) bgi(p, {{0, 50}, {2, 51}}), tile(p, 1, 1);
  for (int p : {47, 52}) bgi(p, {{0, 47}}), sizing(p, 2, 2, 2, 2);
  for (int p : {55, 59}) {
    // Picture 59 has a transparent middle, so a disabled field shows background 20, while picture
    // 58 used in state 0 brings its own fill.
    e[p].fg[4] = 23, e[p].bg[4] = 20;
    bgi(p, {{0, 58}, {4, 59}}), sizing(p, 2, 2, 2, 2), content(p, 2, 2, 2, 2);
  }
  for (int p : {56, 57, 60, 61, 131, 132}) {
    // Gives the down arrow to all six parts; 131 and 132 get their smaller arrows right after the
    // loop, which must therefore stay behind it.
    e[p].image[0] = img[60], e[p].image[4] = img[62];
    bgi(p, {{0, 47}, {2, 61}}), offset(p, {2}), sizing(p, 2, 2, 2, 2);
    if (p == 57 || p == 61) content(p, 0, 0, 0, 0); else content(p, 2, 2, 2, 2);
  }
  e[131].image[0] = img[91], e[131].image[4] = img[92];
  e[132].image[0] = img[93], e[132].image[4] = img[94];
  for (int p : {63, 64, 65, 66, 166, 167, 168, 169, 78, 79, 80, 81, 85, 86, 87, 88, 130}) {
    e[p].fg[4] = 23, bgi(p, {{0, 59}}), sizing(p, 2, 2, 2, 2), content(p, 2, 2, 2, 2);
  }
  // These parts draw a frame with a transparent middle, so the disabled look comes from the
  // background colour.
  for (int p : {78, 79, 80, 81, 85, 86, 87, 88, 130}) e[p].bg[4] = 20;
  for (int p : {85, 86, 87, 88, 130}) e[p].bg[5] = 20;
  for (int p : {187, 190}) bgi(p, {{0, 59}}), sizing(p, 2, 2, 2, 2), content(p, 2, 2, 2, 2);
  text(91), bgi(91, {{0, 63}}), sizing(91, 2, 2, 2, 2), content(91, 2, 2, 2, 2);
  constexpr int kTop[] = {65, 66, 67, 68}, kBottom[] = {71, 71, 72, 72}, kLeft[] = {74, 75, 76, 77},
                kRight[] = {79, 79, 80, 80};
  // Each k handles one part on each of the four tab sides. State 6 switches to the selected
  // picture, and the margins turn with the side: the value 3 is on the outer edge and 1 where the
  // tab meets its page.
  for (int k = 0; k < 4; ++k) {
    text(95 + k), bgi(95 + k, {{0, 64}, {6, kTop[k]}}), sizing(95 + k, 2, 3, 2, 1), content(95 + k, 6, 3, 6, 2);
    text(102 + k), bgi(102 + k, {{0, 70}, {6, kBottom[k]}}), sizing(102 + k, 2, 1, 2, 3), content(102 + k, 6, 2, 6, 3);
    text(109 + k), bgi(109 + k, {{0, 73}, {6, kLeft[k]}}), sizing(109 + k, 3, 2, 1, 2), content(109 + k, 6, 3, 4, 3);
    text(116 + k), bgi(116 + k, {{0, 78}, {6, kRight[k]}}), sizing(116 + k, 1, 2, 3, 2), content(116 + k, 4, 3, 6, 3);
  }
  for (int p : {99, 106, 113, 120}) bgi(p, {{0, 69}}), sizing(p, 2, 2, 2, 2), content(p, 2, 2, 2, 2);
  for (int p : {122, 126}) {
    bgi(p, {{0, 0}, {4, 81}}), sizing(p, 2, 2, 2, 2), tile(p, 1, 1);
    e[p].size[0] = p == 122 ? 11 : 21, e[p].size[1] = p == 122 ? 21 : 11;
  }
  for (auto [p, a, m] : {std::tuple{123, 82, 0}, {124, 84, 1}, {127, 87, 2}, {128, 89, 3}}) {
    bgi(p, {{0, a}, {4, a + 1}}), tile(p, 1, 1);
    e[p].size[0] = p <= 124 ? 11 : 21, e[p].size[1] = p <= 124 ? 21 : 11;
    // Rows are in the order up, down, left, right, and the 5 lies on the pointed side, as deep as
    // the point that thumb() draws. The rest of the thumb stretches or tiles without bending it.
    static constexpr int kMargins[4][4] = {{2, 5, 2, 2}, {2, 2, 2, 5}, {5, 2, 2, 2}, {2, 2, 5, 2}};
    sizing(p, kMargins[m][0], kMargins[m][1], kMargins[m][2], kMargins[m][3]);
  }
  for (int p : {125, 129}) bgi(p, {{0, 86}}), e[p].size[0] = e[p].size[1] = 4, sizing(p, 2, 2, 2, 2);
  for (int p : {133, 145}) bgi(p, {{0, 58}}), sizing(p, 2, 2, 2, 2), content(p, 2, 2, 2, 2);
  // The same four colours serve a horizontal and a vertical group, 12 part numbers apart.
  for (auto [p, c] : {std::pair{134, 26}, {146, 26}, {135, 9}, {147, 9}, {136, 11}, {148, 11}, {137, 14}, {149, 14}}) {
    e[p].fg[0] = 27, e[p].bg[0] = c;
  }
  for (int p : {138, 150}) bgi(p, {{0, 7}}), sizing(p, 1, 1, 1, 1), content(p, 2, 2, 2, 2);
  for (int k = 0; k < 4; ++k) {
    // The size of 11 equals the length of a block with its gap, and tiling runs along the bar
    // only; across it the one-pixel strip is stretched. The next line swaps the two directions.
    bgi(139 + k, {{0, 95 + k}}), e[139 + k].size[0] = 11, tile(139 + k, 1, 0);
    bgi(151 + k, {{0, 99 + k}}), e[151 + k].size[1] = 11, tile(151 + k, 0, 1);
  }
  bgi(159, {{0, 103}}), sizing(159, 2, 2, 2, 2), content(159, 3, 3, 3, 3);
  for (int p : {163, 165, 175, 179}) bgi(p, {{0, 6}}), sizing(p, 1, 1, 1, 1), content(p, 3, 3, 3, 3);
  text(164);
  // States 1 to 3 keep the menu text colour because they are shown by raised and sunken frames,
  // not by a filled background.
  e[164].fg[1] = e[164].fg[2] = e[164].fg[3] = 25;
  e[164].bg[0] = 255;
  bgi(164, {{1, 6}, {2, 7}, {3, 6}}), offset(164, {2}), sizing(164, 1, 1, 1, 1), content(164, 6, 4, 6, 4);
  e[173].image[0] = img[104], e[174].image[0] = img[105];
  bgi(176, {{0, 106}}), e[176].size[0] = 7, sizing(176, 1, 1, 5, 1);
  bgi(180, {{0, 107}}), e[180].size[1] = 7, sizing(180, 1, 1, 1, 5);
  text(188), bgi(188, {{0, 7}}), sizing(188, 1, 1, 1, 1), content(188, 2, 2, 2, 2);
  e[192].fg[0] = 29, e[192].bg[0] = 28, bgi(192, {{0, 108}}), sizing(192, 1, 1, 1, 1), content(192, 1, 1, 1, 1);
  e[197].image[0] = img[109];
  // Stored last, when every entry is filled, because a non-null pointer is what makes later calls
  // return at once.
  s.data = data;
  return data;
}

bool uis_built_in_data(const ui_style_data_t* data) {
  // The null test is needed because both pointers are null until their data is built, and null
  // would otherwise pass for built-in data. Asking does not build anything.
  return data != nullptr && (data == classic().data || data == defaults().data);
}

void uis_drop_classic_data() {
  classic_state& s = classic();
  _ui_style_free_data(s.data);
  s.data = nullptr;
  // The pictures are released with the data, and the next call of _ui_style_classic_data draws
  // them again and overwrites all the handles.
  s.pictures.clear();
}
