#!/usr/bin/env python3
"""The shell commands that README.md, the man pages (demo/korvel.1,
box/korvel-box.1) and docs/guide.md show,
read from the documents themselves, for docs_test.sh to run.

Where commands are:
- README.md: every shell command is a line of a ```sh block (a line ending
  in a backslash goes on in the next; lines starting with # are comments).
  Other blocks say what they hold: ```inetd (an /etc/inetd.conf line),
  ```services (an /etc/services line), ```sshd (sshd_config; its
  ForceCommand is a command), ```ini (a file of contrib/, verbatim), ```cpp
  (an example's main.cpp, verbatim), ```cmake and ```haproxy (configuration
  for other programs, shown only: the addresses of the HAProxy example are
  not ours). An unmarked or indented code block is an error, and so is an
  inline code span that reads as a command (a program with arguments): it
  belongs in a ```sh block.
- demo/korvel.1 and box/korvel-box.1: every line of a .nf/.fi block of
  EXAMPLES (\\e at the end of a line goes on in the next).
- docs/guide.md: as in README.md, ```sh blocks hold the commands and inline
  commands are an error; its other blocks are ```c (a whole program),
  ```c fragment (declarations), both compiled by guide_code.py, and
  ```cmake (shown only).

Each command is claimed by exactly one entry of CLAIMS: a name, the scenario
of docs_test.sh that runs it, and a pattern it matches. A command that no
claim matches fails the check, so a new or changed command fails a test
rather than a user; a claim may match the same text in both documents, never
two different texts.

The substitution rule, applied by `get` before a scenario runs a command:
- the port 2323 is a free loopback port ($PORT), and so is 4555, the port
  the bare PC's COM1 is shown on;
- /dev/pts/N is the pty that QEMU named for COM1 ($PTY);
- /tmp/ is $WORK/tmp/, a temporary directory;
- /usr/local/ is $PREFIX/, where the korvel under test is: the copy the
  README's own install lines installed ($HOME/.local, HOME being a temporary
  directory), or else a directory whose bin/korvel is the build's program;
  `korvel` as a command is found first on PATH, in $PREFIX/bin;
- build/ is $BUILD/, the build directory under test;
- in a benchmark command (bench/...), the build directory argument `build`
  is $BUILD; in one that no figure of the documents comes from
  (doc_figures.py says which they do), every number after it is also 1
  (one second): the figures come from the commands as the documents show
  them;
- a trailing & goes: the scenario runs the command in the background.
Nothing else changes. The commands run with cwd the tree (a copy of it for
the set-up, install and example lines), HOME a temporary directory, UI_COM1
to UI_COM4 paths that do not exist (a line that a command does not name is
no real serial port) and CMAKE_BUILD_PARALLEL_LEVEL=2. ./scripts/test.sh is not run inside the suite it
runs: it is what CI runs, as written, so the check is that .ci/run runs
exactly that line.

Usage: doc_commands.py SOURCE_DIR check
       doc_commands.py SOURCE_DIR get NAME      (with the variables above)
       doc_commands.py SOURCE_DIR claims SCENARIO
       doc_commands.py SOURCE_DIR block KIND    (the README's block of KIND)
"""
import os
import re
import shlex
import shutil
import sys

