"""python -m qorv: the sun's events in local days, or its position over a span of time, as CSV
on standard output with a header row. Bad input is one line on standard error and exit
status 2."""
import argparse
import array
import csv
import datetime
import math
import os
import re
import sys
import zoneinfo
from typing import Any, Callable, NoReturn, Optional, Sequence, Union

import qorv

EVENTS_EXAMPLE = """\
example (one row per day, events as local ISO 8601 times with their offset):
  python -m qorv events --latitude 39.74 --longitude -105.18 --timezone America/Denver \\
      --start 2024-01-01 --days 365

columns: date, then the instants of sunrise, sunset, civil_dawn, civil_dusk, nautical_dawn,
nautical_dusk, astronomical_dawn, astronomical_dusk and solar_noon (empty where the local day
has no such event, the first where it has two), noon_elevation (degrees, with refraction),
day_length (seconds with the sun's centre above the horizon) and polar (+1 above all day,
-1 below, 0 otherwise).
"""
POSITION_EXAMPLE = """\
example (one row per instant from --start, in steps, before --end):
  python -m qorv position --latitude 39.74 --longitude -105.18 \\
      --start 2024-06-21T00:00Z --end 2024-06-22T00:00Z --step 10min

columns: time (ISO 8601 with its offset), zenith, azimuth (eastward from north) and
elevation (90 - zenith), degrees, topocentric, with refraction.
"""
EVENT_COLUMNS = ["sunrise", "sunset", "civil_dawn", "civil_dusk", "nautical_dawn",
                 "nautical_dusk", "astronomical_dawn", "astronomical_dusk", "solar_noon"]
STEP_UNITS = {"s": 1.0, "min": 60.0, "h": 3600.0, "d": 86400.0}

Zone = Union[float, datetime.tzinfo]


class UsageError(Exception):
    """Bad input on the command line: one line and exit status 2."""


class Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        raise UsageError(f"{self.prog}: {message}")


def zone_of(text: str) -> Zone:
    """Hours east of UTC, or the IANA zone of that name."""
    try:
        return float(text)
    except ValueError:
        pass
    try:
        return zoneinfo.ZoneInfo(text)
    except (zoneinfo.ZoneInfoNotFoundError, ValueError):
        raise UsageError(f"--timezone: no time zone named {text!r} (give an IANA name such as "
                         "America/Denver, or hours east of UTC)") from None


def tzinfo_of(zone: Zone) -> datetime.tzinfo:
    if isinstance(zone, float):
        return datetime.timezone(datetime.timedelta(hours=zone))
    return zone


def date_of(text: str) -> datetime.date:
    try:
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise UsageError(f"--start: not a date of the form YYYY-MM-DD: {text!r}") from None


def instant_of(text: str, option: str) -> datetime.datetime:
    """An ISO 8601 date-time with its offset (Z for UTC)."""
    try:
        when = datetime.datetime.fromisoformat(re.sub(r"[Zz]$", "+00:00", text))
    except ValueError:
        raise UsageError(f"{option}: not an ISO 8601 date-time: {text!r}") from None
    if when.utcoffset() is None:
        raise UsageError(f"{option}: {text!r} has no offset: add one, e.g. Z for UTC or -07:00")
    return when


def step_of(text: str) -> float:
    """Seconds of a step such as 30s, 10min, 1h or 1d (a plain number is seconds)."""
    found = re.fullmatch(r"\s*(\d+(?:\.\d*)?|\.\d+)\s*(s|min|h|d)?\s*", text)
    seconds = float(found.group(1)) * STEP_UNITS[found.group(2) or "s"] if found else 0.0
    if not seconds > 0.0:
        raise UsageError(f"--step: not a positive step such as 30s, 10min, 1h or 1d: {text!r}")
    return seconds


def local_time(seconds: float, zone: datetime.tzinfo) -> str:
    """The instant as local ISO 8601 with its offset, to the second below; empty for NaN."""
    if math.isnan(seconds):
        return ""
    return datetime.datetime.fromtimestamp(math.floor(seconds), zone).isoformat()


def site_options(parser: argparse.ArgumentParser) -> None:
    parser.add_argument("--latitude", type=float, required=True,
                        help="degrees, north positive, -90 to 90")
    parser.add_argument("--longitude", type=float, required=True,
                        help="degrees, east positive, -180 to 180")
    parser.add_argument("--elevation", type=float, default=0.0,
                        help="metres above sea level (default: %(default)s)")
    parser.add_argument("--pressure", type=float, default=1013.25,
                        help="annual mean pressure, millibars (default: %(default)s)")
    parser.add_argument("--temperature", type=float, default=12.0,
                        help="annual mean temperature, degrees Celsius (default: %(default)s)")
    parser.add_argument("--delta-t", type=float, default=None,
                        help="TT - UT1, seconds (default: estimated from the date)")


