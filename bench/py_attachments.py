#!/usr/bin/env python3
"""py_attachments.py - Python standard-library peer of
`tallow-mbox attachments --out DIR FILE`, for the speed comparison only.

Finds the message boundaries by the same rule as the benchmark's py_list.py
(a line break followed by "From "), parses every message with
email.parser.BytesParser (compat32), and writes every non-text leaf part that
has a name= or filename= parameter into DIR, decoded, under a name with "/",
"\\", control characters and a leading "." replaced by "_" and " (2)", " (3)",
... when taken. It is a peer, not a reference: names are decoded with
email's own rules.

    python3 bench/py_attachments.py FILE DIR
"""
import email.parser
import email.policy
import mmap
import os
import re
import sys

UNSAFE = re.compile(r'[/\\\x00-\x1f\x7f-\x9f]')


def boundaries(buf):
    offs = [0]
    find = buf.find
    i = find(b"From ", 1)
    while i != -1:
        c = buf[i - 1]
        if c == 10 or c == 13:
            offs.append(i - 1)
        i = find(b"From ", i + 1)
    offs.append(len(buf))
    return offs


def safe_name(name):
    name = UNSAFE.sub("_", name or "")
    if name.startswith("."):
        name = "_" + name[1:]
    return name or "attachment"


def write_new(folder, name):
    stem, ext = os.path.splitext(name)
    n = 1
    while True:
        candidate = name if n == 1 else "%s (%d)%s" % (stem, n, ext)
        try:
            fd = os.open(os.path.join(folder, candidate), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
            return os.fdopen(fd, "wb")
        except FileExistsError:
            n += 1


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: py_attachments.py FILE DIR\n")
        return 2
    path, folder = argv[1], argv[2]
    os.makedirs(folder, exist_ok=True)
    parser = email.parser.BytesParser(policy=email.policy.compat32)
    with open(path, "rb") as f:
        if f.seek(0, 2) == 0:
            return 0
        buf = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        offs = boundaries(buf)
        files = 0
        for k in range(len(offs) - 1):
            raw = buf[offs[k]:offs[k + 1]].lstrip(b"\r\n")
            if raw.startswith(b"From "):
                raw = raw.split(b"\n", 1)[1] if b"\n" in raw else b""
            msg = parser.parsebytes(raw)
            for part in msg.walk():
                if part.is_multipart() or part.get_content_maintype() == "text":
                    continue
                name = part.get_param("name") or part.get_param("filename", header="content-disposition")
                if not name:
                    continue
                if isinstance(name, tuple):
                    name = email.utils.collapse_rfc2231_value(name)
                data = part.get_payload(decode=True) or b""
                with write_new(folder, safe_name(str(name))) as out:
                    out.write(data)
                files += 1
        sys.stderr.write("%d files\n" % files)
    return 0


if __name__ == "__main__":
    import email.utils  # noqa: E402
    sys.exit(main(sys.argv))
