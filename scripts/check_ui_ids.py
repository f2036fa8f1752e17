#!/usr/bin/env python3
"""Fails when the toolkit's production code writes a component attribute,
operation, class or action id as a bare number instead of its name.

The names come from the kernel's tables (ui/kernel/include/uikernel/):
attr_ids.h (UI_<name>_Attr), op_ids.h (UI_<name>_Op), class_ids.h
(UI_<name>_Class), action_ids.h (UI_<name>_Action) and global_names.h
(the global operations and attributes). Checked in every C and C++ file
under ui/ but tests/, bench/ and fuzz/, comments and string literals left
out. A finding is:
  - a copy: a constant (kName or NAME_IN_CAPITALS) given a number, whose
    name ends with the name of an attribute, operation or class of that
    id ("kRelSensitive = 5"), or given an operation or global id under
    another name ("kLoopOpRaise = 2009"), unless the number is a power of
    two (a flag or a size) or the name says it bounds a range;
  - a list of ids: an array whose name says it holds attributes,
    operations or classes ("kApplAttrs[] = {3, 5}"), or any braced list
    of numbers that are all operation or global ids, given a number;
  - a case label with an operation id or a global id ("case 2073:"), or
    any number as the case label of a switch over an attribute, an
    operation or a class;
  - a number compared with an attribute, an operation or a class id
    ("operation == 2053", "_ui_krn_get_class_id(c) == 14");
  - a number passed where a function takes an attribute, an operation or
    a class id: a parameter named attribute, attr, operation, op or
    class_id, or id in a function whose name says attr. The functions are
    those declared in the public headers of ui/, in the folder's own
    headers and in the file itself.
A class dispatches its operations through its operation table
(uikernel/op_table.h), not a switch: a switch with a case label naming an
operation ("case UI_insert_item_Op:") is a finding.
A constant named as an attribute ("kTargetAttr = 576": its name ends with
the word Attr or Attribute) may hold no attribute id, shared or private
(560-735, 761-768): the kernel's tables name the private ones too.
Actions are refused the same way: a constant named as an action of that
id ("kActDefaultButton = 57"), any number given to a constant whose name
begins or ends with the word Action ("kActionFocus = 11"), a number passed
as a parameter named action, compared with an action or used as the case
label of a switch over one. The action 0 (None) is let through as an
argument and in comparisons.
Usage: scripts/check_ui_ids.py [root]   (exit 1 lists each finding)
"""
import os
import re
import sys

KERNEL_INCLUDE = "ui/kernel/include/uikernel"
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inc)$")
SKIP_DIRS = {".git", "build", "tests", "bench", "fuzz"}

# Operations are accepted from 2001 to 2387, global attributes from 4001
# and global operations from 6001: a case label in these ranges is an id.
ID_RANGES = ((2001, 2399), (4001, 4099), (6001, 6099))

# Ids each class gives a meaning of its own.
PRIVATE_ATTR_RANGES = ((560, 735), (761, 768))
ATTR_WORDS = {"attr", "attribute"}

OP_CASE = re.compile(r"\bcase\s+UI_\w+_Op\s*:")

ID_PARAMS = {"attribute", "attr", "operation", "op", "class_id"}
ACTION_PARAMS = {"action"}
SWITCH_ON_ID = re.compile(r"\b(attribute|attr|attr_id|operation|op|op_id|class_id|get_class_id|action)\b")

ROW = re.compile(r"^\s*X\((\d+),\s*(?:\d+,\s*)?(?:\"([^\"]*)\",\s*)?(\w+)")
CONSTANT = re.compile(r"\b(k[A-Z]\w*|[A-Z][A-Z0-9]*_[A-Z0-9_]+)\s*(?:=\s*|\{\s*)(\d+)\b")
CASE = re.compile(r"\bcase\s+(\d+)\s*:")
DECLARATION = re.compile(r"\b([A-Za-z_]\w*)\s*\(([^;{}()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?[;{]")
CALL = re.compile(r"\b([A-Za-z_]\w*)\s*\(")
NUMBER = re.compile(r"^-?\d+$")
ARRAY = re.compile(r"\b(\w+)\s*\[[^\]]*\]\s*=\s*\{([^{}]*)\}")
LIST = re.compile(r"\{([-\d,\s]+)\}")
ID_LIST_WORDS = {"attr", "attrs", "attribute", "attributes", "op", "ops", "operation", "operations",
                 "class", "classes", "action", "actions"}
