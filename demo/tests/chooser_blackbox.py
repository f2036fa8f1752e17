"""The launcher's dialogs as a person meets them, against the staged
launcher, its toolkit module and the stand-in CAD application on an X
server of the test's own (Xvfb): the configuration chooser, the "no
configuration" box and the "Fatal Error" box are found by their titles,
judged from the server's pixels and answered through XTest (xprobe). The
chooser's screenshot stays in the build directory. Then what a start without
a display does, and that a start without a dialog loads no toolkit.

    chooser_blackbox.py <build dir> <xprobe> <drawtext>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

BUILD = ""
XPROBE = ""
DRAWTEXT = ""

# How long a wait for something that must happen may take before it counts
# as a hang: only a hang comes near it, also on a busy machine.
HANG_SECONDS = 120


def wait_until(done, seconds=HANG_SECONDS):
    """Polls done until it answers something true; its last answer after
    the time."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        answer = done()
        if answer:
            return answer
        time.sleep(0.05)
    return done()


# ---- the X server ---------------------------------------------------------------


class XServer:
    """Xvfb on a free display and one xprobe fed a command a line; with
    manager, that window manager of the desktop runs on it too."""

    def __init__(self, manager=None):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError("Xvfb gave no display number")
        self.display = ":" + number
        self.probe_process = subprocess.Popen([XPROBE], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                              env=dict(os.environ, DISPLAY=self.display))
        self.manager = None
        if manager is not None:
            self.manager = subprocess.Popen([manager, "--sm-disable"], env=dict(os.environ, DISPLAY=self.display),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not wait_until(lambda: self.probe("ready") == "yes" or self.manager.poll() is not None) or \
                    self.manager.poll() is not None:
                self.stop()
                raise RuntimeError(manager + " does not manage the screen")

    def probe(self, command):
        self.probe_process.stdin.write(command + "\n")
        self.probe_process.stdin.flush()
        return self.probe_process.stdout.readline().strip()

    def find(self, title):
        """The shown window of that title: (x, y, width, height), after it
        appears."""
        answer = wait_until(lambda: (lambda a: None if a == "none" else a)(self.probe("find " + title)))
        if answer is None:
            raise AssertionError("no window titled %r; shown: %r" % (title, self.probe("stack")))
        return tuple(int(v) for v in answer.split())

    def stop(self):
        self.probe_process.stdin.close()
        self.probe_process.wait()
        if self.manager is not None and self.manager.poll() is None:
            self.manager.kill()
            self.manager.wait()
        self.server.kill()
        self.server.wait()


# ---- pictures -----------------------------------------------------------------------


def read_png(path):
    """The RGB rows of an 8-bit RGB PNG file, as xprobe writes them."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG file")
    at, packed, width, height = 8, b"", 0, 0
    while at < len(data):
        (n,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                raise ValueError("not an 8-bit RGB picture")
        elif kind == b"IDAT":
            packed += body
    raw, stride, rows, previous, at = zlib.decompress(packed), width * 3, [], bytearray(width * 3), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        previous = line
    return rows


def runs(values):
    """(first, last) of each run of true values."""
    out, start = [], None
    for i, v in enumerate(list(values) + [False]):
        if v and start is None:
            start = i
        elif not v and start is not None:
            out.append((start, i - 1))
            start = None
    return out


def dark(p):
    """Text ink of the default style: black or nearly."""
    return sum(p) < 150


class Chooser:
    """What a picture of the chooser shows, in its window's coordinates:
    the rows of its list (white, the first one highlighted), its buttons
    from left to right (their outlines) and its close box (the title bar's
    rightmost ink)."""

    def __init__(self, rows):
        self.rows = rows
        height, width = len(rows), len(rows[0])
        middle = [rows[y][width // 2] for y in range(height)]
        # The list's white is the longest white run down the middle: the
        # frames around it have white lines of their own.
        bands = runs(p == (255, 255, 255) for p in middle)
        if not bands:
            raise AssertionError("the chooser shows no list")
        first, last = max(bands, key=lambda r: r[1] - r[0])
        white = list(range(first, last + 1))
        self.list_bottom = white[-1]
        # The highlighted row: the band of one colour right above the list's white.
        top = white[0] - 1
        self.highlight = middle[top]
        while top > 0 and middle[top - 1] == self.highlight:
            top -= 1
        self.row_top, self.row_height = top, white[0] - top
        inside = [r for r in runs(p == (255, 255, 255) for p in rows[white[0] + 2]) if r[0] <= width // 2 <= r[1]]
        self.list_left, self.list_right = inside[0]
        # The buttons: the outlines below the list, in the row that holds most.
        best = []
        for y in range(self.list_bottom + 1, height):
            found = [r for r in runs(sum(p) <= 200 for p in rows[y]) if r[1] - r[0] > 20]
            if len(found) > len(best):
                best = found
        self.buttons = best
        ink_rows = [y for y in range(self.list_bottom + 1, height)
                    if best and any(dark(rows[y][x]) for x in range(best[0][0] + 2, best[0][1] - 1))]
        self.button_y = (ink_rows[0] + ink_rows[-1]) // 2 if ink_rows else None
        # The close box: the rightmost cluster of ink in the title bar.
        title = range(2, self.row_top - 2)
        columns = [any(dark(rows[y][x]) for y in title) for x in range(width)]
        close = runs(columns)[-1]
        ys = [y for y in title for x in range(close[0], close[1] + 1) if dark(rows[y][x])]
        self.close_box = ((close[0] + close[1]) // 2, (min(ys) + max(ys)) // 2)

    def row_point(self, i):
        return self.list_left + 20, self.row_top + i * self.row_height + self.row_height // 2

    def button_point(self, i):
        x0, x1 = self.buttons[i]
        return (x0 + x1) // 2, self.button_y

    def row_ink(self, i):
        """Text pixels of row i: those that stand out from its background."""
        top = self.row_top + i * self.row_height
        band = self.rows[top:top + self.row_height]
        back = band[0][self.list_left + 1]
        return sum(1 for row in band for p in row[self.list_left:self.list_right] if abs(sum(p) - sum(back)) > 150)

    def button_ink(self, i, rows=None):
        """Black label pixels inside button i (none while it is greyed), in
        this picture or a later one of the same window."""
        x0, x1 = self.buttons[i]
        rows = rows or self.rows
        return sum(1 for row in rows[self.list_bottom + 1:] for p in row[x0 + 2:x1 - 1] if dark(p))


def drawn_text(text, where):
    """The ink of a text as the platform's DrawTextW draws it (drawtext):
    rows of coverage, 0 to 255, cut to the ink."""
    picture = os.path.join(where, "text.png")
    subprocess.run([DRAWTEXT, picture, text], check=True, env=dict(os.environ, FONTCONFIG_FILE=pinned_fonts(where)))
    ink = [[255 - p[1] for p in row] for row in read_png(picture)]
    ys = [y for y, row in enumerate(ink) if any(row)]
    xs = [x for x in range(len(ink[0])) if any(row[x] for row in ink)]
    return [row[xs[0]:xs[-1] + 1] for row in ink[ys[0]:ys[-1] + 1]]


def shows_text(rows, ink, box):
    """Whether the picture shows the ink with its top left corner inside box
    (left, top, right, bottom): each pixel the blend of the text's colour
    over the background by the ink's coverage (black on a light background,
    white on a dark one), the background read right outside the text."""
    height, width = len(ink), len(ink[0])
    left, top, right, bottom = box
    for y in range(max(top, 1), min(bottom, len(rows) - height)):
        for x in range(max(left, 1), min(right, len(rows[0]) - width)):
            back = rows[y - 1][x - 1][1]
            fore = 255 if back < 128 else 0
            if back == fore:
                continue

            def coverage(p):
                return (p[1] - back) * 255 // (fore - back)

            if all(abs(coverage(rows[y + j][x + i]) - ink[j][i]) <= 24
                   for j in range(height) for i in range(width)):
                return True
    return False


# ---- the installation and the launcher --------------------------------------------------


def pinned_fonts(where):
    """A fontconfig file of the DejaVu faces alone, as the platform's font
    tests read them."""
    conf = os.path.join(where, "plain_fonts.conf")
    with open(conf, "w") as f:
        f.write('<?xml version="1.0"?>\n<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>'
                "<cachedir>%s</cachedir></fontconfig>\n" % os.path.join(where, "plain_fonts_cache"))
    return conf


def kcf(name, desc, product, chosen, exit_code=0):
    return ("!!! VRQ - KCF: %s\nDESC=%s\nPRODUCT=%s\nENV=CHOSEN=%s\nENV=QRUN_EXIT_CODE=%d\n"
            'RUN="%%ZEL_DIRECTORY%%/%%ZEL_MACHINE_TYPE%%/obj/qrun"\n' % (name, desc, product, chosen, exit_code))


ALPHA = kcf("Zelvo", "Alpha config", "Zelvo Demo", "alpha", 7)
BETA = kcf("Zelvo", "Beta config", "Zelvo Beta", "beta", 9)


class Run:
    """One launcher run in an installation of its own."""

    def __init__(self, test, kcfs, display, args=(), resource=True, program="zelvo"):
        self.test = test
        self.dir = tempfile.mkdtemp(prefix="chooser.")
        test.addCleanup(shutil.rmtree, self.dir, True)
        staged = os.path.join(BUILD, "demo", "install")
        self.root = os.path.join(self.dir, "inst")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        for name in ("zelvo", "zelvo_ui.so"):
            shutil.copy2(os.path.join(staged, "bin", name), self.bin)
        shutil.copytree(os.path.join(staged, "text"), os.path.join(self.root, "text"))
        if not resource:
            os.remove(os.path.join(self.root, "text", "resource", "qsv_ui.res"))
        obj = os.path.join(self.root, "x86e_linux64", "obj")
        os.makedirs(obj)
        shutil.copy2(os.path.join(staged, "x86e_linux64", "obj", "qrun"), obj)
        for i, text in enumerate(kcfs):
            with open(os.path.join(self.bin, "c%d.kcf" % i), "w") as f:
                f.write(text)
        self.log = os.path.join(self.dir, "zelvo.log")
        self.report = os.path.join(self.dir, "qrun.report")
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "QSV_LOG": self.log, "VRQ_SUPPRESS_RESTART_AWARE": "",
                    "FONTCONFIG_FILE": pinned_fonts(self.dir), "QRUN_REPORT": self.report, "QRUN_SHOW": "CHOSEN"}
        if display is not None:
            self.env["DISPLAY"] = display
        # The pictures judged are the toolkit's own look, not the desktop theme's.
        self.env["UI_NO_THEME"] = "1"
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.args = list(args)
        self.program = program

    def start(self, stdout=subprocess.PIPE, cwd=None):
        self.process = subprocess.Popen([self.program] + self.args, executable=os.path.join(self.bin, "zelvo"),
                                        cwd=cwd or self.dir, env=self.env, stdout=stdout, stderr=subprocess.PIPE)
        self.test.addCleanup(self.stop)
        return self

    def stop(self):
        """Ends a launcher that a failed case left running."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()

    def end(self):
        """Waits for the launcher's end: (exit code, standard output, standard error)."""
        out, err = self.process.communicate(timeout=HANG_SECONDS)
        return self.process.returncode, (out or b"").decode(), err.decode()

    def read(self, path):
        try:
            with open(path) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def maps(self):
        with open("/proc/%d/maps" % self.process.pid) as f:
            return f.read()


