#!/usr/bin/env python3
"""The status-return check on scratch trees with planted bare statuses, and
on the project itself."""
import os
import subprocess
import sys
import unittest

import scratch_tree

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(SCRIPTS, "check_status_returns.py")
PROJECT = os.path.dirname(SCRIPTS)

# Status tables, a transport file and a file of another folder that answer
# statuses by name, and what may stay a number: counts, yes or no, tests.
CLEAN = {
    "divaduz/rtlcore/include/rtlcore/status.h": "constexpr int BTK_E_OK = 0;\nconstexpr int BTK_E_NO_MEMORY = 112;\n",
    "divaduz/asyncore/include/asyncore/btkmsgtp.h": "constexpr int BTK_MTP_E_NULL = 35;\n",
    "api/include/zelapi/zel_status.h": "#define ZEL_STATUS_ROWS(X) \\\n  X(-2, ZEL_TK_BAD_INPUTS)\n",
    "divaduz/asyncore/srcmsgtpimpl/link.cpp": (
        "int Link::Open(void* out) {\n"
        "  if (out == nullptr) return BTK_MTP_E_NULL;\n"
        '  const char* text = "return 112;";  // return 112;\n'
        "  return Start() ? 0 : BTK_E_NO_MEMORY;\n"
        "}\n"
        "int Link::Has() const { return ready_ ? 1 : 0; }\n"
        "int Link::Tri() const { if (gone_) return -1; return 1; }\n"),
    "fileaccess/count.cpp": (
        "int width_of(int kind) {\n"
        "  if (kind == 3) return 112;  // a width, not a status\n"
        "  return 4;\n"
        "}\n"
        "int carried(int s) {\n"
        "  auto pick = [](int k) { return k + 2; };\n"
        "  if (s < 0) return ZEL_TK_BAD_INPUTS;\n"
        "  return pick(s) > 2 ? 1 : 0;\n"
        "}\n"),
    "divaduz/asyncore/tests/link_test.cpp": "int f() { return 112; }  // tests may\n",
}


def run_check(files):
    return scratch_tree.run_check(CHECK, files)


class StatusReturns(unittest.TestCase):
    def test_named_statuses_counts_yes_or_no_and_tests_pass(self):
        self.assertEqual(run_check(CLEAN), (0, ""))

    def test_each_planted_bare_status_is_named_with_its_file_and_line(self):
        rows = [
            # (file, line after which it is planted, planted line, what the finding says)
            ("divaduz/asyncore/srcmsgtpimpl/link.cpp", 1, "  if (busy_) return 112;",
             "return 112: a bare status"),
            ("divaduz/asyncore/srcmsgtpimpl/link.cpp", 5, "int Link::Size() { return 35; }",
             "return 35: a bare status"),
            ("divaduz/asyncore/srcmsgtpimpl/link.cpp", 1, "  if (gone_) return 1;",
             "return 1 in a function that answers named statuses"),
            ("fileaccess/count.cpp", 6, "  if (s > 9) return -11;",
             "return -11 in a function that answers named statuses"),
            ("fileaccess/count.cpp", 6, "  if (s > 9) return s > 10 ? 0 : -11;",
             "return ... ? 0 : -11 in a function that answers named statuses"),
        ]
        for path, after, line, what in rows:
            with self.subTest(line=line):
                files = dict(CLEAN)
                text = files[path].splitlines()
                text.insert(after, line)
                files[path] = "\n".join(text) + "\n"
                code, out = run_check(files)
                self.assertEqual(code, 1, out)
                first = out.splitlines()[0]
                self.assertTrue(first.startswith(f"{path}:{after + 1}: "), first)
                self.assertIn(what, first)
                self.assertEqual(len(out.splitlines()), 2, out)  # the finding and the count

    def test_the_project_names_its_statuses(self):
        done = subprocess.run([sys.executable, CHECK, PROJECT], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
