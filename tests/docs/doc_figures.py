#!/usr/bin/env python3
"""The figures that README.md and docs/guide.md quote from a benchmark,
checked against what the benchmark prints, as doc_commands.py does for the
commands.

A document quotes a benchmark's figures in one of two ways:
- A table that the benchmark prints itself, in Markdown (TABLES): the
  document's table, found by its header row, has the benchmark's rows in
  the same order, each cell the same text around its numbers. A last row
  whose first cell is "checked within" states for each column how far a
  figure may be from what the benchmark printed: `exactly`, `± N %`,
  `± N` followed by the figure's unit, or `× N` (from an Nth of the figure
  to N times it). A table without that row is checked exactly.
- A sentence (PROSE): a pattern that matches the document's text (lines
  joined, runs of white space as one space) exactly once, with a named group
  for each figure and, where the sentence states a tolerance in one of the
  forms above, a group `tol` for it, which then holds for all the
  sentence's figures. A parser of the benchmark's output (PARSERS) gives
  the figures by the same names.
Checked exactly, a figure is what the benchmark printed, rounded to as many
decimals as the document shows. Each benchmark's output is that of the
documents' command claimed under the same name in doc_commands.py; the bench
scenario of docs_test.sh runs those commands and then this check.

A figure that nothing checks fails too: every text of the documents outside
code that reads as a measurement (a number with a decimal point and a unit
of time, share or memory, a number of 100 bytes or more, "N of N times", or
a table cell that is such a number or a number of 100 or more) must lie in a
claimed sentence or table, unless EXEMPT says why it is none.

Usage: doc_figures.py SOURCE_DIR lint
       doc_figures.py SOURCE_DIR check OUTPUT_DIR
         (OUTPUT_DIR/NAME.out: the output of the command claimed as NAME)
check exits 77 when a benchmark could not measure what a document quotes
(it says so on a line starting "not measured:"), once the rest is checked.
"""
import bisect
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doc_commands  # noqa: E402

DOCUMENTS = ["README.md", os.path.join("docs", "guide.md")]

# A number as the documents write it: digits, in tables in groups of three
# with a space between them (18 530), and a decimal part.
N = r"\d{1,3}(?: \d{3})+(?:\.\d+)?(?![\d.])|\d+(?:\.\d+)?"
TOL = r"exactly|± [\d.]+ ?(?:%|ms|s|MiB)|× [\d.]+"

# name, document, the claims whose output holds the figures, the sentence.
PROSE = [
    ("wire bytes of the walk", "README.md", ["bench_wire"],
     r"\((?P<walk_lean>{N}) bytes against ncurses' (?P<walk_curses>{N}) for the demo's walk, "
     r"(?P<down_lean>{N}) bytes for one Down against (?P<down_curses>{N}), (?P<down_s>{N}) s at 9600 baud"),
    ("wire bytes with REP and ECH", "README.md", ["bench_wire"],
     r"With both the demo's walk takes (?P<rep_cp437>{N}) bytes \((?P<rep_utf8>{N}) in UTF-8\)"),
    ("heap peak", "README.md", ["bench_footprint"], r"heap peaks at (?P<heap_peak>{N}) bytes"),
    ("escape window: keys recognised", "README.md", ["bench_escape"],
     r"Down is recognised (?P<ok>{N}) of (?P<trials>{N}) times with 0 to (?P<ok_upto>{N}) ms between ESC "
     r"and `\[B` \((?P<none>{N}) of (?P<trials_too>{N}) at (?P<none_from>{N}) ms and more\)"),
    ("escape window: a lone Escape", "README.md", ["bench_escape"],
     r"a lone Escape resolves after (?P<lone_escape>{N}) ms \((?P<tol>{TOL})\)"),
    ("escape window: a whole key", "README.md", ["bench_escape", "bench_escape_console"],
     r"a whole Down key reaches its repaint in (?P<line_down>{N}) ms on a line against "
     r"(?P<console_down>{N}) ms on the console \((?P<tol>{TOL})\)"),
    ("line pace: the wire's rate", "README.md", ["bench_pace"], r"whose far end reads (?P<rate>{N}) bytes a second"),
    ("probe: answered at once", "README.md", ["bench_probe"],
     r"the first screen follows the request by (?P<answered_ms>{N}) ms when the terminal answers at once "
     r"\((?P<tol>{TOL})\)"),
    ("probe: silent", "README.md", ["bench_probe"],
     r"and by (?P<silent_ms>{N}) ms when it answers nothing \((?P<tol>{TOL})\)"),
    ("probe: the walk", "README.md", ["bench_probe"],
     r"the demo's walk takes (?P<probe_walk>{N}) bytes on the line there, the request included \((?P<tol>{TOL})\)"),
]