TITLE = "Select a configuration of Zelvo Demo"
START, CANCEL = 0, 1


@unittest.skipIf(shutil.which("Xvfb") is None, "xvfb not installed (scripts/setup.sh installs it)")
class OnDisplay(unittest.TestCase):
    x = None

    @classmethod
    def setUpClass(cls):
        cls.x = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def chooser(self, run, title=TITLE, keep=None):
        """The chooser's window and what it shows, once it shows its list
        and both buttons."""
        left, top, width, height = self.x.find(title)
        shot = os.path.join(run.dir, "chooser.png")

        def drawn():
            self.assertEqual(self.x.probe("shot %d %d %d %d %s" % (left, top, width, height, shot)), "ok")
            try:
                seen = Chooser(read_png(shot))
            except (AssertionError, IndexError, ValueError):
                return None
            return seen if len(seen.buttons) == 2 and seen.button_y is not None else None

        seen = wait_until(drawn)
        self.assertIsNotNone(seen, "the chooser was never drawn whole")
        if keep:
            shutil.copy2(shot, keep)
        return (left, top), seen

    def click(self, at, point):
        self.assertEqual(self.x.probe("click %d %d 1" % (at[0] + point[0], at[1] + point[1])), "ok")

    def press_enter_in(self, title):
        """Enter, once the box of that title shows and has the keyboard."""
        self.x.find(title)
        self.assertTrue(wait_until(lambda: self.x.probe("focus") == title), self.x.probe("focus"))
        self.assertEqual(self.x.probe("key Return tap"), "ok")

    def pixel(self, run, x, y):
        """The screen's pixel at a point."""
        shot = os.path.join(run.dir, "pixel.png")
        self.assertEqual(self.x.probe("shot %d %d 1 1 %s" % (x, y, shot)), "ok")
        return read_png(shot)[0][0]

    def test_start_runs_the_first_configuration_and_ends_with_its_code(self):
        run = Run(self, [ALPHA, BETA], self.x.display, ["-v"])
        # The toolkit's internal messages too.
        run.env["UI_MSG_AUDIENCE"] = "HOOKWORM"
        run.start()
        at, seen = self.chooser(run, keep=os.path.join(BUILD, "demo", "chooser_blackbox.png"))
        # Two rows with text, the first highlighted (white text on it), and
        # two buttons with their labels.
        self.assertNotIn(seen.highlight, [(255, 255, 255), (212, 208, 200)])
        self.assertGreater(seen.row_ink(0), 30)
        self.assertGreater(seen.row_ink(1), 30)
        self.assertEqual(seen.row_ink(2), 0)
        self.assertEqual(len(seen.buttons), 2)
        self.assertGreater(seen.button_ink(START), 10)
        self.assertGreater(seen.button_ink(CANCEL), 10)
        # Each text exactly as the pinned font draws it, where it belongs.
        width = len(seen.rows[0])
        row_box = lambda i: (0, seen.row_top + i * seen.row_height, width, seen.row_top + (i + 1) * seen.row_height)
        button_box = lambda i: (seen.buttons[i][0], seen.list_bottom, seen.buttons[i][1], len(seen.rows))
        for text, box in (("Alpha config", row_box(0)), ("Beta config", row_box(1)), ("Start", button_box(START)),
                          ("Cancel", button_box(CANCEL)), ("Configuration Files", (0, 0, width, seen.row_top))):
            with self.subTest(text=text):
                self.assertTrue(shows_text(seen.rows, drawn_text(text, run.dir), box))
        # The toolkit is in the process now.
        self.assertIn("/zelvo_ui.so", run.maps())
        self.click(at, seen.button_point(START))
        code, out, err = run.end()
        self.assertEqual(code, 7, err)
        # The start asks only classes that have it whether an action takes
        # the focus: no internal error on the way.
        self.assertNotIn("error doing ui_take_focus_on_action_Op", err)
        report = run.read(run.report)
        self.assertIn("qrun: env CHOSEN = alpha\n", report)
        self.assertIn("qrun: exit code = 7\n", report)

    def test_a_double_click_starts_the_second_configuration(self):
        run = Run(self, [ALPHA, BETA], self.x.display, ["-v"]).start()
        at, seen = self.chooser(run)
        # The second press follows once the first one shows, so that the
        # two never share a time stamp.
        self.click(at, seen.row_point(1))
        x, y = at[0] + seen.list_right - 2, at[1] + seen.row_point(1)[1]
        self.assertTrue(wait_until(lambda: self.pixel(run, x, y) == seen.highlight))
        self.click(at, seen.row_point(1))
        code, out, err = run.end()
        self.assertEqual(code, 9, err)
        self.assertIn("qrun: env CHOSEN = beta\n", run.read(run.report))

    def keys(self, run, *keys):
        """Keys typed once the chooser shows whole and has the keyboard."""
        self.chooser(run)
        self.assertTrue(wait_until(lambda: self.x.probe("focus") == TITLE), self.x.probe("focus"))
        for key in keys:
            self.assertEqual(self.x.probe("key %s tap" % key), "ok")

    def test_down_and_return_start_the_second_configuration(self):
        run = Run(self, [ALPHA, BETA], self.x.display, ["-v"]).start()
        # The list has the keyboard: Down selects the second row, Return
        # presses Start, the dialog's default button.
        self.keys(run, "Down", "Return")
        code, out, err = run.end()
        self.assertEqual(code, 9, err)
        self.assertIn("qrun: env CHOSEN = beta\n", run.read(run.report))

    def test_tab_reaches_cancel_and_space_presses_it(self):
        run = Run(self, [ALPHA, BETA], self.x.display).start()
        # From the list Tab goes to Start, then to Cancel.
        self.keys(run, "Tab", "Tab", "space")
        code, out, err = run.end()
        self.assertEqual(code, 1, err)
        self.assertEqual(run.read(run.report), "")

    def test_escape_starts_nothing(self):
        run = Run(self, [ALPHA, BETA], self.x.display).start()
        self.keys(run, "Down", "Escape")
        code, out, err = run.end()
        self.assertEqual(code, 1, err)
        self.assertEqual(run.read(run.report), "")

    def test_cancel_ends_with_one_and_starts_nothing(self):
        # "-uilog" turns the toolkit's trail output on: its file appears.
        run = Run(self, [ALPHA, BETA], self.x.display, ["-uilog"]).start()
        at, seen = self.chooser(run)
        self.click(at, seen.button_point(CANCEL))
        code, out, err = run.end()
        self.assertEqual(code, 1, err)
        self.assertIn("\nExiting with exit code 1\n", run.read(run.log))
        self.assertEqual(run.read(run.report), "")
        # A trail of a bare name goes into the user's state folder.
        state = os.path.join(run.dir, ".local", "state", "zelvo")
        self.assertTrue(os.path.isdir(state) and any(name.startswith("qsv_ui_trl.txt") for name in os.listdir(state)))

    def test_the_close_box_starts_nothing_and_ends_with_zero(self):
        run = Run(self, [ALPHA, BETA], self.x.display)
        # The toolkit closes itself at the exit and takes what it read with
        # it: under the leak check a lost block ends the launcher with the
        # checker's code instead.
        run.env["UI_CLOSE_AT_EXIT"] = "yes"
        run.start()
        at, seen = self.chooser(run)
        self.click(at, seen.close_box)
        code, out, err = run.end()
        self.assertEqual(code, 0, err)
        self.assertEqual(run.read(run.report), "")
        # Without "-uilog" the toolkit writes no trail.
        self.assertFalse(any(name.startswith("qsv_ui_trl.txt") for name in os.listdir(run.dir)))

    def test_without_a_selection_start_is_grey_and_does_nothing(self):
        run = Run(self, [ALPHA, BETA], self.x.display).start()
        at, seen = self.chooser(run)
        # A click on the one selected row takes the selection away.
        self.click(at, seen.row_point(0))
        shot = os.path.join(run.dir, "now.png")
        height, width = len(seen.rows), len(seen.rows[0])

        def start_ink():
            self.assertEqual(self.x.probe("shot %d %d %d %d %s" % (at[0], at[1], width, height, shot)), "ok")
            return seen.button_ink(START, read_png(shot))

        greyed = wait_until(lambda: start_ink() == 0)
        self.assertTrue(greyed, "Start still shows a black label")
        self.click(at, seen.button_point(START))
        # Start did nothing: Cancel still ends the dialog.
        self.click(at, seen.button_point(CANCEL))
        code, out, err = run.end()
        self.assertEqual(code, 1, err)
        self.assertEqual(run.read(run.report), "")

    def test_texts_from_the_files_show_literally(self):
        product = "R&D %n %s <b>x</b>"
        run = Run(self, [kcf("Zelvo", "A&B %n", product, "a"), kcf("Zelvo", "<html><b>x</b>", product, "b")],
                  self.x.display).start()
        # The title holds PRODUCT as it is: no format, no mnemonic.
        at, seen = self.chooser(run, title="Select a configuration of " + product)
        # The descriptions as they are: no mnemonic, no markup.
        width = len(seen.rows[0])
        for i, text in enumerate(("A&B %n", "<html><b>x</b>")):
            with self.subTest(text=text):
                box = (0, seen.row_top + i * seen.row_height, width, seen.row_top + (i + 1) * seen.row_height)
                self.assertTrue(shows_text(seen.rows, drawn_text(text, run.dir), box))
        self.click(at, seen.button_point(CANCEL))
        self.assertEqual(run.end()[0], 1)

    def test_no_configuration_shows_an_error_box_enter_ends_with_253(self):
        run = Run(self, [kcf("Viewer", "Viewer", "Viewer", "v")], self.x.display).start()
        self.press_enter_in("Zelvo start-up")
        code, out, err = run.end()
        self.assertEqual(code, 253, err)
        self.assertIn("\nExiting with exit code -3\n", run.read(run.log))

    def test_a_missing_dialog_resource_ends_with_one(self):
        run = Run(self, [ALPHA, BETA], self.x.display, resource=False).start()
        code, out, err = run.end()
        self.assertEqual(code, 1, err)
        self.assertIn("Display of configuration dialog failed.\n", out)

    def test_without_its_module_the_chooser_ends_with_254_and_says_why(self):
        run = Run(self, [ALPHA, BETA], self.x.display)
        os.remove(os.path.join(run.bin, "zelvo_ui.so"))
        code, out, err = run.start().end()
        self.assertEqual(code, 254, err)
        self.assertIn("Zelvo: the widget toolkit cannot be loaded", err)
        self.assertIn("\nToolkit module not loaded: ", run.read(run.log))

    def test_an_unknown_installation_shows_the_fatal_error_box(self):
        run = Run(self, [ALPHA], self.x.display)
        # Standard output full, so the launcher waits at its first line
        # while its file goes: then nothing tells where it was installed.
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        try:
            while True:
                os.write(write_end, b"\x01" * 65536)
        except BlockingIOError:
            pass
        os.set_blocking(write_end, True)
        elsewhere = os.path.join(run.dir, "elsewhere")
        os.makedirs(elsewhere)
        run.env["PATH"] = run.bin + ":/usr/bin:/bin"
        run.start(stdout=write_end, cwd=elsewhere)
        os.close(write_end)
        os.remove(os.path.join(run.bin, "zelvo"))
        drained = threading.Thread(target=lambda: [None for _ in iter(lambda: os.read(read_end, 65536), b"")])
        drained.start()
        self.press_enter_in("Fatal Error")
        code, out, err = run.end()
        drained.join()
        os.close(read_end)
        self.assertEqual(code, 1, err)
        # Shown, not written.
        self.assertNotIn("Unable to determine", err)


