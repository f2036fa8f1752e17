#!/usr/bin/env python3
"""The toolkit's id check on scratch trees with planted bare ids, and on
the project itself."""
import os
import subprocess
import sys
import unittest

import scratch_tree

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(SCRIPTS, "check_ui_ids.py")
PROJECT = os.path.dirname(SCRIPTS)

TABLES = {
    "ui/kernel/include/uikernel/attr_ids.h": (
        "#define UI_ATTR_ROWS(X) \\\n"
        '  X(13, 0, "MaxLen", max_len) \\\n'
        '  X(70, 12, "_Width", width) \\\n'
        '  X(749, 12, "_X", x)\n'),
    "ui/kernel/include/uikernel/op_ids.h": (
        "#define UI_OP_CATALOGUE(X) \\\n"
        "  X(2073, get_image_size, 25, 15)\n"
        "#define UI_PRIVATE_OPS(X) \\\n"
        "  X(2014, select_item)\n"),
    "ui/kernel/include/uikernel/class_ids.h": (
        "#define UI_CLASS_ROWS(X) \\\n"
        '  X(14, "MenuPane", MenuPane)\n'),
    "ui/kernel/include/uikernel/global_names.h": "constexpr int UI_global_no_operation_Op = 6011;\n",
    "ui/kernel/include/uikernel/action_ids.h": (
        "#define UI_ACTION_ROWS(X) \\\n"
        "  X(0, None)      \\\n"
        "  X(3, Select)    \\\n"
        "  X(34, Key)      \\\n"
        "  X(56, TrailEnd) \\\n"
        "  X(77, Focus)\n"
        "inline constexpr int UI_Help_Action = 45;\n"),
    "ui/kernel/include/uikernel/actions.h": "int _ui_krn_call_action(DBHandle component, int action);\n",
    "ui/kernel/include/uikernel/attr.h": (
        "int _ui_attr_retrieve_int(DBHandle component, int id);\n"
        "int _ui_krn_class_key_by_id(int class_id);\n"
        "int _ui_krn_do_operation(DBHandle component, int operation, ...);\n"),
}

# What a file of ui/components may hold without a finding: names for ids,
# numbers that are not ids, ids in comments and strings, tests.
CLEAN = dict(TABLES)
CLEAN.update({
    "ui/components/gauge.cpp": (
        '#include "uikernel/attr.h"\n'
        "constexpr int kMaxLen = 64;  // not MaxLen's id\n"
        "constexpr int kMenuFont = 1;\n"
        "constexpr int kFirstOp = 2001, kSize = 2048, UI_NODE_CHECKED = 4096;\n"
        "constexpr int kMultipleSelect = 3, kNoFocus = 0, kMaxActionWord = 64;  // no actions\n"
        "constexpr int kActKey = UI_Key_Action;\n"
        "constexpr int kTargetAttr = UI_shadow_target_Attr, kNoAttr = 0, kTakenAttr = 0x10000;\n"
        "const int kApplAttrs[] = {UI_width_Attr, UI_x_Attr};\n"
        "const int kSizes[] = {2001, 64};\n"
        "int get(DBHandle c, int attribute) { return _ui_attr_retrieve_int(c, attribute); }\n"
        "int f(DBHandle c, int operation, int mode) {\n"
        "  int width = 70;\n"
        '  const char* text = "case 2073: 749";  // case 2073: get(c, 749)\n'
        "  switch (mode) { case 14: return get(c, UI_width_Attr) + width; }\n"
        "  if (operation == UI_get_image_size_Op) return 0;\n"
        "  if (_ui_krn_call_action(c, 0) != 0) return -1;  // None\n"
        "  return _ui_krn_do_operation(c, UI_select_item_Op, -1, 3) + text[0];\n"
        "}\n"),
    "ui/components/tests/label_test.cpp": "int g() { return get(c, 749); }  // tests may\n",
})


def run_check(files):
    return scratch_tree.run_check(CHECK, files)


