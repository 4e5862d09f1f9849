"""End to end: get things out of the viewer. Save an attachment from the
strip's context menu, open one with a double click (into the private folder),
export selected messages as .eml and as PDF from the list's context menu,
save every attachment of a mailbox from the tree's menu; screenshots of the
menus."""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer  # noqa: E402

MAILBOX = (
    "From alice@example.com Mon Jan  1 10:00:00 2024\n"
    "From: Alice <alice@example.com>\nTo: Bob <bob@example.com>\nSubject: Plain hello\n"
    "Date: Mon, 1 Jan 2024 10:00:00 +0000\n\nJust plain text, line one.\n\n"
    "From dan@example.com Wed Jan  3 12:00:00 2024\n"
    "From: Dan <dan@example.com>\nTo: Bob <bob@example.com>\nSubject: Quarterly figures\n"
    "Date: Wed, 3 Jan 2024 12:00:00 +0000\nMIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"mix\"\n\n"
    "--mix\nContent-Type: text/html; charset=utf-8\n\n"
    "<html><body><p>The figures are attached, see the summary.</p></body></html>\n"
    "--mix\nContent-Type: application/pdf; name=\"report.pdf\"\n"
    "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n"
    "--mix\nContent-Type: application/x-sh\nContent-Disposition: attachment; filename=\"../../.bashrc\"\n\n"
    "echo hostile\n--mix--\n")


def wait_file(path, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.1)
    return False


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="tallow-keep-") as data:
        box = os.path.join(data, "keep.mbox")
        with open(box, "w", encoding="utf-8", newline="\n") as f:
            f.write(MAILBOX)
        out = os.path.join(data, "out")
        os.makedirs(out)
        with Viewer(binary, args=[box]) as v:
            v.ok("wait-idle 30000")
            v.ok("tree-click keep.mbox(2)")
            v.ok("wait-idle 30000")
            v.ok("click-row 1")
            v.ok("wait-idle 20000")
            header = v.json("header")
            assert header["attachments"] == ["report.pdf", "../../.bashrc"], header

            # The arrow keys preview the message they stop on.
            v.ok("list-key Up")
            time.sleep(0.6)
            v.ok("wait-idle 20000")
            assert v.json("header")["subject"] == "Plain hello"
            v.ok("list-key Down")
            time.sleep(0.6)
            v.ok("wait-idle 20000")
            assert v.json("header")["subject"] == "Quarterly figures"

            # The strip's menu: Save As writes exactly the chosen file.
            v.ok("popup attachment 0")
            time.sleep(0.5)
            items = json.loads(v.ok("menu-items"))
            assert items == ["Open", "Save As...", "Save All..."], items
            v.ok("screenshot %s screen" % os.path.join(outdir, "attachment-menu.png"))
            v.ok("files " + os.path.join(out, "saved.pdf"))
            v.ok("menu-trigger Save As...")
            v.ok("wait-idle 20000")
            assert wait_file(os.path.join(out, "saved.pdf")), os.listdir(out)
            with open(os.path.join(out, "saved.pdf"), "rb") as f:
                assert f.read() == b"%PDF-1.4\n"

            # A double click on a script asks first; "no" opens nothing.
            v.ok("answer no")
            v.ok("attachment-activate 1")
            time.sleep(0.2)
            v.ok("wait-idle 20000")
            assert json.loads(v.ok("desktop-opened")) == []
            prompts = json.loads(v.ok("prompts"))
            assert any("may be a program or a script" in p["text"] for p in prompts), prompts
            # The PDF opens from the private folder in the work folder, readable by us only.
            v.ok("attachment-activate 0")
            time.sleep(0.2)
            v.ok("wait-idle 20000")
            opened = json.loads(v.ok("desktop-opened"))
            assert len(opened) == 1 and opened[0].startswith(os.path.join(v.home, "tmp")), opened
            assert stat.S_IMODE(os.stat(opened[0]).st_mode) == 0o600
            assert stat.S_IMODE(os.stat(os.path.dirname(opened[0])).st_mode) == 0o700

            # The list's menu: export two messages as .eml files.
            rows = json.loads(v.ok("select-rows 0 1"))
            assert rows == [0, 1], rows
            v.ok("popup list")
            time.sleep(0.5)
            items = json.loads(v.ok("menu-items"))
            assert "Export/As .eml Files..." in items and "Export/As PDF File per Message..." in items, items
            v.ok("screenshot %s screen" % os.path.join(outdir, "message-list-menu.png"))
            v.ok("folder " + os.path.join(out, "eml"))
            os.makedirs(os.path.join(out, "eml"))
            v.ok("menu-trigger Export/As .eml Files...")
            v.ok("wait-text 2 messages exported into")
            v.ok("wait-idle 20000")
            with open(os.path.join(out, "eml", "0.eml"), "rb") as f:
                first = f.read()
            assert first.startswith(b"From: Alice") and first.endswith(b"line one.\n"), first

            # One message as PDF: its text holds the subject and a body line.
            v.ok("select-rows 1")
            v.ok("popup list")
            time.sleep(0.5)
            v.ok("files " + os.path.join(out, "figures.pdf"))
            v.ok("menu-trigger Export/As PDF File per Message...")
            v.ok("wait-text exported as PDF")
            v.ok("wait-idle 60000")
            pdf = os.path.join(out, "figures.pdf")
            assert wait_file(pdf), os.listdir(out)
            if shutil.which("pdftotext"):
                text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
                assert "Quarterly figures" in text and "figures are attached" in text, text

            # The tree's menu: every attachment of the mailbox, under safe names.
            v.ok("popup mailbox 1")
            time.sleep(0.5)
            v.ok("folder " + os.path.join(out, "all"))
            v.ok("menu-trigger Save All Attachments...")
            v.ok("wait-text attachments saved into")
            v.ok("wait-idle 20000")
            assert sorted(os.listdir(os.path.join(out, "all"))) == ["_._.._.bashrc", "report.pdf"], \
                os.listdir(os.path.join(out, "all"))
            v.close_with_answers("yes")
    print("e2e_keep: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
