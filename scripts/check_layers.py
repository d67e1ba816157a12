#!/usr/bin/env python3
"""Holds the includes of src/ and include/ to the layer order of src/README.md.

Each include of one of our files is an edge between two folders: the top folders of src/,
and inside linalg its sub-folders. An edge that runs against the order, and
every cycle, is reported as "file:line: from -> to (include)". Lines of the
allow-list (file:include) are accepted but still reported, and an allow-list
line that no longer matches an include fails, so the list only shrinks.

An exported header (include/QORMathematics/X.h) belongs to the src/ folder
that defines what it declares, as the owners table says; a header missing
from the table fails. --write-owners prints a table for the headers that
are not yet in it, guessed from where their names are defined.

  check_layers.py [--root DIR]             check (exit 1 on any fault)
  check_layers.py [--root DIR] --write-owners   print owners of new headers
  check_layers.py [--root DIR] --prune-allow    check, first dropping the
                                                allow-list lines now gone
"""
import argparse
import os
import re
import sys
from collections import defaultdict

# Lowest first. A folder may include only folders of a lower rank; folders of
# one rank do not include each other.
TOP_LAYERS = [
    ["platform"],
    ["kernel"],
    ["instrumentation"],
    ["primitives"],
    ["sets", "linalg", "wavelet"],
    ["similarity"],
    ["library"],
]
LINALG_LAYERS = [
    ["kernels"],
    ["cpu"],
    ["pool"],
    ["solve"],
    ["gemm", "trig", "symmetric"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_EXT = (".cpp", ".h", ".inc", ".c")
EXPORTED = "include/QORMathematics/"
OWNERS = "scripts/header_owners.txt"
ALLOW = "scripts/layers_allow.txt"


def ranks(layers):
    return {name: i for i, row in enumerate(layers) for name in row}


TOP_RANK = ranks(TOP_LAYERS)
LINALG_RANK = ranks(LINALG_LAYERS)


def read_table(path):
    """Lines of 'key value' or bare 'key', comments and blanks skipped."""
    out = []
    if not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if line:
                out.append((n, line))
    return out


def source_files(root):
    files = []
    for base in ("src", EXPORTED.rstrip("/")):
        for dirpath, _, names in os.walk(os.path.join(root, base)):
            for name in names:
                if name.endswith(SOURCE_EXT):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(files)


def folder_of_src(rel):
    """src/a/b/c.cpp -> a/b (the folder under src/)."""
    return os.path.dirname(rel)[len("src/"):]


def units(a, b):
    """The edge between two src folders: between their top folders, or
    between linalg's sub-folders when both sit in linalg; None inside one."""
    ta, tb = a.split("/"), b.split("/")
    if ta[0] != tb[0]:
        return ta[0], tb[0]
    if ta[0] == "linalg" and len(ta) > 1 and len(tb) > 1 and ta[1] != tb[1]:
        return "linalg/" + ta[1], "linalg/" + tb[1]
    return None


def against_order(a, b):
    """True when a may not include b (two top folders, or two sub-folders
    of linalg). A folder missing from the lists is reported on its own."""
    ta, tb = a.split("/")[0], b.split("/")[0]
    if ta == tb:  # two sub-folders of linalg
        ra, rb = LINALG_RANK.get(a.split("/")[1]), LINALG_RANK.get(b.split("/")[1])
    else:
        ra, rb = TOP_RANK.get(ta), TOP_RANK.get(tb)
    return ra is not None and rb is not None and rb >= ra


class Graph:
    def __init__(self, root):
        self.root = root
        self.faults = []
        self.owners = {}
        for n, line in read_table(os.path.join(root, OWNERS)):
            parts = line.split()
            if len(parts) != 2:
                self.faults.append(f"{OWNERS}:{n}: expected 'header folder'")
                continue
            self.owners[parts[0]] = parts[1]

    def folder_of(self, rel):
        """The src folder a file belongs to, or None (reported) when unknown."""
        if rel.startswith(EXPORTED):
            return self.owners.get(rel[len(EXPORTED):])
        return folder_of_src(rel)

    def target(self, rel, inc, quoted):
        """The file an include names, relative to the root, or None when it
        is not one of ours (a system or test header)."""
        if inc.startswith("QORMathematics/"):
            return "include/" + inc
        first = inc.split("/")[0]
        if "/" in inc and os.path.isdir(os.path.join(self.root, "src", first)):
            return "src/" + inc
        if not quoted:
            return None
        local = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
        if os.path.exists(os.path.join(self.root, local)):
            return local
        return None

    def edges(self):
        """(file, line, include, from-unit, to-unit) of every include between
        two known folders."""
        out = []
        for rel in source_files(self.root):
            if rel.startswith(EXPORTED) and rel[len(EXPORTED):] not in self.owners:
                self.faults.append(f"{rel}: exported header missing from {OWNERS}"
                                   " (add it: check_layers.py --write-owners)")
                continue
            src = self.folder_of(rel)
            with open(os.path.join(self.root, rel), encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(2)
                    tgt = self.target(rel, inc, m.group(1) == '"')
                    if tgt is None:
                        continue
                    if tgt.startswith(EXPORTED) and tgt[len(EXPORTED):] not in self.owners:
                        continue  # reported once, for the header itself
                    dst = self.folder_of(tgt)
                    if dst is None:
                        continue
                    edge = units(src, dst)
                    if edge:
                        out.append((rel, n, inc) + edge)
        return out

    def check_folders(self):
        known = set()
        for top in sorted(os.listdir(os.path.join(self.root, "src"))):
            if not os.path.isdir(os.path.join(self.root, "src", top)):
                continue
            if top not in TOP_RANK:
                self.faults.append(f"src/{top}: folder missing from the layer list")
            known.add(top)
        linalg = os.path.join(self.root, "src", "linalg")
        if os.path.isdir(linalg):
            for sub in sorted(os.listdir(linalg)):
                if os.path.isdir(os.path.join(linalg, sub)) and sub not in LINALG_RANK:
                    self.faults.append(f"src/linalg/{sub}: folder missing from linalg's layer list")
        for header, folder in sorted(self.owners.items()):
            if not os.path.exists(os.path.join(self.root, EXPORTED, header)):
                self.faults.append(f"{OWNERS}: {header} names no header in {EXPORTED}")
            # a layer may own a header before its folder holds any source
            if not os.path.isdir(os.path.join(self.root, "src", folder)) and folder not in TOP_RANK:
                self.faults.append(f"{OWNERS}: {header} -> {folder}: no such folder in src/")


def cycles(edges):
    """Strongly connected components of more than one folder (Tarjan). The top
    folders and linalg's sub-folders are two graphs with no edge between them."""
    graph = defaultdict(set)
    for _, _, _, a, b in edges:
        graph[a].add(b)
    index, low, stack, on, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    for v in sorted(list(graph)):
        if v not in index:
            visit(v)
    return found


def prune_allow(root, stale):
    """Rewrites the allow-list without the lines that match no include."""
    path = os.path.join(root, ALLOW)
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(l for n, l in enumerate(lines, 1) if n not in stale)


def check(root, prune=False):
    g = Graph(root)
    g.check_folders()
    edges = g.edges()
    allowed = {}
    for n, line in read_table(os.path.join(root, ALLOW)):
        allowed[line] = n
    used = set()
    bad = accepted = 0
    for rel, n, inc, a, b in edges:
        if not against_order(a, b):
            continue
        key = f"{rel}:{inc}"
        where = f"{rel}:{n}: {a} -> {b} ({inc})"
        if key in allowed:
            used.add(key)
            accepted += 1
            print(f"allowed: {where}")
        else:
            bad += 1
            print(where)
    stale = {n for key, n in allowed.items() if key not in used}
    if prune and stale:
        prune_allow(root, stale)
        print(f"{ALLOW}: {len(stale)} line(s) removed")
        stale = set()
    for key, n in sorted(allowed.items(), key=lambda kv: kv[1]):
        if n in stale:
            g.faults.append(f"{ALLOW}:{n}: {key} is no longer an include against the layers:"
                            " remove the line")
    for comp in cycles(edges):
        inside = [e for e in edges if e[3] in comp and e[4] in comp]
        if all(f"{e[0]}:{e[2]}" in allowed for e in inside if against_order(e[3], e[4])):
            print(f"allowed: cycle {{{', '.join(comp)}}}")
        else:
            g.faults.append(f"cycle {{{', '.join(comp)}}}")
    for fault in g.faults:
        print(fault)
    print(f"layering: {bad} include(s) against the layers, {accepted} allowed,"
          f" {len(g.faults)} other fault(s)")
    return 1 if bad or g.faults else 0


# ---- owners of exported headers ---------------------------------------------

CLASS = re.compile(r"^\s*(?:class|struct|union)\s+(?:QOR_\w+\s+)?(\w+)\s*(?:final\s*)?[:{]", re.M)
EXPORT = re.compile(r"^\s*(?:extern\b|QOR_API\b|QOR_EXTERN_C\b)[^;(]*?\b(\w+)\s*(?:\(|\[|;|=)", re.M)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//.*", "", text)


def guess_owner(root, header, cpp_by_stem, cpp_texts, seen=()):
    """The src folder that defines what header declares: that of a same-named
    .cpp; for a header that only includes others, that of the first of them;
    else where most of its classes' members and its exported functions and
    data are defined; for a header of inline code, the lowest folder that
    includes it."""
    stem = os.path.splitext(header)[0]
    if stem in cpp_by_stem:
        return folder_of_src(cpp_by_stem[stem])
    with open(os.path.join(root, EXPORTED, header), encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    body = [l for l in text.splitlines() if l.strip() and not l.lstrip().startswith("#")]
    if not body:
        for inc in re.findall(r'#\s*include\s+"QORMathematics/([^"]+)"', text):
            if inc not in seen:
                return guess_owner(root, inc, cpp_by_stem, cpp_texts, seen + (header,))
        return None
    classes = set(CLASS.findall(text))
    exported = set(EXPORT.findall(text)) - classes
    votes = defaultdict(int)
    for rel, code in cpp_texts.items():
        if not rel.endswith(".cpp"):
            continue
        for name in classes:
            votes[folder_of_src(rel)] += len(re.findall(r"^[^;\n]*\b" + name + r"::~?\w+\s*\(", code, re.M))
        for name in exported:
            if re.search(r"^[^;\n]*\b" + name + r"\s*(?:\([^;]*\)\s*(?:noexcept\s*)?\{|=[^=])", code, re.M):
                votes[folder_of_src(rel)] += 1
    votes = {k: v for k, v in votes.items() if v}
    if votes:
        return max(sorted(votes), key=lambda k: votes[k])
    includers = [folder_of_src(rel) for rel, code in cpp_texts.items()
                 if f'"QORMathematics/{header}"' in code]
    if includers:
        return min(includers, key=lambda f: (TOP_RANK.get(f.split("/")[0], 99), f))
    return None


def write_owners(root):
    g = Graph(root)
    cpp_by_stem, cpp_texts = {}, {}
    for rel in source_files(root):
        if rel.startswith("src/"):
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                cpp_texts[rel] = f.read()
            if rel.endswith(".cpp"):
                cpp_by_stem.setdefault(os.path.splitext(os.path.basename(rel))[0], rel)
    missing = 0
    for header in sorted(os.listdir(os.path.join(root, EXPORTED))):
        if not header.endswith(".h") or header in g.owners:
            continue
        owner = guess_owner(root, header, cpp_by_stem, cpp_texts)
        if owner is None:
            missing += 1
            print(f"# {header}: no definition found, give its folder by hand", file=sys.stderr)
        else:
            print(f"{header} {owner}")
    return 1 if missing else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap.add_argument("--write-owners", action="store_true")
    ap.add_argument("--prune-allow", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    return write_owners(root) if args.write_owners else check(root, args.prune_allow)


if __name__ == "__main__":
    sys.exit(main())
