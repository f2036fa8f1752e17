// Streams against the standard library in one run: reading a 50 MB text
// file line by line through a file stream (ASCII serializer, text mode)
// (copied out, and as views where the caller only reads) and through
// std::getline on a std::ifstream, and writing one million
// ints through the big-endian serializer (by itself on a memory buffer, and
// through a memory stream; as one array and one value at a time, the single
// values through the virtual call, through the inline btk_write_int and
// into room reserved by btk_write_run) against a loop of htonl and memcpy. Each pair first checks once that both sides
// give the same lines or the same bytes.
//
// Reference rows beside them: the htonl loop over the memory store's areas,
// and into an array placed four bytes ahead of the values within a page;
// lines found with memchr in 32 KB runs that
// std::filebuf::sgetn copies from the page cache; ints stored one at a time
// into a std::streambuf's put area, whose position lives in the buffer
// object; and the htonl loop storing its position after every value, the
// least a per-value writer onto a stream buffer does.
//
// At the end it prints ours over the competitor's for each pair: the
// medians' ratio and the range of the paired repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "baselib/btkfilestream.h"
#include "baselib/btkmembuf.h"
#include "baselib/btkserializer.h"
#include "baselib/btkstream.h"
#include "plat/process.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"
#include "testkit/bench_ratios.h"

namespace {

constexpr int kInts = 1000000;

// 50 MB of lines of 1 to 120 characters, written once per run.
const std::string& text_file() {
  static const std::string path = [] {
    std::string p = "/tmp/zv_bench_stream_" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::mt19937 rng(7);
    std::string text;
    text.reserve(51 << 20);
    while (text.size() < (50u << 20)) {
      const size_t n = 1 + rng() % 120;
      for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + rng() % 26);
      text += '\n';
    }
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }();
  // Registered once the name exists, so it runs before the name goes.
  static const bool removed_at_exit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removed_at_exit;
  return path;
}

void stop(const char* what) {
  std::fprintf(stderr, "%s: the two sides differ\n", what);
  std::exit(1);
}

// Calls on_line with each line of the file (without its line feed): runs
// of 32 KB read by std::filebuf::sgetn, which reads that much straight
// from the file, each line found with memchr where it lies; a line cut by
// the run's end moves to the front. False when the file does not open or
// holds a line longer than a run.
template <typename OnLine>
bool each_line_in_runs(const std::string& path, OnLine on_line) {
  constexpr size_t kRun = 32 * 1024;
  std::vector<char> buffer(2 * kRun);
  std::filebuf file;
  if (file.open(path, std::ios::in | std::ios::binary) == nullptr) return false;
  size_t carry = 0;
  for (;;) {
    const auto got = static_cast<size_t>(file.sgetn(buffer.data() + carry, static_cast<std::streamsize>(kRun)));
    if (got == 0) break;
    const char* p = buffer.data();
    const char* end = p + carry + got;
    while (const auto* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
      on_line(std::string_view(p, static_cast<size_t>(stop - p)));
      p = stop + 1;
    }
    carry = static_cast<size_t>(end - p);
    if (carry > kRun) return false;
    std::memmove(buffer.data(), p, carry);
  }
  if (carry != 0) on_line(std::string_view(buffer.data(), carry));
  return true;
}

// The lines of the file through both readers, compared once.
void check_lines() {
  static const bool checked = [] {
    rtlcore_acquire();
    btkFileStream in;
    if (!in.OpenForRead(text_file().c_str(), nullptr)) stop("lines (open)");
    std::ifstream theirs(text_file());
    btkString line;
    std::string other;
    for (in.GetLine(line, '\n'); !in.HasError(); in.GetLine(line, '\n')) {
      if (!std::getline(theirs, other) || other != line.Text()) stop("lines");
    }
    if (std::getline(theirs, other)) stop("lines (count)");
    // The views, against the lines copied out.
    btkFileStream copied, viewed;
    if (!copied.OpenForRead(text_file().c_str(), nullptr) || !viewed.OpenForRead(text_file().c_str(), nullptr))
      stop("line views (open)");
    std::string_view view;
    for (copied.GetLine(line, '\n'); !copied.HasError(); copied.GetLine(line, '\n')) {
      if (!viewed.GetLineView(view) || view != std::string_view(line.Text(), static_cast<size_t>(line.Length())))
        stop("line views");
    }
    if (viewed.GetLineView(view)) stop("line views (count)");
    // The runs, against std::getline.
    std::ifstream again(text_file());
    bool same = true;
    if (!each_line_in_runs(text_file(), [&](std::string_view run_line) {
          same = same && std::getline(again, other) && other == run_line;
        }))
      stop("lines in runs (read)");
    if (!same || std::getline(again, other)) stop("lines in runs");
    rtlcore_release();
    return true;
  }();
  (void)checked;
}

