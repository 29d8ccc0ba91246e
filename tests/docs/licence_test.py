#!/usr/bin/env python3
"""Every source file of the library, the platform, the ports, the programs
and the examples carries the licence's SPDX line first, so that a file
copied into firmware keeps its terms.
Usage: licence_test.py SOURCE_DIR"""
import os
import subprocess
import sys

SRC = sys.argv[1]
FOLDERS = ("src", "include", "ports", "demo", "box", "examples")
ENDINGS = (".c", ".cpp", ".h", ".S", ".ld")
LINE = "/* SPDX-License-Identifier: MIT */"

files = subprocess.run(["git", "-C", SRC, "ls-files", "--", *FOLDERS], capture_output=True, text=True,
                       check=True).stdout.split()
missing = [f for f in files if f.endswith(ENDINGS)
           and open(os.path.join(SRC, f), encoding="utf-8", errors="replace").readline().rstrip("\n") != LINE]
if not any(f.endswith(ENDINGS) for f in files):
    print("FAIL: no source files found")
    sys.exit(1)
for f in missing:
    print(f"FAIL: {f}: the first line is not {LINE}")
if not os.path.isfile(os.path.join(SRC, "LICENSE")):
    print("FAIL: no LICENSE file")
    sys.exit(1)
sys.exit(1 if missing else 0)
