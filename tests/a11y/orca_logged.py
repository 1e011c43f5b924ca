#!/usr/bin/python3
# Usage: orca_logged.py LOG [ORCA OPTIONS...]
# Runs Debian's Orca with its debug output in LOG, written line by line: Orca's
# own --debug-file is block-buffered and loses its tail when Orca is stopped.
# Orca names its process "orca" and refuses to start while any other process
# of the user has that name, whatever its session: here it has a session,
# buses and screen of its own, so screen readers of other sessions on the
# machine (other tests and walks) do not keep it from starting.
import runpy
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")
sys.argv = ["orca"] + sys.argv[2:]
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
launcher["main"].__globals__["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
