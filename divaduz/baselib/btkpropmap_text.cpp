// The tagged text form of property maps, and their files.
#include <cstring>

#include "baselib/btkfilestream.h"
#include "baselib/btkpropmap.h"
#include "baselib/btkserializer.h"
#include "btkpropmap_internal.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr int kMaxBlocks = 16;
constexpr size_t kFirstBlock = 4096;
constexpr int kMaxDepth = 64;
constexpr size_t kStackScratch = 4096;

// The text collected in at most 16 blocks, each twice the size of the one
// before (4 KiB up to 128 MiB), joined once at the end; nothing is
// reallocated while it grows.
class TextChain {
 public:
  ~TextChain() {
    for (int i = 0; i < count_; ++i) btk_free(blocks_[i]);
  }

  void Put(const char* text, size_t n) {
    while (n > 0 && status_ == BTK_E_OK) {
      if (count_ == 0 || used_[count_ - 1] == size_[count_ - 1]) {
        if (count_ == kMaxBlocks) {
          status_ = BTK_E_LIMIT_REACHED;
          return;
        }
        size_t size = kFirstBlock << count_;
        char* block = static_cast<char*>(btk_alloc(size));
        if (block == nullptr) {
          status_ = BTK_E_NO_MEMORY;
          return;
        }
        blocks_[count_] = block;
        size_[count_] = size;
        used_[count_] = 0;
        ++count_;
      }
      int last = count_ - 1;
      size_t room = size_[last] - used_[last];
      size_t take = n < room ? n : room;
      std::memcpy(blocks_[last] + used_[last], text, take);
      used_[last] += take;
      text += take;
      n -= take;
    }
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(char c) { Put(&c, 1); }

  int Status() const { return status_; }

  void Join(btkString* out) {
    size_t total = 0;
    for (int i = 0; i < count_; ++i) total += used_[i];
    if (total == 0) {
      *out = "";
      return;
    }
    out->Resize(static_cast<int>(total));
    char* target = out->Buffer();
    for (int i = 0; i < count_; ++i) {
      std::memcpy(target, blocks_[i], used_[i]);
      target += used_[i];
    }
  }

 private:
  char* blocks_[kMaxBlocks] = {};
  size_t size_[kMaxBlocks] = {};
  size_t used_[kMaxBlocks] = {};
  int count_ = 0;
  int status_ = BTK_E_OK;
};

struct OpenTag {
  const char* name;
  size_t length;
};

}  // namespace

int btkPropertyMap::ToText(btkString* out, char open, char close) {
  if (out == nullptr) return BTK_E_INVALID_ARG;
  if (fields_.Count() == 0) {
    *out = "";
    return BTK_E_OK;
  }
  TextChain chain;
  int result = BTK_E_OK;
  for (int i = 0; i < fields_.Count(); ++i) {
    MapPropField* field = fields_.ValueAt(i);
    if ((field->flags & kNoCopy) != 0) continue;
    char letter = btk_prop_type_letter(field->type);
    btkString value;
    int status = BTK_E_OK;
    if (letter == 0) {
      status = BTK_E_IO_FAILURE;
    } else if (field->type == BTK_TYPE_PROPERTIES) {
      status = field->value.props != nullptr ? field->value.props->ToText(&value, BTK_PROP_OPEN, BTK_PROP_CLOSE)
                                              : BTK_E_IO_FAILURE;
    } else {
      status = ValueText(field, &value);
    }
    if (status != BTK_E_OK) result = status;
    // A field without a value cannot be written; the rest of the map still is.
    if (letter == 0 || (field->type == BTK_TYPE_PROPERTIES && field->value.props == nullptr)) continue;
    chain.Put(open);
    chain.Put(field->name.Text());
    chain.Put(':');
    chain.Put(letter);
    chain.Put(close);
    chain.Put(value.Text(), static_cast<size_t>(value.Length()));
    chain.Put(open);
    chain.Put('/');
    chain.Put(field->name.Text());
    chain.Put(close);
  }
  if (chain.Status() != BTK_E_OK) {
    *out = "";
    return chain.Status();
  }
  chain.Join(out);
  return result;
}

namespace {

// Skips what may stand between elements.
char* skip_blanks(char* p) {
  while (*p == '\n' || *p == '\r' || *p == '\t' || *p == ' ') ++p;
  return p;
}

}  // namespace

