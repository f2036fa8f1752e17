#!/usr/bin/env python3
"""The toolkit's layer check on scratch trees with planted includes, and on
the project itself."""
import os
import subprocess
import sys
import unittest

import scratch_tree

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(SCRIPTS, "check_ui_layers.py")
PROJECT = os.path.dirname(SCRIPTS)

# A small tree: three ui/ folders and platform/ (two of its sub-folders
# among them), each with its public headers, a private header and a test,
# every include running down.
CLEAN = {
    "platform/include/plat/window.h": "#pragma once\n",
    "platform/window.cpp": '#include "plat/window.h"\n#include "window_internal.h"\n',
    "platform/window_internal.h": '#include "plat/window.h"\n',
    "platform/kernel/handle.cpp": '#include "plat/window.h"\n#include "kernel_internal.h"\n',
    "platform/kernel/kernel_internal.h": "#pragma once\n",
    "platform/wm/wm_queue.cpp": '#include "kernel/kernel_internal.h"\n#include "../kernel/kernel_internal.h"\n'
                                '#include "wm_internal.h"\n',
    "platform/wm/wm_internal.h": '#include "kernel/kernel_internal.h"\n#include "plat/window.h"\n',
    "platform/tests/window_test.cpp": '#include "plat/window.h"\n#include "testkit/tempdir.h"\n',
    "testkit/include/testkit/tempdir.h": '#include "plat/window.h"\n',
    "divaduz/rtlcore/include/rtlcore/xar.h": "#pragma once\n",
    "ui/kernel/include/uikernel/db.h": '#include "rtlcore/xar.h"\n#include <vector>\n',
    "ui/kernel/db.cpp": '#include "uikernel/db.h"\n#include "db_internal.h"\n#include "plat/window.h"\n',
    "ui/kernel/db_internal.h": "#pragma once\n",
    "ui/kernel/tests/db_test.cpp": '#include "uikernel/db.h"\n#include "db_internal.h"\n#include "uik_support.h"\n',
    "ui/kernel/tests/uik_support.h": "#pragma once\n",
    "ui/kernel/db/keys.cpp": ('#include "uikernel/db.h"\n#include "db_internal.h"\n#include "uikernel/uimsg.h"\n'
                              '#include "uikernel/window_upcalls.h"\n#include "uikernel/attr_ids.h"\n'),
    "ui/kernel/db/db_internal.h": "#pragma once\n",
    "ui/kernel/krn/loop.cpp": '#include "db/db_internal.h"\n#include "krn_internal.h"\n',
    "ui/kernel/krn/krn_internal.h": "#pragma once\n",
    # Public headers of the kernel by where they are implemented: the
    # message writer below all, the actions in krn/, an upcall table that
    # every part calls through, ids that serve them all.
    "ui/kernel/include/uikernel/uimsg.h": "void _ui_msg_error(const char* text);\n",
    "ui/kernel/msg/uimsg.cpp": '#include "uikernel/uimsg.h"\nvoid _ui_msg_error(const char* text) {}\n',
    "ui/kernel/include/uikernel/actions.h": "int _ui_krn_call_action(int c, int a);\nint _ui_krn_depth();\n",
    "ui/kernel/krn/actions_core.cpp": ('#include "uikernel/actions.h"\n#include "uikernel/uimsg.h"\n'
                                       "int _ui_krn_call_action(int c, int a) { return 0; }\n"
                                       "int _ui_krn_depth() { return 0; }\n"),
    "ui/kernel/include/uikernel/window_upcalls.h": "int ui_window_focus();\n",
    "ui/kernel/upcalls/window_upcalls.cpp": ('#include "uikernel/window_upcalls.h"\n#include "uikernel/actions.h"\n'
                                             "int ui_window_focus() { return 0; }\n"),
    "ui/kernel/include/uikernel/attr_ids.h": "constexpr int UI_width_Attr = 70;\n",
    "ui/resources/include/uiresources/grid.h": '#include "uikernel/db.h"\n',
    "ui/resources/grid.cpp": '#include "uiresources/grid.h"\n',
    "ui/platform/include/uiplatform/uint.h": '#include "uikernel/db.h"\n#include "plat/window.h"\n',
    "ui/platform/uint.cpp": '#include "uiplatform/uint.h"\n#include "uint_internal.h"\n',
    "ui/platform/uint_internal.h": "#pragma once\n",
}


