"""examples/sun_path.py in a child interpreter: for sites with ordinary, polar and southern
skies it writes its two pictures as real PNGs of the figure's size and says where, and it
refuses a bad flag with one line."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                       "sun_path.py")
PICTURES = ("sun-path.png", "day-length.png")
WIDTH, HEIGHT = 800, 600
LARGEST_BYTES = 150 * 1024
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def run(*flags):
    return subprocess.run([sys.executable, EXAMPLE, *flags], capture_output=True, text=True,
                          timeout=300)


def png_size(path):
    """(width, height) from the PNG's first chunk, which must be its IHDR."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != PNG_SIGNATURE or head[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG: it begins {head[:16]!r}")
    return struct.unpack(">II", head[16:24])


class Pictures(unittest.TestCase):
    def test_each_site_gives_both_pngs(self):
        sites = [
            ("the default site, Golden", []),
            ("polar day and night", ["--latitude", "78.22", "--longitude", "15.65",
                                     "--elevation", "0", "--timezone", "Arctic/Longyearbyen"]),
            ("the southern sky", ["--latitude", "-33.87", "--longitude", "151.21",
                                  "--timezone", "Australia/Sydney", "--year", "2030"]),
        ]
        for label, flags in sites:
            with self.subTest(label), tempfile.TemporaryDirectory() as folder:
                output = os.path.join(folder, "made by the example")
                done = run(*flags, "--output", output)
                self.assertEqual(done.returncode, 0, done.stderr)
                paths = [os.path.join(output, name) for name in PICTURES]
                self.assertEqual(done.stdout.splitlines(), [f"wrote {path}" for path in paths])
                for path in paths:
                    self.assertEqual(png_size(path), (WIDTH, HEIGHT), path)
                    self.assertLess(os.path.getsize(path), LARGEST_BYTES, path)

    def test_bad_flags_are_one_line(self):
        cases = [
            (["--latitude", "95"], "--latitude: 95.0 is not in -90 to 90"),
            (["--timezone", "Mars/Olympus_Mons"], "--timezone: no time zone named"),
            (["--year", "0"], "--year: 0 is not in 1 to 9998"),
        ]
        for flags, message in cases:
            with self.subTest(flags[0]):
                done = run(*flags, "--output", os.devnull)
                self.assertEqual(done.returncode, 2)
                self.assertIn(message, done.stderr.splitlines()[-1])


if __name__ == "__main__":
    unittest.main()