# name, scenario, pattern (Python regular expression, matched in full
# against the command as the document shows it).
CLAIMS = [
    ("demo_sh", "setup", r"\./scripts/demo\.sh"),
    ("test_sh", "setup", r"\./scripts/test\.sh"),
    ("install_configure", "setup", r"cmake -S \. -B (\S+) .*-DBUILD_TESTING=OFF.*"),
    ("install_build", "setup", r"cmake --build (?!build-c_menu)\S+"),
    ("install", "setup", r"cmake --install .*"),
    ("help", "setup", r"korvel --help"),
    ("man", "setup", r"man korvel"),
    ("box_help", "setup", r"korvel-box --help"),
    ("box_man", "setup", r"man korvel-box"),
    ("example_cmake_configure", "setup", r"cmake -S examples/c_menu .*"),
    ("example_cmake_build", "setup", r"cmake --build build-c_menu"),
    ("example_make", "setup", r"(PKG_CONFIG_PATH=\S+ )?make .*examples/cpp_picklist.*"),
    ("pkg_config_path", "setup", r"export PKG_CONFIG_PATH=.*"),
    ("example_gxx", "setup", r"g\+\+ .*examples/cpp_picklist/main\.cpp.*pkg-config.*"),
    ("example_gcc", "setup", r"gcc .*examples/c_menu/main\.c.*pkg-config.*"),
    ("console_dialogue", "console", r"korvel"),
    ("console", "console", r"korvel --console"),
    ("box_msgbox", "box", r"korvel-box --title Hello --msgbox .*"),
    ("box_menu", "box", r"choice=\$\(korvel-box --menu .* 3>&1 1>&2 2>&3\)"),
    ("box_lean", "box", r"UI_WIRE=lean korvel-box --yesno .*"),
    ("pty_pair", "pty", r"socat pty,.*link=/tmp/com1 pty,.*link=/tmp/remote.*"),
    ("pty_korvel", "pty", r"UI_COM1=/tmp/com1 .*korvel.*"),
    ("pty_picocom", "pty", r"picocom .*/tmp/remote"),
    ("stdio_server", "stdio", r"UI_COM1=stdio .*socat TCP-LISTEN:2323.*EXEC:korvel"),
    ("raw_socat", "stdio", r"socat -,raw.* TCP:127\.0\.0\.1:2323"),
    ("raw_nc", "stdio", r".*stty raw -echo; nc\S* 127\.0\.0\.1 2323; .*"),
    ("telnet_socat", "telnet", r"UI_COM1=telnet .*socat TCP-LISTEN:2323.*EXEC:\"korvel --line 1\""),
    ("telnet_systemd", "telnet", r"systemd-socket-activate --inetd .*127\.0\.0\.1:2323 .*korvel --line 1"),
    ("telnet_client", "telnet", r"telnet 127\.0\.0\.1 2323"),
    ("inetd", "telnet", r"127\.0\.0\.1:korvel stream tcp nowait .*"),
    ("bench_sessions", "bench", r"(IDLE_\w+=\d+ )*bench/sessions\.sh .*"),
    ("bench_escape", "bench", r"bench/escape_window\.py \S+"),
    ("bench_escape_console", "bench", r"bench/escape_window\.py \S+ \d+ console"),
    ("bench_probe", "bench", r"bench/probe_bench\.py \S+"),
    ("bench_pace", "bench", r"bench/line_pace\.sh .*"),
    ("bench_wire", "bench", r"build/bench/wire_bytes"),
    ("bench_fields", "bench", r"build/bench/field_bytes"),
    ("bench_platform", "bench", r"bench/platform_measure\.sh .*"),
    ("bench_footprint", "bench", r"bench/footprint\.sh build/\S+"),
    ("bench_box_bytes", "bench", r"bench/box_bytes\.py build/box/korvel-box"),
    ("bench_box_size", "bench", r"bench/box_size\.sh build/\S+"),
    ("bench_dialogs", "bench", r"bench/dialog_bytes\.py build/tests/linux/dialogs_probe"),
    ("pc_pty", "bare", r"scripts/pc\.sh"),
    ("pc_picocom", "bare", r"picocom -b 9600 /dev/pts/N"),
    ("pc_tcp", "bare", r"scripts/pc\.sh --tcp 4555"),
    ("pc_telnet", "bare", r"telnet 127\.0\.0\.1 4555"),
    ("riscv_virt", "bare", r"scripts/riscv-virt\.sh --charset utf8"),
    ("cortex_m3", "bare", r"scripts/cortex-m\.sh cortex-m3 --charset utf8"),
]

