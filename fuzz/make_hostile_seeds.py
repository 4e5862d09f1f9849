#!/usr/bin/env python3
"""Writes small forms of the messages that once kept the viewer busy for
minutes (see tests/presentation/HostileInputs.h) into the seed corpora of the
fuzz targets that read messages, and snapshot seeds whose record counts the
file cannot hold. Run from anywhere; the files are rewritten in place."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FROM_LINE = b"From hostile@example.com Sat Jan  1 00:00:00 2000\n"


def unclosed_encoded_words(size):
    m = b"Subject: "
    while len(m) < size:
        m += b"=?x?z? "
    return m + b"\n\nbody\n"


def nested_related_parts(depth):
    # Boundaries and ids of one width: none is a prefix of another.
    m = b"Subject: related\n"
    for i in range(100000, 100000 + depth):
        m += (b'Content-Type: multipart/related; boundary="r%d"; start="<p%d>"\n\n--r%d\n'
              b"Content-ID: <p%d>\n" % (i, i, i, i))
    m += b"Content-Type: image/png\n\nx\n"
    for i in reversed(range(100000, 100000 + depth)):
        m += b"--r%d--\n" % i
    return m


def nested_parts_around_dash_lines(levels, size):
    m = b"Subject: dashes\n"
    for i in range(100000, 100000 + levels):
        m += b'Content-Type: multipart/mixed; boundary="b%d"\n\n--b%d\n' % (i, i)
    m += b"Content-Type: text/plain\n\n" + b"--\n" * (size // 3)
    for i in reversed(range(100000, 100000 + levels)):
        m += b"--b%d--\n" % i
    return m


def many_content_id_references(count):
    m = (b'Subject: references\nContent-Type: multipart/related; boundary="c"\n\n--c\n'
         b"Content-Type: text/html\n\n<html><body>")
    m += b"".join(b'<img src="cid:i%d">' % i for i in range(count))
    return m + b"</body></html>\n--c\nContent-Type: image/png\nContent-ID: <i7>\n\nx\n--c--\n"


MESSAGES = {
    "hostile_encoded_words": unclosed_encoded_words(4096),
    "hostile_nested_related": nested_related_parts(40),
    "hostile_dash_lines": nested_parts_around_dash_lines(60, 3000),
    "hostile_cid_references": many_content_id_references(250),
}

SNAPSHOTS = {
    # 14 x N greater than the bytes after N, and more records than allowed.
    "hostile_zeros": (4096).to_bytes(4, "little") + bytes(4096),
    "hostile_too_many_records": (65537).to_bytes(4, "little") + bytes(64),
}


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder, name)
    with open(path, "wb") as out:
        out.write(data)
    print(path, len(data))


for name, message in MESSAGES.items():
    write("mime", name, message)
    write("summary", name, message)
    # The presentation target's first byte picks a Unix mailbox and message 0.
    write("presentation", name, b"\x00" + FROM_LINE + message)
for name, data in SNAPSHOTS.items():
    write("snapshot", name, data)