def run_check(files):
    return scratch_tree.run_check(CHECK, files)


def planted(path, include, line=2):
    files = dict(CLEAN)
    lines = files.get(path, "").splitlines() or ["// a file"]
    lines.insert(line - 1, f'#include "{include}"')
    files[path] = "\n".join(lines) + "\n"
    return files


class UiLayers(unittest.TestCase):
    def test_a_tree_whose_includes_run_down_passes(self):
        self.assertEqual(run_check(CLEAN), (0, ""))

    def test_each_planted_include_is_named_with_its_file_and_line(self):
        rows = [
            # (file, include, what the finding says)
            ("ui/kernel/db.cpp", "uiresources/grid.h", "a layer above ui/kernel/"),
            ("ui/kernel/include/uikernel/db.h", "uiplatform/uint.h", "a layer above ui/kernel/"),
            ("ui/resources/grid.cpp", "uiplatform/uint.h", "a sibling of ui/resources/"),
            ("ui/platform/uint.cpp", "uiresources/grid.h", "a sibling of ui/platform/"),
            ("ui/kernel/tests/db_test.cpp", "uiresources/grid.h", "a layer above ui/kernel/"),
            ("ui/resources/grid.cpp", "../platform/uint_internal.h", "a private header of ui/platform/"),
            ("ui/resources/grid.cpp", "../kernel/db_internal.h", "a private header of ui/kernel/"),
            ("platform/window.cpp", "rtlcore/xar.h", "platform/ includes no other folder's headers"),
            ("platform/window.cpp", "testkit/tempdir.h", "platform/ includes no other folder's headers"),
            ("platform/window.cpp", "uikernel/db.h", "platform/ includes no other folder's headers"),
            ("platform/kernel/handle.cpp", "wm/wm_internal.h",
             "a private header of platform/wm/, which comes after platform/kernel/ in SUBFOLDER_ORDERS"),
            ("platform/kernel/kernel_internal.h", "../wm/wm_internal.h",
             "a private header of platform/wm/, which comes after platform/kernel/ in SUBFOLDER_ORDERS"),
            ("ui/kernel/db/keys.cpp", "krn/krn_internal.h",
             "a private header of ui/kernel/krn/, which comes after ui/kernel/db/ in SUBFOLDER_ORDERS"),
            ("ui/kernel/db/keys.cpp", "uikernel/actions.h",
             "a public header implemented in ui/kernel/krn/, which comes after ui/kernel/db/ in SUBFOLDER_ORDERS"),
            ("ui/kernel/msg/uimsg.cpp", "uikernel/actions.h",
             "a public header implemented in ui/kernel/krn/, which comes after ui/kernel/msg/"),
            ("ui/kernel/db.cpp", "uiwidgets/x.h", None),  # a namespace nobody owns: not the project's
        ]
        for path, include, what in rows:
            with self.subTest(path=path, include=include):
                files = planted(path, include)
                if what is None:
                    self.assertEqual(run_check(files), (0, ""))
                    continue
                code, out = run_check(files)
                self.assertEqual(code, 1, out)
                first = out.splitlines()[0]
                self.assertTrue(first.startswith(f"{path}:2: includes {include}"), first)
                self.assertIn(what, first)
                self.assertEqual(len(out.splitlines()), 2, out)  # the finding and the count

    def test_a_folder_missing_from_its_order_is_reported(self):
        rows = [
            # (a new folder's header, the file that includes it, the include, what the finding says)
            ("ui/widgets/include/uiwidgets/x.h", "ui/kernel/db.cpp", "uiwidgets/x.h",
             "ui/widgets/ has no layer in LAYERS"),
            ("platform/audio/mixer_internal.h", "platform/wm/wm_queue.cpp", "audio/mixer_internal.h",
             "platform/audio/ has no place in SUBFOLDER_ORDERS"),
        ]
        for header, path, include, what in rows:
            with self.subTest(include=include):
                files = dict(CLEAN)
                files[header] = "#pragma once\n"
                files[path] += f'#include "{include}"\n'
                code, out = run_check(files)
                self.assertEqual(code, 1)
                self.assertIn(what, out)

    def test_the_project_keeps_its_layers(self):
        done = subprocess.run([sys.executable, CHECK, PROJECT], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
