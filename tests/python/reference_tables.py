"""The reference tables of tests/data, row by row."""
import csv
import os


def rows(file_name):
    """Each row of a table of tests/data as a dict of texts."""
    path = os.path.join(os.environ.get("QORV_TEST_DATA_DIR", "../data"), file_name)
    with open(path, newline="") as table:
        yield from csv.DictReader(table)


def rounding_sensitive(row):
    """Inputs so far outside the physical range that the result turns on its last bits."""
    return (float(row["temperature"]) < -100 or float(row["atmos_refract"]) > 2
            or float(row["elevation"]) > 1e7)


def not_finite(row):
    """A row with a NaN or infinite input, which NREL's code accepts and this library does not."""
    kind = row["kind"].split(":")
    return kind[0] in ("nan", "posinf", "neginf") or any(part.endswith("=nan") for part in kind)
