// The standard file-system, network and standard-stream location types:
// their method tables, names, stream and file methods, listings, access
// checks, owners, drives and the age test of the directory cache.

#include <atomic>
#include <ctime>
#include <set>

#include "fa_test_support.h"
#include "fileaccess/zfaaccess.h"
#include "fileaccess/zfadircache.h"
#include "fileaccess/zfadrive.h"
#include "fileaccess/zfafamily.h"
#include "fileaccess/zfafs.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "fileaccess/zfaname.h"
#include "fileaccess/zfautil.h"
#include "fileaccess/zfavers.h"
#include "plat/crtfile.h"
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "plat/time.h"
#include "rtlcore/wrappers.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"
#include "zfaio_internal.h"

namespace {

// Switches the path style for one scope. The destructor goes back to native and not to the style
// found before, so an inner guard would end the Windows style of an outer one. Declare it before
// the objects that need it: names are parsed under the style in force when they are made.
class WinStyle {
 public:
  WinStyle() { zfa_set_path_style(btkPathStyle::windows); }
  ~WinStyle() { zfa_set_path_style(btkPathStyle::native); }
};

// Calls a type's method directly; -1 when the type lacks it.
template <int Sig, typename... A>
int method(Zfa* z, int slot, A... args) {
  // The slot is looked up in the table of the object's own location type, so the same call reaches
  // the file-system, network or stream method depending on how the name was parsed.
  zfa_loc_fn fn = nullptr;
  if (!zfaloc_get_func_low(z->location_type, slot, Sig, &fn)) return -1;
  // The cast is valid only if Sig is the signature of that slot, which is why the same Sig is also
  // handed to the lookup.
  return reinterpret_cast<typename zfa_plm<Sig>::type>(fn)(z, args...);
}

// By default asks for the system's spelling, such as "\\srv\share\"; ZfaGetNeutralLocation gives
// the one with forward slashes. "<error>" equals no expected location, so a failed call shows up
// in the comparison.
std::string location_of(Zfa* z, int slot = ZfaGetLocationString) {
  char buffer[ZFA_NAME_SIZE];
  return zfa_get_location_string_low(z, buffer, nullptr, slot) == ZFA_OK ? std::string(buffer) : "<error>";
}

// A file object with an open-stream record whose handle a method fills.
struct Streamed {
  ZfaHolder z;
  explicit Streamed(const std::string& path) : z(zfa_new_from_name_exact(path.c_str())) {
    if (z.z != nullptr) z->stream = zfa_stream_new();
  }
  // The body runs before the member z is destroyed, so the object is still alive while its stream
  // is closed. The handle is closed first and the record freed after it; an open that failed
  // leaves no handle and skips the close.
  ~Streamed() {
    if (z.z != nullptr && z->stream != nullptr) {
      if (z->stream->handle != nullptr) method<PLM_CALL_FL>(z, ZfaCloseFile, z->stream);
      zfa_stream_free(&z->stream);
    }
  }
  ZfaStream* s() const { return z->stream; }
};

// Joins the two 32-bit halves into one count of 100-nanosecond units. The high half is widened
// before the shift, since shifting a 32-bit value by 32 is undefined.
int64_t filetime_now() {
  FILETIME now;
  btk_GetSystemTimeAsFileTime(&now);
  return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

TEST(ZfaLocTypes, MethodTablesOfTheThreeTypes) {
  Zfa* any = nullptr;
  ASSERT_EQ(zfa_alloc_zel_file(&any), ZFA_OK);  // registers the types
  zfa_free_zel_file(&any);
  // Per slot: the file-system type has it ('y'); the network and stream
  // types inherit it ('i'), have their own ('o') or lack it ('-').
  struct Row {
    int slot;
    char fs, unc, stdio;
  };
  // Slots that are not in the table, such as 13 or 46, must be missing from all three types. A new
  // method therefore needs a row here. Row 79 shows a method of the network type alone: the
  // file-system type lacks it, so it cannot be inherited.
  const Row rows[] = {
      {0, 'y', 'i', '-'},  {1, 'y', 'i', '-'},  {2, 'y', 'i', '-'},  {3, 'y', 'o', 'o'},  {4, 'y', 'o', 'o'},
      {5, 'y', 'o', 'o'},  {6, 'y', 'i', 'i'},  {7, 'y', 'i', '-'},  {8, 'y', 'i', '-'},  {9, 'y', 'o', 'o'},
      {10, 'y', 'o', 'o'}, {11, 'y', 'i', 'o'}, {12, 'y', 'i', '-'}, {14, 'y', 'i', '-'}, {15, 'y', 'i', '-'},
      {16, 'y', 'i', '-'}, {17, 'y', 'i', '-'}, {18, 'y', 'i', 'i'}, {19, 'y', 'i', '-'}, {20, 'y', 'i', 'i'},
      {21, 'y', 'i', 'i'}, {22, 'y', 'i', 'i'}, {23, 'y', 'i', 'i'}, {24, 'y', 'i', 'i'}, {25, 'y', 'o', '-'},
      {26, 'y', 'o', '-'}, {27, 'y', 'i', '-'}, {28, 'y', 'i', '-'}, {29, 'y', 'o', '-'}, {30, 'y', 'o', 'o'},
      {31, 'y', 'i', 'o'}, {32, 'y', 'i', 'o'}, {33, 'y', 'i', '-'}, {34, 'y', 'i', '-'}, {35, 'y', 'o', 'o'},
      {36, 'y', 'o', '-'}, {37, 'y', 'i', '-'}, {38, 'y', 'o', '-'}, {39, 'y', 'o', '-'}, {40, 'y', 'o', '-'},
      {41, 'y', 'o', '-'}, {42, 'y', 'o', '-'}, {43, 'y', 'i', '-'}, {44, 'y', 'i', '-'}, {45, 'y', 'i', '-'},
      {49, 'y', 'o', '-'}, {50, 'y', 'o', '-'}, {63, '-', '-', 'o'}, {65, 'y', 'i', '-'}, {79, '-', 'o', '-'},
      {87, 'y', 'o', 'o'}, {89, '-', '-', 'o'},
  };
  std::set<int> listed;
  for (const Row& r : rows) listed.insert(r.slot);
  for (int slot = 0; slot < ZFA_METHODS; ++slot) {
    // The lookup wants the signature along with the slot, so it is read from the method list and
    // not repeated in the rows.
    const int sig = zfa_loc_method_signature(slot);
    zfa_loc_fn fs = nullptr, unc = nullptr, out = nullptr;
    const bool has_fs = zfaloc_get_func_low(ZfaStdFilesystem, slot, sig, &fs);
    const bool has_unc = zfaloc_get_func_low(ZfaUNC, slot, sig, &unc);
    const bool has_out = zfaloc_get_func_low(ZfaStdio, slot, sig, &out);
    if (!listed.count(slot)) {
      EXPECT_FALSE(has_fs || has_unc || has_out) << zfa_loc_method_name(slot);
      continue;
    }
    // The result can be dereferenced without a check, because the slot was just found in the set
    // built from the same rows.
    const Row& r = *std::find_if(std::begin(rows), std::end(rows), [&](const Row& x) { return x.slot == slot; });
    EXPECT_EQ(has_fs, r.fs == 'y') << zfa_loc_method_name(slot);
    // A method counts as inherited when its pointer equals that of the file-system type in the
    // same slot, and as the type's own when it differs.
    auto kind = [&](bool has, zfa_loc_fn fn) { return !has ? '-' : fn == fs ? 'i' : 'o'; };
    EXPECT_EQ(kind(has_unc, unc), r.unc) << "network " << zfa_loc_method_name(slot);
    EXPECT_EQ(kind(has_out, out), r.stdio) << "stream " << zfa_loc_method_name(slot);
  }
  for (int type = 0; type <= ZFA_LOC_TYPE_MAX; ++type)
    EXPECT_EQ(zfa_loc_type_registered(type) != 0, type == ZfaStdFilesystem || type == ZfaUNC || type == ZfaStdio)
        << type;
}

TEST(ZfaLocTypes, NetworkNamesAndTheirParents) {
  {
    // Natively a leading "//" is a local path: the network type claims nothing.
    ZfaHolder local(zfa_new_from_name_exact("//srv/share/a.txt"));
    ASSERT_NE(local.z, nullptr);
    EXPECT_EQ(local->location_type, ZfaStdFilesystem);
  }
  // Stands after the block above on purpose: that block needs the native style, where the same
  // kind of name is a local path.
  WinStyle style;
  ZfaHolder share(zfa_new_from_name_exact("//srv/share"));
  ASSERT_NE(share.z, nullptr);
  EXPECT_EQ(share->location_type, ZfaUNC);
  // The name is split into server, share and folder. "//srv/share" gives "//srv", "/share" and
  // "/", so a share without a path still has a root folder.
  EXPECT_EQ(comp_str(share, ZFA_LOC1), "//srv");
  EXPECT_EQ(comp_str(share, ZFA_LOC2), "/share");
  EXPECT_EQ(comp_str(share, ZFA_LOC3), "/");
  EXPECT_EQ(location_of(share), "\\\\srv\\share\\");
  EXPECT_EQ(location_of(share, ZfaGetNeutralLocation), "//srv/share/");
  // Backslashes split the same way as slashes, and the stored folder is "/d/" with forward
  // slashes.
  ZfaHolder deep(zfa_new_from_name_exact("\\\\srv\\share\\d\\a.txt"));
  ASSERT_NE(deep.z, nullptr);
  EXPECT_EQ(comp_str(deep, ZFA_LOC3), "/d/");
  EXPECT_EQ(comp_str(deep, ZFA_NAME), "a");
  EXPECT_EQ(method<PLM_CALL_F>(deep, ZfaLocDisallowsKelmo), 1);
  EXPECT_EQ(method<PLM_CALL_F>(deep, ZfaIsRemoteMounted), 1);
  // Three leading slashes are not a network name, even in the Windows style.
  ZfaHolder three(zfa_new_from_name_exact("///c/x.txt"));
  ASSERT_NE(three.z, nullptr);
  EXPECT_EQ(three->location_type, ZfaStdFilesystem);

  // //srv/share/ -> //srv -> "//" -> none.
  Zfa* parent = nullptr;
  zfa_alloc_zel_file(&parent);
  std::vector<std::string> chain;
  // A copy is walked upwards, so share itself stays as it was.
  Zfa* at = zfa_duplicate(share);
  int status = ZFA_OK;
  // Each step reads at and writes parent, and the copy at the end of the loop makes that parent
  // the next start. The first step drops the share and its "/" together; the second leaves only
  // "//", whose own parent fails and ends the loop.
  while ((status = method<PLM_CALL_FF>(at, ZfaMakeParent, parent)) == ZFA_OK) {
    chain.push_back(comp_str(parent, ZFA_LOC1) + "|" + comp_str(parent, ZFA_LOC2) + "|" + comp_str(parent, ZFA_LOC3));
    zfa_copy(parent, at);
  }
  EXPECT_EQ(status, ZFA_ERR_NOT_USABLE);
  EXPECT_EQ(chain, (std::vector<std::string>{"//srv||", "//||"}));
  zfa_free_zel_file(&at);
  zfa_free_zel_file(&parent);
  // No network to enumerate: a server is no folder, the root is.
  ZfaHolder server(zfa_new_from_name_exact("//srv"));
  ASSERT_NE(server.z, nullptr);
  EXPECT_EQ(method<PLM_CALL_F>(server, ZfaIsFolder), 0);
  EXPECT_EQ(method<PLM_CALL_FII>(server, ZfaAccess, 0, 0), 0);
}

TEST(ZfaFsStreams, DescriptorLinesTruncationAndCookies) {
  zvt::TempDir dir;
  // No newline at the end, so the last read has to deal with a short rest.
  dir.write("lines", "ab\ncd");
  {
    Streamed f(dir.file("lines"));
    char name[ZFA_NAME_SIZE];
    // The name buffer receives the name under which the file was opened.
    ASSERT_EQ(method<PLM_CALL_FLPIII>(f.z, ZfaOpen, f.s(), static_cast<void*>(name), _O_RDONLY, 0, 0), ZFA_OK);
    EXPECT_STREQ(name, dir.file("lines").c_str());
    char line[10];
    int length = 0;
    EXPECT_EQ(method<PLM_CALL_FLPPI>(f.z, ZfaFgets, f.s(), static_cast<void*>(line), static_cast<void*>(&length), 10),
              ZFA_OK);
    // The length counts the newline: 'a', 'b' and '\n' make 3. The position checked below must be
    // 3 as well, so whatever the method reads beyond the line must not show.
    EXPECT_EQ(length, 3);
    EXPECT_STREQ(line, "ab\n");
    int at = -1;
    EXPECT_EQ(method<PLM_CALL_FLP>(f.z, ZfaGetFilePosition, f.s(), static_cast<void*>(&at)), ZFA_OK);
    EXPECT_EQ(at, 3);  // before c
    // Ten bytes are wanted and two are left. A short read is still ZFA_OK; only the next read,
    // which finds nothing, gives ZFA_EOF. The bytes are compared by length, as a block read
    // promises no terminating zero.
    EXPECT_EQ(method<PLM_CALL_FLPPI>(f.z, ZfaReadFile, f.s(), static_cast<void*>(line), static_cast<void*>(&length), 10),
              ZFA_OK);
    EXPECT_EQ(std::string(line, 2), "cd");
    EXPECT_EQ(method<PLM_CALL_FLPPI>(f.z, ZfaReadFile, f.s(), static_cast<void*>(line), static_cast<void*>(&length), 10),
              ZFA_EOF);
  }
  {
    // Truncation keeps the handle open, at the start, with the new length.
    dir.write("cut", "0123456789");
    Streamed f(dir.file("cut"));
    // "r+" allows writing without emptying the file at the open, so the ten bytes are still there
    // to be cut.
    ASSERT_EQ(method<PLM_CALL_FLPPIPII>(f.z, ZfaFopen, f.s(), static_cast<void*>(nullptr),
                                        const_cast<char*>("r+"), 0, static_cast<void*>(nullptr), 0, 0),
              ZFA_OK);
    void* handle = f.s()->handle;
    int length = 4;
    EXPECT_EQ(method<PLM_CALL_FLP>(f.z, ZfaTruncateFile, f.s(), static_cast<void*>(&length)), ZFA_OK);
    EXPECT_EQ(f.s()->handle, handle);
    // Reading '0' shows two things: the kept handle still works, and it stands at the start.
    EXPECT_EQ(method<PLM_CALL_FL>(f.z, ZfaFgetc, f.s()), '0');
    EXPECT_EQ(zvt::shell_line("stat -c %s '" + dir.file("cut") + "'"), "4");
  }
  // One copy up to the cookie: the source bytes, what must arrive in the target, the status, the
  // end flag and what must still be unread in the source.
  struct Cookie {
    std::string source;
    const char* copied;
    int status;
    int end;
    const char* left;
  };
  // Only the full pair "\r\n" ends the copy: in "a\r\rb\r\nc" the two lone returns are copied as
  // data. A zero byte ends it too and is swallowed like the pair. Without either, the rest is
  // copied, the status is ZFA_ERR_ABSENT and end is 1. The last source gives its length, because a
  // string built from the bare literal would stop at the zero.
  const Cookie cookies[] = {
      {"ab\r\ncd", "ab", ZFA_OK, 0, "cd"},
      {"abc", "abc", ZFA_ERR_ABSENT, 1, ""},
      {"a\r\rb\r\nc", "a\r\rb", ZFA_OK, 0, "c"},
      {std::string("ab\0cd", 5), "ab", ZFA_OK, 0, "cd"},
  };
  int row = 0;
  for (const Cookie& c : cookies) {
    // The counter moves on after both names are built, so a failure for "from0" is reported with
    // row 1.
    std::string from = "from" + std::to_string(row), to = "to" + std::to_string(row++);
    write_bytes(dir.file(from), c.source);
    Streamed in(dir.file(from)), out(dir.file(to));
    method<PLM_CALL_FLPPIPII>(in.z, ZfaFopen, in.s(), static_cast<void*>(nullptr), const_cast<char*>("rb"), 0,
                              static_cast<void*>(nullptr), 0, 0);
    method<PLM_CALL_FLPPIPII>(out.z, ZfaFopen, out.s(), static_cast<void*>(nullptr), const_cast<char*>("wb"), 0,
                              static_cast<void*>(nullptr), 0, 0);
    int end = 0;
    // Two bytes without a terminating zero, so this must not be used as a C string.
    const char crlf[2] = {'\r', '\n'};
    EXPECT_EQ(method<PLM_CALL_FLFLPP>(in.z, ZfaCopyThruCookie, in.s(), out.z.z, out.s(),
                                      static_cast<void*>(const_cast<char*>(crlf)), static_cast<void*>(&end)),
              c.status)
        << row;
    EXPECT_EQ(end, c.end) << row;
    std::string left;
    // Drains the source to see where the copy stopped. The loop ends at -1, which is the end of
    // the file and also the answer of method() for a missing slot.
    for (int ch; (ch = method<PLM_CALL_FL>(in.z, ZfaFgetc, in.s())) != -1;) left.push_back(static_cast<char>(ch));
    EXPECT_EQ(left, c.left) << row;
    // The target is still open, so its bytes may sit in a buffer; without the flush the file on
    // disk could be read too early.
    method<PLM_CALL_FL>(out.z, ZfaFlushFile, out.s());
    EXPECT_EQ(read_bytes(dir.file(to)), c.copied) << row;
  }
}

TEST(ZfaFsStreams, TooManyDescriptorsIsItsOwnStatus) {
  zvt::TempDir dir;
  dir.write("f", "x");
  btk_wrapper_record hooks{};
  // The hooks are plain function pointers, so these lambdas must not capture. They fail the way
  // the C library does, by a bad result with errno set.
  hooks.wopen = [](const WCHAR*, int, int) -> int {
    errno = EMFILE;
    return -1;
  };
  hooks.wfopen = [](const WCHAR*, const WCHAR*) -> FILE* {
    errno = EMFILE;
    return nullptr;
  };
  btk_wrappers_hook(&hooks);
  Streamed f(dir.file("f"));
  // The descriptor open and the stream open take different hooks, and both must turn EMFILE into
  // 18.
  EXPECT_EQ(method<PLM_CALL_FLPIII>(f.z, ZfaOpen, f.s(), static_cast<void*>(nullptr), _O_RDONLY, 0, 0), 18);
  EXPECT_EQ(method<PLM_CALL_FLPPIPII>(f.z, ZfaFopen, f.s(), static_cast<void*>(nullptr), const_cast<char*>("r"), 0,
                                      static_cast<void*>(nullptr), 0, 0),
            18);
  btk_wrappers_restore();
  // The same object and record open normally once the hooks are gone, so the two failures must
  // leave nothing behind that blocks a retry.
  EXPECT_EQ(method<PLM_CALL_FLPIII>(f.z, ZfaOpen, f.s(), static_cast<void*>(nullptr), _O_RDONLY, 0, 0), ZFA_OK);
}

TEST(ZfaFsFiles, ModesTimesRenamesAndHiddenNames) {
  zvt::TempDir dir;
  dir.write("tool", "#!/bin/sh\n");
  dir.write("plain.txt", "x");
  dir.write("locked.txt", "x");
  std::filesystem::create_directory(dir.file("ro"));
  std::filesystem::permissions(dir.file("tool"), std::filesystem::perms(0755));
  std::filesystem::permissions(dir.file("locked.txt"), std::filesystem::perms(0444));
  std::filesystem::permissions(dir.file("ro"), std::filesystem::perms(0555));
  // The modes read back give the same rights to owner, group and others: "tool" is 0755 on disk
  // and reads 0777 under the type bits 0100000 of a regular file. The folder is 0555 on disk and
  // reads 0444 under 040000, so a folder shows no execute bits.
  struct ModeCase {
    const char* name;
    int mode;
  };
  for (const ModeCase& c : {ModeCase{"tool", 0100777}, ModeCase{"plain.txt", 0100666}, ModeCase{"locked.txt", 0100444},
                            ModeCase{"ro/", 040444}}) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    int mode = 0;
    EXPECT_EQ(method<PLM_CALL_FP>(z, ZfaGetMode, static_cast<void*>(&mode)), ZFA_OK) << c.name;
    EXPECT_EQ(mode, c.mode) << c.name;
  }
  std::filesystem::permissions(dir.file("ro"), std::filesystem::perms(0755));

  // Times: set the modification time from a UTC record, read it back and
  // let date(1) judge.
  ZfaHolder plain(zfa_new_from_name_exact(dir.file("plain.txt").c_str()));
  // The fields run from seconds upwards. The month counts from 0 and the year from 1900, so 4 is
  // May and 121 is 2021; the last field, the zone, is 0 for UTC.
  ZfaTimeRecord set{30, 45, 12, 2, 4, 121, 0};  // 2021-05-02 12:45:30 UTC
  ASSERT_EQ(method<PLM_CALL_FP>(plain, ZfaSetFileMTime, static_cast<void*>(&set)), ZFA_OK);
  EXPECT_EQ(zvt::shell_line("date -u -r '" + dir.file("plain.txt") + "' '+%Y-%m-%d %H:%M:%S'"), "2021-05-02 12:45:30");
  ZfaTimeRecord modified{};
  // Times that are not wanted are passed as null.
  ASSERT_EQ(method<PLM_CALL_FPPP>(plain, ZfaGetFileTime, static_cast<void*>(nullptr), static_cast<void*>(&modified),
                                  static_cast<void*>(nullptr)),
            ZFA_OK);
  EXPECT_EQ(modified.year, 121);
  EXPECT_EQ(modified.month, 4);
  EXPECT_EQ(modified.second, 30);
  EXPECT_EQ(modified.zone, 0);

  // Rename replaces; a directory moves.
  ZfaHolder any(zfa_new_from_name_exact(dir.file("x").c_str()));
  EXPECT_EQ(method<PLM_CALL_FPP>(any, ZfaRenameFile, static_cast<void*>(const_cast<char*>(dir.file("plain.txt").c_str())),
                                 static_cast<void*>(const_cast<char*>(dir.file("tool").c_str()))),
            ZFA_OK);
  // "tool" held a shell script before; its content is now that of "plain.txt".
  EXPECT_EQ(read_bytes(dir.file("tool")), "x");
  EXPECT_FALSE(file_exists(dir.file("plain.txt")));
  ZfaHolder from(zfa_new_from_dir_name(dir.file("ro").c_str()));
  ZfaHolder to(zfa_new_from_dir_name(dir.file("moved").c_str()));
  EXPECT_EQ(method<PLM_CALL_FF>(from, ZfaMoveDir, to.z), ZFA_OK);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("moved")));

  // Free blocks of the file system that holds the object, as stat -f counts them.
  int free_blocks = 0, block = 0;
  // Asked of an object whose file does not exist, so the answer has to come from the file system
  // around it.
  ASSERT_EQ(method<PLM_CALL_FPP>(any, ZfaGetAvailBlocks, static_cast<void*>(&free_blocks), static_cast<void*>(&block)),
            ZFA_OK);
  long long fs_block = 0, fs_avail = 0;
  ASSERT_EQ(std::sscanf(zvt::shell_line("stat -f -c '%S %a' '" + dir.path() + "'").c_str(), "%lld %lld", &fs_block, &fs_avail), 2);
  EXPECT_EQ(block, fs_block);
  // Other programs can write between the two counts, so one percent plus 64 blocks of difference
  // is allowed. The result is an int: with 3,000,000,000 free blocks the expected value is capped
  // at 2,147,483,647.
  EXPECT_NEAR(static_cast<double>(free_blocks), static_cast<double>(std::min<long long>(fs_avail, 0x7FFFFFFF)),
              static_cast<double>(fs_avail) * 0.01 + 64);

  // Only a leading '.' hides a name.
  ZfaHolder dotted(zfa_new_from_name_exact(dir.file(".hidden").c_str()));
  EXPECT_EQ(method<PLM_CALL_F>(dotted, ZfaMakeHidden), ZFA_OK);
  // A name without the dot cannot be hidden in place, and the method reports that as a failure.
  EXPECT_EQ(method<PLM_CALL_F>(any, ZfaMakeHidden), ZFA_ERR_FAIL);
}

