"""Preview latency in the real viewer: a click on a message row until the
browser has loaded the message (loadFinished), against a load of the blank
page in the same browser, both timed inside the viewer in one run.

Usage (under Xvfb):
  xvfb-run -a -s "-screen 0 1280x800x24" python3 bench/preview_latency.py build/tallow-viewer-testhook MAILBOX [--clicks 100] [--blanks 100]
The corpus of docs/benchmarks.md: python3 gen_mbox.py OUT --size 200M --seed 7 (the shared bench harness).
The viewer needs the "bench-click" and "bench-blank" test-hook commands.
"""
import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from viewer_harness import Viewer  # noqa: E402


def percentile(values, p):
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100.0
    lo = int(k)
    hi = min(lo + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def describe(values):
    return {"median": statistics.median(values), "p95": percentile(values, 95), "max": max(values),
            "min": min(values)}


def wait_idle(v):
    while v.ok("busy") != "0":
        time.sleep(0.005)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("viewer")
    ap.add_argument("mailbox")
    ap.add_argument("--clicks", type=int, default=100)
    ap.add_argument("--blanks", type=int, default=100)
    ap.add_argument("--warmup", type=int, default=3, help="untimed clicks and blank loads first")
    args = ap.parse_args()

    with Viewer(args.viewer, args=[os.path.abspath(args.mailbox)]) as v:
        wait_idle(v)
        node = [n["text"] for n in v.json("tree-nodes") if n["depth"] == 1][0]
        v.ok("tree-click " + node)
        time.sleep(0.5)
        wait_idle(v)
        rows = v.json("list-rows 1")["count"]
        if rows < 2:
            raise SystemExit("the mailbox listed %d rows" % rows)
        # Rows spread evenly over the mailbox, first and last included.
        picks = [round(i * (rows - 1) / max(1, args.clicks - 1)) for i in range(args.clicks)]

        for i in range(args.warmup):
            v.ok("bench-click %d" % picks[(i * 7) % len(picks)])
            wait_idle(v)
            v.ok("bench-blank")

        clicks, blanks = [], []
        # Interleaved, so that both see the same state of the machine.
        for i in range(max(args.clicks, args.blanks)):
            if i < args.clicks:
                clicks.append(float(v.ok("bench-click %d" % picks[i])))
                wait_idle(v)
            if i < args.blanks:
                blanks.append(float(v.ok("bench-blank")))
        v.kill()

    c, b = describe(clicks), describe(blanks)
    print("mailbox %s, %d rows" % (args.mailbox, rows))
    print("%-22s %9s %9s %9s %9s" % ("ms", "median", "p95", "max", "min"))
    for name, d in (("click -> loadFinished", c), ("blank page load", b)):
        print("%-22s %9.1f %9.1f %9.1f %9.1f" % (name, d["median"], d["p95"], d["max"], d["min"]))
    print("ratio median %.2f, p95 %.2f" % (c["median"] / b["median"], c["p95"] / b["p95"]))


if __name__ == "__main__":
    main()
