#!/usr/bin/env python3
"""guide_code.py on copies of docs/guide.md with one fault each: the check
must name the block and the fault, and pass on the guide as it is.
Usage: guide_code_test.py SOURCE_DIR CC INCLUDE_DIR LIBRARY... [-- LINK_FLAG...]
"""
import os
import shutil
import subprocess
import sys
import tempfile

SRC = os.path.abspath(sys.argv[1])
BUILD_ARGS = sys.argv[2:]
TOOL = os.path.join(SRC, "tests", "docs", "guide_code.py")
GUIDE = os.path.join("docs", "guide.md")

PROGRAM = "#include <korvel/korvel.h>\n\nint main(void)\n{\n%s\n    return 0;\n}\n"

# name, block appended to the guide, what the check must say.
CASES = [
    ("program that does not compile", "```c\n" + PROGRAM % "    WinOpen(GetActiveScreen(), 1, 2);" + "```\n",
     "the program does not build"),
    ("program that does not link", "```c\n" + "void KorvelNoSuchFunction(void);\n" + PROGRAM % "    KorvelNoSuchFunction();" + "```\n",
     "KorvelNoSuchFunction"),
    ("program with a warning", "```c\n" + PROGRAM % "    int unused;" + "```\n",
     "the program does not build"),
    ("fragment that does not compile", "```c fragment\nvoid F(void) { MenuOpen(1, 2); }\n```\n",
     "the fragment does not build"),
    ("fragment with a statement outside a function", "```c fragment\nColormode = 1;\n```\n",
     "the fragment does not build"),
    ("program without main", "```c\nvoid F(void) { Colormode = 1; }\n```\n",
     "a c block without main"),
    ("fragment with main", "```c fragment\nint main(void) { return 0; }\n```\n",
     "a fragment with main"),
]


def run(root, out):
    return subprocess.run([sys.executable, TOOL, root, out, *BUILD_ARGS], capture_output=True, text=True)


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, "clean")
        os.makedirs(os.path.join(clean, "docs"))
        shutil.copy(os.path.join(SRC, GUIDE), os.path.join(clean, GUIDE))
        r = run(clean, os.path.join(tmp, "clean-out"))
        if r.returncode != 0:
            print(f"FAIL: the guide as it is: {r.stderr}")
            failures += 1
        lines = open(os.path.join(SRC, GUIDE), encoding="utf-8").read().count("\n")
        for i, (name, block, expected) in enumerate(CASES):
            root = os.path.join(tmp, f"case{i}")
            os.makedirs(os.path.join(root, "docs"))
            shutil.copy(os.path.join(SRC, GUIDE), os.path.join(root, GUIDE))
            with open(os.path.join(root, GUIDE), "a", encoding="utf-8") as f:
                f.write("\n" + block)
            # The block's fence is on the line after the blank one appended.
            where = f"{GUIDE}:{lines + 2}"
            r = run(root, os.path.join(tmp, f"case{i}-out"))
            if r.returncode == 0 or expected not in r.stderr or where not in r.stderr:
                print(f"FAIL: {name}: status {r.returncode}, expected \"{where}\" and \"{expected}\" in:\n{r.stderr}")
                failures += 1
    print(f"{len(CASES) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
