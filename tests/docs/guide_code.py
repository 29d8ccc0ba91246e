#!/usr/bin/env python3
"""The C code of docs/guide.md, compiled against the library under test.

A ```c block is a whole program: it defines main, and it is compiled and
linked against the library. A ```c fragment block is compiled (not linked)
as a file of its own after the PRELUDE below; it defines no main. Both are
C11 with -pedantic-errors and every warning an error, as an application
that includes <korvel/korvel.h> may be built. Each program is kept in
OUT_DIR under the anchor of the guide's section it stands in (a-first-program
for the first one of "## A first program", a-first-program-2 for a second;
a fragment's files end in .fragment),
so that a test can run it.

Usage: guide_code.py SOURCE_DIR OUT_DIR CC INCLUDE_DIR LIBRARY... [-- LINK_FLAG...]
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doc_commands  # noqa: E402

PRELUDE = "#include <korvel/korvel.h>\n#include <stdio.h>\n#include <string.h>\n#include <time.h>\n"
CFLAGS = ["-std=c11", "-pedantic-errors", "-Wall", "-Wextra", "-Werror"]
# The C++ runtime and the maths library, as pkg-config gives them.
RUNTIME = ["-lstdc++", "-lm"]


def anchor(heading):
    """A heading's anchor as GitHub makes it."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def sections(text):
    """(line number, anchor) of each heading of the guide."""
    out = []
    in_code = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            in_code = not in_code
        elif not in_code and re.match(r"#{1,6} ", line):
            out.append((number, anchor(line.lstrip("#"))))
    return out


def has_main(code):
    return re.search(r"^int\s+main\s*\(", code, re.M) is not None


def compile_blocks(src, out, cc, include, libraries, link_flags):
    problems = []
    _, blocks = doc_commands.guide(src, problems)
    text = open(os.path.join(src, doc_commands.GUIDE), encoding="utf-8").read()
    heads = sections(text)
    names = {}
    programs = fragments = 0
    for kind, start, code in blocks:
        where = f"{doc_commands.GUIDE}:{start}"
        if kind not in ("c", "c fragment"):
            continue
        if kind == "c" and not has_main(code):
            problems.append(f"{where}: a c block without main: mark a part of a program ```c fragment")
            continue
        if kind == "c fragment" and has_main(code):
            problems.append(f"{where}: a fragment with main: mark a whole program ```c")
            continue
        section = next((a for n, a in reversed(heads) if n < start), "guide")
        key = (kind, section)
        names[key] = names.get(key, 0) + 1
        name = section if names[key] == 1 else f"{section}-{names[key]}"
        if kind != "c":
            name = f"{name}.fragment"
        source = os.path.join(out, name + ".c")
        with open(source, "w", encoding="utf-8") as f:
            if kind == "c":
                f.write(f'#line {start + 1} "{doc_commands.GUIDE}"\n{code}')
            else:
                f.write(f'{PRELUDE}#line {start + 1} "{doc_commands.GUIDE}"\n{code}')
        if kind == "c":
            command = [cc, *CFLAGS, "-I", include, "-o", os.path.join(out, name), source,
                       *libraries, *RUNTIME, *link_flags]
            programs += 1
        else:
            command = [cc, *CFLAGS, "-I", include, "-c", "-o", os.path.join(out, name + ".o"), source]
            fragments += 1
        r = subprocess.run(command, capture_output=True, text=True)
        if r.returncode != 0:
            problems.append(f"{where}: the {'program' if kind == 'c' else 'fragment'} does not build:\n"
                            f"{r.stdout}{r.stderr}")
    for p in problems:
        print("FAIL:", p, file=sys.stderr)
    print(f"{programs} programs linked, {fragments} fragments compiled, {len(problems)} problems")
    if programs == 0:
        print("FAIL: no program in the guide", file=sys.stderr)
        return 1
    return 1 if problems else 0


def main():
    args = sys.argv[1:]
    link_flags = []
    if "--" in args:
        at = args.index("--")
        args, link_flags = args[:at], args[at + 1:]
    if len(args) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    src, out, cc, include, libraries = args[0], args[1], args[2], args[3], args[4:]
    # Programs of sections since renamed must not linger for the runs.
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    return compile_blocks(src, out, cc, include, libraries, link_flags)


if __name__ == "__main__":
    sys.exit(main())
