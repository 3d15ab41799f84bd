#!/usr/bin/env python3
"""Writes the coverage map of the product as Markdown: for each of its
files, the lines that no host check runs and the branches that none takes,
each with its source line. A map of where a check is missing; no figure in
it is a target.

    tools/coverage_report.py BUILD_DIR ROOT OUT.md

BUILD_DIR holds the counters (.gcda) of a run of the coverage build, read
with gcov's JSON report; ROOT is the source tree, whose product folders
(FOLDERS) are mapped. A branch that only an exception takes is left out:
the product throws none of its own."""
import json
import os
import subprocess
import sys

FOLDERS = ("app", "dialog", "pet", "settings")


def read_counters(build, root):
    """{file: (lines {n: count}, branches {n: [count, ...]})} over every
    counter file, summed where two objects compiled the same line."""
    gcda = sorted(
        os.path.join(d, f) for d, _, names in os.walk(build) for f in names if f.endswith(".gcda")
    )
    if not gcda:
        sys.exit(f"coverage_report: no .gcda under {build}: run the tests of the coverage build first")
    run = subprocess.run(
        ["gcov", "--json-format", "--stdout", "--branch-probabilities"] + gcda,
        capture_output=True, text=True, cwd=build,
    )
    if run.returncode != 0:
        sys.exit(f"coverage_report: gcov failed:\n{run.stderr}")
    out = run.stdout
    files = {}
    for report in out.splitlines():
        if not report.strip():
            continue
        report = json.loads(report)
        for f in report["files"]:
            path = os.path.relpath(os.path.join(report["current_working_directory"], f["file"]), root)
            if path.split(os.sep)[0] not in FOLDERS:
                continue
            lines, branches = files.setdefault(path, ({}, {}))
            for line in f["lines"]:
                n = line["line_number"]
                lines[n] = lines.get(n, 0) + line["count"]
                counts = [b["count"] for b in line["branches"] if not b["throw"]]
                if counts:
                    old = branches.get(n, [0] * len(counts))
                    branches[n] = [a + b for a, b in zip(old, counts)] if len(old) == len(counts) else counts
    return files


def ranges(numbers):
    """Consecutive numbers as [first, last] pairs."""
    out = []
    for n in sorted(numbers):
        if out and n == out[-1][1] + 1:
            out[-1][1] = n
        else:
            out.append([n, n])
    return out


def code(text):
    """A source line as inline Markdown code."""
    text = text.strip()
    return f"`` {text} ``" if "`" in text else f"`{text}`"


def main():
    build, root, out = (os.path.abspath(a) for a in sys.argv[1:4])
    files = read_counters(build, root)
    rows, sections = [], []
    for name in sorted(files):
        lines, branches = files[name]
        source = open(os.path.join(root, name), encoding="utf-8", errors="replace").read().split("\n")
        unrun = [n for n, count in lines.items() if count == 0]
        untaken = {n: c for n, c in branches.items() if lines.get(n, 0) > 0 and 0 in c}
        branch_total = sum(len(c) for c in branches.values())
        branch_taken = sum(1 for c in branches.values() for x in c if x > 0)
        rows.append(f"| `{name}` | {len(lines) - len(unrun)} of {len(lines)} | {branch_taken} of {branch_total} |")
        if not unrun and not untaken:
            continue
        sections.append(f"## `{name}`\n")
        if unrun:
            sections.append("Lines no check runs:\n")
            for first, last in ranges(unrun):
                where = f"{first}" if first == last else f"{first}–{last}"
                sections.append(f"- {where}: {code(source[first - 1])}")
            sections.append("")
        if untaken:
            sections.append("Branches no check takes, on lines that run:\n")
            for n in sorted(untaken):
                c = untaken[n]
                sections.append(f"- {n}: {c.count(0)} of {len(c)} not taken: {code(source[n - 1])}")
            sections.append("")
    with open(out, "w", encoding="utf-8") as f:
        f.write(
            "# Where no check reaches\n\n"
            "Written by `tools/coverage.sh` from the host suites run on the host layer: the\n"
            "product's lines that no check runs and its branches that none takes, so that a\n"
            "missing check shows where to write one. It is a map, not a target: nothing fails\n"
            "on a figure. The Wine checks run the real exe and are not counted, so a line that\n"
            "only a Wine-only row reaches is listed here. Branches that only an exception\n"
            "takes are left out. A range of lines shows its first line.\n\n"
            "| File | Lines run | Branches taken |\n|---|---|---|\n"
        )
        f.write("\n".join(rows) + "\n\n")
        f.write("\n".join(sections).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
