// The C run time's calls on files and directories by name. Names are bytes,
// as the file system has them; a failure answers -1 (or nothing) with errno
// as the C library sets it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct OpenMode {
  bool read = true;
  bool write = false;
  bool append = false;
  bool create = false;
  bool truncate = false;
  bool exclusive = false;   // with create: fails when the name exists
  bool no_inherit = false;  // closed in children
  bool temporary = false;   // the name goes at once, the data at the last close
};
/// A descriptor on the file; `permission` (its low 12 bits, less the umask)
/// is given to a file it creates. Does not apply share modes.
int open_descriptor(const char* path, const OpenMode& mode, int permission);
/// Closes a descriptor. Does not retry after EINTR.
int close_descriptor(int fd);
/// A second descriptor on what fd refers to (the position is shared): the
/// lowest free number not below `lowest`, open in children. EINVAL when
/// none is free below the descriptor limit. Does not close a number in use.
int duplicate_descriptor(int fd, int lowest);
/// Raises the process's soft descriptor limit so that numbers below count
/// can be opened. EINVAL past the hard limit. Does not lower the limit, nor
/// touch the hard one.
int raise_descriptor_limit(int count);

struct FileStatus {
  uint64_t device;
  uint64_t inode;
  uint32_t mode;  // type and permission bits, with the C library's values
  uint32_t links;
  uint32_t user;
  uint32_t group;
  uint64_t special_device;
  int64_t size;
  int64_t accessed, modified, changed;  // seconds since 1970
};
/// What the name refers to, links followed.
int file_status(const char* path, FileStatus& out);
/// Sets the access and modification times in seconds; both now when times
/// is null. Does not set parts of a second.
int set_file_times(const char* path, const int64_t (*times)[2]);

/// Creates a directory with permissions 0777 less the umask.
int make_directory(const char* path);
/// Removes an empty directory.
int remove_directory(const char* path);
/// Changes the working directory of the whole process.
int change_directory(const char* path);
/// 0 when the name exists (mode 0) and the caller may also read (4), write
/// (2) or run (1) it, as the bits of mode ask.
int check_access(const char* path, int mode);
/// Sets the permission bits (the low 12 bits of permission).
int change_permissions(const char* path, int permission);
/// Removes a name that is not a directory.
int remove_file(const char* path);
/// The working directory, or nothing (errno set) when it cannot be read.
std::optional<std::string> working_directory();
/// The absolute name of what path leads to: links followed, "." and ".."
/// resolved. Nothing (errno set) when a part of it does not exist.
std::optional<std::string> real_path(const char* path);

/// Removes a name: a file, or an empty directory.
int remove_name(const char* path);
/// Gives what `from` names the name `to`, replacing a file of that name.
/// Does not move across file systems.
int rename_name(const char* from, const char* to);

/// A C stream on the file at path, with the C library's mode text ("r",
/// "wb", "a+", 'e' for closed in children). Null with errno. Does not add
/// 'e' itself: without it the descriptor is open in children.
std::FILE* open_file_stream(const char* path, const char* mode);
/// Points an open C stream at the file at path (a null path keeps the file
/// and changes the mode); the stream, or null with errno and the stream
/// closed. Does not keep the stream's buffer or position.
std::FILE* reopen_stream(const char* path, const char* mode, std::FILE* stream);
/// A C stream, "w+b", on a new file that has no name: it goes at the
/// stream's close. Null with errno. Does not say where the file lies.
std::FILE* temporary_stream();
/// The bytes of the file at path, read through a C stream; nothing (errno
/// set) when it cannot be opened or read. Does not stop at any size.
std::optional<std::string> read_file(const char* path);
/// Why a capped read of a named file gave no bytes.
enum class FileRefusal {
  none,
  cannot_open,  // errno says why
  not_regular,  // a directory, FIFO, socket or device
  too_big,      // more than the cap, when opened or while read
  cannot_read,  // errno says why
};
/// A C stream ("rb", closed in children) on the regular file at path when
/// it holds at most cap bytes. The open never waits (a FIFO without a
/// writer), and what opened is judged by its descriptor before anything is
/// read, so a FIFO, device, directory or socket put at the name is never
/// read. Null with *why set (errno too for cannot_open). Does not lock the
/// file against writers.
std::FILE* open_regular_stream(const char* path, int64_t cap, FileRefusal* why);
/// Adds the rest of stream to bytes, reading at most cap bytes in all:
/// too_big when there is more (a file that grew after it was opened),
/// cannot_read (errno set) on a read error; bytes may then hold a part.
FileRefusal read_stream_capped(std::FILE* stream, int64_t cap, std::string* bytes);
/// The bytes of the regular file at path of at most cap bytes, through
/// open_regular_stream and read_stream_capped.
FileRefusal read_regular_file(const char* path, int64_t cap, std::string* bytes);
/// Words that follow a file's name for a refusal: "is not a regular file",
/// "holds more than <cap> bytes", or the system's words for error.
std::string file_refusal_text(FileRefusal why, int64_t cap, int error);
/// Makes bytes the content of the file at path, created (0666 less the
/// umask) or truncated, or adds them at its end with append. False with
/// errno when it cannot be opened or written. Does not write through a
/// temporary name: a reader may see part of it.
bool write_file(const char* path, std::string_view bytes, bool append = false);
/// The user's state folder of the program: "$XDG_STATE_HOME/zelvo" when
/// that variable names an absolute path, else "$HOME/.local/state/zelvo"
/// (read at every call); empty when there is no home. Not made here.
std::string state_directory();
/// The state folder, its missing folders made mode 0700; it must be this
/// user's, closed to others and no link. Empty with errno when it cannot be.
std::string made_state_directory();
/// A C stream ("a", closed in children) that appends to the file of a bare
/// name in the user's state folder. Missing folders are made mode 0700, and
/// the state folder must be this user's, closed to others and no link; a new
/// file is made mode 0600; a symbolic link at the name is never followed
/// (ELOOP), and what is not a regular file of this user is refused (EACCES,
/// or the open's own error). Null with errno. Does not change the
/// permissions of a file that is there.
std::FILE* append_state_file(const char* name);
/// A C stream over an open descriptor (the C library's mode text: "r",
/// "w+", ...); closing the stream closes the descriptor. Null with errno.
std::FILE* open_stream(int fd, const char* mode);
/// The descriptor under a C stream; -1 with errno for a stream without one.
int stream_descriptor(std::FILE* stream);

}  // namespace plat