COMPARED = re.compile(r"(?:\b(?:attribute|attr|attr_id|operation|op|op_id|class_id|action)|get_class_id\s*\([^()]*\))"
                      r"\s*(?:==|!=)\s*(\d+)\b|\b(\d+)\s*(?:==|!=)\s*(?:attribute|attr|attr_id|operation|op|op_id|class_id|action)\b")
ACTION_ROW = re.compile(r"^\s*X\((\d+),\s*(\w+)\)")
ACTION_CONSTANT = re.compile(r"\bUI_(\w+?)_Action\s*=\s*(\d+)")
BOUND = re.compile(r"(First|Last|Min|Max|Begin|End|Low|High|FIRST|LAST|MIN|MAX)")
BOUND_WORDS = {"first", "last", "min", "max", "begin", "end", "low", "high"}
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "case", "catch", "static_assert"}


def norm(name):
    return name.replace("_", "").lower()


def strip_comments_and_strings(text):
    """The text with comments, string and character literals blanked,
    newlines kept so that line numbers stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + (m.group(1) if m else "") + '"', i)
            j = n if m is None or end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_tables(root):
    """name -> id for every attribute, operation and class, in several
    spellings; the set of operation and global ids; the actions; and the
    set of attribute ids."""
    names = {}
    ids = set()
    attr_ids = set()
    base = os.path.join(root, KERNEL_INCLUDE)
    for header, kind in (("attr_ids.h", "attr"), ("op_ids.h", "op"), ("class_ids.h", "class")):
        path = os.path.join(base, header)
        if not os.path.isfile(path):
            continue
        for line in open(path, encoding="utf-8"):
            m = ROW.match(line)
            if not m:
                continue
            number, resource, name = int(m.group(1)), m.group(2), m.group(3)
            for spelling in (name, resource):
                if spelling:
                    names.setdefault(norm(spelling), set()).add(number)
            if kind == "op":
                ids.add(number)
            elif kind == "attr":
                attr_ids.add(number)
    path = os.path.join(base, "global_names.h")
    if os.path.isfile(path):
        for name, number in re.findall(r"\b(UI_\w+?)_(?:Op|Attr)\s*=\s*(\d+)", open(path, encoding="utf-8").read()):
            names.setdefault(norm(name[3:]), set()).add(int(number))
            ids.add(int(number))
    actions = {}
    path = os.path.join(base, "action_ids.h")
    if os.path.isfile(path):
        text = open(path, encoding="utf-8").read()
        for line in text.splitlines():
            m = ACTION_ROW.match(line)
            if m:
                actions.setdefault(norm(m.group(2)), set()).add(int(m.group(1)))
        for name, number in ACTION_CONSTANT.findall(text):
            actions.setdefault(norm(name), set()).add(int(number))
    return names, ids, actions, attr_ids


def is_attr_constant(constant, number, attr_ids):
    """Whether a constant named as an attribute holds an attribute id."""
    words = words_of(constant)
    if not words or words[-1] not in ATTR_WORDS:
        return False
    return number in attr_ids or any(lo <= number <= hi for lo, hi in PRIVATE_ATTR_RANGES)


def words_of(name):
    """The words of a kName or NAME_IN_CAPITALS constant, without k or UI."""
    name = name[1:] if re.match(r"k[A-Z]", name) else name
    words = [w.lower() for w in re.findall(r"[A-Z]?[a-z0-9]+|[A-Z0-9]+(?![a-z])", name)]
    return words[1:] if words[:1] == ["ui"] else words


def is_action_constant(constant, number, actions):
    """Whether the constant holds an action id: its name begins or ends
    with the word Action, or ends with the name of the action of that id
    after at most short prefix words (kActSelect, kTdUpdate); longer words
    before the name say something else (kMultipleSelect is a policy), and
    a bound (kMaxActionWord) is no action."""
    words = words_of(constant)
    if not words:
        return False
    for k in range(len(words)):
        if number != 0 and number in actions.get("".join(words[k:]), ()) and all(len(w) <= 5 for w in words[:k]):
            return True
    return (words[0] == "action" or words[-1] == "action") and not BOUND_WORDS & set(words)


def is_copy(constant, number, names):
    n = norm(constant[1:] if constant.startswith("k") else constant)
    candidates = {n}
    for suffix in ("attr", "attribute", "op", "operation", "class", "id", "action"):
        if n.endswith(suffix) and len(n) > len(suffix):
            candidates.add(n[: -len(suffix)])
    for c in candidates:
        for i in range(len(c)):
            if number in names.get(c[i:], ()):
                return True
    return False


def params_of(text):
    """Each parameter's name (or None) from a parameter list."""
    out = []
    depth = 0
    current = ""
    for ch in text:
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(current)
            current = ""
        else:
            current += ch
    if current.strip():
        out.append(current)
    names = []
    for p in out:
        p = p.split("=", 1)[0].strip()
        m = re.search(r"([A-Za-z_]\w*)\s*(\[[^\]]*\])?$", p)
        names.append(m.group(1) if m and len(p.split()) > 1 else ("..." if p == "..." else None))
    return names, [("=" in p) for p in out]


