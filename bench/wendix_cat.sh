#!/usr/bin/env bash
# The Controller's pass-through and its way back to the menu, as medians of
# interleaved runs in 80 x 25 pseudo-terminals whose output is read as fast
# as it comes:
#   - cat of a 50 MB text file straight into a pseudo-terminal, inside
#     `script -q -c`, inside tmux, and run from the menu of wendix (key to
#     the file's last line, and key to the menu's frame after it);
#   - the CPU time of `script` itself and of wendix itself for that cat
#     (wendix with its screen copy's process, from the key to the menu's
#     frame after it; neither counts the cat or the shell);
#   - a typed key's echo: a key written to the terminal until its echo is
#     read back, with `cat >/dev/null` reading the line, straight in a
#     pseudo-terminal, inside `script -q -c` and run from wendix's menu;
#   - the time from the end of a command's output to the menu's complete
#     first frame (the frame's last corner after "Quit").
# The last lines set wendix against `script`: wall, CPU and echo.
#   bench/wendix_cat.sh [--shell] [bin dir] [runs] [menu runs] [megabytes] [echo keys]
# With --shell, wendix runs as `wendix --shell` around /bin/sh: the cat and
# the echo's `cat >/dev/null` are typed into that shell (its own CPU time is
# not wendix's), and the menu's time is from the hot key to its complete
# frame over the shell's screen.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=menu
if [ "${1:-}" = --shell ]; then
  mode=shell
  shift
fi
bin=${1:-build/bin}
runs=${2:-7}
menuRuns=${3:-40}
megabytes=${4:-50}
echoKeys=${5:-200}
for p in wendix kesto grallo; do
  [ -x "$bin/$p" ] || { echo "no $bin/$p: build first (cmake --build build)" >&2; exit 1; }
done
exec python3 - "$bin" "$runs" "$menuRuns" "$megabytes" "$echoKeys" "$mode" <<'PY'
import fcntl, os, select, statistics, struct, subprocess, sys, tempfile, termios, time

bin_dir, runs, menu_runs, megabytes, echo_keys = (sys.argv[1], int(sys.argv[2]), int(sys.argv[3]),
                                                  int(sys.argv[4]), int(sys.argv[5]))