TEST(ZfaFsFiles, FastModificationTimesOfMarkedObjects) {
  zvt::TempDir dir;
  dir.write("old", "x");
  dir.write("before1970", "x");
  // The fractions test the rounding. 30.75 must give second 30. The other time lies 1.5 s before
  // the epoch: rounding down gives -2, cutting towards zero would give -1.
  zvt::shell_line("touch -d '2021-05-02 12:45:30.75 UTC' '" + dir.file("old") + "'");
  zvt::shell_line("touch -d '1969-12-31 23:59:58.5 UTC' '" + dir.file("before1970") + "'");
  // A file under a second mount point, outside the temporary directory. It borrows that
  // directory's own name to avoid a clash and has to be removed by hand below.
  const std::string shm = "/dev/shm/" + std::filesystem::path(dir.path()).filename().string();
  write_bytes(shm, "x");
  // The seconds stat(1) gives are the judge; files that are not there answer 0.
  struct Case {
    std::string path;
    int expected;
  };
  // A folder has a modification time like a file, so the directory itself answers 1. An empty path
  // answers 0.
  const Case cases[] = {{dir.file("old"), 1},   {dir.file("before1970"), 1}, {shm, 1}, {dir.path(), 1},
                        {dir.file("gone"), 0}, {"", 0}};
  for (const Case& c : cases) {
    int64_t seconds = 0;
    EXPECT_EQ(nt_file_mod_time_utc(c.path.c_str(), &seconds), c.expected) << c.path;
    if (c.expected == 1) {
      EXPECT_EQ(std::to_string(seconds), zvt::shell_line("stat -c %Y '" + c.path + "'")) << c.path;
    }
  }
  plat::remove_name(shm.c_str());
  {
    WinStyle style;  // a letter is needed there, and none exists on Linux
    int64_t seconds = 0;
    EXPECT_EQ(nt_file_mod_time_utc(dir.file("old").c_str(), &seconds), 0);
    EXPECT_EQ(nt_file_mod_time_utc("C:\\old", &seconds), 0);
  }

  // Only a marked object asking for the modification time alone takes the
  // fast road; a failure there says so and falls back to stat.
  struct TimeCase {
    const char* name;
    bool marked, all_times;
    int status;
    bool message;
  };
  // The message is expected in one row only: marked, the modification time alone, and the file
  // gone. The fallback then fails as well, so the status is still ZFA_ERR_FAIL.
  const TimeCase time_cases[] = {
      {"old", true, false, ZFA_OK, false},          {"old", true, true, ZFA_OK, false},
      {"old", false, false, ZFA_OK, false},         {"gone", true, false, ZFA_ERR_FAIL, true},
      {"gone", true, true, ZFA_ERR_FAIL, false},    {"gone", false, false, ZFA_ERR_FAIL, false},
  };
  RunModeScope mode(1);
  for (const TimeCase& c : time_cases) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    if (c.marked) {
      ASSERT_EQ(zfa_mark_fast_file_times(z), ZFA_OK);
    }
    // The holder starts empty and is filled through its own pointer, so it frees the copy at the
    // end of each turn.
    ZfaHolder copy(nullptr);
    zfa_alloc_zel_file(&copy.z);
    ASSERT_EQ(zfa_copy(z, copy), ZFA_OK);
    EXPECT_EQ(zfa_has_fast_file_times(copy), c.marked ? 1 : 0);  // the mark travels with a copy
    ZfaTimeRecord accessed{}, modified{}, created{};
    // Made anew for each row and before the call, so the text belongs to this row alone.
    zvt::CaptureStd capture(1);
    // Passing null for the access and creation times is what makes this a request for the
    // modification time alone.
    EXPECT_EQ(method<PLM_CALL_FPPP>(z, ZfaGetFileTime, static_cast<void*>(c.all_times ? &accessed : nullptr),
                                    static_cast<void*>(&modified), static_cast<void*>(c.all_times ? &created : nullptr)),
              c.status)
        << c.name << c.marked << c.all_times;
    const std::string text = capture.text();
    EXPECT_EQ(text.find("nt_file_mod_time_utc failed, trying zfafs_stat for " + dir.file(c.name)) != std::string::npos,
              c.message)
        << c.name << c.marked << c.all_times << text;
    if (c.status == ZFA_OK) {
      // The record 121, 4, 2, 30 becomes "2021-5-2 30". Both roads must give this, so the fast one
      // has to drop the fraction of 30.75 too.
      EXPECT_EQ(std::to_string(1900 + modified.year) + "-" + std::to_string(modified.month + 1) + "-" +
                    std::to_string(modified.day) + " " + std::to_string(modified.second),
                "2021-5-2 30");
    }
  }
  EXPECT_EQ(zfa_mark_fast_file_times(nullptr), ZFA_ERR_INVALID);
  EXPECT_EQ(zfa_has_fast_file_times(nullptr), 0);
}

