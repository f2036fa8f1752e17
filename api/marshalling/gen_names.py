#!/usr/bin/env python3
"""Writes the API name table's C++ initialisers from api/idl/names.idl.

    gen_names.py NAMES_IDL OUTPUT
"""
import sys


def main(src, dst):
    names = {}
    with open(src, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            number, name = line.split('\t', 1)
            names[int(number)] = None if name == '-' else name
    count = max(names) + 1
    out = []
    for n in range(count):
        name = names.get(n)
        if name is None:
            out.append('nullptr,')
        else:
            out.append('"%s",' % name.replace('\\', '\\\\').replace('"', '\\"'))
    text = '// Generated from api/idl/names.idl by gen_names.py.\n' + '\n'.join(out) + '\n'
    try:
        with open(dst, encoding='utf-8') as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(dst, 'w', encoding='utf-8') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
