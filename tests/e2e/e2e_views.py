"""End to end: open a generated mailbox from the command line, list it, click
a message with an HTML body and one with an inline image, read what the
preview shows, take screenshots, save a snapshot, load it, close."""
import base64
import json
import os
import socket
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer  # noqa: E402


def red_png(size=60):
    """A plain red PNG, made without any imaging library."""
    raw = b"".join(b"\x00" + b"\xff\x00\x00" * size for _ in range(size))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def mailbox(port):
    png = base64.encodebytes(red_png()).decode()
    return (
        "From alice@example.com Mon Jan  1 10:00:00 2024\n"
        "From: Alice <alice@example.com>\nTo: Bob <bob@example.com>\nSubject: Plain hello\n"
        "Date: Mon, 1 Jan 2024 10:00:00 +0000\n\nJust plain text.\n\n"
        "From carol@example.com Tue Jan  2 11:00:00 2024\n"
        "From: Carol <carol@example.com>\nTo: Bob <bob@example.com>\nSubject: Newsletter\n"
        "Date: Tue, 2 Jan 2024 11:00:00 +0000\nMIME-Version: 1.0\n"
        "Content-Type: multipart/alternative; boundary=\"alt\"\n\n"
        "--alt\nContent-Type: text/plain; charset=utf-8\n\nPLAIN ALTERNATIVE\n"
        "--alt\nContent-Type: text/html; charset=utf-8\n\n"
        "<html><body><h1 style=\"color:#204080\">Rendered heading</h1><p>Body with <b>bold</b> text "
        "<img src=\"http://127.0.0.1:REMOTE_PORT/track.gif\"></p></body></html>\n--alt--\n\n"
        "From dan@example.com Wed Jan  3 12:00:00 2024\n"
        "From: Dan <dan@example.com>\nTo: Bob <bob@example.com>\nSubject: Picture and files\n"
        "Date: Wed, 3 Jan 2024 12:00:00 +0000\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"mix\"\n\n"
        "--mix\nContent-Type: multipart/related; boundary=\"rel\"\n\n"
        "--rel\nContent-Type: text/html; charset=utf-8\n\n"
        "<html><body><p>Picture below</p><img src=\"cid:red@example\" width=\"120\" height=\"120\"></body></html>\n"
        "--rel\nContent-Type: image/png\nContent-ID: <red@example>\nContent-Transfer-Encoding: base64\n\n"
        + png + "--rel--\n"
        "--mix\nContent-Type: application/pdf; name=\"report.pdf\"\nContent-Disposition: attachment; filename=\"report.pdf\"\n"
        "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--mix--\n").replace("REMOTE_PORT", str(port))


def wait_preview(v, row):
    v.ok("click-row %d" % row)
    v.ok("wait-idle 20000")
    return json.loads(v.ok("preview-text"))[0], v.json("header")


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    # The newsletter's remote image points here: nothing may connect.
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    listener.setblocking(False)
    with tempfile.TemporaryDirectory(prefix="tallow-views-") as data:
        path = os.path.join(data, "sample.mbox")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(mailbox(listener.getsockname()[1]))
        with Viewer(binary, args=[path]) as v:
            v.ok("wait-idle 30000")
            v.ok("tree-click sample.mbox(3)")
            v.ok("wait-idle 30000")
            listed = v.json("list-rows")
            assert listed["count"] == 3, listed
            assert [r["subject"] for r in listed["rows"]] == ["Plain hello", "Newsletter", "Picture and files"], listed
            assert listed["rows"][2]["attachments"] is True, listed
            assert v.ok("status") == "sample.mbox [3]"
            prompts = v.json("prompts")
            assert prompts[-1]["text"] == "Click on emails items to see preview.", prompts
            v.ok("grab-widget %s list" % os.path.join(outdir, "e2e-views-list.png"))
            # The browser starts 125 pixels down the "File Viewer" tab: give the pane room.
            v.ok("dock-size 220 430")

            text, header = wait_preview(v, 1)
            assert "Rendered heading" in text and "PLAIN ALTERNATIVE" not in text, text
            assert "<h1" not in text, "HTML shown as source: " + text
            assert header["subject"] == "Newsletter" and header["from"] == "Carol <carol@example.com>", header
            assert header["attachments"] == [] and not header["fullPane"], header
            v.ok("screenshot %s main" % os.path.join(outdir, "e2e-views-html.png"))
            v.ok("grab-widget %s preview" % os.path.join(outdir, "e2e-views-html-preview.png"))

            try:
                listener.accept()
                raise AssertionError("the preview connected to a remote image")
            except BlockingIOError:
                pass

            text, header = wait_preview(v, 2)
            assert "Picture below" in text, text
            assert header["attachments"] == ["report.pdf"], header
            v.ok("grab-widget %s preview" % os.path.join(outdir, "e2e-views-image-preview.png"))

            snap = os.path.join(data, "scan")
            v.ok("files " + snap)
            v.ok("command 318")
            v.ok("wait-idle 10000")
            assert os.path.getsize(snap + ".MBOX2PSTKVR") == 4 + 4 + 2 * len(path) + 2 + 8 + 8 * 4
            v.ok("files " + snap + ".MBOX2PSTKVR")
            v.ok("command 317")
            v.ok("wait-idle 10000")
            nodes = v.json("tree-nodes")
            assert [n["text"] for n in nodes] == [path, "sample.mbox(3)"], nodes
            assert v.json("output")[-1] == "Loading snapshot process completed."
            v.ok("tree-click sample.mbox(3)")
            v.ok("wait-idle 30000")
            assert v.json("list-rows")["count"] == 3
            assert v.close_with_answers("yes") == 255
    print("e2e views: ok")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "screenshots")
