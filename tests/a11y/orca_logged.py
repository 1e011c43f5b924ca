#!/usr/bin/python3
# Usage: orca_logged.py LOG [ORCA OPTIONS...]
# Runs Debian's Orca with its debug output in LOG, written line by line: Orca's
# own --debug-file is block-buffered and loses its tail when Orca is stopped.
# Started this way the process is not named "orca", so Orca's check for other
# instances of the same user (which refuses to start beside them) does not
# see screen readers of other sessions, nor they this one.
import runpy
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")
sys.argv = ["orca"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
