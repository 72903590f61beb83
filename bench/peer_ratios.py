#!/usr/bin/env python3
"""Runs the benchmarks that time our paths beside a peer or a floor and prints
each ratio with the goal it is held to.

    bench/peer_ratios.py [--build build/bench] [--cpu 3] [--repetitions 7]
                         [--rows avx2] [--only NAME]

Each benchmark program runs once, on one processor (so that every path runs
on one worker), with its repetitions interleaved at random: ours and the
peer share the run, and a machine whose speed drifts slows both alike. The
medians of the repetitions are compared with the goal; the ratio of the
fastest repetitions of each is shown beside it, for a host whose speed jumps
from one run to the next (then the medians mean little). --rows makes the
row loops run that form (TINTORA_BENCH_ROWS), as an AVX2-only processor
would; the compositing rows then take the matching row_form. Run `make
bench` first.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

# program, then (path, ours, peer or floor, goal: ours / peer at most this).
# The names are Google Benchmark's run names, without "/real_time".
COMPOSITING = [
    (f"compositing {mode} {side}{' painting' if painting else ''}",
     f"BM_BlendImages/normal_behind_inside_replace:{m}/side:{side}/painting:{painting}/row_form:{{row_form}}",
     f"BM_Pixman/normal_behind_inside_replace:{m}/side:{side}/painting:{painting}", 1.0)
    for m, mode in enumerate(["normal", "behind", "inside"])
    for side in (256, 2048)
    for painting in (0, 1)
]
VIEW = [
    (f"view zoom {zoom / 1000:g}{' turned' if turned else ''}", f"BM_UpdaterDraw/{zoom}/{turned}/0",
     f"BM_PeerDraw/{zoom}/{turned}", 1.0)
    for zoom in (1000, 500, 2000)
    for turned in (0, 1)
] + [("view zoom 0.3", "BM_UpdaterDraw/300/0/0", "BM_PeerDraw/300/0", 1.0),
     ("pen to pixel", "BM_PenSampleToWindowPixels/0", "BM_PeerDab", 1.0)]
RELIEF = [
    (f"relief, {'strokes' if strokes else 'noise'}", f"BM_RenderRegion/layers:1/relief:1/all:0/strokes:{strokes}",
     f"BM_PlainPass/layers:1/all:0/strokes:{strokes}", 3.0)
    for strokes in (1, 0)
]
PROGRAMS = [
    ("blend_vs_pixman_bench", COMPOSITING),
    ("canvas_view_bench", VIEW),
    ("render_region_bench", RELIEF),
    ("transform_renderer_bench", [("whole-cell move", "BM_Transform/whole_shift", "BM_MemcpyOfTheCells", 2.0)]),
    ("paint_layer_record_bench", [("record write", "BM_WriteLayerRecord", "BM_SplitPlanes", 2.0),
                                  ("record read", "BM_ReadLayerRecord", "BM_MergePlanes", 2.0)]),
    ("rich_text_widget_bench", [(f"layout {n}", f"BM_LayoutTenKilobytes/{n}", f"BM_PangoLayoutTenKilobytes/{n}", 1.0)
                                for n in range(3)]),
    ("text_layer_bench", [(f"text layer 10 KB {kind}{', fresh' if f else ''}", f"BM_TextLayerTenKilobytes/turned:{t}/fresh:{f}",
                           f"BM_PangoTenKilobytes/turned:{t}/fresh:{f}", 1.0)
                          for t, kind in ((0, "upright"), (1, "turned")) for f in (0, 1)]),
    ("shiny_widget_bench", [(f"shiny widget, environment {e}", f"BM_ShinyFullRender/environment:{e}",
                             f"BM_ShinyFloor/environment:{e}", 2.0) for e in range(2)]),
    ("resource_collection_bench", [(f"collection scan, {kind}", f"BM_CollectionScan/cold:{cold}",
                                    f"BM_PlainWalk/cold:{cold}", 2.0) for cold, kind in ((1, "cold"), (0, "warm"))]),
    ("stencil_shadow_bench", [("stencil resting shadow", "BM_RestingShadow", "BM_MagickBlur/sigma_x10:15/quarter:0", 1.0),
                              ("stencil lifted shadow", "BM_LiftedShadow", "BM_MagickBlur/sigma_x10:10/quarter:1", 1.0),
                              ("stencil cascade blur, radius 4", "BM_CascadeBlur/radius_x10:40",
                               "BM_MagickBlur/sigma_x10:40/quarter:0", 1.0)]),
    ("fill_bench", [(f"linear gradient fill{', slanted' if slanted else ''}",
                     f"BM_GradientFill/type:0/workers:1/slanted:{slanted}",
                     f"BM_PixmanLinearGradient/slanted:{slanted}", 1.0) for slanted in (0, 1)]),
    # A data block's text lines (two bytes a byte, read line by line from
    # the script file) beside zlib inflating the same bytes: a floor.
    ("script_stroke_bench", [("script data block decode", "BM_DecodeDataBlock", "BM_ZlibInflate", 8.0)]),
    ("perspective_overlay_bench", [(f"perspective mask per move, {kind}", f"BM_PerspectiveMaskPerMove/{n}",
                                    f"BM_CairoPerspectiveMask/{n}", 1.0)
                                   for n, kind in ((0, "one-point room"), (1, "two-point box"))]),
    # A brush bitmap cell (its layout, decode, fit and scaled copy) beside
    # ImageMagick decoding and box-reducing the same file.
    ("resource_pane_bench", [("brush bitmap cell", "BM_PaneCell", "BM_MagickThumbnail", 1.0)]),
    # A 500 MB package of 200 files beside tar archiving and extracting them.
    ("resource_package_bench", [("package write", "BM_PackageWrite/iterations:3", "BM_TarCreate/iterations:3", 2.0),
                                ("package install", "BM_PackageInstall/iterations:3",
                                 "BM_TarExtract/iterations:3", 2.0)]),
]

UNITS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
ROW_FORMS = {"plain": 0, "avx2": 1, "avx512": 2}


def shown(micros):
    return f"{micros / 1000:.2f} ms" if micros >= 1000 else f"{micros:.1f} us"


def timings(binary, names, args, env):
    """The median and the fastest real time in microseconds of each named
    benchmark's repetitions."""
    pattern = "^(" + "|".join(names) + ")(/real_time)?$"
    command = ["taskset", "-c", str(args.cpu), binary, f"--benchmark_filter={pattern}",
               f"--benchmark_repetitions={args.repetitions}", "--benchmark_enable_random_interleaving=true",
               "--benchmark_format=json"]
    done = subprocess.run(command, env=env, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.stderr.write(f"{os.path.basename(binary)} failed ({done.returncode}):\n{done.stderr}\n")
        return {}
    runs = {}
    for run in json.loads(done.stdout).get("benchmarks", []):
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = run["run_name"].removesuffix("/real_time")
        runs.setdefault(name, []).append(run["real_time"] * UNITS[run["time_unit"]])
    return {name: (statistics.median(times), min(times)) for name, times in runs.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--cpu", type=int, default=0, help="the processor every benchmark runs on")
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--rows", choices=sorted(ROW_FORMS), help="the row form to time (default: the best)")
    parser.add_argument("--only", help="run only the programs whose name holds this")
    args = parser.parse_args()

    env = dict(os.environ)
    # Without --rows, the best form the processor has: the highest one whose
    # benchmarks ran (the others skip with an error), as the program chooses.
    row_forms = sorted(ROW_FORMS.values(), reverse=True)
    if args.rows is not None:
        env["TINTORA_BENCH_ROWS"] = args.rows
        row_forms = [ROW_FORMS[args.rows]]
    print(f"{'path':<34} {'ours':>11} {'peer/floor':>11} {'ratio':>7}  {'goal':<7} {'fastest':>7}")
    missed = 0
    absent = 0
    for program, pairs in PROGRAMS:
        if args.only is not None and args.only not in program:
            continue
        binary = os.path.join(args.build, "bench", program)
        if not os.access(binary, os.X_OK):
            sys.stderr.write(f"{binary} is not built: run make bench\n")
            return 2
        candidates = [(path, [ours.format(row_form=form) for form in row_forms], peer, goal)
                      for path, ours, peer, goal in pairs]
        names = {peer for _, _, peer, _ in candidates} | {name for _, ours, _, _ in candidates for name in ours}
        times = timings(binary, sorted(names), args, env)
        for path, ours, peer, goal in candidates:
            ours = next((name for name in ours if name in times), ours[0])
            if ours not in times or peer not in times:
                print(f"{path:<34} {'(not run)':>11}")
                absent += 1
                continue
            (ours_median, ours_fastest), (peer_median, peer_fastest) = times[ours], times[peer]
            ratio = ours_median / peer_median
            mark = "" if ratio <= goal else "behind"
            missed += 0 if ratio <= goal else 1
            goal_text = f"<= {goal:g}"
            print(f"{path:<34} {shown(ours_median):>11} {shown(peer_median):>11} {ratio:>7.2f}  {goal_text:<7} "
                  f"{ours_fastest / peer_fastest:>7.2f}  {mark}".rstrip(), flush=True)
    if absent:
        print(f"{absent} not run")
    print(f"{missed} behind their goal" if missed else "every ratio that ran within its goal")
    return 1 if missed or absent else 0


if __name__ == "__main__":
    sys.exit(main())