int btkPropertyMap::FromText(const char* text, char open, char close) {
  Clear();
  if (text == nullptr) return BTK_E_INVALID_ARG;
  size_t length = std::strlen(text);
  char stack_scratch[kStackScratch];
  char* scratch = length < kStackScratch ? stack_scratch : static_cast<char*>(btk_alloc(length + 1));
  if (scratch == nullptr) return BTK_E_NO_MEMORY;
  std::memcpy(scratch, text, length + 1);

  OpenTag stack[kMaxDepth];
  int depth = 0;
  char letter = 0;
  char* value = nullptr;
  int status = BTK_E_OK;
  char* p = scratch;
  while (status == BTK_E_OK) {
    char* tag = std::strchr(p, open);
    if (tag == nullptr || open == '\0') break;
    char* end = std::strchr(tag + 1, close);
    if (end == nullptr || close == '\0') {
      status = BTK_PROP_BAD_TEXT;
      break;
    }
    if (tag[1] == '/') {
      const char* name = tag + 2;
      size_t name_length = static_cast<size_t>(end - name);
      if (depth == 0 || stack[depth - 1].length != name_length ||
          std::memcmp(stack[depth - 1].name, name, name_length) != 0) {
        status = BTK_PROP_BAD_TEXT;
        break;
      }
      --depth;
      if (depth == 0) {
        // The element is complete: its name and value are ended in place
        // for the time they are read.
        char* name_end = const_cast<char*>(stack[0].name) + stack[0].length;
        char saved_name_end = *name_end;
        char saved_value_end = *tag;
        *name_end = '\0';
        *tag = '\0';
        int field_status = BTK_E_OK;
        MapPropField* field = CreateField(stack[0].name, BTK_TYPE_PENDING, &field_status);
        if (field == nullptr) {
          status = field_status != BTK_E_OK ? field_status : BTK_E_NO_MEMORY;
        } else {
          int32_t type = btk_prop_letter_type(letter);
          if (type == BTK_TYPE_PROPERTIES) {
            btkPropertyMap* nested = NewMap(stack[0].name, &field_status);
            if (nested == nullptr) {
              status = field_status != BTK_E_OK ? field_status : BTK_E_NO_MEMORY;
            } else {
              nested->AddRef();
              field->type = BTK_TYPE_PROPERTIES;
              field->value.props = nested;
              field->map = nested;
              status = nested->FromText(value, BTK_PROP_OPEN, BTK_PROP_CLOSE);
            }
          } else if (type != BTK_TYPE_PENDING) {
            field->type = type;
            status = StoreText(field, value);
          }
        }
        *name_end = saved_name_end;
        *tag = saved_value_end;
      }
    } else {
      // name ':' letter; the name must not be empty.
      size_t inner = static_cast<size_t>(end - (tag + 1));
      if (inner < 3 || end[-2] != ':') {
        status = BTK_PROP_BAD_TEXT;
        break;
      }
      if (depth == kMaxDepth) {
        status = BTK_E_LIMIT_REACHED;
        break;
      }
      stack[depth].name = tag + 1;
      stack[depth].length = inner - 2;
      if (depth == 0) {
        letter = end[-1];
        value = end + 1;
      }
      ++depth;
    }
    p = skip_blanks(end + 1);
  }
  if (status == BTK_E_OK && depth != 0) status = BTK_PROP_BAD_TEXT;
  if (scratch != stack_scratch) btk_free(scratch);
  if (status != BTK_E_OK) Clear();
  return status;
}

int btkPropertyMap::SaveToFile(const char* path) {
  if (path == nullptr || path[0] == '\0') return BTK_E_INVALID_ARG;
  btkString text;
  int status = ToText(&text, BTK_PROP_OPEN, BTK_PROP_CLOSE);
  // A map that cannot be written whole does not replace the file.
  if (status != BTK_E_OK) return status;
  btkFileStream file;
  if (!file.OpenForRewrite(path, nullptr)) return BTK_E_OPEN_FAILED;
  if (text.Length() > 0) file.Write(text.Text(), text.Length());
  file.Flush();
  bool written = !file.HasError();
  bool closed = btk_stream_close(&file);
  return written && closed ? BTK_E_OK : BTK_E_IO_FAILURE;
}

int btkPropertyMap::LoadFromFile(const char* path) {
  Clear();
  if (path == nullptr || path[0] == '\0') return BTK_E_INVALID_ARG;
  btk_stat_t info{};
  if (btk_stat(path, &info) != 0) return BTK_E_NOT_FOUND;
  // Read whole and as bytes: a text value may hold line ends of its own.
  btkFileStream file;
  if (!file.OpenForRead(path, btk_binary_serializer())) return BTK_E_NOT_ACCESSIBLE;
  btkString text;
  char buffer[4096];
  for (;;) {
    int n = file.Read(buffer, static_cast<int>(sizeof buffer - 1));
    if (n <= 0) break;
    buffer[n] = '\0';
    text.Append(buffer);
  }
  bool failed = (file.State() & BTK_STREAM_IO) != 0;
  btk_stream_close(&file);
  if (failed) return BTK_E_NOT_ACCESSIBLE;
  return FromText(text.Text(), BTK_PROP_OPEN, BTK_PROP_CLOSE);
}
