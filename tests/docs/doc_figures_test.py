#!/usr/bin/env python3
"""doc_figures.py against the documents as they are, with benchmark outputs
made from their own figures: the check passes; then with one figure drifted
at a time, in the document or in an output, and with an unclaimed figure:
the check must fail and name it, and pass where the drift is within the
tolerance the document states.
Usage: doc_figures_test.py SOURCE_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SRC = os.path.abspath(sys.argv[1])
HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "doc_figures.py")
sys.path.insert(0, HERE)
import doc_figures as df  # noqa: E402


def doc_figures():
    """The figures of the PROSE claims as the documents quote them."""
    found = {}
    for _, document, _, pattern in df.PROSE:
        found.update(df.prose_pattern(pattern).search(df.Document(SRC, document).text).groupdict())
    return {k: v.replace(" ", "") for k, v in found.items() if v is not None}


def doc_table(name):
    """A claimed table of the documents as a benchmark prints it: without
    the row of tolerances."""
    _, document, header, _ = next(t for t in df.TABLES if t[0] == name)
    rows = [line for _, line in df.Document(SRC, document).table(header)]
    return "\n".join(r for r in rows if df.cells(r)[0] != "checked within") + "\n"


def outputs():
    """What each benchmark prints when it measures what the documents say."""
    f = doc_figures()
    gaps = "".join(f"  ESC, {g:2d} ms, [B: Down recognised {f['ok']}/{f['trials']}\n"
                   for g in (0, 2, 5, 10, int(f["ok_upto"])))
    gaps += "".join(f"  ESC, {g:2d} ms, [B: Down recognised {f['none']}/{f['trials']}\n"
                    for g in (int(f["none_from"]), 50))
    return {
        "bench_wire": f"the demo's walk: lean {f['walk_lean']} bytes, ncurses {f['walk_curses']} (code page 437)\n"
                      f"one Down: lean {f['down_lean']} bytes ({f['down_s']} s at 9600 baud), "
                      f"ncurses {f['down_curses']}\n"
                      f"the demo's walk with REP and ECH: lean {f['rep_cp437']} bytes, {f['rep_utf8']} in UTF-8\n"
                      "0 targets missed\n",
        "bench_footprint": doc_table("footprint") + f"demo peak heap over the serial walk: {f['heap_peak']} bytes\n\n"
                           + doc_table("footprint on the microcontrollers"),
        "bench_escape": f"escape window 25 ms, {f['trials']} trials each\n{gaps}"
                        f"  lone Esc resolved after {f['lone_escape']} ms (median), 30.0 ms (max)\n"
                        f"  whole Down key to its repaint: {f['line_down']} ms (median), 9.99 ms (max)\n",
        "bench_escape_console": "console mode\n  lone Esc resolved after 25.0 ms (median), 25.1 ms (max)\n"
                                f"  whole Down key to its repaint: {f['console_down']} ms (median), 9.99 ms (max)\n",
        "bench_dialogs": doc_table("lists, gauge and viewer bytes") + "\n0 targets missed\n",
        "bench_sessions": "wire mode: as the line is set\n" + doc_table("sessions"),
        "bench_pace": f"the far end reads {f['rate']} bytes a second; 1 run per case\n" + doc_table("line pace"),
        "bench_fields": doc_table("input box and form bytes") + "\n0 targets missed\n",
        "bench_box_bytes": doc_table("korvel-box bytes, xterm-256color") + "\n"
                           + doc_table("korvel-box bytes, vt220") + "\n0 targets missed\n",
        "bench_box_size": doc_table("korvel-box size"),
        "bench_probe": f"first paint after the request, terminal that answers at once: median {f['answered_ms']} ms\n"
                       f"first paint after the request, terminal that answers nothing: median {f['silent_ms']} ms\n"
                       f"the demo's walk on libvterm, asked first: {f['probe_walk']} bytes\n",
    }


def cell_of(name, row, column):
    """A cell of a claimed table of the README, by row key and column number."""
    _, _, header, _ = next(t for t in df.TABLES if t[0] == name)
    for _, line in df.Document(SRC, "README.md").table(header):
        if df.cells(line)[0] == row:
            return df.cells(line)[column]
    raise AssertionError(f"fixture: no row {row} in the {name} table")


def scaled(cell, factor):
    """The cell with its first number times factor, as many decimals kept."""
    m = re.search(df.N, cell)
    value = df.number(m.group(0)) * factor
    text = f"{value:.{df.decimals(m.group(0))}f}"
    return cell[:m.start()] + text + cell[m.end():]


def in_row(table, row, column, new):
    """A change of one cell of a row of a table, in the Markdown text."""
    def change(text):
        out = []
        for line in text.split("\n"):
            c = df.cells(line) if line.startswith("|") else []
            if c and c[0] == row:
                c[column] = new
                line = "| " + " | ".join(c) + " |"
            out.append(line)
        return "\n".join(out)
    return change


def run(root, outs):
    out_dir = os.path.join(root, "out")
    os.makedirs(out_dir, exist_ok=True)
    for name, text in outs.items():
        with open(os.path.join(out_dir, name + ".out"), "w", encoding="utf-8") as f:
            f.write(text)
    return subprocess.run([sys.executable, TOOL, root, "check", out_dir], capture_output=True, text=True)


def fixture(root):
    for f in ["README.md", "docs/guide.md", ".ci/run"]:
        os.makedirs(os.path.dirname(os.path.join(root, f)), exist_ok=True)
        shutil.copy(os.path.join(SRC, f), os.path.join(root, f))


def main():
    figures = doc_figures()
    lib_code = cell_of("footprint", "korvel library", 2)
    p50 = cell_of("sessions", "10", 1)
    idle = next(df.cells(line)[0] for _, line in df.Document(SRC, "README.md").table(df.TABLES[1][2])
                if "idle" in line)
    lone = figures["lone_escape"]
    mcu, board = "footprint on the microcontrollers", "lm3s6965evb (Cortex-M3)"
    stack, flash = cell_of(mcu, board, 5), cell_of(mcu, board, 1)
    # name, change of the README (old, new) or None, change of one output
    # (claim, function of its text) or None, the status expected, what the
    # check must say.
    cases = [
        ("a size of the footprint table drifted", None,
         ("bench_footprint", lambda t: t.replace(f"| {lib_code} |", f"| {scaled(lib_code, 1.001)} |", 1)),
         1, "the footprint table, row 'korvel library', column 'code'"),
        ("a size in the README drifted", (f"| {lib_code} |", f"| {scaled(lib_code, 0.999)} |"), None,
         1, "the footprint table, row 'korvel library', column 'code'"),
        ("a row the README lacks", None, ("bench_footprint", lambda t: t.replace(
            "| libncursesw", "| korvel library | cortex-m0 | 1 | 2 | 3 | as on i386 |\n| libncursesw")),
         1, "the footprint table: the rows are"),
        ("the heap peak drifted", None,
         ("bench_footprint", lambda t: re.sub(r"walk: (\d+)", lambda m: f"walk: {int(m[1]) + 8}", t)),
         1, "heap_peak is"),
        ("a stack peak within its tolerance", None,
         ("bench_footprint", in_row(mcu, board, 5, scaled(stack, 1.08))), 0, ""),
        ("a stack peak beyond it", None,
         ("bench_footprint", in_row(mcu, board, 5, scaled(stack, 1.2))),
         1, f"the {mcu} table, row '{board}', column 'stack peak'"),
        ("a microcontroller's flash drifted", None,
         ("bench_footprint", in_row(mcu, board, 1, scaled(flash, 1.001))),
         1, f"the {mcu} table, row '{board}', column 'flash'"),
        ("wire bytes drifted by one", None,
         ("bench_wire", lambda t: t.replace(f"lean {figures['walk_lean']} bytes,",
                                            f"lean {int(figures['walk_lean']) + 1} bytes,")),
         1, "walk_lean is"),
        ("a key no longer recognised once below the window", None,
         ("bench_escape", lambda t: t.replace(f"{figures['ok_upto']} ms, [B: Down recognised {figures['ok']}/",
                                              f"{figures['ok_upto']} ms, [B: Down recognised "
                                              f"{int(figures['ok']) - 1}/")),
         1, "ok is"),
        ("a lone Escape within the README's tolerance", None,
         ("bench_escape", lambda t: t.replace(f"after {lone} ms", f"after {float(lone) + 2.5:.1f} ms")),
         0, ""),
        ("a lone Escape beyond it", None,
         ("bench_escape", lambda t: t.replace(f"after {lone} ms", f"after {float(lone) + 3.5:.1f} ms")),
         1, "lone_escape is"),
        ("a wider tolerance in the README lets it pass", ("ms (± 3 ms)", "ms (± 5 ms)"),
         ("bench_escape", lambda t: t.replace(f"after {lone} ms", f"after {float(lone) + 3.5:.1f} ms")),
         0, ""),
        ("a latency within a factor", None, ("bench_sessions", in_row("sessions", "10", 1, scaled(p50, 2.9))),
         0, ""),
        ("a latency beyond it", None, ("bench_sessions", in_row("sessions", "10", 1, scaled(p50, 3.2))),
         1, "the sessions table, row '10', column 'key p50'"),
        ("a latency far below", None, ("bench_sessions", in_row("sessions", "10", 1, scaled(p50, 0.3))),
         1, "the sessions table, row '10', column 'key p50'"),
        ("a key unanswered", None, ("bench_sessions", in_row("sessions", "100", 4, "1")),
         1, "column 'unanswered'"),
        ("idle sessions that use CPU", None, ("bench_sessions", in_row("sessions", idle, 5, "0.01 %")),
         1, "column 'korvel CPU'"),
        ("a unit changed", None, ("bench_sessions", in_row("sessions", "10", 7, "1.86 GiB")),
         1, "column 'RSS / session'"),
        ("bytes of fast keys drifted", None, ("bench_pace", in_row("line pace", "1 ms apart", 1, "999")),
         1, "the line pace table, row '1 ms apart', column 'bytes'"),
        ("a table the benchmark no longer prints", None, ("bench_pace", lambda t: t.split("|")[0]),
         1, "the output of bench_pace has no table"),
        ("an unclaimed figure", ("## Measurements\n", "## Measurements\n\nA repaint takes 1.5 ms.\n"), None,
         1, "'1.5 ms' reads as a measured figure"),
        ("an unclaimed table", ("## Measurements\n", "## Measurements\n\n| keys | bytes |\n|---|---|\n| 10 | 950 |\n"),
         None, 1, "'950' reads as a measured figure"),
        ("a claimed sentence reworded", ("bytes against ncurses'", "bytes, and ncurses'"), None,
         1, "the sentence of 'wire bytes of the walk' (doc_figures.py) is in the text 0 times"),
        ("a tool missing", None, ("bench_footprint", lambda t: "not measured: pc: no cross compiler\n" + t),
         77, "NOT MEASURED: bench_footprint"),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, "clean")
        fixture(clean)
        r = run(clean, outputs())
        if r.returncode != 0:
            print(f"FAIL: the documents and outputs that agree: status {r.returncode}:\n{r.stderr}")
            failures += 1
        for name, doc_change, out_change, status, expected in cases:
            root = os.path.join(tmp, re.sub(r"\W+", "_", name))
            fixture(root)
            if doc_change:
                path = os.path.join(root, "README.md")
                text = open(path, encoding="utf-8").read()
                if doc_change[0] not in text:
                    raise AssertionError(f"fixture: {doc_change[0]!r} is not in the README")
                open(path, "w", encoding="utf-8").write(text.replace(doc_change[0], doc_change[1], 1))
            outs = outputs()
            if out_change:
                before = outs[out_change[0]]
                outs[out_change[0]] = out_change[1](before)
                if outs[out_change[0]] == before:
                    raise AssertionError(f"fixture: {name}: the change leaves the output as it was")
            r = run(root, outs)
            if r.returncode != status or expected not in r.stderr:
                print(f"FAIL: {name}: status {r.returncode} (expected {status}), expected \"{expected}\" in:\n"
                      f"{r.stderr}")
                failures += 1
    total = len(cases) + 1
    print(f"{total - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
