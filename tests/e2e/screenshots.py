"""Writes PNGs of the viewer's main states: python3 screenshots.py VIEWER OUTDIR.

Built in: the main window after start-up, the splash, the About box, and the
main window after a command-line scan. Other states come from modules named
screens_*.py in this folder, each with take(viewer, outdir) returning the
files it wrote; they get a running viewer with a three-message mailbox loaded.
"""
import glob
import importlib.util
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from viewer_harness import Viewer, write_mbox  # noqa: E402


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    written = []
    with Viewer(binary) as v:
        path = os.path.join(outdir, "startup-screen.png")  # the splash over the new window
        v.ok("screenshot %s screen" % path)
        written.append(path)
        time.sleep(2.5)  # let the start-up splash go
        for name, what in (("main-window", "main"), ("splash", "splash"), ("about-box", "about")):
            path = os.path.join(outdir, name + ".png")
            v.ok("screenshot %s %s" % (path, what))
            written.append(path)
        v.close_with_answers("yes")

    with Viewer(binary) as v:
        mbox = write_mbox(os.path.join(v.home, "sample.mbox"), 3)
        v.restart_scanning(mbox)
        time.sleep(2.5)
        path = os.path.join(outdir, "main-window-scanned.png")
        v.ok("screenshot %s main" % path)
        written.append(path)
        for module_path in sorted(glob.glob(os.path.join(HERE, "screens_*.py"))):
            found = importlib.util.spec_from_file_location(os.path.basename(module_path)[:-3], module_path)
            module = importlib.util.module_from_spec(found)
            found.loader.exec_module(module)
            written += module.take(v, outdir) or []
        v.close_with_answers("yes")
    for path in written:
        print(path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