SHELL_MODE = sys.argv[6] == "shell"
TICK = os.sysconf("SC_CLK_TCK")
ROWS, COLS = 25, 80
work = tempfile.mkdtemp(prefix="wendix-bench-")
text = os.path.join(work, "big.txt")
with open(text, "wb") as f:
    line = b" the quick brown fox jumps over the lazy dog 0123456789 abcdefghijklmnopq\n"
    block = b"".join(b"%08d" % i + line for i in range(10000))
    for _ in range(max(1, megabytes * (1 << 20) // len(block))):
        f.write(block)
    f.write(b"END-OF-BENCH\n")
size = os.path.getsize(text)

# A menu: C runs the cat, E prints a line (its text differs from its output).
cfg = os.path.join(work, "bench.cfg")
with open(cfg, "wb") as f:
    f.write(b"  2  HMargin\r\n 50  HSize\r\n  1  VMargin\r\n  0  VSize\r\n  1  YCur\r\n"
            b"$08  Flag (0,Talk,Help,End,JustExec,Insert,LastLeft,LastUp)\r\n"
            b"01=C   \333echo START-\"MARK\"; cat \"$BENCH_FILE\"\r\n"
            b"02=E   \333echo CMD-\"END\"\r\n"
            b"03=K   \333echo KEYS-\"READY\"; cat >/dev/null\r\n")

# The shell of `wendix --shell`: /bin/sh with a prompt of its own.
rc = os.path.join(work, "shrc")
with open(rc, "w") as f:
    f.write("PS1='BENCH> '\n")
env = dict(os.environ, TERM="xterm-256color", BENCH_FILE=text, XDG_CONFIG_HOME=work,
           MENUCFG=os.path.join(work, "menu.cfg"), SHELL="/bin/sh", ENV=rc)
for name in ("GRALLO", "WENDIXDIR", "TMP", "COMSPEC", "TMUX", "WENDIX_SESSION", "WENDIX_HOT_KEY"):
    env.pop(name, None)

def spawn(argv):
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    def child():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    p = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                         preexec_fn=child, close_fds=True)
    os.close(slave)
    return p, master

class Reader:
    """Reads a pseudo-terminal as fast as it gives; looks for marks in what
    arrives without keeping it all."""
    def __init__(self, fd):
        self.fd, self.tail, self.total, self.eof = fd, b"", 0, False
    def until(self, marks, deadline=120.0):
        """Reads until every mark has been seen, in order; returns the time of each."""
        times, want = [], list(marks)
        end = time.monotonic() + deadline
        while want:
            # A mark may already be in what arrived last.
            i = self.tail.find(want[0])
            if i >= 0:
                times.append(time.monotonic())
                self.tail = self.tail[i + len(want[0]):]
                want.pop(0)
                continue
            if self.eof or time.monotonic() > end:
                raise RuntimeError("mark %r not seen" % want[0])
            r, _, _ = select.select([self.fd], [], [], 1.0)
            if not r:
                continue
            try:
                data = os.read(self.fd, 1 << 16)
            except OSError:
                data = b""
            if not data:
                self.eof = True
                continue
            self.total += len(data)
            self.answer(data)
            self.tail = (self.tail + data)[-4096:]
        return times
    ANSWERS = ((b"\x1b[?6n", b"\x1b[?1;1R"), (b"\x1b[5n", b"\x1b[0n"), (b"\x1b[c", b"\x1b[?62;22c"),
               (b"\x1b[?1036$p", b"\x1b[?1036;2$y"))
    def answer(self, data):
        # As a terminal does, in the order asked: device attributes, the
        # status report, and the mode report that grallo's console asks for;
        # without them it waits for them. The cursor report that wendix asks
        # for at start (DECXCPR): a fresh terminal's cursor is at the top left.
        if b"\x1b[" not in data:
            return
        asked = []
        for question, reply in self.ANSWERS:
            at = data.find(question)
            while at >= 0:
                asked.append((at, reply))
                at = data.find(question, at + 1)
        for _, reply in sorted(asked):
            os.write(self.fd, reply)
    def fill(self, timeout=10.0):
        """One read of what has come (within timeout), added to the tail."""
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            raise RuntimeError("nothing came")
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            data = b""
        if not data:
            raise RuntimeError("the program ended")
        self.total += len(data)
        self.answer(data)
        self.tail = (self.tail + data)[-4096:]
    def quiet(self, seconds):
        """Reads until nothing has come for this long."""
        while select.select([self.fd], [], [], seconds)[0]:
            self.fill()
    def to_end(self, deadline=120.0):
        end = time.monotonic() + deadline
        while not self.eof and time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], 1.0)
            if r:
                try:
                    data = os.read(self.fd, 1 << 16)
                except OSError:
                    data = b""
                if not data:
                    self.eof = True
                self.total += len(data)
                self.answer(data)

def cpu_seconds(pid):
    """The CPU time (user and system) of the process itself, not its children."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK

def own_cpu(pid):
    """wendix's own CPU: its process and its own helpers (named wendix...),
    not kesto, grallo or the commands."""
    total = cpu_seconds(pid)
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        children = []
    for child in children:
        try:
            with open("/proc/%d/comm" % child) as f:
                if f.read().startswith("wendix"):
                    total += cpu_seconds(child)
        except OSError:
            pass
    return total

def finish(p, fd, r):
    """Reads to the end; the process's own CPU time before it is reaped."""
    r.to_end()
    os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOWAIT)
    cpu = cpu_seconds(p.pid)
    p.wait()
    os.close(fd)
    return cpu

def timed_plain(argv, mark=True):
    """From the cat's first line to its last (mark), or the whole run; and
    the CPU time of the program itself."""
    t0 = time.monotonic()
    p, fd = spawn(argv)
    r = Reader(fd)
    if mark:
        t0, t1 = r.until([b"START-MARK", b"END-OF-BENCH"])
    cpu = finish(p, fd, r)
    if not mark:
        t1 = time.monotonic()
    return t1 - t0, cpu

CAT = "echo START-MARK; cat '%s'" % text
KEYS = "echo KEYS-READY; cat >/dev/null"

def straight():
    return timed_plain(["sh", "-c", CAT])[0]

