"""The window stays usable on small displays: on 1024x700 the message list
shows at least 8 rows and the preview browser is at least 200 pixels high; on
800x600 neither disappears. Each size gets an X server of its own."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from small_screens import shoot  # noqa: E402


def with_display(size, run):
    server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", size + "x24"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        display = server.stdout.readline().decode().strip()
        assert display, "Xvfb did not start"
        return run({"DISPLAY": ":" + display})
    finally:
        server.kill()
        server.wait()


def main(binary, outdir):
    # (size, least list rows, least browser height)
    for size, rows, browser in (("1024x700", 8, 200), ("800x600", 6, 100)):
        shot, layout = with_display(size, lambda env: shoot(binary, outdir, size, env))
        print(size, layout)
        assert layout["listVisible"] and layout["browserVisible"], (size, layout)
        assert layout["listRows"] >= rows, (size, layout)
        assert layout["browser"][1] >= browser, (size, layout)
    print("e2e small screens: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
