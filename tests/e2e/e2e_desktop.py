"""End to end: the viewer remembers its recent files across a restart (one
click in the application menu opens one again; a file that is gone is
dropped from the list), and files dropped on the window are opened."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer, write_mbox  # noqa: E402

DONE = "Scanning process completed for selected file"


def options_need_no_display(binary):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    for args, code, stream, start in ((["--help"], 0, "stdout", "Usage: tallow-viewer"),
                                      (["a.mbox", "--version"], 0, "stdout", "tallow-viewer 18.0\n"),
                                      (["--bogus"], 2, "stderr", "tallow-viewer: unknown option '--bogus'\nUsage:")):
        run = subprocess.run([binary] + args, env=env, capture_output=True, text=True, timeout=30)
        assert run.returncode == code, (args, run.returncode, run.stderr)
        assert getattr(run, stream).startswith(start), (args, getattr(run, stream))


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    options_need_no_display(binary)
    with Viewer(binary) as first:
        a = write_mbox(os.path.join(first.home, "first.mbox"), 2)
        b = write_mbox(os.path.join(first.home, "second box.mbox"), 3)
        assert first.json("recent") == []
        first.ok("drop %s\t%s" % (a, b))
        first.ok("wait-text " + DONE)
        first.ok("wait-idle")
        output = first.json("output")
        assert a + " File is selected for conversion...." in output, output
        assert first.json("recent") == [a, b]
        assert first.close_with_answers("yes") == 255

        # The next run, in the same home, offers both in the application menu.
        second = Viewer(binary, workdir=first.home)
        try:
            second.start()
            assert second.json("recent") == [a, b]
            second.ok("app-menu show")
            shot = os.path.join(outdir, "e2e-application-menu.png")
            second.ok("screenshot %s screen" % shot)
            second.ok("app-menu hide")
            assert os.path.getsize(shot) > 10000

            assert second.ok("recent-open 2") == b
            second.ok("wait-text " + DONE)
            second.ok("wait-idle")
            output = second.json("output")
            assert output[1] == b + " File is selected for conversion....", output
            assert "Total number of emails found: (3)" in output, output

            os.remove(a)
            second.ok("recent-open 2")  # b moved to the top; a is second now
            assert second.json("output")[-1] == \
                "Recent file no longer exists and was removed from the list: " + a
            assert second.json("recent") == [b]
            assert second.close_with_answers("yes") == 255
        finally:
            second.kill()
    print("e2e desktop: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "screenshots")