# name, document, header row, the claim whose output holds the table.
TABLES = [
    ("footprint", "README.md", "| what | target | code | data | bss | needs to run |", "bench_footprint"),
    ("sessions", "README.md",
     "| sessions | key p50 | key p99 | keys | unanswered | korvel CPU | socat CPU | RSS / session | PSS / session |",
     "bench_sessions"),
    ("lists, gauge and viewer bytes", os.path.join("docs", "guide.md"),
     "| dialog, step (TERM=xterm-256color) | korvel lean | korvel pass | whiptail | dialog |", "bench_dialogs"),
    ("line pace", "README.md", "| ten Downs | bytes | settled |", "bench_pace"),
    ("korvel-box bytes, xterm-256color", "README.md",
     "| bytes, TERM=xterm-256color | korvel-box lean | whiptail | share |", "bench_box_bytes"),
    ("korvel-box bytes, vt220", "README.md", "| bytes, TERM=vt220 | korvel-box lean | whiptail | share |",
     "bench_box_bytes"),
    ("korvel-box size", "README.md", "| what | code | data | bss |", "bench_box_size"),
    ("input box and form bytes", os.path.join("docs", "guide.md"),
     "| bytes, TERM=xterm-256color | korvel lean | korvel pass | whiptail | dialog |", "bench_fields"),
    ("footprint on the microcontrollers", "README.md",
     "| the demo on | flash | RAM | static RAM | heap peak | stack peak |", "bench_footprint"),
]

# Texts that read as measurements and are none, with the reason.
EXEMPT = [
    r"code page 437 bytes",  # the name of a character set
]

LOOKS_MEASURED = [
    r"(?<![\w.])\d+\.\d+ ?(?:ms|s|%|MiB|KiB|GiB|µs)(?!\w)",
    r"(?<![\w.])(?:\d{1,3}(?: \d{3})+|\d{3,}) bytes\b",
    r"\b\d+ of \d+ times\b",
]
CELL_NUMBER = re.compile(r"(" + N + r")(?: ?(?:ms|s|%|MiB|KiB|bytes))?")


def sources():
    """The claims of doc_commands.py whose output some figure comes from."""
    return {s for _, _, names, _ in PROSE for s in names} | {t[3] for t in TABLES}


class Unmeasured(Exception):
    """The benchmark could not measure it here."""


def number(text):
    return float(text.replace(" ", ""))


def decimals(text):
    return len(text.split(".")[1]) if "." in text else 0


# The benchmarks' outputs: each parser gives the figures of one output by
# the names the PROSE patterns use.
def not_measured(out):
    lines = [line for line in out.split("\n") if line.startswith("not measured:")]
    if lines:
        raise Unmeasured("; ".join(lines))


def find(out, pattern, what):
    m = re.search(pattern, out, re.M)
    if not m:
        raise ValueError(f"the output does not say {what} (no match for {pattern!r})")
    return m


def parse_wire(out):
    if "ncursesw not found" in out:
        raise Unmeasured("wire_bytes was built without ncursesw")
    walk = find(out, r"^the demo's walk: lean (\d+) bytes, ncurses (\d+) \(code page 437\)$", "the walk's bytes")
    down = find(out, r"^one Down: lean (\d+) bytes \(([\d.]+) s at 9600 baud\), ncurses (\d+)$", "one Down's bytes")
    rep = find(out, r"^the demo's walk with REP and ECH: lean (\d+) bytes, (\d+) in UTF-8$", "the walk with REP")
    return {"walk_lean": walk[1], "walk_curses": walk[2], "down_lean": down[1], "down_s": down[2],
            "down_curses": down[3], "rep_cp437": rep[1], "rep_utf8": rep[2]}