class UiIds(unittest.TestCase):
    def test_names_numbers_that_are_no_ids_comments_and_tests_pass(self):
        self.assertEqual(run_check(CLEAN), (0, ""))

    def test_each_planted_bare_id_is_named_with_its_file_and_line(self):
        rows = [
            # (planted line, what the finding says)
            ("  switch (operation) { case 2073: return 0; }", "case 2073: a bare operation or global id"),
            ("  switch (mode) { case 6011: return 0; }", "case 6011: a bare operation or global id"),
            ("  switch (attribute) { case 70: return 0; }", "case 70: a bare id in a switch over (attribute)"),
            ("constexpr int kWidth = 70;", "kWidth = 70 copies an id"),
            ("constexpr int kRelMenuPane = 14;", "kRelMenuPane = 14 copies an id"),
            ("enum { kOpGetImageSize = 2073 };", "kOpGetImageSize = 2073 copies an id"),
            ("constexpr int kLoopOpRaise = 2009;", "kLoopOpRaise = 2009 copies an id"),
            ("const int kApplAttrs[] = {UI_width_Attr, 749};", "kApplAttrs[]: a list of bare ids"),
            ("constexpr int kOperations[] = {2073, 2014};", "kOperations[]: a list of bare ids"),
            ("const int table[] = {2073, 2014, 6011};", "{2073, 2014, 6011, ...}: a list of bare ids"),
            ("constexpr int UI_X_ATTR = 749;", "UI_X_ATTR = 749 copies an id"),
            ("  return _ui_attr_retrieve_int(c, 749);", "_ui_attr_retrieve_int(...749...)"),
            ("  return get(c, 70);", "get(...70...): a bare id as argument 2"),
            ("  return _ui_krn_do_operation(c, 2014, 0);", "_ui_krn_do_operation(...2014...)"),
            ("  return _ui_krn_class_key_by_id(14);", "_ui_krn_class_key_by_id(...14...)"),
            ("  if (operation == 2053) return 1;", "operation == 2053: a bare id compared"),
            ("  if (_ui_krn_get_class_id(c) != 14) return 1;", "get_class_id(c) != 14: a bare id compared"),
            ("constexpr int kTargetAttr = 576;", "kTargetAttr = 576: a bare attribute id"),
            ("constexpr int kA = 1, kDependentDataAttr = 761;", "kDependentDataAttr = 761: a bare attribute id"),
            ("constexpr int kLastCommonAttribute = 13;", "kLastCommonAttribute = 13: a bare attribute id"),
            ("constexpr int kActKey = 34;", "kActKey = 34: a bare action id"),
            ("constexpr int kTpTrailEnd = 56;", "kTpTrailEnd = 56: a bare action id"),
            ("constexpr int kHelpAction = 45;", "kHelpAction = 45: a bare action id"),
            ("constexpr int kActionFocus = 11;", "kActionFocus = 11: a bare action id"),
            ("const int kTrailActions[] = {UI_Key_Action, 3};", "kTrailActions[]: a list of bare ids"),
            ("  return _ui_krn_call_action(c, 77);", "_ui_krn_call_action(...77...): a bare id as argument 2"),
            ("  if (action == 3) return 1;", "action == 3: a bare id compared"),
            ("  switch (action) { case 34: return 0; }", "case 34: a bare id in a switch over (action)"),
            ("  switch (operation) { case UI_select_item_Op: return 1; }", "a switch over operation ids"),
            ("  switch (mode) { case 1: return 0; case UI_get_image_size_Op: return 1; }",
             "a switch over operation ids"),
        ]
        for line, what in rows:
            with self.subTest(line=line):
                files = dict(CLEAN)
                text = files["ui/components/gauge.cpp"].splitlines()
                text.insert(5, line)
                files["ui/components/gauge.cpp"] = "\n".join(text) + "\n"
                code, out = run_check(files)
                self.assertEqual(code, 1, out)
                first = out.splitlines()[0]
                self.assertTrue(first.startswith("ui/components/gauge.cpp:6: "), first)
                self.assertIn(what, first)
                self.assertEqual(len(out.splitlines()), 2, out)  # the finding and the count

    def test_the_project_names_its_ids(self):
        done = subprocess.run([sys.executable, CHECK, PROJECT], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
