// Roots of a function of time in a bracket, where it changes sign once: Newton's steps kept
// inside the bracket, and regula falsi where no rate is known. Nothing here knows what the
// function is; the sun's events are searched with these in sun_events.cpp.
#pragma once

#include <algorithm>

namespace qorv::series {

// What a step of a bracketed search learns at an instant: the residual (negative before the
// root, positive after it), its rate, and whether the instant is close enough to return.
struct probe {
    double residual;
    double rate;
    bool close;
};

// Newton's steps from t for the root in [lo, hi] of a function that is negative before the
// root and positive after it; a step that would leave the bracket (which each probe narrows)
// bisects instead. at(t) gives the probe at t. Returns the last instant probed.
template <class Probe> double bracketed_root(double lo, double hi, double t, const Probe &at) {
    t = std::clamp(t, lo, hi);
    for (int step = 0; step < 100; ++step) {
        const probe p = at(t);
        if (p.close) {
            return t;
        }
        if (p.residual > 0.0) {
            hi = t;
        } else {
            lo = t;
        }
        double next = t - p.residual / p.rate;
        if (!(next > lo && next < hi)) {
            next = lo + 0.5 * (hi - lo);
        }
        if (!(next > lo && next < hi)) { // the bracket is down to neighbouring doubles
            return t;
        }
        t = next;
    }
    return t;
}

// The root of f in (p, q), where f(p) = fp and f(q) = fq have opposite signs, to within
// `tolerance` (the bracket's width at the end): regula falsi with the Illinois modification.
template <class F>
double root_between(const F &f, double p, double fp, double q, double fq, double tolerance) {
    int kept = 0; // the end that stayed at the last step: -1 p, +1 q
    for (int step = 0; step < 100 && q - p > tolerance; ++step) {
        double r = (p * fq - q * fp) / (fq - fp);
        if (!(r > p && r < q)) {
            r = p + 0.5 * (q - p);
        }
        const double fr = f(r);
        if (fr == 0.0) {
            return r;
        }
        if ((fr > 0.0) == (fq > 0.0)) {
            q = r;
            fq = fr;
            if (kept == -1) {
                fp *= 0.5;
            }
            kept = -1;
        } else {
            p = r;
            fp = fr;
            if (kept == 1) {
                fq *= 0.5;
            }
            kept = 1;
        }
    }
    return p + 0.5 * (q - p);
}

} // namespace qorv::series
