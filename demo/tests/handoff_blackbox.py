"""The hand-off from outside, against the staged demo installation: the
demo script end to end, and model files and URLs holding a blank, quotes,
';' and '$(...)' reaching the running session byte for byte.

    handoff_blackbox.py <build dir>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

BUILD = ""


def wide_text(hex_body, at):
    """The counted UTF-16 text at byte offset at of the body; the text and
    the offset after it (count with the terminator, padded to 4 bytes)."""
    body = bytes.fromhex(hex_body)
    (count,) = struct.unpack(">i", body[at:at + 4])
    units = body[at + 4:at + 4 + 2 * count]
    size = 2 * count + (2 * count) % 4
    return units.decode("utf-16-le").rstrip("\0"), at + 4 + size


def calls(report):
    """(function, body) of each call line, in order."""
    out = []
    for line in report.splitlines():
        if line.startswith("call type=0 "):
            fields = dict(f.split("=", 1) for f in line.split(" ")[1:] if "=" in f)
            out.append((int(fields["function"]), fields.get("body", "")))
    return out


# The session start's own calls, made before every hand-off's calls.
SESSION_START = {358, 5978, 357, 2796, 401, 1287, 7019, 5621, 3664}


# How long a wait for something that must happen may take before it counts
# as a hang: only a hang comes near it, also on a busy machine.
HANG_SECONDS = 120


def wait_until(done, seconds=HANG_SECONDS):
    """Polls done until it answers true; its last answer after the time."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if done():
            return True
        time.sleep(0.05)
    return done()