TEST(ZfaFsFiles, OwnersReadAndGivenAway) {
  zvt::TempDir dir;
  dir.write("f", "x");
  ZfaHolder z(zfa_new_from_name_exact(dir.file("f").c_str()));
  char owner[32], group[32], second[32];
  ASSERT_EQ(method<PLM_CALL_FPPP>(z, ZfaGetOwners, static_cast<void*>(owner), static_cast<void*>(group),
                                  static_cast<void*>(second)),
            ZFA_OK);
  EXPECT_EQ(std::string(owner) + ":" + group, zvt::shell_line("stat -c %U:%G '" + dir.file("f") + "'"));
  // In the third buffer the method gives the owner's name once more; the call further down passes
  // null there when it is not wanted.
  EXPECT_STREQ(second, owner);
  EXPECT_EQ(zfa_get_owners(dir.file("missing").c_str(), owner, nullptr, nullptr), 1);
  EXPECT_EQ(zfa_chown(dir.file("f").c_str(), "no-such-user-zv", "nogroup"), 1);
  // The skip leaves the test here for an ordinary user. What is above has run by then, and what
  // follows would fail without the right to change owners.
  if (zvt::shell_line("id -u") != "0") GTEST_SKIP() << "giving a file away needs root";
  ASSERT_EQ(method<PLM_CALL_FPP>(z, ZfaChown, static_cast<void*>(const_cast<char*>("nobody")),
                                 static_cast<void*>(const_cast<char*>("nogroup"))),
            ZFA_OK);
  EXPECT_EQ(zvt::shell_line("stat -c %U:%G '" + dir.file("f") + "'"), "nobody:nogroup");
  EXPECT_EQ(method<PLM_CALL_FPPP>(z, ZfaGetOwners, static_cast<void*>(owner), static_cast<void*>(group),
                                  static_cast<void*>(nullptr)),
            ZFA_OK);
  EXPECT_EQ(std::string(owner) + ":" + group, "nobody:nogroup");
  // A name that is a user and a group gives the group ("root").
  EXPECT_EQ(zfa_chown(dir.file("f").c_str(), "root", "root"), 0);
  EXPECT_EQ(zvt::shell_line("stat -c %U:%G '" + dir.file("f") + "'"), "root:root");
}

