#!/usr/bin/env python3
"""Fails when code outside platform/ reaches the operating system itself.

platform/ is the one door to POSIX, Linux and the C library's process state:
everyone else calls it. Checked in every tracked C and C++ file:
  - includes of <unistd.h>, <dlfcn.h>, <signal.h>/<csignal>, <pthread.h>,
    <fcntl.h>, <dirent.h> and the other POSIX headers below, <sys/...>, and
    the socket headers <netdb.h>, <netinet/...>, <arpa/...>, <poll.h>;
    <rpc/...> only in the folders that speak ONC RPC (RPC_DIRS);
  - calls of getenv, setenv, unsetenv, putenv, fork, vfork, posix_spawn*,
    exec*, and the name environ;
  - calls of the POSIX functions in POSIX_CALLS, which the C and C++
    headers declare everywhere (realpath through <cstdlib>, fdopen through
    <cstdio>, clock_gettime through <ctime>, select through <string>...);
  - calls of the names in SYSTEM_HOMONYMS in files that include <rpc/...>,
    whose headers declare the system's socket and descriptor calls
    (elsewhere these names are platform's winsock:: calls or a file's own
    functions);
  - calls of the ISO C functions in ISO_CALLS that reach the system (fopen,
    freopen, tmpfile, remove, rename, system, time, localtime, mktime...),
    with the C function's number of arguments;
  - the C++ library's file streams (std::ifstream, std::ofstream,
    std::fstream, std::filebuf) and std::this_thread::sleep_for and
    sleep_until.
Tests, test helpers, benchmarks and fuzzers are checked as the product is.
Comments and string literals are skipped; member names such as r->getenv,
names qualified by a namespace (winsock::select) and declarations
(module_lock mlock(ctx)) are not calls.
Not checked: the C++ library's threads, locks and clocks (std::thread,
std::mutex, std::chrono's clocks), which the project takes as portable
building blocks (CONTRIBUTING.md's lock rules say where std::mutex goes), and
std::filesystem, which only tests, test helpers, benchmarks and fuzzers
use, for their scratch trees.
Usage: scripts/check_platform_door.py [root]   (exit 1 lists each finding)
"""
import re
import subprocess
import sys

# Files allowed through, each with its reason.
EXCEPTIONS = {
    "demo/qrun.cpp":
        "the demo's stand-in for the CAD program: a separate program that "
        "links none of our libraries, so it reads its settings itself",
    "fileaccess/bench/bench_dir.cpp":
        "a benchmark's competitor: the directory calls the layer is "
        "measured against",
    "api/connection/bench/bench_xdr_pipe.cpp":
        "a benchmark's competitor: libtirpc's stdio stream needs a pipe(2) "
        "of its own",
    "fileaccess/bench/bench_search.cpp":
        "a benchmark's competitor: the access() loop the search is "
        "measured against",
    "fileaccess/bench/bench_codec.cpp":
        "a benchmark's scratch directory for the competitors' files "
        "(mkdtemp)",
    "api/xdr/bench/interp_bench.cpp":
        "a benchmark's competitor: the same fields chained by hand with "
        "libtirpc's own routines",
    "api/connection/bench/bench_rpc_server.cpp":
        "a benchmark's competitor: a server of libtirpc alone, which links "
        "none of our libraries",
    "divaduz/baselib/bench/bench_stream.cpp":
        "a benchmark's competitor: the C++ library's file streams "
        "(std::getline on a std::ifstream, std::filebuf)",
    "launcher/bench/bench_hnd.cpp":
        "a benchmark's competitor: the standard library reading the file "
        "line by line into a std::map",
    "ui/resources/bench/compiled_stream_bench.cpp":
        "a benchmark's competitor: libtirpc's memory stream, against which "
        "the compiled image's stream is measured",
}
# Folders allowed through, each with its reason.
EXCEPTION_DIRS = {
    "platform/": "the door itself",
    "standins/": "peers that are not the product: programs the tests and "
                 "the demo start in the place of the CAD session and the "
                 "name server, using the system directly as those do (the "
                 "stand-in session links the connection runtime only to "
                 "serve through it, as the real session does)",
}

# The API folders that speak ONC RPC: libtirpc is their wire, and its
# headers bring the system's socket, select and descriptor declarations.
RPC_DIRS = {
    "api/connection/": "the connection runtime: client and server handles, "
                       "the portmapper, record streams over sockets and pipes",
    "api/commsg/": "the message module is an ONC RPC server",
    "api/marshalling/": "the API's records travel as XDR: libtirpc's "
                        "streams and primitives",
}

INCLUDE = re.compile(
    r'^\s*#\s*include\s*<(unistd\.h|dlfcn\.h|signal\.h|csignal|pthread\.h|sys/[^>]+'
    r'|netdb\.h|netinet/[^>]+|arpa/[^>]+|poll\.h|fcntl\.h|dirent\.h|pwd\.h|grp\.h'
    r'|spawn\.h|sched\.h|semaphore\.h|termios\.h|ifaddrs\.h|link\.h|execinfo\.h'
    r'|mntent\.h|utime\.h)>', re.M)
