// The shared string's representation, sharing and copy on write, the text
// rules objects, and the operations that build and compare whole strings.
#include <algorithm>
#include <cstdlib>

#include "btkstring_internal.h"
#include "containers_internal.h"
#include "rtlcore/sync.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"

// ---- text rules -------------------------------------------------------------

btkOBSFunc* btkMBStrFunc::mbsMode = nullptr;

void btk_mbs_mode_create() {
  static btkMBSFunc rules;
  if (btkMBStrFunc::mbsMode == nullptr) btkMBStrFunc::mbsMode = &rules;
}

int btkOBSFunc::CharLength(const char*) { return 1; }
int btkOBSFunc::CompareChar(const char* a, const char* b) {
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}
int btkOBSFunc::CharCount(const char* text) { return static_cast<int>(std::strlen(text)); }
int btkOBSFunc::Collate(const char* a, const char* b) { return btk_strcoll(a, b); }
int btkOBSFunc::ByteCount(const char* text, int n) {
  int i = 0;
  while (i < n && text[i] != 0) ++i;
  return i;
}
int btkOBSFunc::CharCountN(const char* text, int n) { return ByteCount(text, n); }
char* btkOBSFunc::Upper(char* text) { return btk_strupr(text); }
char* btkOBSFunc::Lower(char* text) { return btk_strlwr(text); }
const char* btkOBSFunc::FindText(const char* text, const char* sub) { return std::strstr(text, sub); }
int btkOBSFunc::Span(const char* text, const char* set) { return static_cast<int>(std::strspn(text, set)); }
int btkOBSFunc::CSpan(const char* text, const char* set) { return static_cast<int>(std::strcspn(text, set)); }
int btkOBSFunc::IsMultibyte() { return 0; }

int btkMBSFunc::CharLength(const char* text) {
  size_t n = btk_mbclen(text);
  return n < 1 ? 1 : static_cast<int>(n);
}

