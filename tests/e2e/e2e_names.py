"""End to end: a command-line name that is not valid UTF-8 is refused with an
output line and a message box; the file whose name merely looks alike is
never opened in its place."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer, write_mbox  # noqa: E402

REFUSAL = "is not valid UTF-8; the file was not opened."


def main(binary, outdir):
    with Viewer(binary) as v:
        home = os.fsencode(v.home)
        # "\xff.mbox" reads as U+FFFD ".mbox": the name of this other file.
        write_mbox(os.fsdecode(home + b"/\xef\xbf\xbd.mbox"), 2)
        good = write_mbox(os.path.join(v.home, "good.mbox"), 3)
        not_utf8 = os.fsdecode(home + b"/\xff.mbox")  # reaches argv as the raw bytes
        v.restart_scanning(not_utf8, good)
        output = v.json("output")
        assert "Total number of emails found: (3)" in output, output
        assert "Total number of emails found: (2)" not in output, output
        assert any(REFUSAL in line for line in output), output
        assert any(REFUSAL in p["text"] for p in v.json("prompts")), v.json("prompts")
        assert v.close_with_answers("yes") == 255
    print("e2e names: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "screenshots")
