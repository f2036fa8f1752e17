// What measuring, drawing and the position queries of rich text share: the
// path a text takes, its lines with their own runs, the tab layout.
#pragma once

#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/types.h"
#include "uikernel/db.h"
#include "uistyles/richtext.h"

namespace uis_rt {

constexpr int kTextRtf = 0x20;
constexpr int kTextMarkup = 0x100;
constexpr int kTextNoStyleFont = 0x20000;

enum class Path { plain, decorated, styled, html };

/// The path of a text; tabbed: a style part alone makes it decorated.
Path path_of(const WCHAR* text, const ui_text_info_t* info, int text_flags, bool tabbed = false);
/// The style part's font unless text flag 0x20000 says otherwise.
DBHandle font_of(const ui_text_info_t* info, int text_flags, DBHandle font);

/// A text cut at line feeds, each line with the runs that cover it. A
/// styled text is read into its plain text and runs first, and its
/// decoration is a working one.
class Lines {
 public:
  Lines(const WCHAR* text, const ui_text_info_t* info, int text_flags, Path path);
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  int count() const { return static_cast<int>(starts_.size()); }
  /// Line i as its own text; info() then carries that line's runs.
  const std::u16string& line(int i);
  /// info() with the runs of the characters [start, start + n) of the
  /// plain text.
  ui_text_info_t* range(int start, int n);
  int line_start(int i) const { return starts_[static_cast<size_t>(i)]; }
  ui_text_info_t* info() { return &info_; }
  /// The whole plain text and its runs (one per style, lengths exact).
  const std::u16string& plain() const { return plain_; }
  const std::vector<ui_text_run_t>& runs() const { return runs_; }

 private:
  std::u16string plain_;
  std::vector<int> starts_;
  std::vector<ui_text_run_t> runs_;  // flat; empty: none
  std::vector<ui_text_run_t> line_runs_;
  std::u16string line_;
  ui_text_decor_t decor_{};
  ui_text_info_t info_{};
  bool has_decor_ = false;
};

/// Runs of a chain laid flat for a text of n characters: each with its
/// exact length, the last reaching the end.
std::vector<ui_text_run_t> flat_runs(const ui_text_run_t* runs, int n);
/// The runs of [start, start + n) linked in place (none: empty).
void slice_runs(const std::vector<ui_text_run_t>& runs, int start, int n,
                std::vector<ui_text_run_t>* out);

/// The elements of one line, freed with the holder.
struct Elems {
  ui_text_elem_t* elems = nullptr;
  SIZE* sizes = nullptr;
  int count = 0;
  int capacity = 0;
  SIZE size{};  // the line's

  Elems() = default;
  Elems(const Elems&) = delete;
  Elems& operator=(const Elems&) = delete;
  Elems(Elems&& o) noexcept;
  ~Elems();
  /// Cuts and measures text (0, or -1 when it gives no elements).
  int make(const WCHAR* text, const ui_text_info_t* info, int text_flags, DBHandle font);
};

/// 1 and, for each visual place of the text's first line, the index of
/// the character shown there and whether it reads backwards there; 0
/// (both empty) when nothing moves.
int bidi_order(const WCHAR* text, const ui_text_info_t* info, int text_flags, std::vector<int>* order,
               std::vector<char>* reversed);

/// The elements of line i of lines in visual order: reordered for
/// direction when something moves (text flag 0x08 added to *flags).
int visual_line(Lines& lines, int i, DBHandle font, int* flags, Elems* out);
/// The same for any text of one line with info's runs.
int visual_text(const std::u16string& text, const ui_text_info_t* info, DBHandle font, int* flags,
                Elems* out);

/// Where the fields of a tabbed line start.
class TabLayout {
 public:
  TabLayout(int text_flags, int count, const int* stops, int tab_width, DBHandle font);
  /// The start of field j > 0 after a previous field ending at end.
  int start(int j, int end) const;
  /// The space kept free at the end of each field (text flag 0x400).
  int gap() const { return gap_ > 0 ? gap_ : 0; }
  int stop_count() const { return count_; }
  const int* stops() const { return stops_; }
  int width() const { return width_; }
  bool fixed_gap() const { return gap_ >= 0; }

 private:
  int count_;
  const int* stops_;
  int width_;
  int gap_ = -1;
};

/// The fields of a line at its tab characters: start index and length.
std::vector<std::pair<int, int>> fields_of(const std::u16string& line);

}  // namespace uis_rt