def script():
    return timed_plain(["script", "-q", "-c", CAT, "/dev/null"])

def tmux():
    sock = "wendix-bench-%d" % os.getpid()
    try:
        # tmux draws screens, not the bytes: the time is until it ends with the cat.
        return timed_plain(["tmux", "-L", sock, "-f", "/dev/null", "new-session", "cat '%s'" % text],
                           mark=False)[0]
    finally:
        subprocess.run(["tmux", "-L", sock, "kill-server"], stderr=subprocess.DEVNULL)
        # Its server ends after its client: the next run waits for that,
        # then its socket goes.
        end = time.monotonic() + 5
        while time.monotonic() < end and subprocess.run(
                ["tmux", "-L", sock, "list-sessions"], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0:
            time.sleep(0.05)
        try:
            os.unlink(os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid(), sock))
        except OSError:
            pass
        time.sleep(0.2)

# wendix --shell: the commands typed into its shell, quoted so that their
# echo differs from their output.
PROMPT = b"BENCH> "
HOT_KEY = b"\x1b[24~"

def start_wendix(shell=False):
    """wendix at its first menu, or (shell) wendix --shell at its shell's prompt."""
    p, fd = spawn([os.path.join(bin_dir, "wendix")] + (["--shell"] if shell else []) + ["&" + cfg])
    r = Reader(fd)
    if shell:
        r.until([PROMPT])
        r.quiet(0.2)
    else:
        r.until([b"Quit", "\u2518".encode()])
    return p, fd, r

def quit_wendix(p, fd, r, shell=False):
    os.write(fd, b"exit\r" if shell else b"\x1bq")
    r.to_end()
    p.wait()
    os.close(fd)

def wendix():
    p, fd, r = start_wendix()
    cpu0 = own_cpu(p.pid)
    os.write(fd, b"\x1bc")
    t0, t_cat, _, t_menu = r.until([b"START-MARK", b"END-OF-BENCH", b"Quit", "\u2518".encode()])
    cpu = own_cpu(p.pid) - cpu0
    quit_wendix(p, fd, r)
    return t_cat - t0, t_menu - t0, cpu

def wendix_shell():
    p, fd, r = start_wendix(shell=True)
    cpu0 = own_cpu(p.pid)
    os.write(fd, b"echo START-\"MARK\"; cat \"$BENCH_FILE\"\r")
    t0, t_cat, t_prompt = r.until([b"START-MARK", b"END-OF-BENCH", PROMPT])
    cpu = own_cpu(p.pid) - cpu0
    quit_wendix(p, fd, r, shell=True)
    return t_cat - t0, t_prompt - t0, cpu

def echo_key(fd, r, i):
    """One key, written when the one before has come back: the time of its
    echo in ms. A line end now and then keeps the line short."""
    if i % 40 == 39:
        os.write(fd, b"\r")
        r.until([b"\r\n"], 10.0)
    r.tail = b""
    t0 = time.perf_counter()
    os.write(fd, b"x")
    while b"x" not in r.tail:
        r.fill()
    return (time.perf_counter() - t0) * 1000

def start_keys(argv):
    p, fd = spawn(argv)
    r = Reader(fd)
    r.until([b"KEYS-READY"])
    return p, fd, r

def start_wendix_keys():
    if SHELL_MODE:
        p, fd, r = start_wendix(shell=True)
        os.write(fd, b"echo KEYS-\"READY\"; cat >/dev/null\r")
    else:
        p, fd, r = start_wendix()
        os.write(fd, b"\x1bk")
    r.until([b"KEYS-READY"])
    r.quiet(0.2)
    return p, fd, r

def echo_round(n):
    """The three side by side, a key to each in turn, so that the machine's
    load falls on all alike."""
    sessions = [("straight",) + start_keys(["sh", "-c", KEYS]),
                ("script",) + start_keys(["script", "-q", "-c", KEYS, "/dev/null"]),
                ("wendix",) + start_wendix_keys()]
    for i in range(n):
        for name, p, fd, r in sessions:
            echo[name].append(echo_key(fd, r, i))
    for name, p, fd, r in sessions:
        os.write(fd, b"\r\x04")  # an empty line, then end of file for cat
        if name == "wendix" and SHELL_MODE:
            r.until([PROMPT])
            quit_wendix(p, fd, r, shell=True)
        elif name == "wendix":
            r.until([b"Quit", "\u2518".encode()])
            quit_wendix(p, fd, r)
        else:
            finish(p, fd, r)

