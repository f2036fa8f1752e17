#!/usr/bin/env python3
"""An outside application of the API: installs the package into a scratch
prefix and builds everything from there alone (the installed example with
its CMake file, find_package, and with its Makefile, pkg-config; a C++
program by pkg-config), runs them against the stand-in CAD session found
through the stand-in name server, and checks what they printed and what
the session received; sources that pass a handle of one kind where another
goes, or a record of one type where another goes, must not compile, in C
and C++; the installed reference has a manual page for every public entry.
The libraries are installed as built: only the applications are compiled.

    example_test.py --build DIR --idl IDL_DIR --cmake CMAKE --generator G
                    --session ZV_SESSION --nameserver ZV_NAMESERVER --comm-msg ZEL_COMM_MSG
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import pubheader  # noqa: E402

ARGS = None
# Only a hang is bounded: each wait ends as soon as what it waits for is there.
HANG_GUARD = 120


def await_file(path, proc, what):
    until = time.monotonic() + HANG_GUARD
    while not (os.path.exists(path) and os.path.getsize(path) > 0):
        if proc.poll() is not None:
            raise AssertionError('%s ended with %s before it was ready' % (what, proc.returncode))
        if time.monotonic() > until:
            raise AssertionError('%s did not get ready' % what)
        time.sleep(0.02)


def sanitizer_env():
    here = os.path.dirname(os.path.abspath(__file__))
    supp = os.path.join(here, '..', '..', 'connection', 'tests', 'lsan.supp')
    env = {k: v for k, v in os.environ.items() if k in ('ASAN_OPTIONS', 'UBSAN_OPTIONS', 'PATH', 'HOME', 'USER')}
    env['LSAN_OPTIONS'] = 'suppressions=%s:print_suppressions=0' % os.path.abspath(supp)
    return env


def wide_hex(text):
    return ''.join('%02x%02x' % (ord(c) & 255, ord(c) >> 8) for c in text)


def pkg_flags(prefix):
    env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(prefix, 'lib', 'pkgconfig'))
    return subprocess.run(['pkg-config', '--cflags', '--libs', 'zelapi'], env=env, check=True,
                          capture_output=True, text=True).stdout.split()


# A C++ application by pkg-config: connects, loads a model, asks its name.
CXX_PROGRAM = r"""
#include <zelapi/zelapi.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  peer_handle session{};
  int random_choice = 0;
  if (qsvConnectSession("", nullptr, nullptr, "", 1, 30, &random_choice, &session) != ZEL_TK_NO_ERROR) return 1;
  const std::string narrow = argv[1];
  const std::u16string path(narrow.begin(), narrow.end());
  ZelMdl model = zelapi_mdl(0);
  ZelWchar name[32] = {};
  const int load = ZelMdlLoad(path.c_str(), -1, 0, &model);
  const int asked = load == ZEL_TK_NO_ERROR ? ZelMdlNameGet(model, name) : load;
  std::string ascii;
  for (int i = 0; i < 32 && name[i] != 0; ++i) ascii += static_cast<char>(name[i] < 128 ? name[i] : '?');
  std::printf("c++ load %d, model %u, name %d %s\n", load, static_cast<unsigned>(model.value), asked, ascii.c_str());
  return qsvDisconnectSession(session, 30) == ZEL_TK_NO_ERROR ? 0 : 1;
}
"""

# Sources that must not compile: what each gets wrong, and what the compiler names.
MISUSES = [
    ('a window passed as a model',
     'int f(ZelWindow window) { ZelWchar name[32]; return ZelMdlNameGet(window, name); }', ['ZelWindow', 'ZelMdl']),
    ('a model item passed where the layer record goes',
     'int f(const ZelModelitem* item) { return ZelLayerDeleteR19(item); }', ['ZelModelitem', 'ZelLayer']),
]


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='zelapi-package-')
        cls.prefix = os.path.join(cls.tmp, 'prefix')
        subprocess.run([ARGS.cmake, '--install', ARGS.build, '--component', 'zelapi', '--prefix', cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)
        cls.examples = os.path.join(cls.prefix, 'share', 'doc', 'zelapi', 'examples')

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_installs_headers_libraries_reference_and_package_files(self):
        for path in ['include/zelapi/zelapi.h', 'include/zelapi/zel_records.h', 'lib/libzelapi.so.1',
                     'lib/libzelapi_ui.so.1', 'lib/libzelapi.so', 'lib/libzelapi_ui.so',
                     'lib/cmake/ZelApi/ZelApiConfig.cmake', 'lib/cmake/ZelApi/ZelApiTargets.cmake',
                     'lib/pkgconfig/zelapi.pc', 'share/man/man3/zelapi.3', 'share/man/man3/ZelMdlLoad.3',
                     'share/doc/zelapi/untyped-parameters.txt', 'share/doc/zelapi/examples/show_model.c',
                     'share/doc/zelapi/examples/CMakeLists.txt', 'share/doc/zelapi/examples/Makefile']:
            self.assertTrue(os.path.exists(os.path.join(self.prefix, path)), path)
        # the header reaches nothing of the build tree
        with open(os.path.join(self.prefix, 'include/zelapi/zelapi.h'), encoding='utf-8') as fh:
            header = fh.read()
        self.assertEqual(re.findall(r'#include "([^"]+)"', header), ['zelapi/zel_records.h'])

    def test_pkg_config_points_into_the_prefix(self):
        real = os.path.realpath(self.prefix)
        flags = [f[:2] + os.path.realpath(f[2:]) if f[:2] in ('-I', '-L') else f for f in pkg_flags(self.prefix)]
        self.assertIn('-I' + os.path.join(real, 'include'), flags)
        self.assertIn('-L' + os.path.join(real, 'lib'), flags)
        self.assertIn('-lzelapi', flags)
        self.assertIn('-lzelapi_ui', flags)

    def test_pkg_config_build_refuses_bad_input_before_sending(self):
        # built by the pkg-config file alone; no session anywhere: a null the
        # entries forbid is refused with -2 before anything travels (in the
        # second family's module too), a call with sound arguments fails -11
        src = os.path.join(self.tmp, 'refuse.c')
        with open(src, 'w', encoding='utf-8') as fh:
            fh.write('#include <stdio.h>\n#include <zelapi/zelapi.h>\n'
                     'int main(void) {\n  ZelWchar name[32];\n  ZelMdl model = zelapi_mdl(1);\n'
                     '  printf("%d %d %d %d\\n", ZelMdlNameGet(model, NULL),\n'
                     '         ZelUIPushbuttonIsVisible("dialog", "button", NULL), ZelMdlNameGet(model, name),\n'
                     '         zelapi_version() == ZELAPI_HEADER_VERSION);\n'
                     '  return 0;\n}\n')
        exe = os.path.join(self.tmp, 'refuse')
        subprocess.run(['cc', '-std=c99', '-Wall', '-Wextra', '-pedantic', '-Werror', src, '-o', exe]
                       + pkg_flags(self.prefix), check=True)
        env = dict(sanitizer_env(), LD_LIBRARY_PATH=os.path.join(self.prefix, 'lib'))
        done = subprocess.run([exe], env=env, capture_output=True, text=True, timeout=HANG_GUARD)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ['-2', '-2', '-11', '1'])

    def test_misuses_do_not_compile(self):
        flags = pkg_flags(self.prefix)
        for why, body, named in MISUSES:
            for lang, compiler, std in (('c', 'cc', '-std=c99'), ('c++', 'c++', '-std=c++17')):
                with self.subTest(misuse=why, language=lang):
                    src = os.path.join(self.tmp, 'misuse.' + ('c' if lang == 'c' else 'cpp'))
                    with open(src, 'w', encoding='utf-8') as fh:
                        fh.write('#include <zelapi/zelapi.h>\nint f(void);\n' if lang == 'c'
                                 else '#include <zelapi/zelapi.h>\n')
                        fh.write(body.replace('int f(', 'int f(' if lang == 'c++' else 'int g(') + '\n')
                    done = subprocess.run([compiler, std, '-Wall', '-Wextra', '-pedantic', '-Werror', '-c', src,
                                           '-o', os.path.join(self.tmp, 'misuse.o')] + flags,
                                          capture_output=True, text=True)
                    self.assertNotEqual(done.returncode, 0, 'compiled: ' + why)
                    for word in named:
                        self.assertIn(word, done.stderr)
        # the same sources with the right types compile
        src = os.path.join(self.tmp, 'sound.c')
        with open(src, 'w', encoding='utf-8') as fh:
            fh.write('#include <zelapi/zelapi.h>\nint f(ZelWindow window, const ZelLayer* layer);\n'
                     'int f(ZelWindow window, const ZelLayer* layer) {\n  ZelWchar name[32];\n'
                     '  return ZelMdlNameGet(zelapi_mdl((uint32_t)window.value), name) + ZelLayerDeleteR19(layer);\n}\n')
        subprocess.run(['cc', '-std=c99', '-Wall', '-Wextra', '-pedantic', '-Werror', '-c', src, '-o',
                        os.path.join(self.tmp, 'sound.o')] + flags, check=True)

    def test_reference_has_a_page_for_every_public_entry(self):
        man = os.path.join(self.prefix, 'share', 'man', 'man3')
        pages = sorted(f for f in os.listdir(man) if f.endswith('.3'))
        with open(os.path.join(self.prefix, 'include/zelapi/zelapi.h'), encoding='utf-8') as fh:
            declared = set(re.findall(r'^(?:int|uint32_t|void|ZelWchar\*) (\w+)\(', fh.read(), re.M))
        listed = {n for _, n in pubheader.listed(ARGS.idl)}
        public = listed | set(pubheader.CONNECTION) | set(pubheader.LOCAL) | {pubheader.VERSION_QUERY}
        self.assertEqual(declared, public)
        self.assertEqual(set(pages), {n + '.3' for n in public} | {'zelapi.3'})
        # man-db's own reader finds each page's name and one-line summary
        out = subprocess.run(['lexgrog'] + pages, cwd=man, capture_output=True, text=True).stdout
        names = dict(re.findall(r'^(\S+)\.3: "(\S+) - .+"$', out, re.M))
        self.assertEqual(len(names), len(pages))
        self.assertTrue(all(page == name for page, name in names.items()))
        # the index and the hand-off's pages render without a warning
        sample = ['zelapi.3', 'ZelMdlLoad.3', 'ZelMdlNameGet.3', 'ZelWindowURLShow.3', 'qsvConnectSession.3']
        done = subprocess.run(['groff', '-z', '-ww', '-man', '-Tutf8'] + sample, cwd=man,
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ''))
        env = dict(os.environ, MANPATH=os.path.join(self.prefix, 'share', 'man'), MANPAGER='cat', MANWIDTH='100')
        shown = subprocess.run(['man', '3', 'ZelMdlNameGet'], env=env, capture_output=True, text=True)
        self.assertIn('int ZelMdlNameGet(ZelMdl model, ZelWchar* name);', shown.stdout)
        self.assertIn('API function 596', shown.stdout)

    def build_examples(self):
        """show_model built from the installed example twice: its CMake file
        (find_package), its Makefile (pkg-config); and the C++ program."""
        cmake_build = os.path.join(self.tmp, 'cmake-build')
        subprocess.run([ARGS.cmake, '-S', self.examples, '-B', cmake_build, '-G', ARGS.generator,
                        '-DCMAKE_PREFIX_PATH=' + self.prefix, '-DCMAKE_BUILD_TYPE=Debug'],
                       check=True, stdout=subprocess.DEVNULL)
        built = subprocess.run([ARGS.cmake, '--build', cmake_build], capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        make_build = os.path.join(self.tmp, 'make-build')
        shutil.copytree(self.examples, make_build)
        made = subprocess.run(['make', '-s', 'PKG_CONFIG_PATH=' + os.path.join(self.prefix, 'lib', 'pkgconfig'),
                               'CFLAGS=-O0 -Werror', 'CXXFLAGS=-O0 -Werror'],
                              cwd=make_build, capture_output=True, text=True)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        src = os.path.join(self.tmp, 'cxx_model.cpp')
        with open(src, 'w', encoding='utf-8') as fh:
            fh.write(CXX_PROGRAM)
        cxx = os.path.join(self.tmp, 'cxx_model')
        subprocess.run(['c++', '-std=c++17', '-Wall', '-Wextra', '-pedantic', '-Werror', src, '-o', cxx]
                       + pkg_flags(self.prefix), check=True)
        return os.path.join(cmake_build, 'show_model'), os.path.join(make_build, 'show_model'), cxx

    def test_examples_run_against_the_session(self):
        by_cmake, by_make, cxx = self.build_examples()
        run = os.path.join(self.tmp, 'run')
        os.makedirs(os.path.join(run, 'session'))
        env = sanitizer_env()
        nms = subprocess.Popen([ARGS.nameserver, '0', '--log', os.path.join(run, 'nameserver.log'),
                                '--ready', os.path.join(run, 'nameserver.port')], env=env)
        session = None
        try:
            await_file(os.path.join(run, 'nameserver.port'), nms, 'the name server')
            with open(os.path.join(run, 'nameserver.port'), encoding='utf-8') as fh:
                port = fh.read().strip()
            env.update(VRQNMSPORT=port, ZEL_COMM_MSG_EXE=ARGS.comm_msg)
            # no window for the model yet; its name is "GEAR_BOX", its type 2
            name = '00000009' + wide_hex('GEAR_BOX') + '00' * 9
            with open(os.path.join(run, 'session', 'knobs'), 'w') as fh:
                fh.write('reply.1447=fffffffc00000000\nreply.596=%s\nreply.1046=0000000200000000\n'
                         'reply.2285=000000000000002a\nreply.1182=0000000000000007\n' % name)
            session = subprocess.Popen([ARGS.session, '--dir', os.path.join(run, 'session')], env=env)
            await_file(os.path.join(run, 'session', 'address.id'), session, 'the stand-in session')
            model = os.path.join(run, 'gear box.prt')
            open(model, 'w').close()
            url = 'https://example.com/zelvo/welcome.html'
            want = ['connect: 0', 'load: 0', 'name: 0', 'type: 0', 'model GEAR_BOX of type 2', 'window: -4',
                    'new window: 0', 'current: 0', 'display: 0', 'activate: 0', 'url: 0', 'disconnect: 0']
            report_path = os.path.join(run, 'session', 'report')
            # the CMake build runs from its build tree (its run path names the prefix)
            done = subprocess.run([by_cmake, model, url], env=env, capture_output=True, text=True,
                                  timeout=HANG_GUARD)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertEqual(done.stdout.splitlines(), want)
            with open(report_path, encoding='utf-8') as fh:
                report = fh.read()
            calls = re.findall(r'^call type=\d+ function=(\d+) .*body=([0-9a-f]*)$', report, re.M)
            functions = [int(f) for f, _ in calls]
            # the connection's own calls come first (the session start)
            self.assertIn(2285, functions)
            self.assertEqual(functions[functions.index(2285):], [2285, 596, 1046, 1447, 1182, 1181, 1331, 1462, 2765])
            bodies = dict((int(f), b) for f, b in calls)
            self.assertIn(wide_hex(model), bodies[2285])
            self.assertIn(wide_hex(url), bodies[2765])
            # the model the session named, and the window it made
            self.assertIn('0000002a', bodies[596])
            self.assertIn('00000007', bodies[1462])
            self.assertIn('00000007', bodies[2765][:8])
            # the Makefile's build finds the private prefix's libraries through LD_LIBRARY_PATH
            private = dict(env, LD_LIBRARY_PATH=os.path.join(self.prefix, 'lib'))
            done = subprocess.run([by_make, model, url], env=private, capture_output=True, text=True,
                                  timeout=HANG_GUARD)
            self.assertEqual((done.returncode, done.stdout.splitlines()), (0, want), done.stderr)
            done = subprocess.run([cxx, model], env=private, capture_output=True, text=True, timeout=HANG_GUARD)
            self.assertEqual((done.returncode, done.stdout.strip()), (0, 'c++ load 0, model 42, name 0 GEAR_BOX'),
                             done.stderr)
        finally:
            for proc in (session, nms):
                if proc is not None and proc.poll() is None:
                    proc.send_signal(signal.SIGTERM)
                    try:
                        proc.wait(timeout=HANG_GUARD)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()


if __name__ == '__main__':
    p = argparse.ArgumentParser()
    for opt in ('build', 'idl', 'cmake', 'generator', 'session', 'nameserver', 'comm-msg'):
        p.add_argument('--' + opt, required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