TEST(ZfaFsListing, EntriesPatternsDetailsAndDrives) {
  zvt::TempDir dir;
  std::filesystem::create_directory(dir.file("empty"));
  {
    ZfaHolder empty(zfa_new_from_dir_name(dir.file("empty").c_str()));
    ASSERT_EQ(zfa_open_dir(empty), ZFA_OK);
    ZfaHolder entry(nullptr);
    zfa_alloc_zel_file(&entry.z);
    // The very first read of an empty folder must end the listing, so "." and ".." are not handed
    // out as entries.
    EXPECT_EQ(zfa_dir_read_next(empty, entry), ZFA_EOF);
    zfa_close(empty);
  }
  dir.write("list/abc.txt", "12345");
  dir.write("list/abd.txt", "1");
  dir.write("list/xab.txt", "");
  // The pattern goes to the location's own listing (the layer's open
  // passes none to a type that cannot list subsets).
  ZfaHolder list(zfa_new_from_dir_name(dir.file("list").c_str()));
  ZfaStream* ls = zfa_stream_new();
  list->stream = ls;
  int detail = 1;
  // The pattern works as a prefix and needs no star: "ab" takes "abc.txt" and "abd.txt" but not
  // "xab.txt", where it stands later. Setting detail to 1 asks for sizes and times along with the
  // names.
  ASSERT_EQ(method<PLM_CALL_FLPPPI>(list, ZfaDirOpen, ls, static_cast<void*>(nullptr),
                                    static_cast<void*>(const_cast<char*>("ab")), static_cast<void*>(&detail), 6),
            ZFA_DIR_CACHED_AUTO);  // just written: too recent to keep
  ZfaHolder entry(nullptr);
  zfa_alloc_zel_file(&entry.z);
  std::set<std::string> names;
  while (method<PLM_CALL_FLPPPI>(list, ZfaDirReadNext, ls, static_cast<void*>(entry.z), static_cast<void*>(nullptr),
                                 static_cast<void*>(nullptr), 6) == ZFA_OK) {
    char name[ZFA_NAME_SIZE];
    zfa_get_file_name(entry, ZFA_NM_NAME | ZFA_NM_EXT, name);
    names.insert(name);
    int64_t size = -1, modified = -1;
    // The details are read from the entry that the listing filled and must agree with what stat(1)
    // says about the file.
    ASSERT_EQ(zfa_get_entry_details(entry, &size, &modified), ZFA_OK) << name;
    EXPECT_EQ(std::to_string(size) + " " + std::to_string(modified),
              zvt::shell_line("stat -c '%s %Y' '" + dir.file(std::string("list/") + name) + "'"));
  }
  method<PLM_CALL_FL>(list, ZfaDirClose, ls);
  // The record was attached by hand, so it is detached before it is freed; otherwise the object
  // would keep a pointer to freed memory when its holder ends.
  list->stream = nullptr;
  zfa_stream_free(&ls);
  EXPECT_EQ(names, (std::set<std::string>{"abc.txt", "abd.txt"}));

  // The drives pseudo-directory: nothing to list natively, never cached.
  WinStyle style;
  ZfaHolder drives(zfa_new_from_name_exact("zfafs:drives"));
  ASSERT_NE(drives.z, nullptr);
  // The type is set by hand so that the name is treated as a directory.
  zfa_put_obj_type(drives, ZFA_TYPE_DIR);
  ZfaStream* s = zfa_stream_new();
  drives->stream = s;
  EXPECT_EQ(method<PLM_CALL_FLPPPI>(drives, ZfaDirOpen, s, static_cast<void*>(nullptr), static_cast<void*>(nullptr),
                                    static_cast<void*>(nullptr), 6),
            ZFA_DIR_CACHED_AUTO);
  EXPECT_EQ(method<PLM_CALL_FLPPPI>(drives, ZfaDirReadNext, s, static_cast<void*>(entry.z), static_cast<void*>(nullptr),
                                    static_cast<void*>(nullptr), 6),
            ZFA_EOF);
  method<PLM_CALL_FL>(drives, ZfaDirClose, s);
  drives->stream = nullptr;
  zfa_stream_free(&s);
  // The pseudo-directory exists (0) and can be read (4) but not written (2), even with no drive in
  // it.
  EXPECT_EQ(Win32_zfa_access_work(drives, 0, 1), 1);
  EXPECT_EQ(Win32_zfa_access_work(drives, 4, 1), 1);
  EXPECT_EQ(Win32_zfa_access_work(drives, 2, 1), 0);
}

