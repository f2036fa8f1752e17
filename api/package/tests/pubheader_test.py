#!/usr/bin/env python3
"""The public header's types against the stub rows, and the tool's refusals:

    pubheader_test.py GENERATED_DIR ENTRY_HEADER

GENERATED_DIR is what the build wrote (include/zelapi/zelapi.h), ENTRY_HEADER
the build's own declarations the tool reads.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
API = os.path.normpath(os.path.join(HERE, '..', '..'))
TOOL = os.path.join(API, 'tools', 'pubheader.py')
GENERATED = ENTRY_HEADER = None


def declarations(header):
    """{name: parameter text} of the header's functions."""
    return dict(re.findall(r'^\w+ (\w+)\((.*)\);$', header, re.M))


class Types(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(GENERATED, 'include', 'zelapi', 'zelapi.h'), encoding='utf-8') as fh:
            cls.decls = declarations(fh.read())

    def test_parameters_take_the_rows_types(self):
        cases = [
            # hand-off entries: the model handle, its name buffer, a wide path, the window
            ('ZelMdlNameGet', 'ZelMdl model, ZelWchar* name'),
            ('ZelMdlLoad', 'const ZelWchar* path, int type, int flag, ZelMdl* model'),
            ('ZelMdlWindowGet', 'ZelMdl model, ZelWindow* window_id'),
            ('ZelWindowURLShow', 'ZelWindow window_id, const ZelWchar* url'),
            # out arrays of points: the address of the caller's array
            ('ZelEdgeTessellationGet', 'ZelEdge edge, double (**p_array)[3], void* p_value, '
                                       'double (**p_array2)[2], double (**p_array3)[2], int32_t* p_value2'),
            # a handle of a generated record, of the kind the name tells
            ('ZelDrawingSheetsCount', 'ZelDrawing drawing, int32_t* p_value'),
            # a drawing and its view; a maker and a property get
            ('ZelDrawingViewScaleGet', 'ZelDrawing drawing, ZelView view, double* p_number'),
            ('ZelAxisInit', 'ZelHandle handle, int32_t value, ZelAxis* p_axis'),
            ('ZelFeatureSolidGet', 'const ZelModelitem* item, ZelSolid* p_solid'),
            # a dialog component: the dialog's and the component's names
            ('ZelUICheckbuttonAttachLeft', 'const char* dialog, const char* component'),
            # a matrix passed by its rows
            ('ZelDispdatTrfSet', 'ZelDispdat dispdat, const double (*rows)[4]'),
            # blocks whose record fields name a record: that record's type
            ('ZelLayerDeleteR19', 'const ZelLayer* value'),
            ('ZelParameterValueSet', 'const ZelParameter* value, const ZelParamvalue* value2'),
            # a block of two points: its rows
            ('ZelEdgeUvdataEval', 'ZelEdge edge, double number, double (*rows)[2], double (*rows2)[2], '
                                  'double (*rows3)[2]'),
        ]
        for name, want in cases:
            with self.subTest(name=name):
                self.assertEqual(self.decls.get(name), want)

    def test_callbacks_and_item_references_are_typed(self):
        # every entry whose row takes a function takes it as ZelCallback, an
        # item reference as a ZelModelitem
        rows = {}
        idl = os.path.join(API, 'idl')
        for f in os.listdir(idl):
            if f.startswith('stubs-'):
                with open(os.path.join(idl, f), encoding='utf-8') as fh:
                    for line in fh:
                        cols = line.rstrip('\n').split('\t')
                        if len(cols) > 2 and cols[0].isdigit():
                            rows.setdefault(cols[1], cols[2].split(', '))
        seen = {'fn': 0, 'ref:item': 0}
        for name, args in rows.items():
            decl = self.decls.get(name)
            if decl is None or '(' in decl:
                continue
            params = decl.split(', ')
            if len(params) != len(args):
                continue
            for a, p in zip(args, params):
                if a == 'fn':
                    seen['fn'] += 1
                    self.assertTrue(p.startswith('ZelCallback '), (name, p))
                if a == 'ref:item':
                    seen['ref:item'] += 1
                    self.assertTrue(p.startswith('const ZelModelitem* '), (name, p))
        self.assertGreater(seen['fn'], 0)
        self.assertGreater(seen['ref:item'], 0)

    def test_unlisted_kind_and_changed_passing_fail(self):
        with tempfile.TemporaryDirectory() as tmp:
            idl = os.path.join(tmp, 'idl')
            shutil.copytree(os.path.join(API, 'idl'), idl)
            with open(os.path.join(idl, 'untyped.idl'), encoding='utf-8') as fh:
                kept = [ln for ln in fh if not ln.startswith('blk\t')]
            with open(os.path.join(idl, 'untyped.idl'), 'w', encoding='utf-8') as fh:
                fh.writelines(kept)
            # an entry whose handle the build would pass as a double
            with open(ENTRY_HEADER, encoding='utf-8') as fh:
                text = fh.read()
            text, n = re.subn(r'^int ZelEdgeUvdataEval\(int32_t ', 'int ZelEdgeUvdataEval(double ', text, flags=re.M)
            self.assertEqual(n, 1)
            header = os.path.join(tmp, 'zel_api.h')
            with open(header, 'w', encoding='utf-8') as fh:
                fh.write(text)
            done = subprocess.run([sys.executable, '-B', TOOL, idl, API, header, os.path.join(tmp, 'out')],
                                  capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn('ZelEdgeTessellationGet parameter 3: untyped (blk), not listed in untyped.idl', done.stderr)
        self.assertIn("ZelEdgeUvdataEval parameter 1: 'double p1' would be passed as 'ZelHandle @'", done.stderr)


if __name__ == '__main__':
    GENERATED, ENTRY_HEADER = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
