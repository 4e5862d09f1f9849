"""End to end: the selected messages as one PDF file. Three messages come out
in list order, each on a new page under its own header block; Stop leaves
neither the file nor its printed pages behind."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer  # noqa: E402

SUBJECTS = ["Alpha agenda", "Bravo minutes", "Charlie figures"]
FILLERS = 40


def mailbox():
    text = ""
    for i, subject in enumerate(SUBJECTS):
        text += ("From a@example.com Mon Jan  %d 10:00:00 2024\n"
                 "From: Alice <a@example.com>\nTo: Bob <b@example.com>\nSubject: %s\n"
                 "Date: Mon, %d Jan 2024 10:00:00 +0000\n" % (i + 1, subject, i + 1))
        if i == 1:
            text += ("MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"mix\"\n\n"
                     "--mix\nContent-Type: text/plain\n\nThe minutes are attached.\n"
                     "--mix\nContent-Type: application/pdf; name=\"minutes.pdf\"\n"
                     "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--mix--\n\n")
        else:
            text += "\nBody line of %s.\n\n" % subject
    for i in range(FILLERS):
        text += ("From f@example.com Tue Jan  9 10:00:%02d 2024\nFrom: Filler <f@example.com>\n"
                 "Subject: Filler %d\nDate: Tue, 9 Jan 2024 10:00:%02d +0000\n\nFiller body %d.\n\n"
                 % (i, i, i, i))
    return text


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    total = len(SUBJECTS) + FILLERS
    with tempfile.TemporaryDirectory(prefix="tallow-pdf-") as data:
        box = os.path.join(data, "pdf.mbox")
        with open(box, "w", encoding="utf-8", newline="\n") as f:
            f.write(mailbox())
        out = os.path.join(data, "out")
        os.makedirs(out)
        with Viewer(binary, args=[box]) as v:
            v.ok("wait-idle 30000")
            v.ok("tree-click pdf.mbox(%d)" % total)
            v.ok("wait-idle 30000")

            # The three, picked out of list order: the file follows the list.
            assert json.loads(v.ok("select-rows 2 0 1")) == [0, 1, 2]
            v.ok("wait-idle 20000")
            v.ok("popup list")
            time.sleep(0.5)
            items = json.loads(v.ok("menu-items"))
            assert "Export/As One PDF File..." in items and "Export/As PDF File per Message..." in items, items
            v.ok("menu-open Export")
            time.sleep(0.5)
            v.ok("screenshot %s screen" % os.path.join(outdir, "export-submenu.png"))
            pdf = os.path.join(out, "three.pdf")
            v.ok("files " + pdf)
            v.ok("menu-trigger As One PDF File...")
            v.ok("wait-text 3 messages exported as one PDF to")
            v.ok("wait-idle 60000")
            assert os.listdir(out) == ["three.pdf"], os.listdir(out)
            assert shutil.which("pdftotext"), "pdftotext (poppler-utils) is missing: scripts/setup.sh installs it"
            text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True).stdout
            pages = [p.strip() for p in text.split("\f") if p.strip()]
            # Each message starts a page, its subject first; they come in list order.
            starts = [i for i, p in enumerate(pages) if any(p.startswith(s) for s in SUBJECTS)]
            assert [pages[i].splitlines()[0] for i in starts] == SUBJECTS, pages
            assert "Body line of Alpha agenda." in pages[starts[0]], pages
            assert "Attachments: minutes.pdf" in pages[starts[1]], pages
            assert "The minutes are attached." in text, text

            # Stop while the pages are printed: no file, no half file, no pages left in the work folder.
            rows = json.loads(v.ok("select-rows " + " ".join(str(i) for i in range(total))))
            assert len(rows) == total, rows
            # This time from the ribbon's Export button.
            v.ok("command 400")
            time.sleep(0.5)
            items = json.loads(v.ok("menu-items"))
            assert "As One PDF File..." in items and "As PDF File per Message..." in items, items
            v.ok("screenshot %s screen" % os.path.join(outdir, "export-menu.png"))
            stopped = os.path.join(out, "stopped.pdf")
            v.ok("files " + stopped)
            v.ok("answer yes")
            v.ok("menu-trigger As One PDF File...")
            v.ok("command 314")
            v.ok("wait-text was not written (stopped)")
            v.ok("wait-idle 60000")
            assert os.listdir(out) == ["three.pdf"], os.listdir(out)
            assert glob.glob(os.path.join(v.home, "tmp", "**", "Joined-*"), recursive=True) == []
            output = json.loads(v.ok("output"))
            assert any(line.endswith("%s was not written (stopped)" % stopped) for line in output), output
            v.close_with_answers("yes")
    print("e2e_pdf: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