def declarations(text, table, params=ID_PARAMS, attr_id=True):
    """Adds to table: function name -> [(min args, max args, id positions)]
    for the parameters named in params."""
    for m in DECLARATION.finditer(text):
        name = m.group(1)
        if name in KEYWORDS:
            continue
        names, defaults = params_of(m.group(2))
        if not names or any(p is None for p in names if p != "..."):
            continue
        positions = [i for i, p in enumerate(names)
                     if p in params or (attr_id and p == "id" and "attr" in name.lower())]
        if not positions:
            continue
        variadic = names[-1] == "..."
        count = len(names) - (1 if variadic else 0)
        least = count - sum(1 for d in defaults if d)
        table.setdefault(name, []).append((least, 10**6 if variadic else count, positions))


def call_arguments(text, start):
    """The top-level arguments of the call whose '(' is at start, and the
    index after its ')'."""
    depth = 0
    args, current = [], []
    i = start
    while i < len(text):
        ch = text[i]
        if ch in "([{":
            depth += 1
            if depth > 1:
                current.append(ch)
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                if current or args:
                    args.append("".join(current).strip())
                return args, i + 1
            current.append(ch)
        elif ch == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        else:
            current.append(ch)
        i += 1
    return args, i


def switch_bodies(text):
    """(condition, start, end) of each switch statement's braces."""
    for m in re.finditer(r"\bswitch\s*\(", text):
        cond, after = call_arguments(text, m.end() - 1)
        brace = text.find("{", after)
        if brace < 0:
            continue
        depth = 0
        for j in range(brace, len(text)):
            if text[j] == "{":
                depth += 1
            elif text[j] == "}":
                depth -= 1
                if depth == 0:
                    yield ",".join(cond), brace, j
                    break


def sources(root):
    for here, dirs, files in os.walk(os.path.join(root, "ui")):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("."))
        for f in sorted(files):
            if SOURCE.search(f):
                yield os.path.relpath(os.path.join(here, f), root)


def in_range(number, ids):
    return number in ids or any(lo <= number <= hi for lo, hi in ID_RANGES)


