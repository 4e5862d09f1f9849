"""End to end: the real viewer starts in a window, shows its parts, and ends
through the close sequence with scripted answers, leaving a complete log."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer, log_lines, write_mbox  # noqa: E402

CAPTION = "Tallow MBOX File Viewer v18.0"


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    with Viewer(binary) as v:
        print("start-up: %.3f s to the hook, %d ms in the viewer to the window shown"
              % (v.startup_seconds, v.viewer_startup_ms))
        assert v.ok("status") == "Select Mbox file to continue the conversion process."
        assert v.ok("busy") == "0"
        shot = os.path.join(outdir, "e2e-main.png")
        v.ok("screenshot %s main" % shot)
        assert os.path.getsize(shot) > 10000

        # A second copy is refused while this one runs (same user, same lock).
        second = Viewer(binary, workdir=v.home)
        second.env["TALLOW_TEST_HOOK"] = os.path.join(v.home, "second.sock")
        refused = subprocess.run([binary], env=second.env, timeout=60, capture_output=True)
        assert refused.returncode == 1, refused.returncode
        assert b"prompt message: Another instance of application is already running" in refused.stderr
        assert v.ok("ping") == "pong"  # the first copy is unharmed

        # Help and Upgrade open the vendor's pages; About is a modal box.
        v.ok("command 319")
        v.ok("command 332")
        v.ok("command 320")
        v.ok("ping")
        assert v.ok("modal").startswith("AboutDlg " + CAPTION)
        v.ok("screenshot %s main" % os.path.join(outdir, "e2e-about-over-main.png"))
        v.ok("modal-close")
        assert v.ok("modal") == ""
        urls = [p["text"] for p in v.json("prompts") if p["kind"] == "url"]
        assert len(urls) == 2 and urls[0] != urls[1], urls

        # Answered No: the window stays.
        v.ok("answer no")
        v.ok("close")
        v.ok("ping")
        prompts = v.json("prompts")
        assert prompts[-1]["text"] == "Do you want to close the application?", prompts
        assert v.proc.poll() is None

        log_path = v.ok("log-path")
        status = v.close_with_answers("yes")
        assert status == 255, status
        lines = log_lines(log_path)
        assert lines[0] == "*" * 149, lines[:1]
        assert lines[-1] == "Application has been closed.", lines[-3:]
        assert not os.path.exists(os.path.join(v.env["TMPDIR"], "TallowMboxViewer"))

    # Mailbox paths on the command line are scanned at once.
    with Viewer(binary) as v:
        mbox = write_mbox(os.path.join(v.home, "three messages.mbox"), 3)
        v.restart_scanning(mbox)
        output = v.json("output")
        assert output[1] == mbox + " File is selected for conversion....", output
        assert "Total number of emails found: (3)" in output, output
        v.ok("screenshot %s main" % os.path.join(outdir, "e2e-main-scanned.png"))
        assert v.close_with_answers("yes") == 255
    print("e2e shell: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "screenshots")
