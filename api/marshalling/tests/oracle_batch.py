#!/usr/bin/env python3
"""Packs records through the interface table's oracle, one request a line:
RECORD<TAB>VALUES_JSON<TAB>RELEASE -> hex (or ERR: reason)."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import oracle  # noqa: E402

for line in sys.stdin:
    line = line.rstrip('\n')
    if not line:
        continue
    record, values, release = line.split('\t')
    try:
        print(oracle.encode(record, json.loads(values), int(release)).hex())
    except Exception as e:  # the C++ side reports the line
        print('ERR: %s' % e)