RPC_INCLUDE = re.compile(r'^\s*#\s*include\s*<((?:rpc|tirpc)/[^>]+)>', re.M)

# POSIX functions (not ISO C) that reach the operating system: files and
# descriptors, directories, clocks and the time zone (which reads TZ from
# the environment), processes, users, signals, memory, modules, threads,
# and the select(2) macros.
POSIX_CALLS = """
    realpath canonicalize_file_name fdopen fileno popen pclose
    clock_gettime clock_settime clock_getres clock_nanosleep nanosleep
    usleep sleep gettimeofday localtime_r gmtime_r ctime_r asctime_r timegm
    tzset
    select pselect ppoll epoll_create epoll_create1 epoll_ctl epoll_wait
    eventfd timerfd_create timerfd_settime signalfd inotify_init
    FD_SET FD_CLR FD_ISSET FD_ZERO
    pread pwrite preadv pwritev lseek dup2 dup3 pipe2 fcntl ioctl fsync
    fdatasync ftruncate lstat fstat fstatat faccessat chmod fchmod chown
    fchown lchown mkdirat unlinkat renameat symlink symlinkat readlink
    readlinkat getcwd chdir fchdir opendir fdopendir readdir closedir
    rewinddir scandir nftw mkstemp mkstemps mkostemp mkdtemp mkfifo umask
    utime utimes utimensat futimens statvfs fstatvfs statfs fstatfs
    getpid getppid gettid getuid geteuid getgid getegid getpgid setpgid
    setsid getpwnam getpwuid getpwnam_r getpwuid_r getgrnam getgrgid
    getlogin uname sysconf pathconf
    kill killpg sigaction sigprocmask sigemptyset sigfillset sigaddset
    sigdelset sigaltstack alarm waitpid waitid wait3 wait4
    mmap munmap mprotect madvise mlock munlock mremap shm_open shm_unlink
    dlopen dlsym dlvsym dlclose dladdr dlerror dl_iterate_phdr
    sem_open sem_init sem_wait sem_post sem_close
    socketpair accept4 inet_ntop inet_pton inet_addr inet_ntoa gai_strerror
    isatty ttyname tcgetattr tcsetattr
    sched_yield sched_getaffinity sched_setaffinity getrusage getrlimit
    setrlimit prctl syscall
""".split()
# Calls whose names a file may use for its own functions, or that are
# platform's WinSock calls (winsock::select): the system's are declared only
# by headers the include check keeps out, or by libtirpc's.
SYSTEM_HOMONYMS = """
    open openat creat close read write readv writev pipe dup poll stat
    access link unlink mkdir rmdir truncate wait
    socket bind listen accept connect send recv sendto recvfrom sendmsg
    recvmsg shutdown getsockopt setsockopt getsockname getpeername
    gethostname gethostbyname gethostbyaddr getaddrinfo freeaddrinfo
    getnameinfo
""".split()
# A word before a name that still makes it a call; any other word before it
# makes it a declaration (module_lock mlock(ctx), char* realpath(...) is
# not written outside platform/).
CALL_AFTER = {"return", "else", "do", "case", "throw", "co_return", "co_await",
              "co_yield", "not", "and", "or", "sizeof", "new", "delete"}
CALL = re.compile(
    r'(?<![\w.>])(?:(?:std)?::\s*)?'
    r'(getenv|secure_getenv|setenv|unsetenv|putenv|clearenv|fork|vfork|'
    r'posix_spawnp?|execv|execve|execvp|execvpe|execl|execle|execlp)\s*\(')
ENVIRON = re.compile(r'(?<![\w.>])environ\b')


def call_pattern(names):
    """Calls of the names: not members (. ->), not qualified by a namespace
    other than std (winsock::select), plain or global (::select)."""
    return re.compile(r'(?<![\w.>:])(?:(?:std\s*)?::\s*)?(' + '|'.join(names) + r')\s*\(')


POSIX_CALL = call_pattern(POSIX_CALLS)
HOMONYM_CALL = call_pattern(SYSTEM_HOMONYMS)

