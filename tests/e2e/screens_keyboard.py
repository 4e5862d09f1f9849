"""Screenshots of the viewer driven by the keyboard alone: the list moved
with the arrow keys previews the message the keys stop on, and the list's
context menu opened without the mouse."""
import os
import time


def take(v, outdir):
    written = []
    v.ok("tree-click sample.mbox(3)")
    v.ok("wait-idle 30000")
    v.ok("list-key Home")
    v.ok("list-key Down")
    time.sleep(0.6)
    v.ok("wait-idle 30000")
    path = os.path.join(outdir, "keyboard-preview.png")
    v.ok("screenshot %s main" % path)
    written.append(path)
    v.ok("popup list")
    time.sleep(0.5)
    path = os.path.join(outdir, "keyboard-list-menu.png")
    v.ok("screenshot %s screen" % path)
    written.append(path)
    v.ok("menu-trigger Copy")
    return written
