"""Starts the real viewer with its test hook and drives it line by line.

Each run gets private HOME, config, temp and runtime folders, so the log file
lands in <home>/Desktop and the single-instance lock never meets another run.
The caller runs under an X server (xvfb-run); the viewer inherits DISPLAY.
"""
import json
import os
import socket
import subprocess
import tempfile
import time


class HookError(AssertionError):
    pass


class Viewer:
    def __init__(self, binary, args=(), workdir=None):
        self.binary = binary
        self._tmp = None if workdir else tempfile.TemporaryDirectory(prefix="tallow-e2e-")
        self.home = workdir or self._tmp.name
        for sub in ("run", "tmp", "config"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.socket_path = os.path.join(self.home, "hook.sock")
        self.env = dict(os.environ,
                        HOME=self.home,
                        XDG_RUNTIME_DIR=os.path.join(self.home, "run"),
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        TMPDIR=os.path.join(self.home, "tmp"),
                        TALLOW_TEST_HOOK=self.socket_path)
        self.env.pop("QT_QPA_PLATFORM", None)  # a real (virtual) X display
        self.args = list(args)
        self.proc = None
        self.startup_seconds = None
        self._file = None

    # -- process --
    def start(self, timeout=60):
        started = time.monotonic()
        # The viewer's own messages go to a file: a pipe nobody reads could fill up.
        self.stderr_path = os.path.join(self.home, "viewer-%d.stderr" % id(self))
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([self.binary] + self.args, env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=err)
        sock = None
        while time.monotonic() - started < timeout:
            if self.proc.poll() is not None:
                raise HookError("viewer exited early: %s\n%s" % (self.proc.returncode, self.stderr_text()))
            try:
                sock = socket.socket(socket.AF_UNIX)
                sock.connect(self.socket_path)
                break
            except OSError:
                sock.close()
                sock = None
                time.sleep(0.01)
        if sock is None:
            raise HookError("test hook did not come up")
        self._file = sock.makefile("rw", encoding="utf-8")
        self.viewer_startup_ms = int(self.ok("wait-shown"))
        self.startup_seconds = time.monotonic() - started
        return self

    def stderr_text(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_exit(self, timeout=30):
        return self.proc.wait(timeout=timeout)

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    # -- commands --
    def cmd(self, line):
        self._file.write(line + "\n")
        self._file.flush()
        reply = self._file.readline()
        if not reply:
            raise HookError("no reply to %r (viewer gone?)" % line)
        return reply.rstrip("\n")

    def ok(self, line):
        """Runs a command that must succeed; returns the text after "ok"."""
        reply = self.cmd(line)
        if reply != "ok" and not reply.startswith("ok "):
            raise HookError("%r answered %r" % (line, reply))
        return reply[3:]

    def json(self, line):
        return json.loads(self.ok(line))

    def close_with_answers(self, *answers):
        """Closes through the close sequence; returns the exit status."""
        if answers:
            self.ok("answer " + " ".join(answers))
        self.ok("close")
        return self.wait_exit()

    def restart_scanning(self, *paths):
        """Starts the viewer again with mailbox paths on its command line
        (files written into this viewer's home first) and waits until their
        scan has completed."""
        self.kill()
        self.args = list(paths)
        self.start()
        self.ok("wait-text Scanning process completed for selected file")
        self.ok("wait-idle")

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.kill()
        if self._tmp:
            self._tmp.cleanup()


def log_lines(path):
    """The viewer's log file as text lines; checks its byte-order mark."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"\xff\xfe", "log file has no byte-order mark"
    text = data[2:].decode("utf-16-le")
    assert text.endswith("\r\n"), "log file does not end with CR LF"
    return text[:-2].split("\r\n")


def write_mbox(path, count):
    """A small Unix mailbox with count plain messages."""
    with open(path, "wb") as f:
        for i in range(count):
            f.write(b"From sender@example.org Mon Jan  1 00:00:%02d 2024\n" % (i % 60))
            f.write(b"From: Sender <sender@example.org>\nTo: reader@example.org\n")
            f.write(b"Subject: Message %d\nDate: Mon, 1 Jan 2024 00:00:%02d +0000\n\n" % (i, i % 60))
            f.write(b"Body of message %d.\n\n" % i)
    return path
