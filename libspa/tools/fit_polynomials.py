#!/usr/bin/env python3
"""Prints the polynomial coefficients of the arc tangent, arc sine and cosine in
src/vector_math.h, and writes sum_polynomials.csv, the polynomials of every length that the
periodic sums choose from (gen_terms.py picks each term's).

    python3 libspa/tools/fit_polynomials.py

Each is a fit (mpmath, 50 digits) of the function's remainder after its first term, as a
polynomial in z = t^2, rounded to doubles, lowest order first:
  atan(t) = t + t z P(z),  |t| <= tan(pi/8);   asin(s) = s + s z Q(z),  |s| <= 1/2;
  cos(r) = 1 + z C(z),  |r| <= pi/2.
The first three are Chebyshev fits; the printed bound is the largest error of z P(z) (z Q(z))
relative to t (s), and of z C(z), before rounding the coefficients: below 2^-55.

sum_polynomials.csv has, for each length n (0 to 8 coefficients), the cosine of the earth
periodic terms, cos(r) = 1 + z C_n(z) for |r| <= pi/2, and the sine and cosine of the nutation
terms, sin(r) = r + r z S_n(z) and cos(r) = 1 + z K_n(z) for |r| <= pi/4: least-squares fits
on Chebyshev nodes weighted to the absolute error, and each one's largest absolute error with
its coefficients rounded to doubles (on 2001 points of the range, before the rounding of the
evaluation, which adds about 1e-17).
"""
import csv
import pathlib

import mpmath as mp

mp.mp.dps = 50
HERE = pathlib.Path(__file__).resolve().parent
SUM_POLYNOMIALS = HERE / "sum_polynomials.csv"
LONGEST = 8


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


def weighted_fit(f, weight, z_max, count):
    """The count coefficients minimising the sum over Chebyshev nodes of (w (P - f))^2."""
    if count == 0:
        return []
    m = 4 * count + 40
    nodes = [z_max * (1 - mp.cos(mp.pi * (j + mp.mpf(1) / 2) / m)) / 2 for j in range(m)]
    a = mp.matrix(m, count)
    b = mp.matrix(m, 1)
    for j, z in enumerate(nodes):
        w = weight(z)
        for k in range(count):
            a[j, k] = w * z**k
        b[j] = w * f(z)
    solution = mp.qr_solve(a, b)[0]
    return [float(solution[k]) for k in range(count)]


def largest_error(coefficients, form, function, r_max, points=2000):
    largest = mp.mpf(0)
    for j in range(points + 1):
        r = r_max * j / points
        z = r * r
        p = sum(mp.mpf(c) * z**k for k, c in enumerate(coefficients))
        largest = max(largest, abs(form(r, z, p) - function(r)))
    return largest


# name, range of |r|, the remainder fitted, the weight that makes its error absolute, the
# form, the function
SUM_FITS = [
    ("earth_cosine", mp.pi / 2, cosine_remainder, lambda z: z,
     lambda r, z, p: 1 + z * p, mp.cos),
    ("nutation_sine", mp.pi / 4, remainder(mp.sin, mp.mpf(-1) / 6), lambda z: z * mp.sqrt(z),
     lambda r, z, p: r + r * z * p, mp.sin),
    ("nutation_cosine", mp.pi / 4, cosine_remainder, lambda z: z,
     lambda r, z, p: 1 + z * p, mp.cos),
]


def main():
    for name, f, z_max, count in FITS:
        coefficients, error = mp.chebyfit(f, [0, z_max], count, error=True)
        print(f"// largest error: {mp.nstr(error * z_max, 3)}")
        print(f"constexpr double {name}[{count}] = {{")
        for c in reversed(coefficients):
            print(f"    {float(c)!r},")
        print("};")

    with open(SUM_POLYNOMIALS, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["polynomial", "count", "error", "coefficients"])
        for name, r_max, f, weight, form, function in SUM_FITS:
            for count in range(LONGEST + 1):
                coefficients = weighted_fit(f, weight, r_max**2, count)
                error = largest_error(coefficients, form, function, r_max)
                writer.writerow([name, count, f"{float(error):.3e}",
                                 " ".join(repr(c) for c in coefficients)])
    print(f"wrote {SUM_POLYNOMIALS}")


if __name__ == "__main__":
    main()