# ISO C calls that reach the system, with the number of arguments each
# takes: <cstdio>, <cstdlib> and <ctime> declare them everywhere. Files by
# name and the command processor; the clock; local time, which reads the
# zone (TZ, /etc/localtime). gmtime, asctime, difftime and strftime only
# compute on the fields they are given and stay out. Several names are
# common words (a member time(), the std::remove algorithm, a file's own
# rename): a call counts only with the C function's number of arguments,
# and not in a file that declares the name itself.
ISO_CALLS = {
    "fopen": 2, "freopen": 3, "tmpfile": 0, "tmpnam": 1, "remove": 1,
    "rename": 2, "system": 1, "time": 1, "clock": 0, "timespec_get": 2,
    "localtime": 1, "mktime": 1, "ctime": 1,
}
ISO_CALL = call_pattern(ISO_CALLS)
OWN_NAME = re.compile(r'(?<![\w.>:])(' + '|'.join(ISO_CALLS) + r')\s*(\(|=(?!=))')
# The C++ library's doors to the same calls: file streams open files by
# name (the standard has no stream on a descriptor), so naming the stream
# types is using them; a thread's sleep is the system's (plat's Sleep and
# sleep_microseconds are the door's).
FILE_STREAM = re.compile(
    r'(?<![\w.>:<])(?:(?:std\s*)?::\s*)?'
    r'((?:basic_)?w?(?:[io]?fstream|filebuf))\b')
SLEEP = re.compile(
    r'(?<![\w.>:])(?:(?:(?:std\s*)?::\s*)?this_thread\s*::\s*)?'
    r'(sleep_for|sleep_until)\s*\(')


def arguments(code, open_paren):
    """How many arguments the call whose '(' is at open_paren passes."""
    depth, count, empty = 0, 1, True
    for i in range(open_paren, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif depth == 1 and c == ",":
            count += 1
        if depth >= 1 and i > open_paren and not c.isspace():
            empty = False
    return -1


def own_names(code):
    """The names of ISO_CALLS that the file declares or defines itself: a
    function (int rename(...)) or a variable (auto remove = [...])."""
    own = set()
    for m in OWN_NAME.finditer(code):
        if m.group(2) == "=" or not is_call(code, m.start()):
            own.add(m.group(1))
    return own


def is_call(code, start):
    """False when the name at start is declared (a type name before it)."""
    if re.search(r"[\w>][*&]+[ \t]+$", code[max(0, start - 80):start]):
        return False  # a pointer or reference type: thrSysThread*& system(
    before = code[:start].rstrip()
    m = re.search(r'(\w+)$', before)
    return m is None or m.group(1) in CALL_AFTER


SOURCE = re.compile(r'\.(c|cc|cpp|h|hpp|inc)$')


def strip_comments_and_strings(text):
    """Blanks comments and literals, keeping line breaks so line numbers hold."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(root):
    files = subprocess.run(["git", "-C", root, "ls-files"], check=True,
                           capture_output=True, text=True).stdout.split()
    for path in files:
        if not SOURCE.search(path) or path in EXCEPTIONS:
            continue
        if any(path.startswith(d) for d in EXCEPTION_DIRS):
            continue
        try:
            text = open(f"{root}/{path}", encoding="utf-8", errors="replace").read()
        except FileNotFoundError:
            continue  # deleted in the work tree, not yet in the index
        for m in INCLUDE.finditer(text):
            yield path, text.count("\n", 0, m.start()) + 1, f"includes <{m.group(1)}>"
        speaks_rpc = any(path.startswith(d) for d in RPC_DIRS)
        rpc = list(RPC_INCLUDE.finditer(text))
        if not speaks_rpc:
            for m in rpc:
                yield path, text.count("\n", 0, m.start()) + 1, f"includes <{m.group(1)}>"
        code = strip_comments_and_strings(text)
        for m in CALL.finditer(code):
            yield path, code.count("\n", 0, m.start()) + 1, f"calls {m.group(1)}"
        for m in ENVIRON.finditer(code):
            yield path, code.count("\n", 0, m.start()) + 1, "names environ"
        own = own_names(code)
        for m in ISO_CALL.finditer(code):
            name = m.group(1)
            if (name not in own or "::" in m.group(0)) and is_call(code, m.start()) \
                    and arguments(code, m.end() - 1) == ISO_CALLS[name]:
                yield path, code.count("\n", 0, m.start()) + 1, f"calls {name}"
        for m in SLEEP.finditer(code):
            yield path, code.count("\n", 0, m.start()) + 1, f"calls {m.group(1)}"
        for m in FILE_STREAM.finditer(code):
            yield path, code.count("\n", 0, m.start()) + 1, f"opens a file stream ({m.group(1)})"
        calls = [POSIX_CALL] + ([HOMONYM_CALL] if rpc else [])
        for pattern in calls:
            for m in pattern.finditer(code):
                if is_call(code, m.start()):
                    yield path, code.count("\n", 0, m.start()) + 1, f"calls {m.group(1)}"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else subprocess.run(
        ["git", "rev-parse", "--show-toplevel"], check=True, capture_output=True,
        text=True).stdout.strip()
    found = sorted(set(findings(root)))
    for path, line, what in found:
        print(f"{path}:{line}: {what} outside platform/")
    if found:
        print(f"{len(found)} operating-system uses outside platform/ "
              "(see scripts/check_platform_door.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
