"""Lists a large mailbox in the real viewer: scan and list time, the longest UI stall, peak memory.

Usage (under Xvfb): xvfb-run -a -s "-screen 0 1280x800x24" python3 bench/viewer_list_large.py build/tallow-viewer-testhook MAILBOX
A corpus of 1,000,000 messages: gen_mbox.py OUT --count 1000000 --profile text (the shared bench harness).
"""
import os, sys, time, json
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from viewer_harness import Viewer

binary, mbox = sys.argv[1], sys.argv[2]

def hwm(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("VmHWM", "VmRSS")):
                yield line.split()[0], int(line.split()[1])

with Viewer(binary, args=[mbox]) as v:
    t0 = time.monotonic()
    while v.ok("busy") == "1":
        time.sleep(0.5)
    scan_s = time.monotonic() - t0
    print("scan %.1f s, memory after scan %s" % (scan_s, dict(hwm(v.proc.pid))), flush=True)
    node = [n["text"] for n in v.json("tree-nodes") if n["depth"] == 1][0]
    v.ok("ui-stall-reset")
    t0 = time.monotonic()
    v.ok("tree-click " + node)
    worst_poll = 0.0
    while True:
        p0 = time.monotonic()
        busy = v.ok("busy")
        worst_poll = max(worst_poll, time.monotonic() - p0)
        if busy == "0" and time.monotonic() - t0 > 1:
            break
        time.sleep(0.2)
    list_s = time.monotonic() - t0
    stall = v.ok("ui-stall-max")
    rows = v.json("list-rows 1")["count"]
    mem = dict(hwm(v.proc.pid))
    print("list %.1f s, rows %d, worst UI gap %s ms, worst hook round trip %.0f ms, memory %s"
          % (list_s, rows, stall, worst_poll * 1000, mem), flush=True)
    print("status:", v.ok("status"))
    v.ok("screenshot %s main" % os.path.join(os.environ.get("TMPDIR", "/tmp"), "viewer-list-large.png"))
    print("gaps over 50 ms [at ms, gap ms]:", v.ok("ui-stalls"))
    # A second click on the listed mailbox shows its kept rows.
    v.ok("ui-stall-reset")
    t0 = time.monotonic()
    v.ok("tree-click " + node)
    while v.ok("busy") != "0":
        time.sleep(0.005)
    again_s = time.monotonic() - t0
    print("second click %.0f ms, rows %d, worst UI gap %s ms, status: %s"
          % (again_s * 1000, v.json("list-rows 1")["count"], v.ok("ui-stall-max"), v.ok("status")), flush=True)
    v.kill()