def parse_footprint(out):
    not_measured(out)
    return {"heap_peak": find(out, r"^demo peak heap over the serial walk: (\d+) bytes$", "the heap peak")[1]}


def parse_escape(out):
    down = find(out, r"whole Down key to its repaint: ([\d.]+) ms \(median\)", "the whole key's time")[1]
    if re.search(r"^console mode$", out, re.M):
        return {"console_down": down}
    head = find(out, r"^escape window (\d+) ms, (\d+) trials each$", "the window and the trials")
    window, trials = int(head[1]), head[2]
    gaps = [(int(g), int(ok), t) for g, ok, t in re.findall(r"ESC, *(\d+) ms, \[B: Down recognised (\d+)/(\d+)", out)]
    below = [g for g in gaps if g[0] < window]
    above = [g for g in gaps if g[0] > window]
    if not below or not above or any(t != trials for _, _, t in gaps):
        raise ValueError(f"the output does not have the gaps on both sides of the {window} ms window")
    # The fewest recognised below the window and the most above it.
    return {"trials": trials, "trials_too": trials, "ok": str(min(ok for _, ok, _ in below)),
            "ok_upto": str(max(g for g, _, _ in below)), "none": str(max(ok for _, ok, _ in above)),
            "none_from": str(min(g for g, _, _ in above)),
            "lone_escape": find(out, r"lone Esc resolved after ([\d.]+) ms \(median\)", "the lone Escape's time")[1],
            "line_down": down}


def parse_dialogs(out):
    not_measured(out)  # whiptail or dialog missing
    return {}


def parse_pace(out):
    return {"rate": find(out, r"^the far end reads (\d+) bytes a second", "the wire's rate")[1]}


def parse_fields(out):
    not_measured(out)  # whiptail or dialog missing
    return {}


def parse_box(out):
    not_measured(out)  # whiptail missing
    return {}


def parse_probe(out):
    paint = r"^first paint after the request, terminal that answers {}: median ([\d.]+) ms"
    return {"answered_ms": find(out, paint.format("at once"), "the answered first paint")[1],
            "silent_ms": find(out, paint.format("nothing"), "the silent first paint")[1],
            "probe_walk": find(out, r"^the demo's walk on libvterm, asked first: (\d+) bytes", "the walk's bytes")[1]}


PARSERS = {"bench_fields": parse_fields, "bench_wire": parse_wire, "bench_footprint": parse_footprint, "bench_escape": parse_escape,
           "bench_escape_console": parse_escape, "bench_pace": parse_pace, "bench_probe": parse_probe}
PARSERS["bench_dialogs"] = parse_dialogs
PARSERS["bench_box_bytes"] = parse_box
PARSERS["bench_box_size"] = parse_box


def cells(line):
    return [c.strip() for c in line.strip()[1:-1].split("|")]


def tables_of(lines):
    """The Markdown tables among (number, text) lines: lists of them."""
    found, current = [], []
    for number_, text in lines + [(0, "")]:
        if text.strip().startswith("|"):
            current.append((number_, text.strip()))
        elif current:
            found.append(current)
            current = []
    return found


class Document:
    """A document's lines outside code blocks, and its text with lines joined
    and white space runs as one space (inline code left out of `bare`)."""

    def __init__(self, src, name):
        self.name = name
        self.lines = []
        in_code = False
        for number_, line in enumerate(open(os.path.join(src, name), encoding="utf-8").read().split("\n"), 1):
            if line.startswith("```"):
                in_code = not in_code
            elif not in_code:
                self.lines.append((number_, line))
        self.starts, parts, at = [], [], 0
        for _, line in self.lines:
            part = re.sub(r"\s+", " ", line.strip()) + " "
            self.starts.append(at)
            parts.append(part)
            at += len(part)
        self.text = "".join(parts)

    def line_at(self, offset):
        return self.lines[bisect.bisect_right(self.starts, offset) - 1][0]

    def span_of_lines(self, first, last):
        """The text's span of the lines numbered first to last."""
        index = [n for n, _ in self.lines]
        a, b = index.index(first), index.index(last)
        end = self.starts[b + 1] if b + 1 < len(self.starts) else len(self.text)
        return self.starts[a], end

    def table(self, header):
        for table in tables_of(self.lines):
            if cells(table[0][1]) == cells(header):
                return table
        return None