README_KINDS = {"sh", "inetd", "services", "sshd", "ini", "cpp", "cmake", "haproxy"}
GUIDE = os.path.join("docs", "guide.md")
# A ```c block of the guide is a whole program, a ```c fragment block a file
# of declarations (guide_code.py compiles both); ```cmake is shown only.
GUIDE_KINDS = {"sh", "c", "c fragment", "cmake"}


class Command:
    def __init__(self, text, where, kind="sh"):
        self.text, self.where, self.kind = text, where, kind


def join_lines(lines, cont):
    """Logical lines: a line ending in `cont` goes on in the next."""
    out, cur = [], None
    for number, line in lines:
        if cur is not None:
            cur = (cur[0], cur[1] + " " + line.strip())
        else:
            cur = (number, line.strip())
        if cur[1].endswith(cont):
            cur = (cur[0], cur[1][: -len(cont)].rstrip())
            continue
        out.append(cur)
        cur = None
    if cur is not None:
        out.append(cur)
    return out


def looks_like_command(span):
    """An inline code span that reads as a command: its first word after
    NAME=VALUE assignments is a program (on PATH, korvel, or a script of the
    tree) and it has arguments or assignments."""
    try:
        words = shlex.split(span)
    except ValueError:
        return False
    assignments = 0
    while words and re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*=\S*", words[0]):
        words.pop(0)
        assignments += 1
    if not words:
        return False
    program = words[0]
    is_program = (program == "korvel" or program.startswith("./")
                  or re.match(r"(bench|scripts|build)/", program) is not None
                  or (re.fullmatch(r"[\w.+-]+", program) is not None and shutil.which(program) is not None))
    return is_program and (len(words) > 1 or assignments > 0 or program.startswith("./"))


def markdown(src, name, kinds, problems):
    """The commands and the code blocks (kind, first line, text) of a
    Markdown document of the tree, `name` relative to it."""
    path = os.path.join(src, name)
    commands, blocks = [], []
    lines = open(path, encoding="utf-8").read().split("\n")
    i, previous_blank, in_list = 0, True, False
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"```(\S*(?: \S+)*)\s*$", line)
        if fence:
            kind = fence.group(1)
            start = i + 1
            i += 1
            body = []
            while i < len(lines) and lines[i] != "```":
                body.append((i + 1, lines[i]))
                i += 1
            if i == len(lines):
                problems.append(f"{name}:{start}: a code block that does not end")
                break
            if kind not in kinds:
                problems.append(f"{name}:{start}: a code block marked '{kind}', not one of {sorted(kinds)}")
            blocks.append((kind, start, "".join(text + "\n" for _, text in body)))
            if kind == "sh":
                for number, text in join_lines(body, "\\"):
                    if text and not text.startswith("#"):
                        commands.append(Command(text, f"{name}:{number}"))
            elif kind == "sshd":
                for number, text in body:
                    m = re.match(r"\s*ForceCommand\s+(.*)", text)
                    if m:
                        commands.append(Command(m.group(1).strip(), f"{name}:{number}", "sshd"))
            elif kind == "inetd":
                for number, text in body:
                    if text.strip() and not text.startswith("#"):
                        commands.append(Command(text.strip(), f"{name}:{number}", "inetd"))
            i += 1
            previous_blank = False
            continue
        if re.match(r"\s*([-*]|\d+\.) ", line):
            in_list = True
        elif not line.strip():
            pass
        elif not line.startswith(" "):
            in_list = False
        if line.startswith("    ") and line.strip() and previous_blank and not in_list:
            problems.append(f"{name}:{i + 1}: an indented code block: mark it as a fenced block")
        for span in re.findall(r"`([^`]+)`", line):
            if looks_like_command(span):
                problems.append(f"{name}:{i + 1}: `{span}` reads as a command: show it in a ```sh block")
        previous_blank = not line.strip()
        i += 1
    return commands, blocks


def readme(src, problems):
    return markdown(src, "README.md", README_KINDS, problems)


