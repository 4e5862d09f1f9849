"""End to end: find a message. Type a filter above the message list (rows
narrow, "N of M" beside the field), press Enter to search the text of every
open mailbox, click a hit from the other mailbox and see the word marked in
its preview, then Esc to get the mailbox's own rows back; screenshots of each."""
import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import Viewer  # noqa: E402


def message(sender, subject, date, body, extra=""):
    return ("From %s Mon Jan  1 10:00:00 2024\nFrom: %s\nTo: Bob <bob@example.com>\nSubject: %s\n"
            "Date: %s\n%s\n%s\n\n" % (sender, sender, subject, date, extra, body))


FIRST = (message("Zoë <zoe@example.com>", "Café order", "Mon, 1 Jan 2024 10:00:00 +0000",
                 "Two coffees and the harvest report, please.")
         + message("alice@example.com", "Lunch", "2 Jan 24 09:00 EST", "Nothing to see here.")
         + message("carl@example.com", "CAFE menu", "Wed, 3 Jan 2024 08:00 GMT", "Soup of the day."))
SECOND = (message("dan@example.com", "Quarterly figures", "Thu, 4 Jan 2024 12:00:00 +0000",
                  "<html><body><p>The <b>harvest</b> was good this year.</p></body></html>",
                  "MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n")
          + message("eve@example.com", "Other", "Fri, 5 Jan 2024 12:00:00 +0000", "No such word."))


def wait_for(v, command, check, timeout=20):
    end = time.monotonic() + timeout
    while True:
        state = v.json(command)
        if check(state) or time.monotonic() > end:
            return state
        time.sleep(0.2)


def main(binary, outdir):
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="tallow-find-") as data:
        first = os.path.join(data, "first.mbox")
        second = os.path.join(data, "second.mbox")
        for path, text in ((first, FIRST), (second, SECOND)):
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
        with Viewer(binary, args=[first, second]) as v:
            v.ok("wait-idle 30000")
            v.ok("tree-click first.mbox(3)")
            v.ok("wait-idle 30000")
            assert v.json("list-rows")["count"] == 3

            # Filter as you type: case and diacritics do not matter.
            v.ok("filter-type cafe")
            state = v.json("filter-state")
            assert state["count"] == "2 of 3", state
            subjects = [r["subject"] for r in v.json("list-rows")["rows"]]
            assert subjects == ["Café order", "CAFE menu"], subjects
            v.ok("screenshot %s screen" % os.path.join(outdir, "find-filter.png"))
            v.ok("filter-key escape")
            state = v.json("filter-state")
            assert state["text"] == "" and state["count"] == "", state
            assert v.json("list-rows")["count"] == 3

            # Enter searches the text of both mailboxes.
            v.ok("filter-type harvest")
            assert v.json("list-rows")["count"] == 0  # the word is in no header
            v.ok("filter-key return")
            state = wait_for(v, "filter-state", lambda s: s["results"])
            v.ok("wait-idle 60000")
            state = v.json("filter-state")
            assert state["results"] and state["mailboxes"] == ["first.mbox", "second.mbox"], state
            rows = v.json("list-rows")["rows"]
            assert [r["subject"] for r in rows] == ["Café order", "Quarterly figures"], rows
            # To comes from the index, also for second.mbox, which was never listed.
            assert all(r["to"] for r in rows), rows
            v.ok("screenshot %s screen" % os.path.join(outdir, "find-results.png"))

            # A hit in the other mailbox previews that mailbox's message, the word marked.
            v.ok("click-row 1")
            v.ok("wait-idle 20000")
            header = v.json("header")
            assert header["subject"] == "Quarterly figures", header
            text = json.loads(v.ok("preview-text"))[0]
            assert "harvest was good" in text, text
            marks = json.loads(v.ok("preview-marks"))
            assert marks == ["harvest"], marks
            v.ok("screenshot %s screen" % os.path.join(outdir, "find-preview-marked.png"))

            # Esc empties the field: the mailbox's own rows come back.
            v.ok("filter-key escape")
            v.ok("wait-idle 20000")
            state = wait_for(v, "filter-state", lambda s: not s["results"])
            assert not state["results"], state
            assert v.json("list-rows")["count"] == 3
            v.ok("screenshot %s screen" % os.path.join(outdir, "find-back.png"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
