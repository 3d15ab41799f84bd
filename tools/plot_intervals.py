#!/usr/bin/env python3
"""Draws the achieved tick interval against the slider position, under Wine
and on the host layer, for each pet count that tools/bench.sh measured, beside
the bare loop of the worker's calls run the tool's way and the ideal curve
trunc(10^(pos/333)) ms, and below them the tool's rate over the bare loop's
(fastest windows, and the range of the rounds); prints the figures as
Markdown tables, the CPU time per tick of the tool beside both bare loops'
among them.

    tools/plot_intervals.py BENCH_DIR OUT.png

BENCH_DIR holds host-N.txt (kff_bench) and wine-N.txt (bench_ticks.exe):
the BENCH lines of the one benchmark source on each backend."""
import glob
import math
import os
import re
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def bench_rows(path):
    rows = []
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("BENCH "):
            rows.append({k: float(v) for k, v in re.findall(r"(\w+)=([-\d.]+)", line)})
    return rows


def count_of(path):
    return int(re.search(r"-(\d+)\.", os.path.basename(path)).group(1))


def by_position(counts, ns, key):
    """(slider position, pet count, row) for every row that has key, by
    position and then by pet count."""
    for pos in sorted({r["pos"] for n in ns for r in counts[n] if "pos" in r}):
        for n in ns:
            r = next((r for r in counts[n] if r.get("pos") == pos and key in r), None)
            if r:
                yield pos, n, r


def band_of(paths):
    """The band the benchmark judged by, from its PASS or FAIL lines."""
    for path in paths:
        for line in open(path, encoding="utf-8", errors="replace"):
            m = re.search(r" ([\d.]+) to ([\d.]+): [-\d.]+$", line)
            if m and line.startswith(("PASS", "FAIL")):
                return float(m.group(1)), float(m.group(2))
    return 0.95, 1.05


def ratio(a, b):
    return f"{a / b:.2f}" if a >= 0 and b > 0 else ""


