#!/usr/bin/env python3
"""Installs the API's package into a scratch prefix, builds the example
application against it with find_package, and runs it against the
stand-in CAD session found through the stand-in name server; checks the
installed files, the pkg-config answer, what the example printed and what
the session received. The libraries are installed as built: only the
example is compiled here.

    example_test.py --build DIR --source EXAMPLES --cmake CMAKE --generator G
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


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='zelapi-package-')
        cls.prefix = os.path.join(cls.tmp, 'prefix')
        subprocess.run([ARGS.cmake, '--install', ARGS.build, '--component', 'zelapi', '--prefix', cls.prefix],
                       check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_installs_headers_libraries_and_package_files(self):
        for path in ['include/zelapi/zelapi.h', 'include/zelapi/zel_records.h', 'lib/libzelapi.so.1',
                     'lib/libzelapi_ui.so.1', 'lib/libzelapi.so', 'lib/libzelapi_ui.so',
                     'lib/cmake/ZelApi/ZelApiConfig.cmake', 'lib/cmake/ZelApi/ZelApiTargets.cmake',
                     'lib/pkgconfig/zelapi.pc']:
            self.assertTrue(os.path.exists(os.path.join(self.prefix, path)), path)
        # the header reaches nothing of the build tree
        with open(os.path.join(self.prefix, 'include/zelapi/zelapi.h'), encoding='utf-8') as fh:
            header = fh.read()
        self.assertEqual(re.findall(r'#include "([^"]+)"', header), ['zelapi/zel_records.h'])

    def test_pkg_config_points_into_the_prefix(self):
        pc = shutil.which('pkg-config')
        if pc is None:
            self.skipTest('no pkg-config')
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.prefix, 'lib', 'pkgconfig'))
        out = subprocess.run([pc, '--cflags', '--libs', 'zelapi'], env=env, check=True,
                             capture_output=True, text=True).stdout.split()
        real = os.path.realpath(self.prefix)
        flags = [f[:2] + os.path.realpath(f[2:]) if f[:2] in ('-I', '-L') else f for f in out]
        self.assertIn('-I' + os.path.join(real, 'include'), flags)
        self.assertIn('-L' + os.path.join(real, 'lib'), flags)
        self.assertIn('-lzelapi', flags)
        self.assertIn('-lzelapi_ui', flags)

    def test_pkg_config_build_refuses_bad_input_before_sending(self):
        # built by the pkg-config file alone; no session anywhere: a null the
        # entries forbid is refused with -2 before anything travels (in the
        # second family's module too), a call with sound arguments fails -11
        pc = shutil.which('pkg-config')
        if pc is None:
            self.skipTest('no pkg-config')
        src = os.path.join(self.tmp, 'refuse.c')
        with open(src, 'w', encoding='utf-8') as fh:
            fh.write('#include <stdio.h>\n#include <zelapi/zelapi.h>\n'
                     'int main(void) {\n  ZelWchar name[32];\n'
                     '  printf("%d %d %d\\n", ZelMdlNameGet(1, NULL),\n'
                     '         ZelUIPushbuttonIsVisible("dialog", "button", NULL), ZelMdlNameGet(1, name));\n'
                     '  return 0;\n}\n')
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.prefix, 'lib', 'pkgconfig'))
        flags = subprocess.run([pc, '--cflags', '--libs', 'zelapi'], env=env, check=True,
                               capture_output=True, text=True).stdout.split()
        exe = os.path.join(self.tmp, 'refuse')
        subprocess.run(['cc', '-std=c99', '-Wall', '-Wextra', '-pedantic', '-Werror', src, '-o', exe,
                        '-Wl,-rpath,' + os.path.join(self.prefix, 'lib')] + flags, check=True)
        done = subprocess.run([exe], env=sanitizer_env(), capture_output=True, text=True, timeout=HANG_GUARD)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.split(), ['-2', '-2', '-11'])

    def test_example_runs_against_the_session(self):
        build = os.path.join(self.tmp, 'example')
        subprocess.run([ARGS.cmake, '-S', ARGS.source, '-B', build, '-G', ARGS.generator,
                        '-DCMAKE_PREFIX_PATH=' + self.prefix, '-DCMAKE_BUILD_TYPE=Debug'],
                       check=True, stdout=subprocess.DEVNULL)
        built = subprocess.run([ARGS.cmake, '--build', build], capture_output=True, text=True)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        example = os.path.join(build, 'show_model')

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
            done = subprocess.run([example, model, url], env=env, capture_output=True, text=True,
                                  timeout=HANG_GUARD)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertEqual(done.stdout.splitlines(), [
                'connect: 0', 'load: 0', 'name: 0', 'type: 0', 'model GEAR_BOX of type 2', 'window: -4',
                'new window: 0', 'current: 0', 'display: 0', 'activate: 0', 'url: 0', 'disconnect: 0'])
            with open(os.path.join(run, 'session', 'report'), encoding='utf-8') as fh:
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
    for opt in ('build', 'source', 'cmake', 'generator', 'session', 'nameserver', 'comm-msg'):
        p.add_argument('--' + opt, required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
