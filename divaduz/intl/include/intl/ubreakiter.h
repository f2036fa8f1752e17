// An ICU break iterator for one language and one kind of boundary, drawn
// from a per-language cache so that repeated use does not reopen ICU data.
#pragma once

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <cstdint>

#include "plat/types.h"

class btkUBreakIter {
 public:
  /// Language 1-20 selects that language, any other value the current
  /// one; kind 0 character, 1 word, 2 line, 3 sentence (other kinds open
  /// nothing). Takes the cached iterator or opens one; Iter() is null when
  /// that failed.
  btkUBreakIter(int language, int kind);
  /// Gives the iterator back to its cache slot (or closes it) and closes
  /// the text.
  virtual ~btkUBreakIter();
  btkUBreakIter(const btkUBreakIter&) = delete;
  btkUBreakIter& operator=(const btkUBreakIter&) = delete;

  UBreakIterator* Iter() const { return brk_; }
  /// Sets terminated wide text (kept by the caller while in use); an ICU
  /// error code.
  UErrorCode SetText(const WCHAR* text);

 private:
  int32_t language_;
  int32_t kind_;
  UBreakIterator* brk_ = nullptr;
  UText* text_ = nullptr;
};