def prose_pattern(pattern):
    return re.compile(pattern.replace("{N}", N).replace("{TOL}", TOL))


def claimed_spans(doc, problems):
    """The spans of the text that the claims on this document cover; a claim
    that does not match once is a problem."""
    spans = []
    for name, document, _, pattern in PROSE:
        if document != doc.name:
            continue
        matches = list(prose_pattern(pattern).finditer(doc.text))
        if len(matches) != 1:
            problems.append(f"{doc.name}: the sentence of '{name}' (doc_figures.py) is in the text "
                            f"{len(matches)} times, not once")
        spans += [m.span() for m in matches]
    for name, document, header, _ in TABLES:
        if document != doc.name:
            continue
        table = doc.table(header)
        if table is None:
            problems.append(f"{doc.name}: no table of '{name}' with the header {header}")
        else:
            spans.append(doc.span_of_lines(table[0][0], table[-1][0]))
    return spans


def unclaimed(doc, spans):
    """What reads as a measurement and lies in no claimed span."""
    inside = lambda a, b: any(s <= a and b <= e for s, e in spans)  # noqa: E731
    text = doc.text
    # Inline code holds key sequences and names, not figures.
    bare = re.sub(r"`[^`]*`", lambda m: " " * len(m.group(0)), text)
    for pattern in EXEMPT:
        bare = re.sub(pattern, lambda m: " " * len(m.group(0)), bare)
    found = []
    for pattern in LOOKS_MEASURED:
        for m in re.finditer(pattern, bare):
            if not inside(*m.span()):
                found.append((doc.line_at(m.start()), m.group(0)))
    for table in tables_of(doc.lines):
        first, last = doc.span_of_lines(table[0][0], table[-1][0])
        if inside(first, last - 1):
            continue
        for number_, line in table[2:]:
            for cell in cells(line):
                m = CELL_NUMBER.fullmatch(cell)
                if m and (cell != m.group(1) or "." in cell or number(m.group(1)) >= 100):
                    found.append((number_, cell))
    return sorted(set(found))


def lint(src):
    problems = []
    bench = {name for name, scenario, _ in doc_commands.CLAIMS if scenario == "bench"}
    for name, _, names, _ in PROSE:
        problems += [f"'{name}': {s} is no benchmark command of doc_commands.py" for s in names if s not in bench]
        problems += [f"'{name}': no parser for the output of {s}" for s in names if s not in PARSERS]
    for name, _, _, source in TABLES:
        if source not in bench:
            problems.append(f"'{name}': {source} is no benchmark command of doc_commands.py")
    for document in DOCUMENTS:
        doc = Document(src, document)
        for line, text in unclaimed(doc, claimed_spans(doc, problems)):
            problems.append(f"{document}:{line}: '{text}' reads as a measured figure, and no claim of "
                            f"doc_figures.py checks it against the benchmark that prints it")
    return problems


class Tolerance:
    def __init__(self, text):
        self.text = text or "exactly"
        m = re.fullmatch(r"± ([\d.]+) ?(%?)\S*|× ([\d.]+)|exactly", self.text)
        if not m:
            raise ValueError(f"'{self.text}' is no tolerance: exactly, ± N %, ± N (unit) or × N")
        self.relative = float(m[1]) / 100 if m[1] and m[2] else None
        self.absolute = float(m[1]) if m[1] and not m[2] else None
        self.factor = float(m[3]) if m[3] else None

    def holds(self, quoted, measured):
        """Whether the document's text `quoted` is the benchmark's `measured`."""
        q, got = number(quoted), number(measured)
        half = 0.5 * 10 ** -decimals(quoted) + 1e-9
        if self.relative is not None:
            return abs(got - q) <= self.relative * abs(q) + half
        if self.absolute is not None:
            return abs(got - q) <= self.absolute + half
        if self.factor is not None and q != 0:
            return got > 0 and q / self.factor - half <= got <= q * self.factor + half
        return abs(got - q) <= half


