"""Times a PDF export of 20 messages in the real viewer (under Xvfb), as a
file per message and as one file:
python3 bench/pdf_export_timing.py build/tallow-viewer-testhook MAILBOX COUNT (its message count, at least 20)"""
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from viewer_harness import Viewer  # noqa: E402


def main(binary, mailbox, count):
    name = os.path.basename(mailbox)
    with tempfile.TemporaryDirectory(prefix="tallow-pdf-") as out, Viewer(binary, args=[mailbox]) as v:
        v.ok("wait-idle 120000")
        v.ok("tree-click %s(%d)" % (name, count))
        v.ok("wait-idle 120000")
        rows = json.loads(v.ok("select-rows " + " ".join(str(i) for i in range(20))))
        assert len(rows) == 20, rows
        v.ok("popup list")
        time.sleep(0.5)
        v.ok("folder " + out)
        started = time.monotonic()
        v.ok("menu-trigger Export/As PDF File per Message...")
        v.ok("wait-text messages exported as PDF")
        v.ok("wait-idle 120000")
        seconds = time.monotonic() - started
        pdfs = [f for f in os.listdir(out) if f.endswith(".pdf")]

        one = os.path.join(out, "one", "all.pdf")
        os.makedirs(os.path.dirname(one))
        v.ok("popup list")
        time.sleep(0.5)
        v.ok("files " + one)
        started = time.monotonic()
        v.ok("menu-trigger Export/As One PDF File...")
        v.ok("wait-text messages exported as one PDF")
        v.ok("wait-idle 120000")
        one_seconds = time.monotonic() - started
        print(json.dumps({"messages": 20, "pdf_files": len(pdfs), "seconds": round(seconds, 2),
                          "one_file_bytes": os.path.getsize(one), "one_file_seconds": round(one_seconds, 2)}))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