// Drive letters exist only through the wrapper table: A, C, D here.
struct HookedDrives {
  // In the drive mask bit 0 is A, bit 2 is C, bit 3 is D and bit 17, 0x20000, is R. The switch
  // below gives each of these four a drive type, so a letter added to the mask needs a case there
  // as well.
  HookedDrives() {
    btk_wrapper_record hooks{};
    hooks.GetLogicalDrives = []() -> DWORD { return 0x1 | 0x4 | 0x8 | 0x20000; };  // A C D R
    hooks.GetDriveTypeW = [](LPCWSTR root) -> UINT {
      switch (root != nullptr ? root[0] : 0) {
        case u'A': return DRIVE_REMOVABLE;
        case u'C': case u'D': return DRIVE_FIXED;
        case u'R': return DRIVE_REMOTE;
        default: return DRIVE_NO_ROOT_DIR;
      }
    };
    hooks.GetVolumeInformationW = [](LPCWSTR root, LPWSTR name, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR fs,
                                     DWORD) -> BOOL {
      // D differs from the others on purpose: the ntfs and cacheable checks below rest on it.
      const char16_t* type = root[0] == u'D' ? u"FAT32" : u"NTFS";
      // The extra 1 copies the terminating zero, so the caller's buffer needs room for six
      // characters for "FAT32".
      std::char_traits<char16_t>::copy(fs, type, std::char_traits<char16_t>::length(type) + 1);
      name[0] = 0;
      return TRUE;
    };
    btk_wrappers_hook(&hooks);
  }
  ~HookedDrives() { btk_wrappers_restore(); }
};

