"""python -m qorv: the sun's events in local days, or its position over a span of time, as
CSV (python -m qorv --help)."""
import sys

from qorv._command_line import main

sys.exit(main())
