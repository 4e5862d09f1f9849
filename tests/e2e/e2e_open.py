"""End to end: Open in the real viewer. Two generated mailboxes are added in
the Select File dialog, OK starts the scan, and the tree, the completion box,
the output pane and the log file show the result."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import HookError, Viewer, log_lines  # noqa: E402

COMPLETED = ("Scanning process completed for selected file, "
             "click on folder to see recovered email items.")


def write_mailbox(path, messages):
    with open(path, "wb") as f:
        for i in range(messages):
            f.write(b"From sender@example.com Tue Feb  6 10:00:00 2024\n"
                    b"From: Sender <sender@example.com>\nTo: you@example.com\n"
                    b"Subject: message %d\n\nbody %d\n\n" % (i, i))
    return path


def poll(v, command, predicate, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            state = v.json(command)
        except HookError:
            state = None
        if state is not None and predicate(state):
            return state
        time.sleep(0.05)
    raise HookError("timed out waiting on %r" % command)


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="tallow-open-") as data, Viewer(binary) as v:
        first = write_mailbox(os.path.join(data, "first.mbox"), 3)
        second = write_mailbox(os.path.join(data, "Second.mbox"), 5)

        v.ok("files %s %s" % (first, second))
        v.ok("open")
        poll(v, "select-dialog", lambda s: s["visible"])
        v.ok("select-dialog-click add")
        dialog = poll(v, "select-dialog", lambda s: not s["running"] and len(s["rows"]) == 2)
        assert dialog["rows"] == [first, second], dialog
        assert dialog["status"] == "Total number of files: [2]", dialog
        v.ok("select-dialog-screenshot %s" % os.path.join(outdir, "e2e-select-file.png"))

        v.ok("select-dialog-click ok")
        v.ok("wait-text %s" % COMPLETED)
        v.ok("wait-idle")

        nodes = v.json("tree-nodes")
        expected = [
            {"text": first, "depth": 0, "data": 1, "state": 2, "expanded": True},
            {"text": "first.mbox(3)", "depth": 1, "data": 1, "state": 2, "expanded": False},
            {"text": second, "depth": 0, "data": 2, "state": 2, "expanded": True},
            {"text": "Second.mbox(5)", "depth": 1, "data": 2, "state": 2, "expanded": False},
        ]
        assert nodes == expected, nodes
        assert COMPLETED in [p["text"] for p in v.json("prompts")]
        shot = os.path.join(outdir, "e2e-open-scanned.png")
        v.ok("screenshot %s main" % shot)
        assert os.path.getsize(shot) > 10000

        lines = log_lines(v.ok("log-path"))
        start = lines.index(first + " File is selected for conversion....")
        assert lines[start:] == [
            first + " File is selected for conversion....",
            second + " File is selected for conversion....",
            "Processing File: " + first,
            "Total number of emails found: (3)",
            "Processing File: " + second,
            "Total number of emails found: (5)",
            COMPLETED,
        ], lines[start - 1:]
        assert lines[start - 1].startswith("Tallowmere MBOX to PST Conversion process starts.  ")

        # A label click on a count node lists that mailbox.
        v.ok("tree-click Second.mbox(5)")
        v.ok("wait-idle")
    print("e2e open: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "screenshots")