TEST(ZfaDrives, LettersComeOnlyFromTheWrapperTable) {
  zvt::TempDir config;
  // Points the configuration folder at the temporary directory, so settings kept under it start
  // empty and vanish with it. The directory is declared first and therefore outlives the changed
  // variable.
  zvt::ScopedEnv home("XDG_CONFIG_HOME", config.path().c_str());
  ZfaDriveInfo record;
  EXPECT_EQ(zfa_get_drive_info('C', &record, 1), ZFA_ERR_NO_LOCATION);  // no letters on Linux
  ZfaDriveInfo* none = nullptr;
  EXPECT_EQ(zfa_list_drives(&none), 0);
  xar_free(&none);

  // From here on letters exist. The checks above must stay ahead of this line, since they expect
  // none.
  HookedDrives hooked;
  struct Case {
    DWORD no_drives;  // the policy value; ~0u: none stored
    const char* letters;
  };
  // The policy is a letter mask like the drive mask: 1 hides A and 4 hides C. The row that stores
  // nothing has to come first, because a stored value is not removed between rows. The value 4 of
  // the last row stays in force for the rest of the test.
  for (const Case& c : {Case{~0u, "ACDR"}, Case{1, "CDR"}, Case{4, "ADR"}}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (c.no_drives != ~0u)
      RegSetValueExW(key, u"NoDrives", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.no_drives), 4);
    RegCloseKey(key);
    ZfaDriveInfo* list = nullptr;
    int count = zfa_list_drives(&list);
    std::string letters;
    for (int i = 0; i < count; ++i) letters += list[i].letter;
    xar_free(&list);
    EXPECT_EQ(letters, c.letters) << c.no_drives;
  }
  // A small letter is accepted and means the same drive.
  ASSERT_EQ(zfa_get_drive_info('a', &record, 0), ZFA_OK);
  EXPECT_EQ(record.drive_type, static_cast<int32_t>(DRIVE_REMOVABLE));
  EXPECT_EQ(record.media_type, 11);
  EXPECT_EQ(zfa_removable_media_type('C'), 0);

  // C is hidden by the policy at this point and still has a record: the policy thins out the
  // lists, not the lookup of a single letter.
  const ZfaDriveRecord* c = zfafs_drive_record('c');
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ntfs, 1);
  // The same pointer must come back, so a caller may hold on to a record. It is checked again
  // below, after other letters have been looked up.
  EXPECT_EQ(zfafs_drive_record('C'), c);  // asked once, kept in place
  const ZfaDriveRecord* d = zfafs_drive_record('D');
  ASSERT_NE(d, nullptr);
  // D reports FAT32, and its directories must not be cached.
  EXPECT_EQ(d->cacheable, 0);
  // '7' is no letter at all; 'Q' is one, but its bit is not in the mask.
  EXPECT_EQ(zfafs_drive_record('7'), nullptr);
  EXPECT_EQ(zfafs_drive_record('Q'), nullptr);
  EXPECT_EQ(zfafs_drive_record('C'), c);

  // The drives listing follows the policy too.
  WinStyle style;
  ZfaHolder drives(zfa_new_from_name_exact("zfafs:drives"));
  zfa_put_obj_type(drives, ZFA_TYPE_DIR);
  ZfaStream* s = zfa_stream_new();
  drives->stream = s;
  ASSERT_EQ(method<PLM_CALL_FLPPPI>(drives, ZfaDirOpen, s, static_cast<void*>(nullptr), static_cast<void*>(nullptr),
                                    static_cast<void*>(nullptr), 6),
            ZFA_DIR_CACHED_AUTO);
  ZfaHolder entry(nullptr);
  zfa_alloc_zel_file(&entry.z);
  std::string seen;
  while (method<PLM_CALL_FLPPPI>(drives, ZfaDirReadNext, s, static_cast<void*>(entry.z), static_cast<void*>(nullptr),
                                 static_cast<void*>(nullptr), 6) == ZFA_OK)
    seen += comp_str(entry, ZFA_LOC2);
  method<PLM_CALL_FL>(drives, ZfaDirClose, s);
  drives->stream = nullptr;
  zfa_stream_free(&s);
  // The value 4 left by the last row above hides C here too. For a drive entry the second location
  // part is the bare letter.
  EXPECT_EQ(seen, "ADR");
}