class WithoutDisplay(unittest.TestCase):
    def test_the_chooser_and_the_box_end_with_254_and_say_why(self):
        for kcfs, said in (([ALPHA, BETA], "no display"),
                           ([kcf("Viewer", "V", "V", "v")], "No start-up configuration of Zelvo was found.")):
            with self.subTest(said=said):
                run = Run(self, kcfs, None).start()
                code, out, err = run.end()
                self.assertEqual(code, 254, err)
                self.assertIn(said, err)
                self.assertNotIn("/zelvo_ui.so", run.read(run.log))

    def test_the_launchers_toolkit_options_exclude_each_other(self):
        run = Run(self, [ALPHA, BETA], None, ["-uilog", "-uitrailout", "trail.txt"]).start()
        code, out, err = run.end()
        self.assertEqual(code, 254)
        self.assertIn("uiInitialize: -uilog & -uitrailout are not compatible!\n", err)

    def test_a_start_without_a_dialog_loads_no_toolkit(self):
        # qrun waits for the gate: the launcher, waiting for it, is read meanwhile.
        run = Run(self, [ALPHA], None, ["-v"])
        gate = os.path.join(run.dir, "gate")
        run.env["QRUN_GATE"] = gate
        run.start()
        self.assertTrue(wait_until(lambda: "qrun: env CHOSEN = alpha\n" in run.read(run.report)))
        maps = run.maps()
        open(gate, "w").close()
        code, out, err = run.end()
        self.assertEqual(code, 7, err)
        self.assertIn(os.path.join(run.bin, "zelvo"), maps)
        self.assertNotIn("zelvo_ui.so", maps)