// Reads the file's lines through a stream of ours; read_all counts the
// lines of one open stream and adds their bytes.
template <typename ReadAll>
void read_lines(benchmark::State& state, ReadAll read_all) {
  check_lines();
  rtlcore_acquire();
  const std::string& path = text_file();
  int64_t bytes = 0;
  for (auto _ : state) {
    btkFileStream in;
    if (!in.OpenForRead(path.c_str(), nullptr)) {
      state.SkipWithError("open failed");
      break;
    }
    benchmark::DoNotOptimize(read_all(in, bytes));
  }
  state.SetBytesProcessed(bytes);
  rtlcore_release();
}

void BM_Lines_btkFileStream(benchmark::State& state) {
  read_lines(state, [](btkFileStream& in, int64_t& bytes) {
    btkString line;
    int64_t lines = 0;
    for (in.GetLine(line, '\n'); !in.HasError(); in.GetLine(line, '\n')) {
      bytes += line.Length() + 1;
      ++lines;
    }
    return lines;
  });
}
BENCHMARK(BM_Lines_btkFileStream)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

// The same reading for a caller that only looks at each line.
void BM_Lines_btkFileStream_view(benchmark::State& state) {
  read_lines(state, [](btkFileStream& in, int64_t& bytes) {
    std::string_view line;
    int64_t lines = 0;
    while (in.GetLineView(line)) {
      bytes += static_cast<int64_t>(line.size()) + 1;
      ++lines;
    }
    return lines;
  });
}
BENCHMARK(BM_Lines_btkFileStream_view)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Lines_std_getline(benchmark::State& state) {
  check_lines();
  const std::string& path = text_file();
  int64_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    int64_t lines = 0;
    while (std::getline(in, line)) {
      bytes += static_cast<int64_t>(line.size()) + 1;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Lines_std_getline)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Lines_filebuf_runs_memchr(benchmark::State& state) {
  check_lines();
  const std::string& path = text_file();
  int64_t bytes = 0;
  for (auto _ : state) {
    int64_t lines = 0;
    if (!each_line_in_runs(path, [&](std::string_view line) {
          bytes += static_cast<int64_t>(line.size()) + 1;
          ++lines;
        })) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Lines_filebuf_runs_memchr)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

// The memory store that every row writing the ints into a store of ours
// writes into, made once with one chunk: its one area is where the plain
// loops write too, so that both sides store into the same memory.
btkMemoryBuf& shared_store() {
  static btkMemoryBuf* store = [] {
    rtlcore_acquire();  // the store's memory lives as long as the process
    auto* made = new btkMemoryBuf();
    if (made->Init(4 * kInts, 4 * kInts) == nullptr) stop("ints (the store)");
    return made;
  }();
  return *store;
}

// The shared store's area from its start; the first byte put makes it.
char* shared_area() {
  btkMemoryBuf& store = shared_store();
  store.pubseekpos(0, std::ios_base::out);
  if (store.sputc('\0') != 0) stop("ints (the store's area)");
  char* at = btkBufferAreas::PutNext(&store) - 1;
  if (btkBufferAreas::PutEnd(&store) - at < 4 * static_cast<std::ptrdiff_t>(kInts)) stop("ints (one area)");
  return at;
}

// The values written: a counter scrambled, so that every byte varies. How
// fast a loop that loads values and stores words runs depends on where the
// stores fall within a page against the loads (the plain loop four bytes
// ahead of its values below takes 1.7 times its time; from one buffer of
// the store to the next the same writer took 0.4 or 0.7 ms): the values lie
// half a page from the shared area's start, the one distance every row
// that writes into the area meets.
std::span<const int32_t> int_values() {
  static const int32_t* values = [] {
    const uintptr_t area = reinterpret_cast<uintptr_t>(shared_area());
    char* room = new char[4 * static_cast<size_t>(kInts) + 8192];  // kept for the process's life
    uintptr_t at = reinterpret_cast<uintptr_t>(room);
    at += (((area + 2048) & 4095) - (at & 4095)) & 4095;
    if (at % alignof(int32_t) != 0) stop("ints (the values' place)");
    auto* v = reinterpret_cast<int32_t*>(at);
    for (int i = 0; i < kInts; ++i) v[i] = static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u);
    return v;
  }();
  return {values, static_cast<size_t>(kInts)};
}

void htonl_memcpy(const int32_t* values, char* out) {
  for (int i = 0; i < kInts; ++i) {
    const uint32_t v = winsock::htonl(static_cast<uint32_t>(values[i]));
    std::memcpy(out, &v, 4);
    out += 4;
  }
}

// The htonl loop that also writes its position to memory after every value
// and never reads it back: the least a per-value writer onto a stream buffer
// does, whose position is the buffer's state between calls. A loop with a
// call in it (the full-area fallback) cannot keep that store out of it.
char* htonl_memcpy_position_stored(const int32_t* values, char* out, char* volatile* position) {
  for (int i = 0; i < kInts; ++i) {
    const uint32_t v = winsock::htonl(static_cast<uint32_t>(values[i]));
    std::memcpy(out, &v, 4);
    out += 4;
    *position = out;
  }
  return *position;
}

// A plain std::streambuf whose put area is one array: nothing of ours.
class ArrayPutArea : public std::streambuf {
 public:
  explicit ArrayPutArea(size_t size) : bytes_(size) { Restart(); }
  void Restart() { setp(bytes_.data(), bytes_.data() + bytes_.size()); }
  std::string Written() const { return std::string(pbase(), pptr()); }

 private:
  std::vector<char> bytes_;
};

// One value at a time into any std::streambuf's put area, the position
// read and written back through the buffer each time, sputn when the area
// is full: what every per-value writer onto a stream buffer does at least.
void put_area_ints(const int32_t* values, std::streambuf* sb) {
  for (int i = 0; i < kInts; ++i) {
    const uint32_t v = winsock::htonl(static_cast<uint32_t>(values[i]));
    char* p = btkBufferAreas::PutNext(sb);
    if (btkBufferAreas::PutEnd(sb) - p < 4) [[unlikely]] {
      sb->sputn(reinterpret_cast<const char*>(&v), 4);
      continue;
    }
    std::memcpy(p, &v, 4);
    btkBufferAreas::PutSkip(sb, 4);
  }
}

std::string stored_bytes(btkMemoryBuf& buffer) {
  buffer.pubsync();
  std::string bytes(buffer.StoredSize(), '\0');
  buffer.pubseekpos(0, std::ios_base::in);
  buffer.sgetn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// One value at a time into room reserved for as many as the buffer's area
// holds, the position in a register: what a record routine writing its
// fields does.
int reserved_ints(btkIOSerializer* xdr, const int32_t* values, std::streambuf* sb) {
  return btk_write_run(xdr, kInts, 4, sb, [values](auto& out, int first, int n) {
    const int32_t* v = values;  // in a register: the stores could alias the capture
    for (int i = first; i < first + n; ++i) out.Put(v[i]);
  });
}

// The htonl loop run over the memory store's own areas, an area at a time,
// the position in a register and nothing of the serializer: the floor of
// any writer into that store, whose chunks lie elsewhere than the plain
// loop's one array.
void htonl_memcpy_areas(const int32_t* values, std::streambuf* sb) {
  int done = 0;
  while (done < kInts) {
    char* p = btkBufferAreas::PutNext(sb);
    const int n = std::min(kInts - done, static_cast<int>((btkBufferAreas::PutEnd(sb) - p) / 4));
    if (n == 0) {
      const uint32_t v = winsock::htonl(static_cast<uint32_t>(values[done++]));
      sb->sputn(reinterpret_cast<const char*>(&v), 4);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const uint32_t v = winsock::htonl(static_cast<uint32_t>(values[done + i]));
      std::memcpy(p + 4 * i, &v, 4);
    }
    btkBufferAreas::PutSkip(sb, 4 * n);
    done += n;
  }
}

// Every way of writing the ints gives the bytes of the htonl loop.
void check_ints() {
  static const bool checked = [] {
    rtlcore_acquire();
    std::string expected(4 * static_cast<size_t>(kInts), '\0');
    htonl_memcpy(int_values().data(), expected.data());
    btkIOSerializer* xdr = btk_xdr_serializer();
    for (int way = 0; way < 7; ++way) {
      btkMemStream out;
      out.Open(64 * 1024, xdr);
      auto* buffer = static_cast<btkMemoryBuf*>(out.OutputBuffer());
      if (way == 0) xdr->WriteInts(int_values().data(), kInts, buffer);
      if (way == 1)
        for (int32_t v : int_values()) xdr->WriteInt(v, buffer);
      if (way == 2) out.PutInts(int_values().data(), kInts);
      if (way == 3)
        for (int32_t v : int_values()) out.PutInt(v);
      if (way == 4)
        for (int32_t v : int_values()) btk_write_int(xdr, v, buffer);
      if (way == 5 && reserved_ints(xdr, int_values().data(), buffer) != 0) stop("ints (reserved)");
      if (way == 6) htonl_memcpy_areas(int_values().data(), buffer);
      out.Flush();
      if (stored_bytes(*buffer) != expected) stop("ints");
    }
    ArrayPutArea plain(4 * static_cast<size_t>(kInts));
    put_area_ints(int_values().data(), &plain);
    if (plain.Written() != expected) stop("ints (put area)");
    std::string stored(expected.size(), '\0');
    char* volatile position = nullptr;
    if (htonl_memcpy_position_stored(int_values().data(), stored.data(), &position) != stored.data() + stored.size() ||
        stored != expected)
      stop("ints (position stored)");
    rtlcore_release();
    return true;
  }();
  (void)checked;
}

// Each side writes into memory it already has (the shared store's area
// above), so that what is measured is the encoding and storing, not fresh
// pages.

// write(xdr, buffer) once an iteration, from the memory store's start.
template <typename Write>
void into_memory_store(benchmark::State& state, Write write) {
  check_ints();
  rtlcore_acquire();
  btkIOSerializer* xdr = btk_xdr_serializer();
  btkMemoryBuf& buffer = shared_store();
  for (auto _ : state) {
    buffer.pubseekpos(0, std::ios_base::out);
    write(xdr, &buffer);
    buffer.pubsync();
    benchmark::DoNotOptimize(buffer.StoredSize());
  }
  state.SetItemsProcessed(state.iterations() * kInts);
  rtlcore_release();
}

// write(out) once an iteration, from the memory stream's start.
template <typename Write>
void into_memory_stream(benchmark::State& state, Write write) {
  check_ints();
  rtlcore_acquire();
  btkMemStream out;
  out.Open(64 * 1024, btk_xdr_serializer());
  for (auto _ : state) {
    out.Seek(0, std::ios_base::out);
    write(out);
    out.Flush();
    benchmark::DoNotOptimize(out.State());
  }
  state.SetItemsProcessed(state.iterations() * kInts);
  rtlcore_release();
}

void BM_Ints_XDRSerializer_Array(benchmark::State& state) {
  const int32_t* values = int_values().data();
  into_memory_store(state, [values](btkIOSerializer* xdr, btkMemoryBuf* b) { xdr->WriteInts(values, kInts, b); });
}
BENCHMARK(BM_Ints_XDRSerializer_Array)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_XDRMemStream_Array(benchmark::State& state) {
  const int32_t* values = int_values().data();
  into_memory_stream(state, [values](btkMemStream& out) { out.PutInts(values, kInts); });
}
BENCHMARK(BM_Ints_XDRMemStream_Array)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_XDRSerializer_PerValue(benchmark::State& state) {
  const std::span<const int32_t> values = int_values();
  into_memory_store(state, [&values](btkIOSerializer* xdr, btkMemoryBuf* b) {
    for (int32_t v : values) xdr->WriteInt(v, b);
  });
}
BENCHMARK(BM_Ints_XDRSerializer_PerValue)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_XDRSerializer_PerValueInline(benchmark::State& state) {
  const std::span<const int32_t> values = int_values();
  into_memory_store(state, [&values](btkIOSerializer* xdr, btkMemoryBuf* b) {
    for (int32_t v : values) btk_write_int(xdr, v, b);
  });
}
BENCHMARK(BM_Ints_XDRSerializer_PerValueInline)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_XDRSerializer_PerValueReserved(benchmark::State& state) {
  const int32_t* values = int_values().data();
  into_memory_store(state, [values](btkIOSerializer* xdr, btkMemoryBuf* b) {
    benchmark::DoNotOptimize(reserved_ints(xdr, values, b));
  });
}
BENCHMARK(BM_Ints_XDRSerializer_PerValueReserved)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_XDRMemStream_PerValue(benchmark::State& state) {
  const std::span<const int32_t> values = int_values();
  into_memory_stream(state, [&values](btkMemStream& out) {
    for (int32_t v : values) out.PutInt(v);
  });
}
BENCHMARK(BM_Ints_XDRMemStream_PerValue)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_htonl_memcpy(benchmark::State& state) {
  check_ints();
  char* out = shared_area();
  const int32_t* values = int_values().data();
  for (auto _ : state) {
    htonl_memcpy(values, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Ints_htonl_memcpy)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

// The plain loop into the same array four bytes past its start: within
// each page the output then runs four bytes ahead of the values, as the
// store's chunks did when their bytes followed a header word at the
// allocator's alignment; each load waits on the store before it as if the
// two overlapped.
void BM_Ints_htonl_memcpy_four_bytes_ahead(benchmark::State& state) {
  check_ints();
  const int32_t* values = int_values().data();
  std::vector<char> out(4 * static_cast<size_t>(kInts) + 4096);
  const auto page_offset = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & 4095; };
  char* at = out.data() + ((page_offset(values) + 4 - page_offset(out.data())) & 4095);
  std::string expected(4 * static_cast<size_t>(kInts), '\0');
  htonl_memcpy(values, expected.data());
  htonl_memcpy(values, at);
  if (page_offset(at) != ((page_offset(values) + 4) & 4095) || std::string(at, expected.size()) != expected)
    stop("ints (four bytes ahead)");
  for (auto _ : state) {
    htonl_memcpy(values, at);
    benchmark::DoNotOptimize(at);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Ints_htonl_memcpy_four_bytes_ahead)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_htonl_memcpy_memory_store_areas(benchmark::State& state) {
  const int32_t* values = int_values().data();
  into_memory_store(state, [values](btkIOSerializer*, btkMemoryBuf* b) { htonl_memcpy_areas(values, b); });
}
BENCHMARK(BM_Ints_htonl_memcpy_memory_store_areas)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_htonl_memcpy_position_stored(benchmark::State& state) {
  check_ints();
  char* out = shared_area();
  char* volatile position = nullptr;
  const int32_t* values = int_values().data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(htonl_memcpy_position_stored(values, out, &position));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Ints_htonl_memcpy_position_stored)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

void BM_Ints_streambuf_put_area(benchmark::State& state) {
  check_ints();
  ArrayPutArea plain(4 * static_cast<size_t>(kInts));
  const int32_t* values = int_values().data();
  for (auto _ : state) {
    plain.Restart();
    put_area_ints(values, &plain);
    benchmark::DoNotOptimize(btkBufferAreas::PutNext(&plain));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Ints_streambuf_put_area)->Apply(zvt::interleaved_repetitions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\nTime, first over second (median, lowest-highest of the paired repetitions):\n");
  const char* const pairs[][2] = {
      {"BM_Lines_btkFileStream", "BM_Lines_std_getline"},
      {"BM_Lines_btkFileStream_view", "BM_Lines_std_getline"},
      {"BM_Lines_filebuf_runs_memchr", "BM_Lines_std_getline"},
      {"BM_Ints_XDRSerializer_Array", "BM_Ints_htonl_memcpy"},
      {"BM_Ints_XDRMemStream_Array", "BM_Ints_htonl_memcpy"},
      {"BM_Ints_XDRSerializer_PerValueReserved", "BM_Ints_htonl_memcpy"},
      {"BM_Ints_XDRSerializer_PerValueInline", "BM_Ints_htonl_memcpy"},
      {"BM_Ints_XDRSerializer_PerValueInline", "BM_Ints_htonl_memcpy_position_stored"},
      {"BM_Ints_XDRSerializer_Array", "BM_Ints_htonl_memcpy_memory_store_areas"},
  };
  for (const auto& pair : pairs) {
    double r[3];
    if (reporter.ratio(pair[0], pair[1], r))
      std::printf("%-40s / %-38s %.2f (%.2f-%.2f)\n", pair[0], pair[1], r[0], r[1], r[2]);
  }
  return 0;
}
