#!/usr/bin/env python3
"""OrvelHub on the emulated console, nothing changing on the screen: the time from
start to the first frame on the console, then CPU shares, frames, USB reaps and
resident memory over a measuring window. The first launch (its tutorial animating)
is only run through to its first frame; the second, a streamer's everyday start, is
measured (--first-launch measures the first).

    bench/measure_idle.py [--build build] [--seconds 60] [--load 8] [--settle 10] [--hold-us N] [--timeline]

Runs build/bin/orvel-console -- build/bin/OrvelHub under xvfb-run with a private
HOME and XDG folders, asks the console's control socket for its statistics and
reads /proc/<pid>/stat (and each thread's) at the start and the end of the window.
--load N starts N busy-looping processes beside it for the whole run. Prints one
"name value" counter per line; shares are of one core. first_frame_s counts from the
launch (the X server and the emulated console start first); first_frame_from_exec_s
from OrvelHub's own process start, to 10 ms. --timeline also prints the commands the
console received before its first frame, each with its millisecond since OrvelHub's
process start.
The emulated console's in-process audio stand-in (threads FakeAudio*) is counted in
hub_cpu_share and also given apart.
"""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(path):
    """utime + stime of a /proc stat file (the name may contain blanks)."""
    with open(path) as f:
        text = f.read()
    fields = text[text.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def thread_ticks(pid):
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            out[tid] = (name, cpu_ticks(f"/proc/{pid}/task/{tid}/stat"))
        except OSError:
            pass
    return out


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def children(pid):
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
            if int(text[text.rindex(")") + 2:].split()[1]) == pid:
                out.append(int(entry))
        except (OSError, ValueError):
            pass
    return out


def find_named(root, name):
    """The first process under root whose program (first argument) is called name."""
    stack = [root]
    while stack:
        pid = stack.pop()
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if os.path.basename(f.read().split(b"\0")[0].decode()) == name:
                    return pid
        except OSError:
            continue
        stack.extend(children(pid))
    return None


def start_monotonic(pid):
    """The process's start on time.monotonic()'s scale (to one clock tick)."""
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    since_boot = int(text[text.rindex(")") + 2:].split()[19]) / TICKS
    return since_boot - (time.clock_gettime(time.CLOCK_BOOTTIME) - time.monotonic())


def ask(path, line):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(5)
        s.connect(path)
        s.sendall(line.encode() + b"\n")
        data = b""
        while not data.endswith(b"\n"):
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
    return data.decode().strip()


def stats(path):
    words = ask(path, "stats").split()
    return {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2) if words[i + 1].isdigit()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=10)
    parser.add_argument("--load", type=int, default=0)
    parser.add_argument("--rss-every", type=float, default=5)
    parser.add_argument("--first-launch", action="store_true")
    parser.add_argument("--timeline", action="store_true")
    parser.add_argument("--hold-us", type=int, default=None,
                        help="orvel-console's hold of a \"nothing ready\" answer (its default: 1000)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    home = tempfile.mkdtemp(prefix="orvel-idle-")
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_DATA_HOME=f"{home}/.local/share",
               XDG_STATE_HOME=f"{home}/.local/state", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_RUNTIME_DIR=f"{home}/run", QTWEBENGINE_DISABLE_SANDBOX="1")
    os.makedirs(f"{home}/run", mode=0o700)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    control = f"{home}/control"

    hogs = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.load)]
    hold = ["--hold-us", str(args.hold_us)] if args.hold_us is not None else []

    def launch():
        return subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", f"{build}/bin/orvel-console",
                                 "--control", control] + hold + ["--", f"{build}/bin/OrvelHub"],
                                env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)

    def first_frame(start):
        deadline = start + 120
        while time.monotonic() < deadline:
            try:
                if stats(control).get("frames", 0) > 0:
                    return time.monotonic() - start
            except OSError:
                pass
            time.sleep(0.02)
        return None

    def finish(run):
        try:
            ask(control, "quit")
        except OSError:
            pass
        try:
            run.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.killpg(run.pid, signal.SIGKILL)
            run.wait()

    result = {}
    if not args.first_launch:
        start = time.monotonic()
        run = launch()
        result["first_launch_first_frame_s"] = first_frame(start) or -1
        finish(run)
    start = time.monotonic()
    run = launch()
    try:
        first = first_frame(start)
        if first is None:
            print("no frame reached the console within 120 s", file=sys.stderr)
            return 1
        result["first_frame_s"] = first
        hub = find_named(run.pid, "OrvelHub")
        hub_start = start_monotonic(hub)
        result["first_frame_from_exec_s"] = start + first - hub_start
        if args.timeline:
            entries = ask(control, "journal times").split()[1:]
            result["timeline_ms"] = " ".join(
                f"{int(ms) - hub_start * 1000:.0f}:{what}"
                for ms, what in (entry.split(":", 1) for entry in entries)
                if int(ms) <= (start + first) * 1000)
        console = find_named(run.pid, "orvel-console")
        xvfb = find_named(run.pid, "Xvfb")
        result["rss_first_frame_MB"] = status_kb(hub, "VmRSS") / 1024
        time.sleep(args.settle)

        t0 = time.monotonic()
        s0 = stats(control)
        hub0, con0 = cpu_ticks(f"/proc/{hub}/stat"), cpu_ticks(f"/proc/{console}/stat")
        x0 = cpu_ticks(f"/proc/{xvfb}/stat") if xvfb else 0
        threads0 = thread_ticks(hub)
        rss = [status_kb(hub, "VmRSS") / 1024]
        while time.monotonic() - t0 < args.seconds:
            time.sleep(min(args.rss_every, args.seconds - (time.monotonic() - t0)))
            rss.append(status_kb(hub, "VmRSS") / 1024)
        seconds = time.monotonic() - t0
        s1 = stats(control)
        hub1, con1 = cpu_ticks(f"/proc/{hub}/stat"), cpu_ticks(f"/proc/{console}/stat")
        x1 = cpu_ticks(f"/proc/{xvfb}/stat") if xvfb else 0
        threads1 = thread_ticks(hub)

        result["seconds"] = seconds
        result["load_processes"] = args.load
        result["hub_cpu_share"] = (hub1 - hub0) / TICKS / seconds
        result["emulator_cpu_share"] = (con1 - con0) / TICKS / seconds
        result["xvfb_cpu_share"] = (x1 - x0) / TICKS / seconds
        result["frames_per_s"] = (s1.get("frames", 0) - s0.get("frames", 0)) / seconds
        result["out_packets_per_s"] = (s1.get("out", 0) - s0.get("out", 0)) / seconds
        result["reaps_per_s"] = (s1.get("reaps", 0) - s0.get("reaps", 0)) / seconds
        result["empty_reaps_per_s"] = (s1.get("empty", 0) - s0.get("empty", 0)) / seconds
        result["control_urbs_per_s"] = (s1.get("control", 0) - s0.get("control", 0)) / seconds
        result["rss_start_MB"] = rss[0]
        result["rss_end_MB"] = rss[-1]
        result["rss_max_MB"] = max(rss)
        result["threads"] = len(threads1)
        by_name = {}
        for tid, (name, ticks) in threads1.items():
            before = threads0.get(tid, (name, 0))[1]
            by_name[name] = by_name.get(name, 0) + (ticks - before)
        # On the emulated console the sound server is an in-process stand-in (threads
        # FakeAudio*): its share is the emulation's, reported apart as the emulator's is.
        emulated = sum(t for name, t in by_name.items() if name.startswith("FakeAudio")) / TICKS / seconds
        result["emulated_audio_cpu_share"] = emulated
        result["hub_cpu_share_without_emulated_audio"] = result["hub_cpu_share"] - emulated
        for name, ticks in sorted(by_name.items(), key=lambda kv: -kv[1]):
            if ticks > 0:
                result[f"thread[{name}]_share"] = ticks / TICKS / seconds
    finally:
        finish(run)
        for hog in hogs:
            hog.kill()
            hog.wait()
        shutil.rmtree(home, ignore_errors=True)
    for key, value in result.items():
        print(f"{key} {value:.4f}" if isinstance(value, float) else f"{key} {value}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
