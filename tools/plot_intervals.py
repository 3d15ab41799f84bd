#!/usr/bin/env python3
"""Draws the achieved tick interval against the slider position, under Wine
and on the host layer, for each pet count that tools/bench.sh measured, beside
the bare loop of the worker's calls and the ideal curve trunc(10^(pos/333))
ms, and below them the tool's rate over the bare loop's (median and range of
the rounds); prints the figures as Markdown tables, the CPU time per tick of
the tool beside the bare loop's among them.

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


def main():
    bench, out = sys.argv[1], sys.argv[2]
    layers = {"Wine": {}, "host layer": {}}
    for p in glob.glob(os.path.join(bench, "wine-*.txt")):
        layers["Wine"][count_of(p)] = bench_rows(p)
    for p in glob.glob(os.path.join(bench, "host-*.txt")):
        layers["host layer"][count_of(p)] = bench_rows(p)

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
                        color=color, label=f"{name}: bare loop")
                below.errorbar([r["pos"] + (i - 1) * 8 for r in bare], [r["vs_bare"] for r in bare],
                               yerr=[[r["vs_bare"] - r["vs_bare_min"] for r in bare],
                                     [r["vs_bare_max"] - r["vs_bare"] for r in bare]],
                               marker="o", capsize=3, color=color, label=name)
        ax.set_yscale("log")
        ax.set_title(f"KeloFastForward under {layer}" if layer == "Wine" else f"On the {layer}")
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=7)
        below.axhline(1, color="black", linewidth=1)
        # The band the benchmark judges the medians by (VS_BARE_LOW, VS_BARE_HIGH).
        for edge in (0.85, 1.15):
            below.axhline(edge, color="grey", linewidth=1, linestyle=":")
        below.set_xlabel("slider position (UpdateSpeed)")
        below.grid(True, alpha=0.3)
        below.legend(fontsize=7)
    axes[0][0].set_ylabel("achieved interval between ticks (ms)")
    axes[1][0].set_ylabel("tool ÷ bare loop (ticks/s)\nmedian, range of the rounds")
    fig.tight_layout()
    fig.savefig(out, dpi=90)
    print(f"wrote {out}")

    for layer, counts in layers.items():
        ns = sorted(counts)
        rounds = {int(r["rounds"]) for n in ns for r in counts[n] if "rounds" in r}
        print(f"\n{layer}: achieved ms per tick, its ratio to 1000/(interval + handling), the bare loop's ms "
              f"per tick and tool ÷ bare loop in ticks per second (median and range of "
              f"{'/'.join(map(str, sorted(rounds)))} rounds)\n")
        print("| slider | interval | pets | achieved ms (ratio) | bare loop ms | tool ÷ bare loop |")
        print("|---|---|---|---|---|---|")
        for pos, n, r in by_position(counts, ns, "achieved_ms"):
            bare = vs = ""
            if "bare_ms" in r:
                bare = f"{r['bare_ms']:.2f}"
                vs = f"{r['vs_bare']:.3f} ({r['vs_bare_min']:.3f}–{r['vs_bare_max']:.3f})"
            print(f"| {int(pos)} | {int(r['interval_ms'])} ms | {n} | {r['achieved_ms']:.2f} ({r['ratio']:.2f}) "
                  f"| {bare} | {vs} |")
        print(f"\n{layer}: CPU time per tick of the tool's windows and of the bare loop's, over all rounds\n")
        print("| slider | pets | tool µs per tick | bare loop µs per tick | tool ÷ bare loop |")
        print("|---|---|---|---|---|")
        for pos, n, r in by_position(counts, ns, "cpu_us_per_tick"):
            tool, bare = r["cpu_us_per_tick"], r.get("bare_cpu_us_per_tick", -1)
            vs = f"{tool / bare:.2f}" if tool >= 0 and bare > 0 else ""
            print(f"| {int(pos)} | {n} | {tool:.0f} | {bare:.0f} | {vs} |")
        print(f"\n{layer}: per pet count\n")
        print("| pets | handling ms per tick | Start to all fast-forwarded (launching) | (pets running) |")
        print("|---|---|---|---|")
        for n in ns:
            start = next((r for r in counts[n] if "start_launch_ms" in r), {})
            print(f"| {n} | {start.get('handling_ms', 0):.3f} | {start.get('start_launch_ms', 0):.0f} ms "
                  f"| {start.get('start_running_ms', 0):.0f} ms |")


if __name__ == "__main__":
    main()
