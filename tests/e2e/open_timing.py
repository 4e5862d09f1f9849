"""Times Open in the real viewer against `tallow-mbox scan` on the same
mailbox: from OK in the Select File dialog to the completion box, and the
command's whole run. Not a test (slow); run it by hand under Xvfb:

    xvfb-run -a -s "-screen 0 1280x800x24" python3 tests/e2e/open_timing.py \
        build/tallow-viewer-testhook build/cli/tallow-mbox MAILBOX [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_open import COMPLETED, poll  # noqa: E402
from viewer_harness import Viewer  # noqa: E402


def viewer_scan_seconds(binary, mailbox):
    with Viewer(binary) as v:
        v.ok("files %s" % mailbox)
        v.ok("open")
        poll(v, "select-dialog", lambda s: s["visible"])
        v.ok("select-dialog-click add")
        poll(v, "select-dialog", lambda s: not s["running"] and len(s["rows"]) == 1)
        started = time.monotonic()
        v.ok("select-dialog-click ok")
        v.ok("wait-text %s" % COMPLETED)
        elapsed = time.monotonic() - started
        assert COMPLETED in [p["text"] for p in v.json("prompts")]
        count = v.json("tree-nodes")[1]["text"]
        return elapsed, count


def command_scan_seconds(tool, mailbox):
    started = time.monotonic()
    subprocess.run([tool, "scan", mailbox], check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - started


def main(viewer, tool, mailbox, runs=3):
    command_scan_seconds(tool, mailbox)  # warm the page cache
    tool_times, viewer_times, counts = [], [], set()
    for _ in range(runs):
        tool_times.append(command_scan_seconds(tool, mailbox))
        elapsed, count = viewer_scan_seconds(viewer, mailbox)
        viewer_times.append(elapsed)
        counts.add(count)
    assert len(counts) == 1, counts
    t, w = statistics.median(tool_times), statistics.median(viewer_times)
    print("tallow-mbox scan: %s s (median %.3f)" % (["%.3f" % x for x in tool_times], t))
    print("viewer OK -> completion box: %s s (median %.3f), node %s" %
          (["%.3f" % x for x in viewer_times], w, count))
    print("viewer / command = %.3f (medians), %.3f (best runs)" % (w / t, min(viewer_times) / min(tool_times)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 3)
