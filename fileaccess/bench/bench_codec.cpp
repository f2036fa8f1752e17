// The file-body codecs against the programs a user would pick instead:
// Twofish CBC against libgcrypt's, LZW against compress(1) on the same
// file (their side includes starting the program through sh -c, about a
// millisecond, noise beside 64 MiB). Each pair is checked once, before
// timing, to give the same bytes.
#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fileaccess/lzw.h"
#include "fileaccess/twofish.h"
#include "plat/process.h"

namespace {

std::vector<uint8_t> bytes_of(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

const char* kKeyText = "0123456789ABCDEFFEDCBA98765432100011223344556677889900AABBCCDDEEFF";
const char* kIvText = "000102030405060708090A0B0C0D0E0F";

std::vector<uint8_t> ours_cbc(const std::vector<uint8_t>& in) {
  keyInstance key{};
  cipherInstance cipher{};
  makeKey(&key, TF_DIR_ENCRYPT, 256, kKeyText);
  cipherInit(&cipher, TF_MODE_CBC, kIvText);
  std::vector<uint8_t> out(in.size());
  blockEncrypt(&cipher, &key, in.data(), static_cast<int>(in.size() * 8), out.data());
  return out;
}

std::vector<uint8_t> gcrypt_cbc(const std::vector<uint8_t>& in) {
  uint8_t key[32], iv[16];
  for (int i = 0; i < 32; ++i) std::sscanf(kKeyText + 2 * i, "%2hhx", &key[i]);
  for (int i = 0; i < 16; ++i) std::sscanf(kIvText + 2 * i, "%2hhx", &iv[i]);
  gcry_cipher_hd_t h = nullptr;
  gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_CBC, 0);
  gcry_cipher_setkey(h, key, 32);
  gcry_cipher_setiv(h, iv, 16);
  std::vector<uint8_t> out(in.size());
  gcry_cipher_encrypt(h, out.data(), out.size(), in.data(), in.size());
  gcry_cipher_close(h);
  return out;
}

const std::vector<uint8_t>& cipher_input() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d = bytes_of(16 << 20, 1);
    if (ours_cbc(d) != gcrypt_cbc(d)) {
      std::fprintf(stderr, "Twofish CBC: ours and libgcrypt's differ\n");
      std::abort();
    }
    return d;
  }();
  return data;
}