def findings(root):
    names, ids, actions, attr_ids = read_tables(root)
    texts = {p: strip_comments_and_strings(open(os.path.join(root, p), encoding="utf-8", errors="replace").read())
             for p in sources(root)}
    public, by_folder = {}, {}
    acts_public, acts_by_folder = {}, {}
    for path, text in texts.items():
        if path.endswith(".h"):
            if "/include/" in path:
                declarations(text, public)
                declarations(text, acts_public, ACTION_PARAMS, False)
            else:
                declarations(text, by_folder.setdefault(path.split("/")[1], {}))
                declarations(text, acts_by_folder.setdefault(path.split("/")[1], {}), ACTION_PARAMS, False)
    tables = os.path.relpath(os.path.join(root, KERNEL_INCLUDE), root)
    for path, text in sorted(texts.items()):
        if path.startswith(tables + "/") and os.path.basename(path) in (
                "attr_ids.h", "op_ids.h", "class_ids.h", "global_names.h", "action_ids.h"):
            continue
        line_of = lambda at: text.count("\n", 0, at) + 1
        seen = set()

        def report(at, what):
            key = (line_of(at), what)
            if key not in seen:
                seen.add(key)
                yield path, key[0], what

        for m in CONSTANT.finditer(text):
            number = int(m.group(2))
            if is_copy(m.group(1), number, names) or (
                    in_range(number, ids) and number & (number - 1) != 0 and not BOUND.search(m.group(1))):
                yield from report(m.start(), f"{m.group(1)} = {m.group(2)} copies an id: use its name from the kernel's tables")
            elif is_attr_constant(m.group(1), number, attr_ids):
                yield from report(m.start(), f"{m.group(1)} = {m.group(2)}: a bare attribute id, use its UI_<name>_Attr")
            elif is_action_constant(m.group(1), number, actions):
                yield from report(m.start(), f"{m.group(1)} = {m.group(2)}: a bare action id, use UI_<name>_Action")
        for m in ARRAY.finditer(text):
            words = {w.lower() for w in re.findall(r"[A-Z]?[a-z]+|[A-Z]+(?![a-z])", m.group(1))}
            if words & ID_LIST_WORDS and re.search(r"(?<![\w.])[1-9]\d*\b", m.group(2)):
                yield from report(m.start(), f"{m.group(1)}[]: a list of bare ids")
        for m in LIST.finditer(text):
            values = [int(v) for v in re.findall(r"-?\d+", m.group(1))]
            if len(values) >= 2 and all(in_range(v, ids) for v in values) and line_of(m.start()) not in {
                    k[0] for k in seen}:
                yield from report(m.start(), "{" + ", ".join(map(str, values[:3])) + ", ...}: a list of bare ids")
        for m in COMPARED.finditer(text):
            if (m.group(1) or m.group(2)) == "0" and "class" not in m.group(0):
                continue  # 0 is no attribute or operation id, and action None
            yield from report(m.start(), f"{m.group(0).strip()}: a bare id compared")
        labels = set()
        for m in CASE.finditer(text):
            if in_range(int(m.group(1)), ids):
                labels.add(m.start())
                yield from report(m.start(), f"case {m.group(1)}: a bare operation or global id")
        for cond, start, end in switch_bodies(text):
            if SWITCH_ON_ID.search(cond):
                for m in CASE.finditer(text, start, end):
                    if m.start() not in labels:
                        labels.add(m.start())
                        yield from report(m.start(), f"case {m.group(1)}: a bare id in a switch over ({cond.strip()})")
        for cond, start, end in switch_bodies(text):
            if OP_CASE.search(text, start, end):
                yield from report(start, "a switch over operation ids: give the class an operation table "
                                         "(uikernel/op_table.h)")
        local, acts_local = {}, {}
        declarations(text, local)
        declarations(text, acts_local, ACTION_PARAMS, False)
        folder = path.split("/")[1]
        for sources_of, allowed in (((public, by_folder.get(folder, {}), local), {"-1"}),
                                    ((acts_public, acts_by_folder.get(folder, {}), acts_local), {"-1", "0"})):
            table = {}
            for source in sources_of:
                for name, rows in source.items():
                    table.setdefault(name, []).extend(rows)
            for m in CALL.finditer(text):
                rows = table.get(m.group(1))
                if not rows:
                    continue
                args, _ = call_arguments(text, m.end() - 1)
                for least, most, positions in rows:
                    if not least <= len(args) <= most:
                        continue
                    for i in positions:
                        if i < len(args) and NUMBER.match(args[i]) and args[i] not in allowed:
                            yield from report(m.start(), f"{m.group(1)}(...{args[i]}...): a bare id as argument {i + 1}")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = list(findings(root))
    for path, line, what in found:
        print(f"{path}:{line}: {what}")
    if found:
        print(f"{len(found)} bare attribute, operation, class or action ids in ui/ (see scripts/check_ui_ids.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
