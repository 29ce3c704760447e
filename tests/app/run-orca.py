#!/usr/bin/python3
# Runs the installed Orca (/usr/bin/orca) with the given arguments, its debug file written a line
# at a time: Orca writes that file through Python's block buffer, and the screen reader test reads
# it while Orca runs, waiting for what Orca says.
#
#   run-orca.py --debug-file=FILE [other orca arguments]
import builtins
import runpy
import sys

debug_files = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--debug-file=")]
plain_open = builtins.open


def open_by_line(file, mode="r", buffering=-1, *args, **kwargs):
    if file in debug_files and "w" in mode and "b" not in mode:
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)


builtins.open = open_by_line
sys.argv = ["/usr/bin/orca"] + sys.argv[1:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
