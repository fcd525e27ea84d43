"""Writes the seed corpus of the fuzz targets (run once; the seeds are committed).

The byte layout is that of fuzz_input.h: a mode byte, then the value's bytes.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python"))
import worked_example  # the tests' helper, on the path just added

RAW = 0  # mode: the value's own bit pattern


def number(value):
    return struct.pack("<Bd", RAW, value)


def integer(value):
    return struct.pack("<Bi", RAW, value)


def flag(on):
    return bytes([1 if on else 0])


def write(target, name, data):
    with open(os.path.join(HERE, "corpus", target, name), "wb") as seed:
        seed.write(data)


# The worked example: 2003-10-17 12:30:30, Golden, Colorado; the observatory in the order of
# OBS_FIELDS, as fuzz_calculator reads it.
OBSERVATORY = list(worked_example.OBSERVATORY.values())
DATE = worked_example.WHEN[:5]
SECOND = worked_example.WHEN[5]

for selector in range(4):
    longitude, latitude, elevation, timezone, dut1, delta_t, pressure, temperature, refract = (
        OBSERVATORY)
    data = b"".join(integer(v) for v in DATE) + number(SECOND)
    data += b"".join(number(v) for v in (dut1, delta_t, timezone, longitude, latitude,
                                         elevation, pressure, temperature, 30.0, 10.0,
                                         refract))
    data += integer(selector)
    write("fuzz_spa_calculate", f"worked_example_selector{selector}", data)
# A polar night at 80 degrees north, every output.
data = b"".join(integer(v) for v in (2003, 12, 21, 12, 0)) + number(0.0)
data += b"".join(number(v) for v in (0.0, 67.0, 0.0, 0.0, 80.0, 0.0, 1013.0, 0.0, 0.0,
                                     0.0, 0.5667)) + integer(3)
write("fuzz_spa_calculate", "polar_night_all", data)

for name, text in [("plain", "2023-06-21 12:30:45"), ("negative_year", "-0044-03-15 12:00:00"),
                   ("fraction_rounds_up", "2023-06-21 12:30:5.99999999"),
                   ("trailing_text", "2023-06-21 12:30:45+09:00"), ("leap_day", "2024-02-29 0:0:0"),
                   ("impossible_date", "2023-02-29 00:00:00"), ("empty", "")]:
    write("fuzz_datetime_text", name, text.encode())

write("fuzz_calculator", "worked_example",
      b"".join(flag(True) + number(v) for v in OBSERVATORY)
      + b"".join(integer(v) for v in DATE + [SECOND]))
write("fuzz_calculator", "no_observatory", flag(False) * 9 + integer(2003) * 6)
write("fuzz_calculator", "latitude_only_year_7000",
      flag(False) + flag(True) + number(40.0) + flag(False) * 7
      + b"".join(integer(v) for v in (7000, 1, 1, 0, 0, 0)))