def guide(src, problems):
    return markdown(src, GUIDE, GUIDE_KINDS, problems)


def roff_text(line):
    line = line.replace("\\-", "-").replace("\\e", "\\").replace("\\&", "")
    return line.replace("\\(aq", "'").replace("\\(dq", '"').replace("\\ ", " ")


MANPAGES = [os.path.join("demo", "korvel.1"), os.path.join("box", "korvel-box.1")]


def manpage(src, problems):
    commands = []
    for page in MANPAGES:
        commands += manpage_of(src, page, problems)
    return commands


def manpage_of(src, page, problems):
    path = os.path.join(src, page)
    name = os.path.basename(page)
    commands = []
    section, in_nf, body = None, False, []
    for number, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif line.startswith(".nf"):
            in_nf, body = True, []
        elif line.startswith(".fi"):
            in_nf = False
            logical = join_lines([(n, roff_text(t)) for n, t in body], "\\")
            for n, text in logical:
                if not text or text.startswith("#"):
                    continue
                if section == "EXAMPLES":
                    commands.append(Command(text, f"{name}:{n}"))
                elif looks_like_command(text):
                    problems.append(f"{name}:{n}: a command outside EXAMPLES: {text}")
        elif in_nf:
            body.append((number, line))
    return commands


def all_commands(src):
    problems = []
    commands, blocks = readme(src, problems)
    commands += manpage(src, problems)
    commands += guide(src, problems)[0]
    return commands, blocks, problems


def claim_of(command):
    return [c for c in CLAIMS if re.fullmatch(c[2], command.text)]


def anchors(path):
    """The anchors of a Markdown file's headings, as GitHub makes them."""
    found, in_code = set(), False
    for line in open(path, encoding="utf-8").read().split("\n"):
        if line.startswith("```"):
            in_code = not in_code
        elif not in_code and re.match(r"#{1,6} ", line):
            found.add(re.sub(r"[^\w\- ]", "", line.lstrip("#").strip().lower()).replace(" ", "-"))
    return found


def guide_links(src, problems):
    """Every link of the guide to a document of the tree reaches a file, and
    a heading of it when it names one. Pictures are left out: another
    script makes them."""
    kept, in_code = [], False
    for line in open(os.path.join(src, GUIDE), encoding="utf-8").read().split("\n"):
        if line.startswith("```"):
            in_code = not in_code
        elif not in_code:
            kept.append(line)
    # Code spans hold brackets of their own (ESC [ H).
    text = re.sub(r"`+[^`\n]*`+", "", "\n".join(kept))
    for m in re.finditer(r"(?<!!)\[[^\]]*\]\(([^)\s]+)\)", text):
        target = m.group(1)
        if re.match(r"[a-z]+:", target):
            continue
        name, _, anchor = target.partition("#")
        path = os.path.normpath(os.path.join(src, os.path.dirname(GUIDE), name)) if name else os.path.join(src, GUIDE)
        if not os.path.isfile(path):
            problems.append(f"{GUIDE}: a link to {target}: no such file")
        elif anchor and path.endswith(".md") and anchor not in anchors(path):
            problems.append(f"{GUIDE}: a link to {target}: no such heading")


