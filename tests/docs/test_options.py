#!/usr/bin/env python3
"""scripts/test.sh states, in each of its configure commands, every option
of the build: the options and KORVEL_ cache variables of the top-level
CMakeLists.txt, BUILD_TESTING and CMAKE_BUILD_TYPE. A build directory that
something else configured before (./scripts/demo.sh configures build/
without the benchmarks) is then set back to what the stage relies on,
rather than reused with a value that leaves tests out without a word.
A configure command is a logical line of the script (a line ending in a
backslash goes on in the next) that sets -DCMAKE_BUILD_TYPE.
Usage: test_options.py SOURCE_DIR
"""
import os
import re
import sys


def options(src):
    text = open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8").read()
    names = set(re.findall(r"^\s*option\((\w+)", text, re.M))
    names |= set(re.findall(r"^\s*set\((KORVEL_\w+) [^)]*\bCACHE\b", text, re.M))
    return names | {"BUILD_TESTING", "CMAKE_BUILD_TYPE"}


def configures(src):
    lines, current = [], ""
    for line in open(os.path.join(src, "scripts", "test.sh"), encoding="utf-8").read().split("\n"):
        current += line.strip()
        if current.endswith("\\"):
            current = current[:-1] + " "
            continue
        if not current.startswith("#") and "-DCMAKE_BUILD_TYPE=" in current:
            lines.append(current)
        current = ""
    return lines


def main():
    src = sys.argv[1]
    wanted = options(src)
    found = configures(src)
    problems = []
    if len(found) < 3:
        problems.append(f"scripts/test.sh has {len(found)} configure commands, not the 3 stages' "
                        "(plain, sanitizers, fuzz)")
    for line in found:
        given = set(re.findall(r"-D(\w+)=", line))
        missing = sorted(wanted - given)
        if missing:
            problems.append(f"scripts/test.sh leaves {', '.join(missing)} to the cache in: {line}")
    for p in problems:
        print("FAIL:", p, file=sys.stderr)
    print(f"{len(found)} configure commands, {len(wanted)} options, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
