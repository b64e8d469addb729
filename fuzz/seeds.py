#!/usr/bin/env python3
"""Makes the seed corpus of each fuzz target from the tests' data: the
string literals of the test programs that exercise its reader (adjacent
literals joined, as the compiler joins them) and the fixture files."""
import hashlib
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)

SOURCES = {
    'lang': ['tests/engine/tst_lang.cpp', 'tests/engine/tst_langedit.cpp', 'lang/*.lng'],
    'ini': ['tests/engine/tst_lang.cpp', 'tests/engine/tst_aliasstore.cpp', 'lang/*.lng'],
    'formtext': ['tests/engine/tst_langformtext.cpp'],
    'ddf': ['tests/engine/tst_structurefile.cpp', 'tests/engine/tst_ddlsource.cpp'],
    'dravik': ['tests/engine/tst_dravik.cpp'],
    'textimport': ['tests/engine/tst_textimport.cpp', 'tests/engine/tst_cli_import.cpp',
                   'tests/fixtures/export/*'],
    'splitter': ['tests/engine/tst_scriptsplitter.cpp', 'tests/engine/tst_scriptrunner.cpp'],
    'eddata': ['tests/engine/tst_edpersistent.cpp'],
    'pascal': ['tests/engine/tst_pascalstring.cpp'],
    'numbers': ['tests/engine/tst_numbers.cpp', 'tests/engine/tst_exactdecimals.cpp'],
    'dates': ['tests/engine/tst_numbers.cpp', 'tests/engine/tst_textimport.cpp'],
}

LITERAL = re.compile(rb'(?:u8|u|L)?"((?:[^"\\\n]|\\.)*)"')
SIMPLE = {b'n': b'\n', b'r': b'\r', b't': b'\t', b'0': b'\0', b'\\': b'\\', b'"': b'"', b"'": b"'", b'a': b'\a',
          b'b': b'\b', b'f': b'\f', b'v': b'\v', b'?': b'?'}


def unescape(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i:i + 1]
        if c != b'\\':
            out += c
            i += 1
            continue
        e = body[i + 1:i + 2]
        if e == b'x':
            m = re.match(rb'[0-9a-fA-F]+', body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e in (b'u', b'U'):
            n = 4 if e == b'u' else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode('utf-8', 'surrogatepass')
            i += 2 + n
        elif e.isdigit():
            m = re.match(rb'[0-7]{1,3}', body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        else:
            out += SIMPLE.get(e, e)
            i += 2
    return bytes(out)


def literals(source):
    """String literals, adjacent ones joined."""
    out = []
    last_end = None
    for m in LITERAL.finditer(source):
        value = unescape(m.group(1))
        between = source[last_end:m.start()] if last_end is not None else b'x'
        if last_end is not None and re.fullmatch(rb'\s*', between):
            out[-1] += value
        else:
            out.append(value)
        last_end = m.end()
    return out


def main():
    import glob
    for target, patterns in SOURCES.items():
        seeds = set()
        for pattern in patterns:
            for path in glob.glob(os.path.join(root, pattern)):
                data = open(path, 'rb').read()
                if path.endswith('.cpp'):
                    seeds.update(s for s in literals(data) if len(s) >= 2)
                else:
                    seeds.add(data)
        if target == 'textimport':  # the first byte picks layout and encoding
            seeds = {bytes([m]) + s for s in seeds for m in (0, 1)}
        folder = os.path.join(here, 'corpus', target)
        os.makedirs(folder, exist_ok=True)
        for s in seeds:
            name = hashlib.sha1(s).hexdigest()
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(s)
        print(f'{target}: {len(seeds)} seeds', file=sys.stderr)


main()
