"""The main window with a message shown, on a small display:
python3 small_screens.py VIEWER OUTDIR NAME (run under xvfb-run with the
display size wanted, e.g. 1024x700 or 800x600). Prints the screenshot's path
and the window's layout (see the hook's layout command)."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer, write_mbox  # noqa: E402


def shoot(binary, outdir, name, env=None):
    """Opens a mailbox, previews a message, saves a screenshot; returns the layout."""
    os.makedirs(outdir, exist_ok=True)
    v = Viewer(binary)
    if env:
        v.env.update(env)
    with v:
        mbox = write_mbox(os.path.join(v.home, "sample.mbox"), 12)
        v.restart_scanning(mbox)
        v.ok("tree-click sample.mbox(12)")
        v.ok("wait-idle 30000")
        v.ok("click-row 2")
        v.ok("wait-idle 30000")
        time.sleep(1)
        path = os.path.join(outdir, "main-window-%s.png" % name)
        v.ok("screenshot %s screen" % path)
        return path, json.loads(v.ok("layout"))


if __name__ == "__main__":
    shot, layout = shoot(sys.argv[1], sys.argv[2], sys.argv[3])
    print(shot)
    print(json.dumps(layout))
