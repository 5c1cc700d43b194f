#!/usr/bin/env python3
# Runs the command on a terminal of its own and answers its question before an update: waits
# for "/N] ", runs the bench tool with each --before's words on the bench $ZORVAFLASH_BENCH, then
# types the answer ("EOF": end of input). Prints what the terminal showed, then "exit N".
#   answer_on_pty.py --answer A [--bench-tool TOOL --before "WORDS"...] -- PROGRAM ARGS...
import argparse, os, pty, subprocess, sys, time

parser = argparse.ArgumentParser()
parser.add_argument("--answer", required=True)
parser.add_argument("--bench-tool")
parser.add_argument("--before", action="append", default=[])
parser.add_argument("command", nargs=argparse.REMAINDER)
options = parser.parse_args()
command = options.command[1:] if options.command[:1] == ["--"] else options.command

pid, fd = pty.fork()
if pid == 0:
    os.execv(command[0], command)
out = b""
deadline = time.time() + 120
while b"/N] " not in out and time.time() < deadline:
    try:
        out += os.read(fd, 4096)
    except OSError:
        break
for words in options.before:
    subprocess.run([options.bench_tool, "--bench", os.environ["ZORVAFLASH_BENCH"]] + words.split(),
                   check=True, stdout=subprocess.DEVNULL)
os.write(fd, b"\x04" if options.answer == "EOF" else options.answer.encode() + b"\n")
while True:
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        break
    if not chunk:
        break
    out += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.write(out.decode("utf-8", "replace"))
print("exit", os.waitstatus_to_exitcode(status))