TEST(ZfaDrives, AgeOfDirectoriesByLocalAndServerClocks) {
  zvt::TempDir dir;
  // One second in the 100-nanosecond units of filetime_now().
  const int64_t second = 10000000;
  // Local: 1 s is too recent, 3 s old enough, a future time counts as old.
  EXPECT_EQ(zfafs_dir_too_recent(dir.path().c_str(), filetime_now() - 1 * second), 1);
  EXPECT_EQ(zfafs_dir_too_recent(dir.path().c_str(), filetime_now() - 3 * second), 0);
  EXPECT_EQ(zfafs_dir_too_recent(dir.path().c_str(), filetime_now() + 100 * second), 0);
  // A network name beginning with '\' is never old enough.
  EXPECT_EQ(zfafs_dir_too_recent("\\\\srv\\share", filetime_now() - 3600 * second), 1);

  HookedDrives hooked;
  WinStyle style;
  // Without a NetRemoteTOD hook no server clock is known.
  EXPECT_EQ(zfafs_remote_time_available(), 0);
  // An hour is plenty for a local directory, but R is a remote drive. While its server's clock is
  // unknown, its directories count as too recent.
  EXPECT_EQ(zfafs_dir_too_recent("R:\\data", filetime_now() - 3600 * second), 1);

  // The hooks below cannot capture locals, so what they share with the test is static. The answer
  // must also outlive the call, because the hook hands out its address.
  static std::atomic<int> asked{0};
  static zfa_time_of_day_info answer{};
  btk_wrapper_record clock{};
  clock.NetRemoteTOD = [](LPCWSTR server, LPBYTE* buffer) -> NET_API_STATUS {
    ++asked;
    // Servers whose names begin with x play the dead ones; the counter has already gone up, so
    // failed questions count too.
    if (server != nullptr && server[0] == u'x') return 53;  // unreachable
    // Whole seconds since 1970, set back by 40 to make the server's clock slow.
    answer.elapsedt = static_cast<DWORD>(plat::seconds_now() - 40);  // the server runs 40 s behind
    *buffer = reinterpret_cast<LPBYTE>(&answer);
    return 0;
  };
  clock.NetApiBufferFree = [](LPVOID) -> NET_API_STATUS { return 0; };
  btk_wrappers_hook(&clock);
  EXPECT_EQ(zfafs_remote_time_available(), 1);
  // R: has no connection here, so its server's name is empty.
  EXPECT_EQ(zfafs_dir_too_recent("R:\\data", filetime_now() - 60 * second), 1);   // 20 s by its clock
  EXPECT_EQ(zfafs_dir_too_recent("R:\\data", filetime_now() - 80 * second), 0);   // 40 s
  int64_t offset = 0;
  EXPECT_EQ(zfafs_server_time_offset("", &offset), 1);
  // The server tells whole seconds only and time passes between the two readings, hence the 2 s of
  // play.
  EXPECT_NEAR(static_cast<double>(offset) / second, -40.0, 2.0);
  // Earlier checks have raised the counter already, so only the difference counts.
  const int before = asked;
  EXPECT_EQ(zfafs_server_time_offset("xdown", &offset), 0);
  EXPECT_EQ(zfafs_server_time_offset("xdown", &offset), 0);
  EXPECT_EQ(asked - before, 1);  // a failing server is asked once
}

TEST(ZfaAccessChecks, ModesOfFilesAndDirectories) {
  zvt::TempDir dir;
  dir.write("tool", "#!/bin/sh\n");
  dir.write("data.exe", "x");
  dir.write("locked", "x");
  std::filesystem::permissions(dir.file("tool"), std::filesystem::perms(0755));
  std::filesystem::permissions(dir.file("locked"), std::filesystem::perms(0444));
  // Where expected is -1 the answer depends on who runs the test, as root passes permission checks
  // that stop others. The shell's test command then decides with the flag in judge.
  struct Case {
    const char* name;
    int mode;
    int expected;  // -1: as test(1) says
    const char* judge;
  };
  // Mode 1 looks at the execute bit and not at the name, so "data.exe" fails. "locked" refuses
  // writing for every user, root included. The values are not bits to be combined: 3 and 5 are
  // refused even for "tool".
  const Case cases[] = {
      {"tool", 0, 1, nullptr},     {"missing", 0, 0, nullptr}, {"tool", 1, 1, nullptr},
      {"data.exe", 1, 0, nullptr}, {"tool", 2, -1, "-w"},      {"locked", 2, 0, nullptr},
      {"locked", 4, -1, "-r"},     {"tool", 3, 0, nullptr},    {"tool", 5, 0, nullptr},
  };
  for (const Case& c : cases) {
    ZfaHolder z(zfa_new_from_name_exact(dir.file(c.name).c_str()));
    int expected = c.expected;
    if (expected < 0) expected = zvt::shell_line(std::string("test ") + c.judge + " '" + dir.file(c.name) + "' && echo 1 || echo 0") == "1";
    EXPECT_EQ(zfa_access(z, c.mode), expected) << c.name << " mode " << c.mode;
  }
  RunModeScope mode(1);
  zvt::CaptureStd capture(1);
  ZfaHolder z(zfa_new_from_name_exact(dir.file("tool").c_str()));
  // The refused mode also leaves a message, which is checked in this run mode.
  EXPECT_EQ(zfa_access(z, 3), 0);
  EXPECT_NE(capture.text().find("bad mode 3"), std::string::npos);
}

TEST(ZfaAccessChecks, SecurityCheckAnswersAsTheKernelDoes) {
  zvt::TempDir dir;
  struct Case {
    const char* name;
    int perms;  // -1: not made
  };
  // "none" and "wo" tell real rights from a mere existence check: for an ordinary owner the first
  // allows nothing and the second only writing.
  const Case cases[] = {{"rw", 0644}, {"ro", 0444}, {"none", 0}, {"wo", 0200}, {"missing", -1}};
  // test(1) judges every case in one shell.
  std::string script, ours;
  // Both strings grow in the same order, reading before writing for each file, so they can be
  // compared as a whole. For an ordinary owner the ten digits are 1110000100. The shell prints no
  // newlines, which keeps its answer on one line.
  for (const Case& c : cases) {
    if (c.perms >= 0) {
      dir.write(c.name, "x");
      std::filesystem::permissions(dir.file(c.name), std::filesystem::perms(c.perms));
    }
    for (const auto& [mask, flag] : {std::pair{ZFA_READ_ACCESS_MASK, "-r"}, std::pair{ZFA_WRITE_ACCESS_MASK, "-w"}}) {
      script += std::string("test ") + flag + " '" + dir.file(c.name) + "' && printf 1 || printf 0;";
      ours += std::to_string(CheckNTFSAccess(dir.file(c.name).c_str(), mask));
    }
  }
  EXPECT_EQ(ours, zvt::shell_line(script));
}