void BM_TwofishCbc_Ours(benchmark::State& state) {
  const auto& in = cipher_input();
  for (auto _ : state) benchmark::DoNotOptimize(ours_cbc(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_TwofishCbc_Ours)->Unit(benchmark::kMillisecond);

void BM_TwofishCbc_Libgcrypt(benchmark::State& state) {
  const auto& in = cipher_input();
  for (auto _ : state) benchmark::DoNotOptimize(gcrypt_cbc(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_TwofishCbc_Libgcrypt)->Unit(benchmark::kMillisecond);

// ---- LZW --------------------------------------------------------------------

// A data file: text records with stretches of noise.
std::string mixed(size_t size) {
  std::mt19937 rng(5);
  std::string out;
  out.reserve(size);
  const char* words[] = {"R*NUL_@ ", "[12]->$", "0x1F3A,", "ABCDEF", "NULL\n", "@@ 1,2,3\n"};
  while (out.size() < size) {
    if (rng() % 8 == 0) {
      for (int i = 0; i < 40; ++i) out.push_back(static_cast<char>(rng()));
    } else {
      out += words[rng() % 6];
      out += std::to_string(rng() % 1000);
    }
  }
  out.resize(size);
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void run(const std::string& command) {
  FILE* f = plat::open_command_stream(command.c_str(), "r");
  if (f == nullptr || plat::close_command_stream(f) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::abort();
  }
}

std::string ours_compress(const std::string& in) {
  constexpr size_t kPiece = 1 << 20;  // the data-file engine's buffer size
  std::string out;
  out.resize(static_cast<size_t>(lzw_compress_room(static_cast<long>(in.size()))) + LZW_FINISH_ROOM);
  auto* start = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* pos = start;
  LzwCompressor* state = nullptr;
  for (size_t at = 0; at < in.size(); at += kPiece) {
    const size_t n = std::min(kPiece, in.size() - at);
    lzw_compress_buffer(&pos, reinterpret_cast<const unsigned char*>(in.data()) + at, static_cast<int>(n), &state,
                        LZW_BLOCK, static_cast<long>(out.size()) - (pos - start));
  }
  lzw_compress_finish(&pos, &state, static_cast<long>(out.size()) - (pos - start));
  out.resize(static_cast<size_t>(pos - start));
  return out;
}

// The output grows as a caller's buffer would: reallocated, not cleared.
struct Growable {
  char* data = nullptr;
  size_t size = 0;
  ~Growable() { std::free(data); }
};
long growable_size(void* data) { return static_cast<long>(static_cast<Growable*>(data)->size); }
long growable_grow(char** buffer, long needed, void* data) {
  auto* g = static_cast<Growable*>(data);
  const size_t size = std::max<size_t>(static_cast<size_t>(needed), g->size * 2);
  char* grown = static_cast<char*>(std::realloc(g->data, size));
  if (grown == nullptr) return -1;
  g->data = grown;
  g->size = size;
  *buffer = grown;
  return static_cast<long>(size);
}

std::string ours_decode(const std::string& stream) {
  Growable g;
  growable_grow(&g.data, 1 << 20, &g);
  char* out = g.data;
  LzwDecoder* state = nullptr;
  void* table = nullptr;
  char* store = nullptr;
  long total = uncompress_buffer(reinterpret_cast<const unsigned char*>(stream.data()),
                                 static_cast<long>(stream.size()), &out, &state, &table, &store, growable_size,
                                 growable_grow, &g, nullptr);
  total += lzw_uncompress_end(&out, &state, &table, &store, growable_size, growable_grow, &g);
  return std::string(out, static_cast<size_t>(total));
}

struct LzwFiles {
  std::string dir, plain, theirs, ours_z, out;
  std::string input;
  ~LzwFiles() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

const LzwFiles& lzw_files() {
  static const LzwFiles files = [] {
    LzwFiles f;
    char templ[] = "/tmp/zv-codec-XXXXXX";
    f.dir = mkdtemp(templ);
    f.plain = f.dir + "/plain";
    f.theirs = f.dir + "/theirs.Z";
    f.ours_z = f.dir + "/ours.Z";
    f.out = f.dir + "/out";
    f.input = mixed(64 << 20);
    write_file(f.plain, f.input);
    run("compress -c < " + f.plain + " > " + f.theirs);
    write_file(f.ours_z, ours_compress(f.input));
    run("compress -d -c < " + f.ours_z + " > " + f.out);
    if (read_file(f.out) != f.input || ours_decode(read_file(f.theirs)) != f.input) {
      std::fprintf(stderr, "LZW: a stream does not decode to its input on the other side\n");
      std::abort();
    }
    return f;
  }();
  return files;
}

void BM_LzwCompress_Ours(benchmark::State& state) {
  const LzwFiles& f = lzw_files();
  for (auto _ : state) benchmark::DoNotOptimize(ours_compress(f.input));
}
BENCHMARK(BM_LzwCompress_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LzwCompress_CompressProgram(benchmark::State& state) {
  const LzwFiles& f = lzw_files();
  for (auto _ : state) run("compress -c < " + f.plain + " > " + f.out);
}
BENCHMARK(BM_LzwCompress_CompressProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LzwDecode_Ours(benchmark::State& state) {
  const LzwFiles& f = lzw_files();
  const std::string stream = read_file(f.theirs);
  for (auto _ : state) benchmark::DoNotOptimize(ours_decode(stream));
}
BENCHMARK(BM_LzwDecode_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LzwDecode_CompressProgram(benchmark::State& state) {
  const LzwFiles& f = lzw_files();
  for (auto _ : state) run("compress -d -c < " + f.theirs + " > " + f.out);
}
BENCHMARK(BM_LzwDecode_CompressProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
