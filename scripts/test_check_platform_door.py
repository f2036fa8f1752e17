"""Tests of the door check: it finds what it is written to find, in a
scratch tree of its own, and lets through what is not the system's.

    python3 -m unittest test_check_platform_door   (in scripts/)
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'check_platform_door.py')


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
        })
        self.assertEqual((status, found), (0, []))


if __name__ == '__main__':
    unittest.main()
