#!/usr/bin/env python3
"""search_queries.py MBOX --tallow PATH --index DIR [--runs N]

Times queries of `tallow-mbox search` on a built index, one process per run
as a user would start it: one word, a phrase, and from: with a date range.
The first run of the first query brings the index up to date (or builds
it) and is reported on its own. Prints p50 and p95 wall times per query and
the number of hits, and the same for the processor time (user + system) of
the command, which a busy machine does not inflate.
"""

import argparse
import resource
import statistics
import subprocess
import time

QUERIES = ["orion", "\"next week\"", "from:miller after:2009-06-01 before:2012-01-01"]


def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(tallow, index, query, mbox):
    c, t = cpu(), time.perf_counter()
    p = subprocess.run([tallow, "search", "--index", index, query, mbox],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t, cpu() - c, p.stdout.count(b"\n")


def p95(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(0.95 * len(values))) - 1)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("mbox")
    ap.add_argument("--tallow", required=True)
    ap.add_argument("--index", required=True)
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--query", action="append", help="a query to time instead of the default ones")
    a = ap.parse_args()
    first, _, _ = run(a.tallow, a.index, QUERIES[0], a.mbox)
    print("first run (index brought up to date): %.2f s" % first)
    print("%-50s %7s  %-19s  %s" % ("query", "hits", "wall p50 / p95 ms", "cpu p50 / p95 ms"))
    for q in a.query or QUERIES:
        walls, cpus, hits = [], [], 0
        for _ in range(a.runs):
            t, c, hits = run(a.tallow, a.index, q, a.mbox)
            walls.append(t)
            cpus.append(c)
        print("%-50s %7d  %7.1f / %7.1f  %7.1f / %7.1f"
              % (q, hits, 1000 * statistics.median(walls), 1000 * p95(walls),
                 1000 * statistics.median(cpus), 1000 * p95(cpus)))


if __name__ == "__main__":
    main()
