#!/usr/bin/env bash
# Console-only programs at a terminal (a pseudo-terminal driven like a person at a keyboard): the
# prompt is shown before the program waits, typed lines are echoed by the terminal alone (the
# program adds no second echo), INKEY$ takes keys one at a time without waiting for Enter and
# without echo, and the terminal gets its settings back when the program ends, also when it is
# interrupted while reading keys.
set -euo pipefail
probe="$BUILD_DIR/tests/console_probe"
[ -x "$probe" ] || { echo "FAIL: console_probe is not built"; exit 1; }

env -u DISPLAY python3 - "$probe" <<'PY'
import os, pty, select, signal, subprocess, sys, termios, time

probe = sys.argv[1]

def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)

def start(program):
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)
    proc = subprocess.Popen([probe, program], stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True)
    return master, slave, before, proc

def read_until(master, wanted, seconds=10):
    seen = b""
    end = time.time() + seconds
    while wanted not in seen:
        left = end - time.time()
        if left <= 0:
            fail("waited for %r, terminal shows %r" % (wanted, seen))
        ready, _, _ = select.select([master], [], [], left)
        if ready:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
    return seen

def finish(master, slave, before, proc, name, code=0):
    try:
        status = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        fail(name + ": still running")
    if status != code:
        fail("%s: exit status %d" % (name, status))
    after = termios.tcgetattr(slave)
    if after != before:
        fail(name + ": the terminal's settings were not given back")
    os.close(master)
    os.close(slave)

# A session typed at the terminal: one echo of each line, the terminal's own.
master, slave, before, proc = start("session")
read_until(master, b"Name? ")
os.write(master, b"Ann\r")
shown = read_until(master, b"Motto: ")
if shown.count(b"Ann") != 2 or b"Hello, Ann!" not in shown:
    fail("session: terminal shows %r" % shown)
os.write(master, b"Now\r")
read_until(master, b"Two numbers? ")
os.write(master, b"3,4\r")
shown = read_until(master, b"done")
if b"Sum: 7" not in shown:
    fail("session: terminal shows %r" % shown)
finish(master, slave, before, proc, "session")
print("ok: a typed session shows each line once and ends without a prompt")

# INKEY$: keys arrive without Enter and are not echoed.
master, slave, before, proc = start("inkey")
time.sleep(0.3)
os.write(master, b"a")
shown = read_until(master, b" 97 ")
os.write(master, b"bq")
shown += read_until(master, b" 113 ")
if b"ab" in shown or b"q" in shown:
    fail("inkey: keys were echoed: %r" % shown)
finish(master, slave, before, proc, "inkey")
print("ok: INKEY$ reads single keys without echo; the terminal is given back")

# Interrupted while it reads keys: the terminal is given back all the same.
master, slave, before, proc = start("inkey")
os.write(master, b"a")
read_until(master, b" 97 ")
os.killpg(proc.pid, signal.SIGINT)
try:
    proc.wait(timeout=10)
except subprocess.TimeoutExpired:
    proc.kill()
    fail("interrupt: still running")
if termios.tcgetattr(slave) != before:
    fail("interrupt: the terminal's settings were not given back")
print("ok: an interrupt gives the terminal back")
PY
echo "console_terminal: all checks passed"