def check(src):
    commands, blocks, problems = all_commands(src)
    guide_links(src, problems)
    matched = {name: [] for name, _, _ in CLAIMS}
    for command in commands:
        claims = claim_of(command)
        if not claims:
            problems.append(f"{command.where}: no scenario runs this command: {command.text}")
        elif len(claims) > 1:
            problems.append(f"{command.where}: claimed by {', '.join(c[0] for c in claims)}: {command.text}")
        else:
            matched[claims[0][0]].append(command)
    for name, scenario, _ in CLAIMS:
        texts = {c.text for c in matched[name]}
        if not texts:
            problems.append(f"claim {name} ({scenario}): no command of the documents matches it any more")
        elif len(texts) > 1:
            problems.append(f"claim {name}: different commands: " + " | ".join(sorted(texts)))

    # What the README shows verbatim.
    contrib = os.path.join(src, "contrib")
    units = {open(os.path.join(contrib, f), encoding="utf-8").read(): f for f in sorted(os.listdir(contrib))}
    shown = set()
    for kind, start, text in blocks:
        if kind == "ini":
            if text in units:
                shown.add(units[text])
            else:
                problems.append(f"README.md:{start}: an ini block that is no file of contrib/ as it is")
        if kind == "cpp":
            example = open(os.path.join(src, "examples", "cpp_picklist", "main.cpp"), encoding="utf-8").read()
            if text != example:
                problems.append(f"README.md:{start}: the C++ example is not examples/cpp_picklist/main.cpp as it is")
    for f in units.values():
        if f not in shown:
            problems.append(f"contrib/{f} is not shown in the README")

    # The test command is what CI runs.
    test_sh = [c.text for c in matched["test_sh"]]
    ci = open(os.path.join(src, ".ci", "run"), encoding="utf-8").read().split("\n")
    for text in test_sh:
        if text not in ci:
            problems.append(f".ci/run does not run `{text}` as the README shows it")

    for p in problems:
        print("FAIL:", p, file=sys.stderr)
    print(f"{len(commands)} commands in the documents, {len(CLAIMS)} claims, {len(problems)} problems")
    return 1 if problems else 0


def substitute(text, shorten=False):
    """The substitution rule, in one pass: what one rule puts in, no other
    rule changes."""
    env = os.environ
    rules = [(r"(?<!\d)(?:2323|4555)(?!\d)", "PORT", ""), (r"(?<![\w.])/dev/pts/N(?!\w)", "PTY", ""),
             (r"(?<![\w.])/usr/local/", "PREFIX", "/"),
             (r"(?<![\w.])/tmp/", "WORK", "/tmp/"), (r"(?<![\w./-])build/", "BUILD", "/")]
    rules = [(pattern, env[var] + tail) for pattern, var, tail in rules if env.get(var)]
    if rules:
        combined = re.compile("|".join(f"({pattern})" for pattern, _ in rules))
        text = combined.sub(lambda m: rules[m.lastindex - 1][1], text)
    if env.get("BUILD") and re.match(r"(\w+=\S* )*bench/", text):
        words = text.split(" ")
        if "build" in words:
            at = words.index("build")
            words[at] = env["BUILD"]
            if shorten:
                words[at + 1:] = ["1" if w.isdigit() else w for w in words[at + 1:]]
        text = " ".join(words)
    return re.sub(r"\s*&$", "", text)


def get(src, name):
    commands, _, problems = all_commands(src)
    texts = {c.text for c in commands if any(cl[0] == name for cl in claim_of(c))}
    if name not in {c[0] for c in CLAIMS}:
        print(f"no claim {name}", file=sys.stderr)
        return 1
    if len(texts) != 1:
        print(f"claim {name}: {len(texts)} different commands in the documents", file=sys.stderr)
        return 1
    fetched = os.environ.get("DOC_FETCHED")
    if fetched:
        with open(fetched, "a") as f:
            f.write(name + "\n")
    import doc_figures
    print(substitute(texts.pop(), shorten=name not in doc_figures.sources()))
    return 0


def main():
    src, verb = sys.argv[1], sys.argv[2]
    if verb == "check":
        return check(src)
    if verb == "get":
        return get(src, sys.argv[3])
    if verb == "claims":
        for name, scenario, _ in CLAIMS:
            if scenario == sys.argv[3]:
                print(name)
        return 0
    if verb == "block":
        _, blocks, _ = all_commands(src)
        found = [text for kind, _, text in blocks if kind == sys.argv[3]]
        if len(found) != 1:
            print(f"{len(found)} blocks of kind {sys.argv[3]} in the README", file=sys.stderr)
            return 1
        sys.stdout.write(found[0])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