TEST(ZfaAccessChecks, WriteProbeTouchesNothingThatWasThere) {
  zvt::TempDir dir;
  // Two files that are there before the probe; their contents and their number are checked
  // afterwards.
  dir.write("write.acc", "keep me");
  dir.write("write.acc.937", "and me");
  // Access and modification time of the folder itself. Making or removing a file in it would move
  // the second one, so a probe that does so must put the times back.
  const std::string before = zvt::shell_line("stat -c '%X %Y' '" + dir.path() + "'");
  EXPECT_EQ(zfafs_write_probe(dir.path().c_str()), 1);
  // Times first: listing the directory below reads it.
  EXPECT_EQ(zvt::shell_line("stat -c '%X %Y' '" + dir.path() + "'"), before);
  EXPECT_EQ(read_bytes(dir.file("write.acc")), "keep me");
  EXPECT_EQ(read_bytes(dir.file("write.acc.937")), "and me");
  // Still two entries, so the probe leaves no file of its own behind.
  EXPECT_EQ(zvt::shell_line("ls -A '" + dir.path() + "' | wc -l"), "2");
  EXPECT_EQ(zfafs_write_probe(dir.file("missing").c_str()), 0);
}

TEST(ZfaStdioType, StreamsAndTheOneEntryDirectory) {
  struct Case {
    const char* name;
    const char* mode;
    int status;
  };
  // Direction matters: output cannot be opened for reading nor input for appending. Each Streamed
  // closes its stream at the end of its turn, and standard input is opened once more below.
  for (const Case& c : {Case{"stdio://out", "r", ZFA_ERR_CANT_OPEN}, Case{"stdio://in", "a", ZFA_ERR_CANT_OPEN},
                        Case{"stdio://in", "r", ZFA_OK}, Case{"stdio://err", "w", ZFA_OK}}) {
    Streamed f(c.name);
    ASSERT_NE(f.z.z, nullptr) << c.name;
    EXPECT_EQ(method<PLM_CALL_FLPPIPII>(f.z, ZfaFopen, f.s(), static_cast<void*>(nullptr), const_cast<char*>(c.mode), 0,
                                        static_cast<void*>(nullptr), 0, 0),
              c.status)
        << c.name << " " << c.mode;
  }
  Streamed in("stdio://in");
  // The descriptor open keeps to the same rule as the stream open. The refused attempt must not
  // spoil the record, which the next call uses again.
  EXPECT_EQ(method<PLM_CALL_FLPIII>(in.z, ZfaOpen, in.s(), static_cast<void*>(nullptr), _O_WRONLY, 0, 0),
            ZFA_ERR_CANT_OPEN);
  EXPECT_EQ(method<PLM_CALL_FLPIII>(in.z, ZfaOpen, in.s(), static_cast<void*>(nullptr), _O_RDONLY, 0, 0), ZFA_OK);

  Streamed out("stdio://out");
  char text[] = "only";
  // A stream has no folder to list, so the text passed in the pattern's place comes back as the
  // name of the single entry. The second read then ends the listing.
  EXPECT_EQ(method<PLM_CALL_FLPPPI>(out.z, ZfaDirOpen, out.s(), static_cast<void*>(nullptr), static_cast<void*>(text),
                                    static_cast<void*>(nullptr), 0),
            ZFA_OK);
  ZfaHolder entry(nullptr);
  zfa_alloc_zel_file(&entry.z);
  EXPECT_EQ(method<PLM_CALL_FLPPPI>(out.z, ZfaDirReadNext, out.s(), static_cast<void*>(entry.z),
                                    static_cast<void*>(nullptr), static_cast<void*>(nullptr), 0),
            ZFA_OK);
  EXPECT_EQ(comp_str(entry, ZFA_NAME), "only");
  EXPECT_EQ(method<PLM_CALL_FLPPPI>(out.z, ZfaDirReadNext, out.s(), static_cast<void*>(entry.z),
                                    static_cast<void*>(nullptr), static_cast<void*>(nullptr), 0),
            ZFA_EOF);
  EXPECT_EQ(method<PLM_CALL_FL>(out.z, ZfaDirClose, out.s()), ZFA_OK);
}

}  // namespace

namespace {

TEST(ZfaLocTypes, DriveLettersOfNames) {
  struct Letter {
    char c;
    int number;
  };
  // Either case counts from 1, so 'A' is 1 and 'z' is 26. '[' follows 'Z' directly in ASCII and
  // catches a range that is one too long.
  for (const Letter& l : {Letter{'A', 1}, Letter{'z', 26}, Letter{'c', 3}, Letter{'1', -1}, Letter{'[', -1}})
    EXPECT_EQ(zfafs_drive_number(l.c), l.number) << l.c;
  WinStyle style;
  // One reference with a drive and one without. A drive can only be added when the reference has
  // one to give.
  ZfaHolder c_dir(zfa_new_from_name_exact("c:/work/"));
  ZfaHolder bare(zfa_new_from_name_exact("/work/"));
  struct Case {
    const char* text;
    Zfa* reference;
    int done;
    const char* after;
  };
  // 258 characters. With "c:" in front it would be 260, or 261 bytes with the terminating zero;
  // the text must then stay unchanged and the result be 0.
  const std::string long_text = "/" + std::string(257, 'x');
  // Only a text with a single leading separator gets the drive, and that separator is kept as
  // written: "\x" becomes "c:\x". "//srv/x" names a server and "x" is relative, so both stay as
  // they are.
  for (const Case& c : {Case{"/x", c_dir.z, 1, "c:/x"}, Case{"\\x", c_dir.z, 1, "c:\\x"},
                        Case{"//srv/x", c_dir.z, 0, "//srv/x"}, Case{"x", c_dir.z, 0, "x"},
                        Case{"/x", bare.z, 0, "/x"}, Case{long_text.c_str(), c_dir.z, 0, long_text.c_str()}}) {
    char buffer[ZFA_NAME_SIZE];
    // The drive is added in place, so each text is first copied into a full-size buffer that can
    // be written.
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    EXPECT_EQ(zfafs_add_current_drive(buffer, c.reference), c.done) << c.text;
    EXPECT_STREQ(buffer, c.after);
  }
}

}  // namespace
