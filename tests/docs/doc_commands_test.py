#!/usr/bin/env python3
"""doc_commands.py on copies of the documents with one fault each: the check
must name the fault, and pass on the documents as they are; `get` applies
the substitution rule.
Usage: doc_commands_test.py SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

SRC = os.path.abspath(sys.argv[1])
TOOL = os.path.join(SRC, "tests", "docs", "doc_commands.py")
FILES = ["README.md", "demo/korvel.1", "box/korvel-box.1", "docs/guide.md", "contrib/korvel.socket", "contrib/korvel@.service",
         "examples/cpp_picklist/main.cpp", ".ci/run"]


def replace_once(path, old, new):
    text = open(path, encoding="utf-8").read()
    if text.count(old) < 1:
        raise AssertionError(f"fixture: {old!r} is not in {path}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


def append(path, text):
    with open(path, "a", encoding="utf-8") as f:
        f.write(text)


# name, file, change (old, new) or text to append, what the check must say.
CASES = [
    ("new command", "README.md", "\n```sh\nkorvel --frobnicate\n```\n",
     "no scenario runs this command: korvel --frobnicate"),
    ("changed command", "README.md", ("telnet 127.0.0.1 2323\n", "telnet localhost 2323\n"),
     "no scenario runs this command: telnet localhost 2323"),
    ("new man page example", "demo/korvel.1", ("telnet 127.0.0.1 2323\n", "telnet 127.0.0.1 2323\nnc 127.0.0.1 2323\n"),
     "no scenario runs this command: nc 127.0.0.1 2323"),
    ("documents that differ", "demo/korvel.1", ("\\-E UI_COM1_CHARSET=utf8 korvel", "\\-E UI_COM1_CHARSET=cp437 korvel"),
     "claim telnet_systemd: different commands"),
    ("command gone", "README.md", ("```sh\n./scripts/demo.sh\n```\n", ""),
     "claim demo_sh (setup): no command of the documents matches it any more"),
    ("indented block", "README.md", "\nRun it:\n\n    korvel --console\n",
     "an indented code block"),
    ("inline command", "README.md", "\nOr type `korvel --line 2` there.\n",
     "`korvel --line 2` reads as a command"),
    ("unknown block", "README.md", "\n```bash\necho hi\n```\n",
     "a code block marked 'bash'"),
    ("unit changed alone", "contrib/korvel.socket", ("MaxConnections=1000", "MaxConnections=10"),
     "contrib/korvel.socket is not shown in the README"),
    ("example changed alone", "examples/cpp_picklist/main.cpp", ("Cherry", "Cranberry"),
     "the C++ example is not examples/cpp_picklist/main.cpp as it is"),
    ("CI runs something else", ".ci/run", ("./scripts/test.sh", "bash scripts/test.sh"),
     ".ci/run does not run `./scripts/test.sh`"),
    ("command in the guide", "docs/guide.md", "\n```sh\ngcc -o app app.c\n```\n",
     "no scenario runs this command: gcc -o app app.c"),
    ("unknown block in the guide", "docs/guide.md", "\n```cpp\nint main() {}\n```\n",
     "a code block marked 'cpp', not one of ['c', 'c fragment', 'cmake', 'sh']"),
    ("inline command in the guide", "docs/guide.md", "\nBuild it with `cc -o app app.c`.\n",
     "`cc -o app app.c` reads as a command"),
    ("guide's link to a heading gone", "README.md", ("### On a serial line\n", "### On serial lines\n"),
     "a link to ../README.md#on-a-serial-line: no such heading"),
    ("guide's link to its own heading", "docs/guide.md", "\nSee [keys](#the-keys).\n",
     "a link to #the-keys: no such heading"),
    ("guide's link to a file", "docs/guide.md", "\nSee [the notes](../NOTES.md).\n",
     "a link to ../NOTES.md: no such file"),
]


def fixture(root):
    for f in FILES:
        os.makedirs(os.path.dirname(os.path.join(root, f)) or root, exist_ok=True)
        shutil.copy(os.path.join(SRC, f), os.path.join(root, f))


def run(root, *args, env=None):
    return subprocess.run([sys.executable, TOOL, root, *args], capture_output=True, text=True,
                          env=dict(os.environ, **(env or {})))


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, "clean")
        fixture(clean)
        r = run(clean, "check")
        if r.returncode != 0:
            print(f"FAIL: the documents as they are: {r.stderr}")
            failures += 1
        for name, path, change, expected in CASES:
            root = os.path.join(tmp, name.replace(" ", "_"))
            fixture(root)
            if isinstance(change, tuple):
                replace_once(os.path.join(root, path), *change)
            else:
                append(os.path.join(root, path), change)
            r = run(root, "check")
            if r.returncode == 0 or expected not in r.stderr:
                print(f"FAIL: {name}: status {r.returncode}, expected \"{expected}\" in:\n{r.stderr}")
                failures += 1

        # What one rule puts in, no other rule changes: PREFIX is under /tmp/.
        env = {"PORT": "4567", "WORK": "/w", "PREFIX": "/tmp/p", "BUILD": "/b", "PTY": "/dev/pts/7"}
        for claim, expected in [
            ("pty_pair", "socat pty,raw,echo=0,link=/w/tmp/com1 pty,raw,echo=0,link=/w/tmp/remote"),
            ("telnet_client", "telnet 127.0.0.1 4567"),
            ("pc_telnet", "telnet 127.0.0.1 4567"),
            ("pc_tcp", "scripts/pc.sh --tcp 4567"),
            ("pc_picocom", "picocom -b 9600 /dev/pts/7"),
            ("bench_footprint", "bench/footprint.sh /b/footprint"),
            # A benchmark that figures come from runs as shown; another one shortened.
            ("bench_sessions", "IDLE_SESSIONS=200 IDLE_SECONDS=10 bench/sessions.sh /b 10 10 100"),
            ("bench_platform", "bench/platform_measure.sh /b 1"),
            ("bench_escape", "bench/escape_window.py /b/tests/linux/key_probe"),
            ("install", 'cmake --install build-release --prefix "$HOME/.local"'),
        ]:
            r = run(clean, "get", claim, env=env)
            if r.returncode != 0 or r.stdout.strip() != expected:
                print(f"FAIL: get {claim}: {r.stdout.strip()!r}, expected {expected!r} {r.stderr}")
                failures += 1
        r = run(clean, "get", "inetd", env=env)
        if " /tmp/p/bin/korvel --line 1" not in r.stdout or "/usr/bin/env env" not in r.stdout:
            print(f"FAIL: get inetd: {r.stdout!r}")
            failures += 1
    total = len(CASES) + 12
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
