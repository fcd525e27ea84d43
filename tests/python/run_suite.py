"""Runs one unittest module, as `python -m unittest -v <module>` does, where this interpreter
has the modules the suite needs; where it lacks one, says which and exits with CTest's skip
status, so that the run lists the suite as skipped with its reason, never as passed.

    python run_suite.py test_qorv_numpy numpy pandas xarray
"""
import importlib.util
import sys
import unittest

# SKIP_RETURN_CODE of the suites in tests/python/CMakeLists.txt.
SKIPPED = 77


def main():
    suite, needed = sys.argv[1], sys.argv[2:]
    missing = [name for name in needed if importlib.util.find_spec(name) is None]
    if missing:
        print(f"skipped: {suite} needs {', '.join(missing)}, which CPython "
              f"{sys.version.split()[0]} ({sys.executable}) does not have")
        sys.exit(SKIPPED)
    unittest.main(module=suite, argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()
