#!/usr/bin/env python3
"""The door check on scratch trees of its own: it finds what it is written
to find and lets through what is not the system's."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(SCRIPTS, 'check_platform_door.py')


class DoorCheck(unittest.TestCase):
    def tree(self, files):
        """A git tree holding the files; the check reads what git tracks."""
        root = tempfile.mkdtemp(prefix='zv_door_')
        self.addCleanup(subprocess.run, ['rm', '-rf', root])
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as fh:
                fh.write(text)
        subprocess.run(['git', 'init', '-q', root], check=True)
        subprocess.run(['git', '-C', root, 'add', '.'], check=True)
        return root

    def check(self, files):
        """The check's exit status and the lines it printed."""
        out = subprocess.run([sys.executable, SCRIPT, self.tree(files)],
                             capture_output=True, text=True)
        return out.returncode, [line for line in out.stdout.splitlines()
                                if 'outside platform/' in line and ':' in line.split(' ')[0]]

    def test_a_planted_realpath_is_caught(self):
        status, found = self.check({
            'divaduz/asyncore/identity.cpp':
                '#include <cstdlib>\n'
                'bool target(const char* link, char* out) {\n'
                '  return realpath(link, out) != nullptr;\n'
                '}\n',
            'platform/fs/crtfile.cpp':
                '#include <cstdlib>\n'
                'char* real(const char* p) { return realpath(p, nullptr); }\n',
        })
        self.assertEqual(status, 1)
        self.assertEqual(found, ['divaduz/asyncore/identity.cpp:3: calls realpath outside platform/'])

    def test_each_kind_of_finding(self):
        status, found = self.check({
            'a/time.cpp':
                'void f(time_t t, tm* out) {\n'
                '  ::localtime_r(&t, out);\n'
                '  std::FILE* s = fdopen(3, "r");\n'
                '  fd_set set; FD_ZERO(&set);\n'
                '}\n',
            'a/dir.cpp': '#include <dirent.h>\n',
            'ui/xdr.cpp': '#include <rpc/xdr.h>\n',
            'api/connection/serve.cpp':
                '#include <rpc/rpc.h>\n'
                'void g(int fd) { close(fd); select(1, nullptr, nullptr, nullptr, nullptr); }\n',
        })
        self.assertEqual(status, 1)
        self.assertEqual(sorted(found), sorted([
            'a/time.cpp:2: calls localtime_r outside platform/',
            'a/time.cpp:3: calls fdopen outside platform/',
            'a/time.cpp:4: calls FD_ZERO outside platform/',
            'a/dir.cpp:1: includes <dirent.h> outside platform/',
            'ui/xdr.cpp:1: includes <rpc/xdr.h> outside platform/',
            'api/connection/serve.cpp:2: calls close outside platform/',
            'api/connection/serve.cpp:2: calls select outside platform/',
        ]))

    def test_the_c_and_cpp_libraries_doors_are_caught(self):
        rows = [
            # (a line of a function body, what the check says of it)
            ('FILE* f = std::fopen("a", "r");', 'calls fopen'),
            ('FILE* f = fopen(name.c_str(), "wb");', 'calls fopen'),
            ('std::freopen("/dev/null", "w", stdout);', 'calls freopen'),
            ('FILE* f = tmpfile();', 'calls tmpfile'),
            ('if (std::system("ls") != 0) return;', 'calls system'),
            ('std::remove(path.c_str());', 'calls remove'),
            ('::rename(from, to);', 'calls rename'),
            ('int64_t now = std::time(nullptr);', 'calls time'),
            ('const tm* l = std::localtime(&t);', 'calls localtime'),
            ('time_t s = mktime(&parts);', 'calls mktime'),
            ('std::ifstream in(path);', 'opens a file stream (ifstream)'),
            ('std::ofstream(path) << text;', 'opens a file stream (ofstream)'),
            ('std::fstream both(path);', 'opens a file stream (fstream)'),
            ('std::filebuf buffer;', 'opens a file stream (filebuf)'),
            ('std::this_thread::sleep_for(std::chrono::milliseconds(5));', 'calls sleep_for'),
            ('std::this_thread::sleep_until(deadline);', 'calls sleep_until'),
        ]
        # One file a row, so that each row's finding is told apart.
        files = {'coreservices/x%02d.cpp' % i: 'void f() {\n  %s\n}\n' % line for i, (line, _) in enumerate(rows)}
        status, found = self.check(files)
        self.assertEqual(status, 1)
        self.assertEqual(found, ['coreservices/x%02d.cpp:2: %s outside platform/' % (i, what)
                                 for i, (_, what) in enumerate(rows)])

    def test_a_read_above_the_rpc_folders_is_caught(self):
        # libtirpc's headers declare read(2): a folder above the RPC ones
        # that reaches for them is caught twice, an RPC folder once.
        body = '#include <rpc/xdr.h>\nint f(int fd, char* b) { return read(fd, b, 1); }\n'
        status, found = self.check({'api/entries/x.cpp': body, 'api/marshalling/x.cpp': body})
        self.assertEqual(status, 1)
        self.assertEqual(sorted(found), [
            'api/entries/x.cpp:1: includes <rpc/xdr.h> outside platform/',
            'api/entries/x.cpp:2: calls read outside platform/',
            'api/marshalling/x.cpp:2: calls read outside platform/',
        ])

    def test_what_is_not_the_systems_passes(self):
        status, found = self.check({
            'a/own.cpp':
                '// realpath(p) is named in a comment\n'
                'const char* s = "fileno(f)";\n'
                'struct module_lock { explicit module_lock(int) {} };\n'
                'void f(int ctx) { module_lock mlock(ctx); }\n'
                'int close(int handle);\n'
                'void g(int h) { close(h); winsock::select(0, 0, 0, 0, 0); x.fileno(); p->sleep(1); }\n',
            'api/connection/rpc.cpp': '#include <rpc/rpc.h>\n',
            'api/marshalling/include/zelmarshal/zel_xdr.h': '#include <rpc/xdr.h>\n',
            'a/homonyms.cpp':
                '#include <fstream>\n'
                'struct Clock { int64_t time() const; thrSysThread*& system(thrThread* t); };\n'
                'void h(std::vector<int>& v, Clock& c, Clock* p, Timer* t) {\n'
                '  v.erase(std::remove(v.begin(), v.end(), 3), v.end());\n'
                '  c.time(); p->time(); t->rename("a", "b"); fs::remove(path); c.system(nullptr);\n'
                '  int64_t time_of = stamp.time(0); int64_t t2 = btk_time(nullptr);\n'
                '  std::ifstream_like x; my_ofstream y; cv.wait_for(lock, d);\n'
                '}\n',
            'a/own_names.cpp':
                'int rename(const char* from, const char* to);\n'
                'void k() {\n'
                '  auto remove = [](std::vector<int> keys) { return keys.size(); };\n'
                '  remove({9});\n'
                '  rename("a", "b");\n'
                '}\n',
            'standins/session/peer.cpp':
                '#include <rpc/rpc.h>\n'
                'void s(int fd) { FILE* f = std::fopen("x", "r"); close(fd); }\n',
        })
        self.assertEqual((status, found), (0, []))


if __name__ == '__main__':
    unittest.main()