def registrations():
    """The portmapper's registrations: (program, version, protocol, port)."""
    env = dict(os.environ, PATH=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    out = subprocess.run(["rpcinfo", "-p", "127.0.0.1"], capture_output=True, text=True, env=env).stdout
    rows = [line.split() for line in out.splitlines()[1:]]
    return {(int(r[0]), int(r[1]), r[2], int(r[3])) for r in rows if len(r) >= 4}


def served_ports():
    """(protocol, port) of this machine's listening TCP and bound UDP sockets."""
    ports = set()
    for protocol in ("tcp", "udp"):
        for name in (protocol, protocol + "6"):
            try:
                with open("/proc/net/" + name) as f:
                    rows = [line.split() for line in f.read().splitlines()[1:]]
            except OSError:
                continue
            for r in rows:
                if protocol == "tcp" and r[3] != "0A":
                    continue  # not listening
                ports.add((protocol, int(r[1].rsplit(":", 1)[1], 16)))
    return ports


def left_behind(before):
    """Registrations that came since before and have no server: other
    processes of the machine register meanwhile, with servers of theirs."""
    served = served_ports()
    return sorted(r for r in registrations() - before if (r[2], r[3]) not in served)


class DemoScript(unittest.TestCase):
    def test_hands_off_a_model_and_a_url_then_falls_back_to_qrun(self):
        before = registrations()
        run = subprocess.run(["bash", os.path.join(os.path.dirname(__file__), "..", "run.sh"), BUILD],
                             capture_output=True, text=True, timeout=4 * HANG_SECONDS)
        out = run.stdout
        self.assertEqual(run.returncode, 0, out + run.stderr)
        self.assertIn("\n== exit codes: model hand-off 0, URL hand-off 0, without a session 0\n", out)
        # The launchers and the session have ended: none of their services
        # stays with the portmapper.
        wait_until(lambda: not left_behind(before))
        self.assertEqual(left_behind(before), [])
        with open(os.path.join(BUILD, "demo", "run", "session", "report")) as f:
            report = f.read()
        self.assertIn("nameserver port=", report)
        handed = [f for f, _ in calls(report) if f not in SESSION_START]
        # The model has no window yet: load, window, name, type, a new
        # window made current, display, activate; then the URL.
        self.assertEqual(handed, [2285, 1447, 596, 1046, 1182, 1181, 1331, 1462, 1180, 2763, 2765])
        self.assertEqual(report.count("\nopen kind=-1 text=\n"), 2)
        self.assertEqual(report.count("\nclose\n"), 2)
        body = dict(calls(report))
        model = os.path.join(BUILD, "demo", "models", "gear box.prt")
        self.assertEqual(wide_text(body[2285], 0)[0], model)
        self.assertEqual(body[2285][-16:], "ffffffff00000000", "model type -1, flag 0")
        self.assertEqual(body[2763][8:], struct.pack(">d", 99.0).hex())
        self.assertEqual(wide_text(body[2765], 4)[0], "https://example.com/zelvo/welcome.html")
        # Both hand-offs start nothing; the last run finds no session.
        self.assertEqual(out.count("Exiting because launch_app is FALSE"), 2)
        self.assertIn("\nTKConnectLoad failed with Error -4\n", out)
        self.assertIn("\nqrun: arg[1] = " + model + "\n", out)


class Names(unittest.TestCase):
    """The staged launcher against stand-ins started here."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="handoff names ")
        demo = os.path.join(BUILD, "demo")
        cls.launcher = os.path.join(demo, "install", "bin", "zelvo")
        cls.log = os.path.join(cls.dir, "zelvo.log")
        cls.env = {"HOME": cls.dir, "PATH": "/usr/bin:/bin", "USER": "demo", "QSV_LOG": cls.log}
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                cls.env[name] = os.environ[name]
        ready = os.path.join(cls.dir, "port")
        cls.nms = subprocess.Popen([os.path.join(demo, "standins", "zv_nameserver"), "0", "--ready", ready])
        wait_until(lambda: os.path.exists(ready))
        with open(ready) as f:
            cls.env["VRQNMSPORT"] = f.read().strip()
        cls.session_dir = os.path.join(cls.dir, "session")
        os.mkdir(cls.session_dir)
        # Every model the session loads has window 21 already.
        with open(os.path.join(cls.session_dir, "knobs"), "w") as f:
            f.write("reply.1447=0000000000000015\n")
        env = dict(cls.env, ZEL_COMM_MSG_EXE=os.path.join(demo, "install", "x86e_linux64", "obj", "zel_comm_msg"))
        cls.session = subprocess.Popen([os.path.join(demo, "standins", "zv_session"), "--dir", cls.session_dir],
                                       env=env)
        # The session registers before it writes its address id.
        wait_until(lambda: os.path.exists(os.path.join(cls.session_dir, "address.id")))

    @classmethod
    def tearDownClass(cls):
        knobs = os.path.join(cls.session_dir, "knobs")
        with open(knobs + ".new", "w") as f:
            f.write("quit=1\n")
        os.rename(knobs + ".new", knobs)
        try:
            cls.session.wait(timeout=HANG_SECONDS)
        except subprocess.TimeoutExpired:
            cls.session.kill()
            cls.session.wait()
        cls.nms.kill()
        cls.nms.wait()
        shutil.rmtree(cls.dir)

    def setUp(self):
        self.assertTrue(os.path.exists(os.path.join(self.session_dir, "address.id")), "the session did not start")

    def report(self):
        with open(os.path.join(self.session_dir, "report")) as f:
            return f.read()

    def hand_off(self, args):
        before = len(self.report())
        run = subprocess.run([self.launcher] + args, env=self.env, cwd=self.dir, capture_output=True, text=True,
                             timeout=HANG_SECONDS)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        wait_until(lambda: "\nclose\n" in self.report()[before:])
        handed = calls(self.report()[before:])
        with open(self.log) as f:
            self.assertTrue(handed, f.read())
        return handed

    def test_model_files_and_urls_arrive_byte_for_byte(self):
        # A blank, both quotes, ';', '$(...)' and backquotes; a URL holds
        # only what the launcher takes as a URL.
        models = ["it's \"q\"; a.prt", "$(touch pwned) `touch pwned`.prt"]
        urls = ["https://example.com/it's;a?q=$(touch%20pwned)", "https://example.com/$(id)&x='y'"]
        for text in models:
            with self.subTest(model=text):
                path = os.path.join(self.dir, text)
                with open(path, "w") as f:
                    f.write("model\n")
                handed = self.hand_off([path])
                body = dict(handed)
                self.assertEqual(wide_text(body[2285], 0)[0], path)
                # A model that has a window is only activated, in that window.
                self.assertEqual([f for f, _ in handed if f not in SESSION_START], [2285, 1447, 1462])
                self.assertEqual(body[1462], "00000015")
        for url in urls:
            with self.subTest(url=url):
                body = dict(self.hand_off(["-url", url]))
                self.assertIn(2765, body)
                self.assertEqual(wide_text(body[2765], 4)[0], url)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "pwned")), "no shell saw a name")


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    unittest.main()