def events(args: argparse.Namespace, out: Any) -> None:
    if args.days < 0:
        raise UsageError("--days: not a count of days: " + str(args.days))
    zone = zone_of(args.timezone)
    start = date_of(args.start)
    dates = [start + datetime.timedelta(days=day) for day in range(args.days)]
    found = qorv.sun_events(dates, args.latitude, args.longitude, timezone=zone,
                            horizon=args.horizon, elevation=args.elevation,
                            pressure=args.pressure, temperature=args.temperature,
                            delta_t=args.delta_t)
    local = tzinfo_of(zone)
    out.writerow(["date"] + EVENT_COLUMNS + ["noon_elevation", "day_length", "polar"])
    for i, day in enumerate(dates):
        elevation = found.noon_elevation[i]
        out.writerow([day.isoformat()]
                     + [local_time(getattr(found, name)[i], local) for name in EVENT_COLUMNS]
                     + ["" if math.isnan(elevation) else f"{elevation:.4f}",
                        f"{found.day_length[i]:.1f}", found.polar[i]])


def position(args: argparse.Namespace, out: Any) -> None:
    start = instant_of(args.start, "--start").timestamp()
    end = instant_of(args.end, "--end").timestamp()
    step = step_of(args.step)
    count = max(0, math.ceil((end - start) / step))
    times = array.array("d", (start + step * k for k in range(count)))
    sun = qorv.sun_position(times, args.latitude, args.longitude, elevation=args.elevation,
                            pressure=args.pressure, temperature=args.temperature,
                            delta_t=args.delta_t)
    local = tzinfo_of(zone_of(args.timezone))
    out.writerow(["time", "zenith", "azimuth", "elevation"])
    for i, seconds in enumerate(times):
        zenith = sun.zenith[i]
        out.writerow([datetime.datetime.fromtimestamp(seconds, local).isoformat(),
                      f"{zenith:.6f}", f"{sun.azimuth[i]:.6f}", f"{90.0 - zenith:.6f}"])


def parser() -> Parser:
    top = Parser(prog="python -m qorv", description=__doc__.splitlines()[0])
    commands = top.add_subparsers(dest="command", required=True, parser_class=Parser)
    formatter = argparse.RawDescriptionHelpFormatter
    each = commands.add_parser("events", help="sunrise, sunset, twilights and solar noon of "
                               "each local day", epilog=EVENTS_EXAMPLE, formatter_class=formatter,
                               description="The sun's events in each local day, as CSV.")
    site_options(each)
    each.add_argument("--timezone", default="UTC",
                      help="whose local days: an IANA zone name or hours east of UTC "
                           "(default: %(default)s)")
    each.add_argument("--start", required=True, help="the first local date, YYYY-MM-DD")
    each.add_argument("--days", type=int, default=1, help="how many days (default: 1)")
    each.add_argument("--horizon", type=float, default=None,
                      help="elevation of sunrise and sunset, degrees (default: -0.8333, the "
                           "sun's radius and the refraction at the horizon)")
    each.set_defaults(run=events)
    span = commands.add_parser("position", help="the sun's position over a span of time",
                               epilog=POSITION_EXAMPLE, formatter_class=formatter,
                               description="The sun's position at steps of time, as CSV.")
    site_options(span)
    span.add_argument("--start", required=True, help="the first instant, ISO 8601 with its "
                      "offset, e.g. 2024-06-21T00:00Z")
    span.add_argument("--end", required=True, help="the instant the steps stop before")
    span.add_argument("--step", default="1h", help="30s, 10min, 1h, 1d, ... (default: 1h)")
    span.add_argument("--timezone", default="UTC",
                      help="the offset the times are written with: an IANA zone name or "
                           "hours east of UTC (default: %(default)s)")
    span.set_defaults(run=position)
    return top


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs the command line; returns the exit status."""
    try:
        args = parser().parse_args(argv)
        run: Callable[[argparse.Namespace, Any], None] = args.run
        run(args, csv.writer(sys.stdout, lineterminator="\n"))
    except (UsageError, ValueError, TypeError) as error:  # ours, or a value qorv refuses
        print(f"error: {error}", file=sys.stderr)
        return 2
    except BrokenPipeError:  # the reader stopped early (| head): nothing more to say
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 0
    return 0
