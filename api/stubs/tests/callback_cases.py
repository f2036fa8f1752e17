#!/usr/bin/env python3
"""Cases of the callback records, packed by the interface table's oracle.

    callback_cases.py IDL_DIR API_DIR
    callback_cases.py IDL_DIR API_DIR services

Takes the callback records generate.py builds from callbacks.idl, fills each
with values that open its conditions, and prints one case a line:

    number<TAB>direction (A arguments, B results)<TAB>release<TAB>hex

at the newest release and, for a record with version gates, at each gate's
threshold - 1, threshold and threshold + 1; the last line is "# unpacked N"
with the records the oracle cannot pack. With "services" it prints one line
per callback whose service the table gives instead:

    number<TAB>argument hex ("-": none)<TAB>values

values being what the function must receive, "|"-separated: "i:N" or
"d:X" a field by value, "p" an address, "p?" a pointer field (null when the
field is absent), "data" or "dataK" a data word, "plot", "0".
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'xdr', 'tests'))
import generate  # noqa: E402
import oracle  # noqa: E402
import xdrcheck_cases  # noqa: E402


def service_cases(gen, idl_dir):
    out = []
    for n, _, recs, service in generate.collect_callbacks(gen, idl_dir):
        m = generate.CALLBACK_SERVICE_RE.match(service)
        if not m:
            continue
        words = [w.strip() for w in m.group(3).split(',') if w.strip()]
        if any(generate.callback_value(w, recs) is None for w in words):
            continue
        args = recs.get('A')
        vals = []
        hex_args = '-'
        if isinstance(args, generate.Record):
            vals = xdrcheck_cases.record_values(oracle.record_fields(args.rec), oracle.NEWEST, n)
            hex_args = oracle.encode(args.rec, vals, oracle.NEWEST).hex()
        elif args != 'none':
            continue
        expect = []
        for w in words:
            kind, source, _ = generate.callback_value(w, recs)
            if source in ('ZEL_CB_ARG_WORD', 'ZEL_CB_ARG_DOUBLE'):
                v = vals[int(w[1:]) - 1]
                expect.append('%s:%r' % (kind, v))
            elif source == 'ZEL_CB_ARG_POINTER':
                expect.append('p?')
            elif source in ('ZEL_CB_ARG_AT', 'ZEL_CB_RESULT_AT'):
                expect.append('p')
            else:
                expect.append(w)
        out.append('%d\t%s\t%s' % (n, hex_args, '|'.join(expect)))
    return out


def main(argv):
    idl_dir, api_dir = argv[1:3]
    gen = generate.Generator(generate.CoreRoutines(api_dir))
    if argv[3:] == ['services']:
        sys.stdout.write('\n'.join(service_cases(gen, idl_dir)) + '\n')
        return 0
    out = []
    unpacked = []
    for n, _, recs, _ in generate.collect_callbacks(gen, idl_dir):
        for d in 'AB':
            r = recs.get(d)
            if not isinstance(r, generate.Record):
                continue
            # a record of one shared routine takes that routine's values
            fields = oracle.record_fields(r.rec)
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