@unittest.skipIf(shutil.which("Xvfb") is None or shutil.which("openbox") is None,
                 "xvfb or openbox not installed (scripts/setup.sh installs them)")
class UnderManager(unittest.TestCase):
    """The chooser on a desktop whose window manager (openbox) manages it."""

    def test_the_managers_close_is_the_close_box(self):
        x = XServer("openbox")
        self.addCleanup(x.stop)
        run = Run(self, [ALPHA, BETA], x.display)
        run.env["UI_CLOSE_AT_EXIT"] = "yes"
        run.start()
        left, top, width, height = x.find(TITLE)
        line = wait_until(lambda: (lambda a: None if a == "none" else a)(x.probe("client " + TITLE)))
        self.assertIsNotNone(line, "the chooser is not in the manager's client list")
        fields = dict(word.split("=", 1) for word in line.split() if "=" in word)
        self.assertEqual(fields["class"], "zelvo.qsv_ui")
        self.assertEqual(fields["type"], "_NET_WM_WINDOW_TYPE_NORMAL")
        self.assertEqual(fields["transient"], "none")
        self.assertEqual(fields["motif"], "0")
        self.assertEqual(fields["pid"], str(run.process.pid))
        # Drawn whole; the picture stays in the build folder.
        shot = os.path.join(BUILD, "demo", "chooser_openbox.png")

        def drawn():
            if x.probe("shot %d %d %d %d %s" % (left, top, width, height, shot)) != "ok":
                return None
            try:
                seen = Chooser(read_png(shot))
            except (AssertionError, IndexError, ValueError):
                return None
            return seen if len(seen.buttons) == 2 and seen.button_y is not None else None

        self.assertIsNotNone(wait_until(drawn), "the chooser was never drawn whole")
        self.assertEqual(x.probe("close " + TITLE), "ok")
        code, out, err = run.end()
        self.assertEqual(code, 0, err)
        self.assertEqual(run.read(run.report), "", "nothing started")


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    XPROBE = os.path.abspath(sys.argv.pop(1))
    DRAWTEXT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
