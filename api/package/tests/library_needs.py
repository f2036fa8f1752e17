#!/usr/bin/env python3
"""Checks what the API's shared libraries need of the system, from their
dynamic sections (readelf -d):

    library_needs.py READELF FIRST_LIBRARY SECOND_LIBRARY

Each may need only the RPC client, ICU's common library (the text layer's
conversions), the C and C++ run times (the dynamic loader among them, for
thread-local storage), the sanitizers' run times of a checking build and,
for the second, the first: no X, font, image or
compression library and no allocator of its own. Neither may carry the
STATIC_TLS flag, with which a library loaded after a program started its
threads can fail for want of room in their thread blocks. Prints what each
needs; exit status 1 on any fault.
"""

import re
import subprocess
import sys

ALLOWED = [r'libtirpc\.so\.\d+', r'libicuuc\.so\.\d+', r'libicudata\.so\.\d+', r'libstdc\+\+\.so\.6',
           r'libm\.so\.6', r'libgcc_s\.so\.1', r'libc\.so\.6', r'libasan\.so\.\d+', r'libubsan\.so\.\d+',
           r'libtsan\.so\.\d+', r'ld-linux-x86-64\.so\.2']
# Named as well, so that a fault says what came in.
REFUSED = ['libX11', 'libXext', 'libXrender', 'libxcb', 'libfontconfig', 'libfreetype', 'libpng', 'libjpeg',
           'libz.', 'libmimalloc', 'libgtk', 'libbrotli', 'libexpat']


def dynamic(readelf, library):
    out = subprocess.run([readelf, '-d', '-W', library], check=True, capture_output=True, text=True).stdout
    needed = re.findall(r'\(NEEDED\)\s+Shared library: \[([^\]]+)\]', out)
    flags = ' '.join(re.findall(r'\(FLAGS\)\s+(.*)$', out, re.M))
    return needed, flags


def main(argv):
    readelf, first, second = argv[1:4]
    faults = []
    for library, extra in ((first, []), (second, [r'libzelapi\.so\.\d+'])):
        needed, flags = dynamic(readelf, library)
        print('%s needs %s%s' % (library.rsplit('/', 1)[-1], ', '.join(needed),
                                 '; flags ' + flags if flags else ''))
        for n in needed:
            if any(n.startswith(r) for r in REFUSED):
                faults.append('%s needs %s, which the API does not use' % (library, n))
            elif not any(re.fullmatch(a, n) for a in ALLOWED + extra):
                faults.append('%s needs %s, which is not on the list' % (library, n))
        if 'STATIC_TLS' in flags.split():
            faults.append('%s carries STATIC_TLS' % library)
        if not any(n.startswith('libtirpc') for n in needed) and not extra:
            faults.append('%s does not need libtirpc: not the API library?' % library)
    for f in faults:
        print('fault: ' + f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