def main():
    bench, out = sys.argv[1], sys.argv[2]
    layers = {"Wine": {}, "host layer": {}}
    for p in glob.glob(os.path.join(bench, "wine-*.txt")):
        layers["Wine"][count_of(p)] = bench_rows(p)
    for p in glob.glob(os.path.join(bench, "host-*.txt")):
        layers["host layer"][count_of(p)] = bench_rows(p)

    band = band_of(glob.glob(os.path.join(bench, "*.txt")))
    fig, axes = plt.subplots(2, 2, figsize=(11, 7.5), sharex=True, sharey="row",
                             gridspec_kw={"height_ratios": [2, 1]})
    positions = list(range(0, 1001, 5))
    ideal = [math.trunc(10 ** (p / 333)) for p in positions]
    for column, (layer, counts) in enumerate(layers.items()):
        ax, below = axes[0][column], axes[1][column]
        ax.plot(positions, ideal, color="black", linewidth=1, label="ideal trunc(10^(pos/333))")
        for i, n in enumerate(sorted(counts)):
            ticks = sorted((r for r in counts[n] if "achieved_ms" in r), key=lambda r: r["pos"])
            if not ticks:
                continue
            color = f"C{i}"
            name = f"{n} pet{'s' if n != 1 else ''}"
            xs = [r["pos"] for r in ticks]
            ax.plot(xs, [r["achieved_ms"] for r in ticks], marker="o", color=color, label=f"{name}: tool")
            bare = [r for r in ticks if "bare_ms" in r]
            if bare:
                ax.plot([r["pos"] for r in bare], [r["bare_ms"] for r in bare], marker="x", linestyle="--",
                        color=color, label=f"{name}: bare loop, the tool's way")
                below.errorbar([r["pos"] + (i - 1) * 8 for r in bare], [r["vs_bare"] for r in bare],
                               yerr=[[r["vs_bare"] - r["vs_bare_min"] for r in bare],
                                     [r["vs_bare_max"] - r["vs_bare"] for r in bare]],
                               marker="o", capsize=3, color=color, label=f"{name}: ÷ the tool's way")
                main = [r for r in bare if "vs_main" in r]
                below.plot([r["pos"] + (i - 1) * 8 for r in main], [r["vs_main"] for r in main], marker="x",
                           linestyle="none", color=color, label=f"{name}: ÷ the main thread")
        ax.set_yscale("log")
        ax.set_title(f"KeloFastForward under {layer}" if layer == "Wine" else f"On the {layer}")
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=7)
        below.axhline(1, color="black", linewidth=1)
        # The band the benchmark judges by (VS_BARE_LOW, VS_BARE_HIGH).
        for edge in band:
            below.axhline(edge, color="grey", linewidth=1, linestyle=":")
        below.set_xlabel("slider position (UpdateSpeed)")
        below.grid(True, alpha=0.3)
        below.legend(fontsize=7)
    axes[0][0].set_ylabel("achieved interval between ticks (ms)")
    axes[1][0].set_ylabel("tool ÷ bare loop (ticks/s)\nfastest windows, range of the rounds")
    fig.tight_layout()
    fig.savefig(out, dpi=90)
    print(f"wrote {out}")

    for layer, counts in layers.items():
        ns = sorted(counts)
        rounds = {int(r["rounds"]) for n in ns for r in counts[n] if "rounds" in r}
        print(f"\n{layer}: ms per tick, the fastest of {'/'.join(map(str, sorted(rounds)))} windows of each: the "
              f"tool (and its ratio to 1000/(interval + handling)), the bare loop run the tool's way and on the "
              f"driver's main thread, and tool ÷ each in ticks per second (in brackets: the range of the rounds' "
              f"own tool ÷ the tool's way)\n")
        print("| slider | interval | pets | tool ms (ratio) | the tool's way ms | tool ÷ it | main thread ms "
              "| tool ÷ it |")
        print("|---|---|---|---|---|---|---|---|")
        for pos, n, r in by_position(counts, ns, "achieved_ms"):
            bare = vs = main_ms = vs_main = ""
            if "bare_ms" in r:
                bare = f"{r['bare_ms']:.2f}"
                vs = f"{r['vs_bare']:.3f} ({r['vs_bare_min']:.3f}–{r['vs_bare_max']:.3f})"
            if "main_ms" in r:
                main_ms, vs_main = f"{r['main_ms']:.2f}", f"{r['vs_main']:.3f}"
            print(f"| {int(pos)} | {int(r['interval_ms'])} ms | {n} | {r['achieved_ms']:.2f} ({r['ratio']:.2f}) "
                  f"| {bare} | {vs} | {main_ms} | {vs_main} |")
        print(f"\n{layer}: CPU time per tick, the median of the windows of each: the tool, the bare loop run the "
              f"tool's way and on the driver's main thread; tool ÷ each, and the tool's way ÷ the main thread "
              f"(what a thread beside a dialog costs the platform)\n")
        print("| slider | pets | tool µs | the tool's way µs | tool ÷ it | main thread µs | tool ÷ it "
              "| the tool's way ÷ main thread |")
        print("|---|---|---|---|---|---|---|---|")
        for pos, n, r in by_position(counts, ns, "cpu_us_per_tick"):
            tool, bare = r["cpu_us_per_tick"], r.get("bare_cpu_us_per_tick", -1)
            main_us = r.get("main_cpu_us_per_tick", -1)
            print(f"| {int(pos)} | {n} | {tool:.0f} | {bare:.0f} | {ratio(tool, bare)} | {main_us:.0f} "
                  f"| {ratio(tool, main_us)} | {ratio(bare, main_us)} |")
        print(f"\n{layer}: per pet count\n")
        print("| pets | handling ms per tick | Start to all fast-forwarded (launching) | (pets running) |")
        print("|---|---|---|---|")
        for n in ns:
            start = next((r for r in counts[n] if "start_launch_ms" in r), {})
            print(f"| {n} | {start.get('handling_ms', 0):.3f} | {start.get('start_launch_ms', 0):.0f} ms "
                  f"| {start.get('start_running_ms', 0):.0f} ms |")


if __name__ == "__main__":
    main()
