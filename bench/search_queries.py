#!/usr/bin/env python3
"""search_queries.py MBOX --tallow PATH --index DIR [--runs N]

Times queries of `tallow-mbox search` on a built index, one process per run
as a user would start it: one word, a phrase, and from: with a date range.
The first run of the first query brings the index up to date (or builds
it) and is reported on its own. Prints p50 and p95 wall times per query and
the number of hits.
"""

import argparse
import statistics
import subprocess
import time

QUERIES = ["deadline", "\"next week\"", "from:miller after:2009-06-01 before:2012-01-01"]


def run(tallow, index, query, mbox):
    t = time.perf_counter()
    p = subprocess.run([tallow, "search", "--index", index, query, mbox],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t, p.stdout.count(b"\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("mbox")
    ap.add_argument("--tallow", required=True)
    ap.add_argument("--index", required=True)
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--query", action="append", help="replaces the default queries")
    a = ap.parse_args()
    first, _ = run(a.tallow, a.index, QUERIES[0], a.mbox)
    print("first run (index brought up to date): %.2f s" % first)
    for q in a.query or QUERIES:
        times, hits = [], 0
        for _ in range(a.runs):
            t, hits = run(a.tallow, a.index, q, a.mbox)
            times.append(t)
        times.sort()
        p95 = times[min(len(times) - 1, int(round(0.95 * len(times))) - 1)]
        print("%-50s hits %7d  p50 %6.1f ms  p95 %6.1f ms"
              % (q, hits, 1000 * statistics.median(times), 1000 * p95))


if __name__ == "__main__":
    main()