def compare_tables(name, doc_table, out_table, problems):
    ours = [cells(line) for _, line in doc_table]
    theirs = [cells(line) for _, line in out_table]
    tolerances = [None] * len(ours[0])
    if ours[-1] and ours[-1][0] == "checked within":
        tolerances = [None] + [Tolerance(t) for t in ours[-1][1:]]
        ours = ours[:-1]
    where = f"the {name} table"
    keys, their_keys = [r[0] for r in ours[2:]], [r[0] for r in theirs[2:]]
    if keys != their_keys:
        problems.append(f"{where}: the rows are {keys}, the benchmark printed {their_keys}:\n"
                        + "\n".join(line for _, line in out_table))
        return 0
    compared = 0
    for row, their_row in zip(ours[2:], theirs[2:]):
        if len(row) != len(their_row):
            problems.append(f"{where}, row {row[0]}: {len(row)} cells, the benchmark printed {len(their_row)}")
            continue
        for column, (cell, their_cell) in enumerate(zip(row, their_row)):
            tolerance = tolerances[column] or Tolerance(None)
            numbers, their_numbers = re.findall(N, cell), re.findall(N, their_cell)
            compared += len(numbers)
            same_text = re.sub(N, "#", cell) == re.sub(N, "#", their_cell) and len(numbers) == len(their_numbers)
            if not same_text or not all(tolerance.holds(q, m) for q, m in zip(numbers, their_numbers)):
                problems.append(f"{where}, row '{row[0]}', column '{ours[0][column]}': the document says "
                                f"'{cell}', the benchmark printed '{their_cell}' (checked {tolerance.text})")
    return compared


def check(src, outputs):
    problems = lint(src)
    unmeasured = []
    texts, figures = {}, {}
    for source in sorted(sources()):
        path = os.path.join(outputs, source + ".out")
        if not os.path.exists(path):
            problems.append(f"no output of {source} in {outputs}")
            continue
        texts[source] = open(path, encoding="utf-8", errors="replace").read()
        try:
            figures[source] = PARSERS[source](texts[source]) if source in PARSERS else {}
        except Unmeasured as e:
            unmeasured.append(f"{source}: {e}")
        except ValueError as e:
            problems.append(f"{source}: {e}")
    checked = 0
    for name, document, names, pattern in PROSE:
        if not all(s in figures for s in names):
            continue
        m = prose_pattern(pattern).search(Document(src, document).text)
        if not m:
            continue
        measured = {}
        for s in names:
            measured.update(figures[s])
        tolerance = Tolerance(m.groupdict().get("tol"))
        for figure, quoted in m.groupdict().items():
            if figure == "tol":
                continue
            checked += 1
            if figure not in measured:
                problems.append(f"'{name}': the benchmark's output gives no figure {figure}")
            elif not tolerance.holds(quoted, measured[figure]):
                problems.append(f"{document}: '{name}': {figure} is {quoted} in the document, the benchmark "
                                f"printed {measured[figure]} (checked {tolerance.text})")
    for name, document, header, source in TABLES:
        if source not in texts or any(u.startswith(source + ":") for u in unmeasured):
            continue
        doc_table = Document(src, document).table(header)
        out_lines = list(enumerate(texts[source].split("\n"), 1))
        out_table = next((t for t in tables_of(out_lines) if cells(t[0][1]) == cells(header)), None)
        if out_table is None:
            problems.append(f"the output of {source} has no table with the header {header}")
        elif doc_table is not None:
            checked += compare_tables(name, doc_table, out_table, problems)
    for p in problems:
        print("FAIL:", p, file=sys.stderr)
    for u in unmeasured:
        print("NOT MEASURED:", u, file=sys.stderr)
    print(f"{checked} figures checked, {len(problems)} problems, {len(unmeasured)} benchmarks could not measure")
    if problems:
        return 1
    return 77 if unmeasured else 0


def main():
    src, verb = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else ""
    if verb == "lint":
        problems = lint(src)
        for p in problems:
            print("FAIL:", p, file=sys.stderr)
        print(f"{len(PROSE)} sentences and {len(TABLES)} tables of figures claimed, {len(problems)} problems")
        return 1 if problems else 0
    if verb == "check" and len(sys.argv) == 4:
        return check(src, sys.argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
