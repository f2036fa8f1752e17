#!/usr/bin/env python3
"""Cases of the callback records, packed by the interface table's oracle.

    callback_cases.py IDL_DIR API_DIR

Takes the callback records generate.py builds from callbacks.idl, fills each
with values that open its conditions, and prints one case a line:

    number<TAB>direction (A arguments, B results)<TAB>release<TAB>hex

at the newest release and, for a record with version gates, at each gate's
threshold - 1, threshold and threshold + 1; the last line is "# unpacked N"
with the records the oracle cannot pack.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'xdr', 'tests'))
import generate  # noqa: E402
import oracle  # noqa: E402
import xdrcheck_cases  # noqa: E402


def main(argv):
    idl_dir, api_dir = argv[1:3]
    gen = generate.Generator(generate.CoreRoutines(api_dir))
    out = []
    unpacked = []
    for n, _, recs, _ in generate.collect_callbacks(gen, idl_dir):
        for d in 'AB':
            r = recs.get(d)
            if not isinstance(r, generate.Record):
                continue
            fields = r.rec['fields']
            gates = set()
            xdrcheck_cases.deep_thresholds(fields, gates, set())
            releases = [oracle.NEWEST] + sorted({g + k for g in gates for k in (-1, 0, 1)})
            for release in releases:
                try:
                    vals = xdrcheck_cases.record_values(fields, release, n)
                    data = oracle.encode(r.rec, vals, release)
                except (oracle.Unsupported, oracle.WireError, KeyError, TypeError, IndexError):
                    unpacked.append('%d%s' % (n, d))
                    break
                out.append('%d\t%s\t%d\t%s' % (n, d, release, data.hex()))
    out.append('# unpacked %d%s' % (len(unpacked), ': ' + ' '.join(unpacked) if unpacked else ''))
    sys.stdout.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