results = {"straight": [], "script": [], "tmux": [], "wendix": [], "wendix_menu": [],
           "script_cpu": [], "wendix_cpu": []}
echo = {"straight": [], "script": [], "wendix": []}
for i in range(runs):
    # script and wendix side by side, first one then the other; tmux, whose
    # server goes on working after its client, after both.
    results["straight"].append(straight())
    for name in (("script", "wendix") if i % 2 == 0 else ("wendix", "script")):
        if name == "script":
            wall, cpu = script()
            results["script"].append(wall)
            results["script_cpu"].append(cpu)
        else:
            cat_time, menu_time, cpu = wendix_shell() if SHELL_MODE else wendix()
            results["wendix"].append(cat_time)
            results["wendix_menu"].append(menu_time)
            results["wendix_cpu"].append(cpu)
    results["tmux"].append(tmux())
    echo_round(echo_keys)

# Time from a command's last output to the menu's complete first frame;
# with --shell, from the hot key to it.
gaps = []
if SHELL_MODE:
    p, fd, r = start_wendix(shell=True)
    for i in range(menu_runs):
        r.tail = b""
        t_key = time.monotonic()
        os.write(fd, HOT_KEY)
        _, t_frame = r.until([b"Quit", "┘".encode()])
        gaps.append((t_frame - t_key) * 1000)
        os.write(fd, b"\x1bq")
        r.quiet(0.05)
    quit_wendix(p, fd, r, shell=True)
else:
    p, fd, r = start_wendix()
    for i in range(menu_runs):
        os.write(fd, b"\x1be")
        t_end, _, t_frame = r.until([b"CMD-END", b"Quit", "┘".encode()])
        gaps.append((t_frame - t_end) * 1000)
    quit_wendix(p, fd, r)

base = statistics.median(results["straight"])
print("cat of a %.1f MB text file in an %d x %d pseudo-terminal, from its first line to its last"
      % (size / 1e6, COLS, ROWS))
print("(tmux: its whole run, as it passes screens, not bytes), medians of %d interleaved runs:" % runs)
for name, label in (("straight", "straight into a pseudo-terminal"),
                    ("script", "script -q -c"),
                    ("tmux", "tmux new-session"),
                    ("wendix", "wendix --shell" if SHELL_MODE else "wendix"),
                    ("wendix_menu", "wendix --shell, to the prompt after it" if SHELL_MODE
                     else "wendix, to the menu's frame after it")):
    m = statistics.median(results[name])
    print("  %-34s %8.1f ms   %5.2f x" % (label, m * 1000, m / base))
print("CPU time of the program itself for that cat, medians:")
print("  %-34s %8.2f s" % ("script -q -c", statistics.median(results["script_cpu"])))
print("  %-34s %8.2f s" % ("wendix (with its copy's process)", statistics.median(results["wendix_cpu"])))
print("a typed key's echo, medians of %d keys each:" % len(echo["script"]))
for name, label in (("straight", "straight in a pseudo-terminal"), ("script", "script -q -c"),
                    ("wendix", "wendix")):
    print("  %-34s %8.3f ms" % (label, statistics.median(echo[name])))
print(("the hot key to the menu's complete frame over the shell, %d runs:" if SHELL_MODE
       else "end of a command's output to the menu's first complete frame, %d runs:") % menu_runs)
print("  median %.2f ms, min %.2f ms, max %.2f ms"
      % (statistics.median(gaps), min(gaps), max(gaps)))
wall = statistics.median(results["wendix"]) / statistics.median(results["script"])
cpu = statistics.median(results["wendix_cpu"]) / statistics.median(results["script_cpu"])
key = statistics.median(echo["wendix"]) / statistics.median(echo["script"])
print("%s against script: wall %.2f x (target <= 1.00), CPU %.2f x (<= 1.30), echo %.2f x (<= 1.10)"
      % ("wendix --shell" if SHELL_MODE else "wendix", wall, cpu, key))
subprocess.run(["rm", "-rf", work])
PY
