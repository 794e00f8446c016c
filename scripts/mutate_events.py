#!/usr/bin/env python3
"""A small mutation pass over the event engine's sources.

Each mutant changes one thing in one file: a comparison operator flipped
(< and <=, > and >=, == and !=) or a small numeric constant moved (an integer
by one, a decimal in its last digit). For every mutant the events test program
alone is rebuilt and run; a mutant the tests fail on (or that hangs past the
time-out) is killed, one they pass survives, one that does not build is
counted apart. Mutants are sampled per file with a fixed seed, so a run is
repeatable, and a run over some files meets the same mutants there as a run
over all of them.

The source is restored after every mutant and on any exit (an interrupt, a
failed build, an exception); a copy of the file being mutated is kept in the
build folder, and a run that finds one left behind by a killed run restores it
before anything else.

  scripts/mutate_events.py [--build build] [--per-file 12] [--seed 1]
                           [--files src/events/aspects.cpp ...] [--timeout 120]
                           [--filter GTEST_FILTER] [--list]
"""

import argparse
import glob
import os
import random
import re
import shutil
import signal
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGET = "zora_tests_events"

# Binary comparisons are written with a space on both sides in this code base, which tells
# them from template brackets, shifts and arrows.
COMPARISON = re.compile(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)")
FLIP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "=="}
# A numeric literal standing alone (not part of a name, not hex, no exponent, no suffix).
NUMBER = re.compile(r"(?<![\w.])(\d+\.\d+|\d+)(?![\w.])")
SMALL = 1000


def code_spans(line):
    """The parts of a line that are code: no comment, no string or character literal."""
    stripped = line.lstrip()
    if stripped.startswith("#") or stripped.startswith("//"):
        return []
    spans, start, i, quote = [], 0, 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote, start = None, i + 1
        elif c in "\"'":
            spans.append((start, i))
            quote = c
        elif line.startswith("//", i):
            spans.append((start, i))
            return spans
        i += 1
    if not quote:
        spans.append((start, len(line)))
    return spans


def mutants_of(text):
    """Every mutant of a file's text: (line number, column, old, new)."""
    found = []
    in_block_comment = False
    for n, line in enumerate(text.split("\n"), 1):
        if in_block_comment:
            if "*/" in line:
                in_block_comment = False
            continue
        if line.lstrip().startswith("/*"):
            in_block_comment = "*/" not in line
            continue
        for a, b in code_spans(line):
            part = line[a:b]
            for m in COMPARISON.finditer(part):
                found.append((n, a + m.start(), m.group(1), FLIP[m.group(1)]))
            for m in NUMBER.finditer(part):
                old = m.group(1)
                if "." in old:
                    whole, frac = old.split(".")
                    if float(old) > SMALL:
                        continue
                    last = int(frac[-1])
                    new = whole + "." + frac[:-1] + str(last + 1 if last < 9 else last - 1)
                else:
                    if int(old) > SMALL:
                        continue
                    new = str(int(old) + 1)
                found.append((n, a + m.start(), old, new))
    return found


def apply(text, mutant):
    n, col, old, new = mutant
    lines = text.split("\n")
    line = lines[n - 1]
    assert line[col:col + len(old)] == old
    lines[n - 1] = line[:col] + new + line[col + len(old):]
    return "\n".join(lines)


class Restorer:
    """Puts the file being mutated back, whatever ends the run."""

    def __init__(self, backup_dir):
        self.backup_dir = backup_dir
        os.makedirs(backup_dir, exist_ok=True)
        self.current = None

    def recover(self):
        for path_file in glob.glob(os.path.join(self.backup_dir, "*.path")):
            with open(path_file) as f:
                path = f.read()
            orig = path_file[:-5] + ".orig"
            if os.path.exists(orig):
                shutil.copyfile(orig, path)
                print(f"restored {os.path.relpath(path, ROOT)} left mutated by an earlier run")
                os.remove(orig)
            os.remove(path_file)

    def hold(self, path):
        base = os.path.join(self.backup_dir, os.path.basename(path))
        shutil.copyfile(path, base + ".orig")
        with open(base + ".path", "w") as f:
            f.write(path)
        self.current = (path, base)

    def restore(self):
        if not self.current:
            return
        path, base = self.current
        shutil.copyfile(base + ".orig", path)
        os.remove(base + ".orig")
        os.remove(base + ".path")
        self.current = None


def run(cmd, timeout):
    """Return code of a command, None when it ran past the time-out (its process group ended)."""
    proc = subprocess.Popen(cmd, cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        return proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="configured build folder (default build)")
    ap.add_argument("--files", nargs="*", help="sources to mutate (default src/events/*.cpp)")
    ap.add_argument("--per-file", type=int, default=12, help="mutants sampled per file (0: all)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=120, help="seconds for one test run")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--filter", default="", help="gtest filter for the test program")
    ap.add_argument("--list", action="store_true", help="only list the sampled mutants")
    args = ap.parse_args()

    build = os.path.join(ROOT, args.build)
    files = args.files or sorted(glob.glob(os.path.join(ROOT, "src/events/*.cpp")))
    files = [os.path.abspath(f) for f in files]
    test_program = os.path.join(build, "tests", TARGET)
    restorer = Restorer(os.path.join(build, "mutate_backup"))
    restorer.recover()

    def stop(signum, _frame):
        raise SystemExit(128 + signum)

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, stop)

    build_cmd = ["cmake", "--build", build, "--target", TARGET, "-j", str(args.jobs)]
    test_cmd = [test_program] + ([f"--gtest_filter={args.filter}"] if args.filter else [])
    if not args.list:
        if run(build_cmd, 1800) != 0 or run(test_cmd, args.timeout) != 0:
            sys.exit("the unmutated tests do not build or pass; nothing to measure")

    totals = [0, 0, 0]
    report = []
    try:
        for path in files:
            with open(path) as f:
                text = f.read()
            every = mutants_of(text)
            rel = os.path.relpath(path, ROOT)
            # Each file's sample depends on the seed and its name alone, so a run over some of the
            # files meets the same mutants there as a run over all of them.
            rng = random.Random(f"{args.seed}:{rel}")
            chosen = sorted(rng.sample(every, min(len(every), args.per_file)) if args.per_file else every)
            killed = survived = stillborn = 0
            for mutant in chosen:
                n, _, old, new = mutant
                where = f"{rel}:{n}: {old} -> {new}"
                if args.list:
                    print(where)
                    continue
                restorer.hold(path)
                try:
                    with open(path, "w") as f:
                        f.write(apply(text, mutant))
                    if run(build_cmd, 600) != 0:
                        stillborn += 1
                        continue
                    if run(test_cmd, args.timeout) == 0:
                        survived += 1
                        print(f"survived  {where}    {text.split(chr(10))[n - 1].strip()}", flush=True)
                    else:
                        killed += 1
                finally:
                    restorer.restore()
            if not args.list:
                report.append((rel, killed, survived, stillborn))
                totals = [totals[0] + killed, totals[1] + survived, totals[2] + stillborn]
                print(f"{rel}: {killed} killed, {survived} survived, {stillborn} did not build", flush=True)
    finally:
        restorer.restore()
        if not args.list:
            run(build_cmd, 1800)  # leave the program built from the real source
    if not args.list:
        print(f"\n{'file':40} killed survived unbuilt")
        for rel, k, s, u in report:
            print(f"{rel:40} {k:6} {s:8} {u:7}")
        print(f"{'total':40} {totals[0]:6} {totals[1]:8} {totals[2]:7}")


if __name__ == "__main__":
    main()
