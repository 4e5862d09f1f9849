"""Screenshot of the application menu with the recent files listed."""
import os


def take(v, outdir):
    path = os.path.join(outdir, "application-menu.png")
    v.ok("app-menu show")
    v.ok("screenshot %s screen" % path)
    v.ok("app-menu hide")
    return [path]
