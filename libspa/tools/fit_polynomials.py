#!/usr/bin/env python3
"""Prints the polynomial coefficients of the arc tangent, arc sine and cosine in
src/vector_math.h.

    python3 libspa/tools/fit_polynomials.py

Each is a Chebyshev fit (mpmath, 50 digits) of the function's remainder after its first
term, as a polynomial in z = t^2, rounded to doubles, lowest order first:
  atan(t) = t + t z P(z),  |t| <= tan(pi/8);   asin(s) = s + s z Q(z),  |s| <= 1/2;
  cos(r) = 1 + z C(z),  |r| <= pi/2.
The printed bound is the largest error of z P(z) (z Q(z)) relative to t (s), and of z C(z),
before rounding the coefficients: below 2^-55.
"""
import mpmath as mp

mp.mp.dps = 50


def remainder(function, leading):
    def f(z):
        if z == 0:
            return mp.mpf(leading)
        s = mp.sqrt(z)
        return (function(s) - s) / (z * s)

    return f


def cosine_remainder(z):
    return mp.mpf(-1) / 2 if z == 0 else (mp.cos(mp.sqrt(z)) - 1) / z


FITS = [
    ("atan_coefficients", remainder(mp.atan, mp.mpf(-1) / 3), mp.tan(mp.pi / 8) ** 2, 11),
    ("asin_coefficients", remainder(mp.asin, mp.mpf(1) / 6), mp.mpf(1) / 4, 13),
    ("cos_coefficients", cosine_remainder, (mp.pi / 2) ** 2, 8),
]

for name, f, z_max, count in FITS:
    coefficients, error = mp.chebyfit(f, [0, z_max], count, error=True)
    print(f"// largest error: {mp.nstr(error * z_max, 3)}")
    print(f"constexpr double {name}[{count}] = {{")
    for c in reversed(coefficients):
        print(f"    {float(c)!r},")
    print("};")
