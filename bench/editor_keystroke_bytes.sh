#!/usr/bin/env bash
# Bytes that grallo writes to the terminal for one character typed into an
# Item, as medians: in overwrite mode, and in insert mode at column 1 of a
# 50-column Item, where the whole row shifts one column right. grallo runs in
# an 80 x 25 pseudo-terminal on a block with one Item of 50 different
# characters and the span [1, 1]; grey Home opens the editor on column 1
# (no span replacement), then x and y are typed in turn so every typed key
# changes its cells. In insert mode Home brings the cursor back to column 1
# before each character; its bytes are counted apart.
#   bench/editor_keystroke_bytes.sh [grallo binary] [keys per run] [runs]
# With BENCH_SHOW=1 the bytes of two typed keys go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
grallo=${1:-build/bin/grallo}
keys=${2:-40}
runs=${3:-5}
[ -x "$grallo" ] || { echo "no $grallo: build first (cmake --build build)" >&2; exit 1; }
exec python3 - "$grallo" "$keys" "$runs" <<'PY'
import os, pty, select, statistics, struct, sys, tempfile, termios, fcntl, time

grallo, keys, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ROWS, COLS = 25, 80
TEXT = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"  # 50 characters
INSERT = 0x04

def make_block(path, flag):
    b = bytearray(1887)
    b[0] = flag
    b[632], b[633], b[634], b[635], b[636] = 2, 50, 1, 1, 1   # HMargin, HSize, VMargin, VSize, YCur
    for i in range(1, 26):
        rec = 244 + 13 * i
        b[rec], b[rec + 1] = 1, 1                               # span [1, 1]
        b[581 + i] = b[606 + i] = 32
        for j in range(1, 51):
            b[586 + 50 * i + j] = 32
    b[582] = ord("A")
    for j, c in enumerate(TEXT, 1):
        b[586 + 50 + j] = c
    with open(path, "wb") as f:
        f.write(b)

def drain(fd, quiet=0.04, limit=3.0):
    """Bytes that arrive until nothing came for `quiet` seconds; answers the
    cursor position report."""
    got = bytearray()
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], quiet)
        if not r:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        got.extend(chunk)
        if b"\x1b[?6n" in chunk:
            os.write(fd, b"\x1b[?25;1R")
    return got

def one_run(block, insert):
    pid, fd = pty.fork()
    if pid == 0:
        bfd = os.open(block, os.O_RDWR)
        if bfd != 3:
            os.dup2(bfd, 3)
        os.set_inheritable(3, True)
        env = dict(os.environ, TERM="xterm-256color", GRALLO="/nonexistent")
        env.pop("COLORTERM", None)
        os.execve(grallo, [grallo, "WnDx", "3", "0"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    drain(fd, 0.1, 5)                     # the first frame
    os.write(fd, b"\x1b[H")               # grey Home: the editor on column 1
    drain(fd)
    typed, homes = [], []
    for k in range(keys):
        if insert and k > 0:
            os.write(fd, b"\x1b[H")
            homes.append(len(drain(fd)))
        os.write(fd, b"xy"[k % 2:k % 2 + 1])
        got = drain(fd)
        if os.environ.get("BENCH_SHOW") and k in (2, 3):
            print(repr(bytes(got)), file=sys.stderr)
        typed.append(len(got))
    os.write(fd, b"\x1b")                 # Esc: the whole edit undone
    drain(fd, 0.15)
    os.write(fd, b"\x1bq")                # Alt+Q twice: the QuitRow, then leave
    drain(fd)
    os.write(fd, b"\x1bq")
    drain(fd, 0.1)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    os.close(fd)
    # The first typed key also carries the cursor shape of the editor's start.
    return typed[1:], homes

with tempfile.TemporaryDirectory() as d:
    block = os.path.join(d, "block.bin")
    for insert in (False, True):
        typed, homes = [], []
        for _ in range(runs):
            make_block(block, INSERT if insert else 0)
            t, h = one_run(block, insert)
            typed += t
            homes += h
        label = "insert at column 1 (49 cells shift)" if insert else "overwrite (one cell)"
        print(f"{label}: median {statistics.median(typed):.0f} bytes per typed character "
              f"(min {min(typed)}, max {max(typed)}, {len(typed)} keys)")
        if homes:
            print(f"  grey Home back to column 1: median {statistics.median(homes):.0f} bytes")
PY
