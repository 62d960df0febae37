#!/usr/bin/env bash
# Whole-process figures of grallo in an 80 x 25 pseudo-terminal, as medians
# of many runs: the time from the exec of grallo to its first complete frame,
# the bytes of that frame, the bytes of one grey Down, and the peak resident
# memory. The menu has 10 Items. Runs once with a terminal that answers the
# cursor position report at once and once with one that never answers (the
# first frame must not wait for it).
#   bench/grallo_first_frame.sh [grallo binary] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
grallo=${1:-build/bin/grallo}
runs=${2:-50}
[ -x "$grallo" ] || { echo "no $grallo: build first (cmake --build build)" >&2; exit 1; }
exec python3 - "$grallo" "$runs" <<'PY'
import fcntl, os, pty, select, statistics, struct, sys, tempfile, termios, time

grallo, runs = sys.argv[1], int(sys.argv[2])
ROWS, COLS = 25, 80
CORNER = "┘".encode()  # the window's bottom-right corner: the frame's last cell

def make_block(path):
    b = bytearray(1887)
    hsize, vsize = 30, 10
    b[632], b[633], b[634], b[635], b[636] = 2, hsize, 1, vsize, 1   # HMargin..YCur
    for i in range(1, 26):                                           # blank Items
        rec = 244 + 13 * i
        b[rec], b[rec + 1] = 1, 1
        b[581 + i] = b[606 + i] = 32
        for j in range(1, 51):
            b[586 + 50 * i + j] = 32
    for i in range(1, vsize + 1):
        text = ("echo item %d" % i).encode()
        b[581 + i] = ord("ABCDEFGHIJ"[i - 1])
        for j, c in enumerate(text, 1):
            b[586 + 50 * i + j] = c
    with open(path, "wb") as f:
        f.write(b)

def read_until_quiet(fd, quiet, limit, answer, got):
    """Reads until nothing came for `quiet` seconds; returns the time of the
    last chunk and whether CORNER has been seen."""
    last = None
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        r, _, _ = select.select([fd], [], [], quiet)
        if not r:
            if last is not None:
                break
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        got.extend(chunk)
        last = now
        if answer and b"\x1b[?6n" in chunk:
            os.write(fd, b"\x1b[?25;1R")  # DECXCPR's answer: row 25, column 1
    return last

def one_run(block, answer):
    rd, wr = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        os.close(rd)
        bfd = os.open(block, os.O_RDWR)
        if bfd != 3:
            os.dup2(bfd, 3)
        os.set_inheritable(3, True)
        env = dict(os.environ, TERM="xterm-256color", GRALLO="/nonexistent")
        env.pop("COLORTERM", None)
        t = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        os.write(wr, struct.pack("q", t))
        os.execve(grallo, [grallo, "WnDx", "3", "0"], env)
    os.close(wr)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    start = struct.unpack("q", os.read(rd, 8))[0]
    os.close(rd)
    frame = bytearray()
    t_frame = read_until_quiet(fd, 0.05, 5, answer, frame)
    # The frame ends with the batch holding the window's last cell.
    ok = CORNER in frame
    down = bytearray()
    os.write(fd, b"\x1b[B")
    read_until_quiet(fd, 0.05, 5, answer, down)
    # Peak resident memory of grallo's own image (VmHWM is kept per address
    # space; the rusage figure would still hold the forking interpreter's).
    hwm = 0
    try:
        with open(f"/proc/{pid}/status") as st:
            for line in st:
                if line.startswith("VmHWM:"):
                    hwm = int(line.split()[1])
    except OSError:
        pass
    os.write(fd, b"\x1bq")           # Alt+Q: the QuitRow
    time.sleep(0.01)
    os.write(fd, b"\x1bq")           # again: leave
    rest = bytearray()
    read_until_quiet(fd, 0.05, 2, answer, rest)
    try:
        _, status = os.waitpid(pid, 0)
    except ChildProcessError:
        status = -1
    os.close(fd)
    return {
        "ok": ok and t_frame is not None,
        "first_ms": (t_frame - start) / 1e6 if t_frame else float("nan"),
        "frame_bytes": len(frame),
        "down_bytes": len(down),
        "rss_kb": hwm,
        "exit": os.waitstatus_to_exitcode(status) if status >= 0 else None,
    }

with tempfile.TemporaryDirectory() as d:
    block = os.path.join(d, "block.bin")
    for answer in (True, False):
        results = []
        for _ in range(runs):
            make_block(block)
            results.append(one_run(block, answer))
        good = [r for r in results if r["ok"]]
        label = "terminal answers the cursor report" if answer else "terminal never answers it"
        print(f"{label}: {len(good)}/{runs} runs drew a complete frame")
        if not good:
            continue
        med = lambda k: statistics.median(r[k] for r in good)
        print(f"  first frame     {med('first_ms'):7.2f} ms   (target 3 ms)")
        print(f"  frame bytes     {med('frame_bytes'):7.0f}")
        print(f"  one grey Down   {med('down_bytes'):7.0f} bytes (target 48)")
        print(f"  peak RSS        {med('rss_kb') / 1024:7.2f} MB (target 3 MB)")
        print(f"  exit codes      {sorted(set(r['exit'] for r in good), key=str)}")
PY