int btkMBSFunc::CompareChar(const char* a, const char* b) {
  const int n = std::min(CharLength(a), CharLength(b));
  if (n == 1) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
  int r = std::memcmp(a, b, static_cast<size_t>(n));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The wide length the conversion reports; text it cannot convert counts by
// its lead bytes instead, so callers always get a usable position.
int btkMBSFunc::CharCount(const char* text) {
  size_t n = btk_mbstowcs(nullptr, text, 16777216);
  if (n == static_cast<size_t>(-1)) return CharCountN(text, static_cast<int>(std::strlen(text)));
  return static_cast<int>(std::min<size_t>(n, 16777216));
}

int btkMBSFunc::Collate(const char* a, const char* b) { return btk_strcoll(a, b); }
int btkMBSFunc::ByteCount(const char* text, int n) {
  return n <= 0 ? 0 : static_cast<int>(btk_mbsnbcnt(text, static_cast<size_t>(n)));
}
int btkMBSFunc::CharCountN(const char* text, int n) {
  return n <= 0 ? 0 : static_cast<int>(btk_mbsnccnt(text, static_cast<size_t>(n)));
}
char* btkMBSFunc::Upper(char* text) { return btk_mbsupr(text); }
char* btkMBSFunc::Lower(char* text) { return btk_mbslwr(text); }
const char* btkMBSFunc::FindText(const char* text, const char* sub) {
  if (*sub == 0) return text;
  return btk_mbsstr(text, sub);
}
int btkMBSFunc::Span(const char* text, const char* set) { return static_cast<int>(btk_mbsspn(text, set)); }
int btkMBSFunc::CSpan(const char* text, const char* set) { return static_cast<int>(btk_mbscspn(text, set)); }
int btkMBSFunc::IsMultibyte() { return 1; }

int btk_str_rules<char16_t>::byte_count(const char16_t* s, int n) {
  int i = 0;
  while (i < n && s[i] != 0) ++i;
  return i;
}

const char16_t* btk_str_rules<char16_t>::find(const char16_t* s, const char16_t* sub) {
  const size_t n = length(sub);
  if (n == 0) return s;
  for (; *s != 0; ++s)
    if (*s == *sub && std::char_traits<char16_t>::compare(s, sub, n) == 0) {
      // compare may read past a shorter remainder only up to its terminator,
      // which differs from sub's units, so it stops there.
      return s;
    }
  return nullptr;
}

int btk_str_rules<char16_t>::span(const char16_t* s, const char16_t* set) {
  int i = 0;
  for (; s[i] != 0; ++i)
    if (std::char_traits<char16_t>::find(set, length(set), s[i]) == nullptr) break;
  return i;
}

int btk_str_rules<char16_t>::cspan(const char16_t* s, const char16_t* set) {
  int i = 0;
  for (; s[i] != 0; ++i)
    if (std::char_traits<char16_t>::find(set, length(set), s[i]) != nullptr) break;
  return i;
}

// ---- representation and the string lock -------------------------------------

namespace {

// Use counts change under the process-wide run-time lock, wrapped in a bare
// mutex handle for the time of one change (nothing to allocate, and never
// stale when the run time restarts). Before the run time has a context there
// is only the starting thread, and nothing to lock.
struct string_lock {
  btkMutexHandle handle{0, nullptr};
  string_lock() {
    if (btk_libs_ctx* ctx = btk_get_libs_ctx(); ctx != nullptr && ctx->rtl_lock != nullptr) {
      handle = {BTK_LOCK_BARE | BTK_LOCK_ALIVE, ctx->rtl_lock};
      btk_mutex_lock(&handle);
    }
  }
  ~string_lock() {
    if (handle.impl != nullptr) btk_mutex_unlock(&handle);
  }
  string_lock(const string_lock&) = delete;
  string_lock& operator=(const string_lock&) = delete;
};

// The shared empty texts: never counted, never released.
struct empty_narrow {
  btkStringRep header;
  char text[8];
};
struct empty_wide {
  btkStringRep header;
  char16_t text[4];
};
constinit empty_narrow g_empty_narrow = {{{1}, nullptr, 1, 0}, {}};
constinit empty_wide g_empty_wide = {{{1}, nullptr, 2, 0}, {}};

}  // namespace

btkStringRep* btk_string_rep_new(uint32_t bytes) {
  if (bytes > 0x7FFFFF00u) btk_container_out_of_memory("btk_string_rep_new");
  auto* rep = static_cast<btkStringRep*>(btk_alloc(sizeof(btkStringRep) + bytes));
  if (rep == nullptr) btk_container_out_of_memory("btk_string_rep_new");
  ::new (rep) btkStringRep{{1}, btk_string_rep_free, bytes, bytes};
  return rep;
}

void btk_string_rep_free(btkStringRep* rep) { btk_free(rep); }

namespace {

// A buffer about to be shared loses its room, so that no string appends to
// it in place. The room of a shared buffer is already 0 and is not written
// again: another sharer may be reading it.
void share(btkStringRep* rep) {
  if (rep->room != 0) rep->room = 0;
  rep->uses.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void btk_string_rep_addref(btkStringRep* rep) {
  string_lock lock;
  share(rep);
}

void btk_string_rep_release(btkStringRep* rep) {
  // A count of 1 means the caller is the only user: nobody else can be
  // copying it, so no lock is needed.
  if (rep->uses.load(std::memory_order_acquire) == 1) {
    rep->release(rep);
    return;
  }
  bool last;
  {
    string_lock lock;
    last = rep->uses.load(std::memory_order_relaxed) == 1;
    if (!last) rep->uses.fetch_sub(1, std::memory_order_acq_rel);
  }
  if (last) rep->release(rep);
}

void btk_string_rep_exchange(btkStringRep* add, btkStringRep* drop) {
  bool free_drop = false;
  {
    string_lock lock;
    if (add != nullptr) share(add);
    if (drop != nullptr) {
      free_drop = drop->uses.load(std::memory_order_relaxed) == 1;
      if (!free_drop) drop->uses.fetch_sub(1, std::memory_order_acq_rel);
    }
  }
  if (free_drop) drop->release(drop);
}

// ---- construction, assignment, copy on write --------------------------------

template <class Ch>
const Ch* btkStringT<Ch>::EmptyText() {
  if constexpr (sizeof(Ch) == 1)
    return g_empty_narrow.text;
  else
    return g_empty_wide.text;
}

template <class Ch>
btkStringT<Ch>::btkStringT(const Ch* text, int length) : btkStringT() {
  if (text == nullptr) return;
  if (length <= 0) {
    SetEmpty();
    return;
  }
  SetRep(btk_string_rep_new(static_cast<uint32_t>(length + 1) * sizeof(Ch)));
  std::memcpy(text_, text, static_cast<size_t>(length) * sizeof(Ch));
  text_[length] = 0;
}

template <class Ch>
btkStringT<Ch>::btkStringT(const btkStringT& other) : btkStringT() {
  if (other.text_ == nullptr) return;
  if (!other.IsSharedEmpty()) btk_string_rep_addref(other.Rep());
  text_ = other.text_;
}

template <class Ch>
void btkStringT<Ch>::InitEmpty() {
  text_ = const_cast<Ch*>(EmptyText());
}

template <class Ch>
void btkStringT<Ch>::Release() {
  btk_string_rep_release(Rep());
  text_ = nullptr;
}

template <class Ch>
void btkStringT<Ch>::SetEmpty() {
  ReleaseRep();
  text_ = const_cast<Ch*>(EmptyText());
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::operator=(const btkStringT& other) {
  if (this == &other || text_ == other.text_) return *this;
  if (other.text_ == nullptr) {
    ReleaseRep();
    text_ = nullptr;
  } else if (!other.IsEmpty()) {
    btkStringRep* own = text_ != nullptr && !IsSharedEmpty() ? Rep() : nullptr;
    btk_string_rep_exchange(other.Rep(), own);
    text_ = other.text_;
  } else {
    SetEmpty();
  }
  return *this;
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::operator=(btkStringT&& other) noexcept {
  if (this != &other) {
    ReleaseRep();
    text_ = other.text_;
    other.text_ = nullptr;
  }
  return *this;
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::Assign(const Ch* text) {
  if (text == nullptr) {
    ReleaseRep();
    text_ = nullptr;
    return *this;
  }
  return Assign(text, static_cast<int>(btk_str_rules<Ch>::length(text)));
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::AssignCopy(const Ch* text, int length) {
  if (text == nullptr) return Assign(nullptr);
  if (length <= 0) {
    SetEmpty();
    return *this;
  }
  const uint32_t bytes = static_cast<uint32_t>(length + 1) * sizeof(Ch);
  if (text_ != nullptr && !IsSharedEmpty() && text >= text_ && text <= text_ + Length()) {
    // Text of our own: make the buffer private at its length, then move.
    const ptrdiff_t offset = text - text_;
    MakeUnique(Rep()->size);
    std::memmove(text_, text_ + offset, static_cast<size_t>(length) * sizeof(Ch));
    MakeUnique(bytes);
  } else if (text_ != nullptr && !IsSharedEmpty() && Rep()->uses.load(std::memory_order_acquire) == 1) {
    btkStringRep* rep = Rep();
    // A private block with room takes the text as it is: MakeUnique would
    // clear the grown part that the copy writes over anyway.
    if (rep->release == btk_string_rep_free && rep->room >= bytes) rep->size = bytes;
    else MakeUnique(bytes);
    std::memcpy(text_, text, static_cast<size_t>(length) * sizeof(Ch));
  } else {
    ReleaseRep();
    SetRep(btk_string_rep_new(bytes));
    std::memcpy(text_, text, static_cast<size_t>(length) * sizeof(Ch));
  }
  text_[length] = 0;
  return *this;
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::AssignPaddedCopy(const Ch* text, int length) {
  AssignCopy(text, length);
  if (text == nullptr || length <= 0 || static_cast<size_t>(length) * sizeof(Ch) >= kCopyPad) return *this;
  btkStringRep* rep = Rep();
  if (rep->room >= kCopyPad) return *this;
  // A block with the room of the whole step, so that the next short text
  // takes the inline road.
  const uint32_t bytes = static_cast<uint32_t>(length + 1) * sizeof(Ch);
  btkStringRep* wide = btk_string_rep_new(static_cast<uint32_t>(kCopyPad + sizeof(Ch)));
  std::memcpy(wide->Text(), text_, bytes);
  wide->size = bytes;
  ReleaseRep();
  SetRep(wide);
  return *this;
}

template <class Ch>
void btkStringT<Ch>::MakeUnique(uint32_t n) {
  if (text_ == nullptr || IsSharedEmpty()) {
    SetRep(btk_string_rep_new(n));
    return;
  }
  btkStringRep* rep = Rep();
  const uint32_t size = rep->size;
  if (rep->uses.load(std::memory_order_acquire) == 1) {
    if (n <= size) {
      rep->size = n;  // shrinking keeps the block
      return;
    }
    if (rep->release == btk_string_rep_free) {
      if (rep->room < n) rep = GrowPrivate(rep, n);
      std::memset(static_cast<char*>(rep->Text()) + size, 0, n - size);
      rep->size = n;
      return;
    }
  }
  btkStringRep* fresh = btk_string_rep_new(n);
  std::memcpy(fresh->Text(), text_, std::min(size, n));
  btk_string_rep_release(rep);
  SetRep(fresh);
}

// A private block with the default release gets room for n bytes: in place
// when the memory manager's block already has it, else geometrically, so
// that appending one character at a time stays linear. A block that was
// shared comes here with no room and finds its room again.
template <class Ch>
btkStringRep* btkStringT<Ch>::GrowPrivate(btkStringRep* rep, uint32_t n) {
  const size_t usable = memmgr_block_size(rep) - sizeof(btkStringRep);
  if (usable >= n) {
    rep->room = static_cast<uint32_t>(std::min<size_t>(usable, 0x7FFFFF00u));
    return rep;
  }
  if (n > 0x7FFFFF00u) btk_container_out_of_memory("btkString::MakeUnique");
  const size_t want = std::max<size_t>(n, std::min<size_t>(static_cast<size_t>(rep->size) * 2, 0x7FFFFF00u));
  rep = static_cast<btkStringRep*>(btk_realloc(rep, sizeof(btkStringRep) + want));
  if (rep == nullptr) btk_container_out_of_memory("btkString::MakeUnique");
  rep->room = static_cast<uint32_t>(want);
  SetRep(rep);
  return rep;
}

template <class Ch>
void btkStringT<Ch>::Terminate(int length) {
  text_[length] = 0;
}

template <class Ch>
void btkStringT<Ch>::Resize(int length) {
  if (length < 0) length = 0;
  if (IsEmpty()) {
    if (length == 0) return;
    ReleaseRep();
    SetRep(btk_string_rep_new(static_cast<uint32_t>(length + 1) * sizeof(Ch)));
  } else if (length == 0) {
    SetEmpty();
    return;
  } else {
    MakeUnique(static_cast<uint32_t>(length + 1) * sizeof(Ch));
  }
  Terminate(length);
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::AppendString(const btkStringT& other) {
  const int own = Length();
  const int add = other.Length();
  if (own + add == 0) {
    SetEmpty();
    return *this;
  }
  if (add == 0) return *this;
  MakeUnique(static_cast<uint32_t>(own + add + 1) * sizeof(Ch));
  // Read other only now: appending a string to itself reads the new buffer.
  std::memmove(text_ + own, other.Text(), static_cast<size_t>(add) * sizeof(Ch));
  Terminate(own + add);
  return *this;
}

template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::Append(const Ch* text) {
  if (text == nullptr || *text == 0) return *this;
  const int own = Length();
  const int add = static_cast<int>(btk_str_rules<Ch>::length(text));
  const bool inside = text_ != nullptr && text >= text_ && text <= text_ + own;
  const ptrdiff_t offset = inside ? text - text_ : 0;
  MakeUnique(static_cast<uint32_t>(own + add + 1) * sizeof(Ch));
  std::memmove(text_ + own, inside ? text_ + offset : text, static_cast<size_t>(add) * sizeof(Ch));
  Terminate(own + add);
  return *this;
}

// Append's way when the buffer is shared, foreign or full.
template <class Ch>
btkStringT<Ch>& btkStringT<Ch>::AppendGrowing(Ch c) {
  const int own = Length();
  MakeUnique(static_cast<uint32_t>(own + 2) * sizeof(Ch));
  text_[own] = c;
  Terminate(own + 1);
  return *this;
}

// Every member defined here, for both widths.
#define BTK_STRING_CORE(Ch)                                                 \
  template const Ch* btkStringT<Ch>::EmptyText();                           \
  template btkStringT<Ch>::btkStringT(const Ch*, int);                      \
  template btkStringT<Ch>::btkStringT(const btkStringT<Ch>&);               \
  template void btkStringT<Ch>::InitEmpty();                                \
  template void btkStringT<Ch>::Release();                                  \
  template void btkStringT<Ch>::SetEmpty();                                 \
  template btkStringT<Ch>& btkStringT<Ch>::operator=(const btkStringT<Ch>&); \
  template btkStringT<Ch>& btkStringT<Ch>::operator=(btkStringT<Ch>&&);     \
  template btkStringT<Ch>& btkStringT<Ch>::Assign(const Ch*);               \
  template btkStringT<Ch>& btkStringT<Ch>::AssignCopy(const Ch*, int);      \
  template btkStringT<Ch>& btkStringT<Ch>::AssignPaddedCopy(const Ch*, int); \
  template void btkStringT<Ch>::MakeUnique(uint32_t);                       \
  template btkStringRep* btkStringT<Ch>::GrowPrivate(btkStringRep*, uint32_t); \
  template void btkStringT<Ch>::Terminate(int);                             \
  template void btkStringT<Ch>::Resize(int);                                \
  template btkStringT<Ch>& btkStringT<Ch>::AppendString(const btkStringT<Ch>&); \
  template btkStringT<Ch>& btkStringT<Ch>::Append(const Ch*);               \
  template btkStringT<Ch>& btkStringT<Ch>::AppendGrowing(Ch);
BTK_STRING_CORE(char)
BTK_STRING_CORE(char16_t)

// ---- shared empty strings, concatenation, equality --------------------------

const btkString& btk_empty_string() {
  static const btkString empty = [] {
    btkString s;
    s.InitEmpty();
    return s;
  }();
  return empty;
}

const btkWString& btk_empty_wstring() {
  static const btkWString empty = [] {
    btkWString s;
    s.InitEmpty();
    return s;
  }();
  return empty;
}

namespace {

template <class Ch>
btkStringT<Ch> concat(const Ch* a, int la, const Ch* b, int lb) {
  btkStringT<Ch> out;
  if (la + lb == 0) {
    out.InitEmpty();
    return out;
  }
  out.Resize(la + lb);
  std::memcpy(out.Buffer(), a, static_cast<size_t>(la) * sizeof(Ch));
  std::memcpy(out.Buffer() + la, b, static_cast<size_t>(lb) * sizeof(Ch));
  return out;
}

template <class Ch>
int len_of(const Ch* text) {
  return text == nullptr ? 0 : static_cast<int>(btk_str_rules<Ch>::length(text));
}

template <class Ch>
int equal_texts(const Ch* a, const Ch* b) {
  if (a == nullptr) a = btkStringT<Ch>::EmptyText();
  if (b == nullptr) b = btkStringT<Ch>::EmptyText();
  for (; *a == *b; ++a, ++b)
    if (*a == 0) return 1;
  return 0;
}

}  // namespace

btkString operator+(const btkString& a, const btkString& b) {
  return concat(a.Text(), a.Length(), b.Text(), b.Length());
}
btkString operator+(const btkString& a, const char* b) {
  return concat(a.Text(), a.Length(), b != nullptr ? b : "", len_of(b));
}
btkString operator+(const char* a, const btkString& b) {
  return concat(a != nullptr ? a : "", len_of(a), b.Text(), b.Length());
}
btkWString operator+(const btkWString& a, const btkWString& b) {
  return concat(a.Text(), a.Length(), b.Text(), b.Length());
}
btkWString operator+(const btkWString& a, const char16_t* b) {
  return concat(a.Text(), a.Length(), b != nullptr ? b : u"", len_of(b));
}
btkWString operator+(const char16_t* a, const btkWString& b) {
  return concat(a != nullptr ? a : u"", len_of(a), b.Text(), b.Length());
}

int btk_string_equal(const btkString* a, const btkString* b) {
  return equal_texts(a != nullptr ? a->Text() : nullptr, b != nullptr ? b->Text() : nullptr);
}
int btk_string_equal_text(const btkString* a, const char* b) {
  return equal_texts(a != nullptr ? a->Text() : nullptr, b);
}
int btk_string_equal_text(const char* a, const btkString* b) { return btk_string_equal_text(b, a); }
int btk_string_differs(const btkString* a, const btkString* b) { return !btk_string_equal(a, b); }
int btk_string_differs_text(const btkString* a, const char* b) { return !btk_string_equal_text(a, b); }
int btk_string_differs_text(const char* a, const btkString* b) { return !btk_string_equal_text(a, b); }
int btk_wstring_equal(const btkWString* a, const btkWString* b) {
  return equal_texts(a != nullptr ? a->Text() : nullptr, b != nullptr ? b->Text() : nullptr);
}
