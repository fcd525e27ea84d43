"""python -m qorv: the sun's events in local days, or its position over a span of time, as CSV
on standard output with a header row, computed and written a chunk of rows at a time. Bad
input is one line on standard error, naming the option, and exit status 2, before the header;
an output that cannot be written is one line naming it, and exit status 1."""
import argparse
import array
import csv
import datetime
import math
import os
import re
import sys
import zoneinfo
from typing import Any, Callable, Iterator, List, NoReturn, Optional, Sequence, Union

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
# Rows computed and written at a time: the memory stays that of one chunk for any span.
CHUNK = 65536
# The option behind each argument qorv names in its messages; the span's own instants or dates
# are the first's option or the later ones'.
OPTIONS = {"latitude": "--latitude", "longitude": "--longitude", "elevation": "--elevation",
           "pressure": "--pressure", "temperature": "--temperature", "delta_t": "--delta-t",
           "horizon": "--horizon", "timezone": "--timezone"}

Zone = Union[float, datetime.tzinfo]


class UsageError(Exception):
    """Bad input on the command line: one line and exit status 2."""


class OutputError(Exception):
    """Standard output cannot be written: one line and exit status 1."""


class UnwritableTime(ValueError):
    """A row's instant outside the years 1 to 9999 in the zone it is written in."""


# The ISO 8601 date-times --start and --end take, read the same way by every interpreter
# (datetime.fromisoformat reads other forms in 3.11 than in 3.10): the date, T or a space,
# hours and minutes, seconds with any digits of fraction, and Z or an offset of hours.
ISO_INSTANT = re.compile(
    r"(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?"
    r"(?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)?")


class Parser(argparse.ArgumentParser):
    def error(self, message: str) -> NoReturn:
        raise UsageError(f"{self.prog}: {message}")


class Span:
    """The options behind a run's rows, for qorv's messages: the first row's, and the later
    rows' (--end or --days)."""

    def __init__(self, first: str, later: str) -> None:
        self.first, self.later = first, later

    def qorv_refusal(self, error: ValueError, offset: int) -> UsageError:
        """qorv's message about row offset + i or a site option, naming the option."""
        found = re.fullmatch(r"(delta_t estimated for )?(\w+)(?:\[(\d+)\])?: (.*)", str(error),
                             re.DOTALL)
        if found is None:
            return UsageError(str(error))
        estimated, name, index, message = found.groups()
        if name in ("times", "dates"):
            option = self.first if offset + int(index or 0) == 0 else self.later
        else:
            option = OPTIONS.get(name, name)
        if estimated:
            message += " (delta_t estimated from the date; give --delta-t)"
        return UsageError(f"{option}: {message}")

    def refusal(self, error: ValueError, offset: int = 0) -> UsageError:
        """qorv's message about row offset + i or a site option, or a row's time that cannot
        be written, naming the option."""
        if isinstance(error, UnwritableTime):
            option = self.first if offset == 0 else self.later
            return UsageError(f"{option}: {error}")
        return self.qorv_refusal(error, offset)

    def check_ends(self, rows: Callable[[int, int], Any], total: int) -> None:
        """rows(begin, end) for the first and the last row, computed and written as text,
        before any row is written: where those two pass, so do the rows between them."""
        for begin in sorted({0, total - 1}):
            try:
                list(rows(begin, begin + 1))
            except ValueError as error:
                raise self.refusal(error, begin) from None


class Progress:
    """Rows written so far, as a line on standard error that rewrites itself, only where
    standard error is a terminal and standard output is not (the rows would share its
    lines)."""

    def __init__(self, total: int) -> None:
        self.total = total
        self.shown = sys.stderr.isatty() and not (sys.stdout is not None
                                                  and sys.stdout.isatty())

    def update(self, done: int) -> None:
        if self.shown:
            sys.stderr.write(f"\rpython -m qorv: {done} of {self.total} rows "
                             f"({100 * done // max(self.total, 1)}%)")
            sys.stderr.flush()

    def close(self) -> None:
        if self.shown:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


def chunks(total: int, span: Span, out: Any, rows: Callable[[int, int], Any]) -> None:
    """The rows [0, total), rows(begin, end) a chunk at a time (computed, then made text as
    they are written), written to out; qorv's refusals name their option."""
    progress = Progress(total)
    try:
        for begin in range(0, total, CHUNK):
            end = min(begin + CHUNK, total)
            try:
                out.writerows(rows(begin, end))
            except ValueError as error:
                raise span.refusal(error, begin) from None
            progress.update(end)
    finally:
        progress.close()


def zone_of(text: str) -> Zone:
    """Hours east of UTC, or the IANA zone of that name."""
    try:
        hours = float(text)
    except ValueError:
        pass
    else:
        if not -18.0 <= hours <= 18.0:
            raise UsageError(f"--timezone: not hours east of UTC from -18 to 18: {text!r}")
        return hours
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
        if not re.fullmatch(r"\d{4}-\d{2}-\d{2}", text):
            raise ValueError(text)
        return datetime.date.fromisoformat(text)
    except ValueError:
        raise UsageError(f"--start: not a date of the form YYYY-MM-DD: {text!r}") from None


def instant_of(text: str, option: str) -> float:
    """Seconds since 1970-01-01 UTC of an ISO 8601 date-time with its offset (Z for UTC),
    its fraction of a second to every digit given."""
    found = ISO_INSTANT.fullmatch(text)
    try:
        if found is None:
            raise ValueError(text)
        year, month, day, hour, minute, second, fraction, utc, sign, hours, minutes = \
            found.groups()
        if utc is None and sign is None:
            raise UsageError(f"{option}: {text!r} has no offset: add one, e.g. Z for UTC or "
                             "-07:00")
        offset = datetime.timedelta(hours=int(hours or 0), minutes=int(minutes or 0))
        zone = datetime.timezone(-offset if sign == "-" else offset)
        when = datetime.datetime(int(year), int(month), int(day), int(hour), int(minute),
                                 int(second or 0), tzinfo=zone)
        return when.timestamp() + (int(fraction) / 10**len(fraction) if fraction else 0.0)
    except ValueError:
        raise UsageError(f"{option}: not an ISO 8601 date-time such as 2024-06-21T00:00Z: "
                         f"{text!r}") from None


# The shortest step: the times are written to the microsecond.
SHORTEST_STEP = 1e-6


def step_of(text: str) -> float:
    """Seconds of a step such as 30s, 10min, 1h or 1d (a plain number is seconds)."""
    found = re.fullmatch(r"\s*(\d+(?:\.\d*)?|\.\d+)\s*(s|min|h|d)?\s*", text)
    seconds = float(found.group(1)) * STEP_UNITS[found.group(2) or "s"] if found else 0.0
    if not SHORTEST_STEP <= seconds < math.inf:
        raise UsageError(f"--step: not a step of a microsecond or more such as 30s, 10min, 1h "
                         f"or 1d: {text!r}")
    return seconds


def iso_time(seconds: float, zone: datetime.tzinfo) -> str:
    """The instant as local ISO 8601 with its offset."""
    try:
        return datetime.datetime.fromtimestamp(seconds, zone).isoformat()
    except (ValueError, OverflowError, OSError):
        raise UnwritableTime(f"its row's time ({seconds} s from 1970-01-01 UTC) is outside "
                             "the years 1 to 9999, in UTC or in the zone it is written in "
                             "(--timezone)") from None


def local_time(seconds: float, zone: datetime.tzinfo) -> str:
    """The instant as local ISO 8601 with its offset, to the second below; empty for NaN."""
    if math.isnan(seconds):
        return ""
    return iso_time(math.floor(seconds), zone)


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
    if args.days < 1:
        raise UsageError(f"--days: not a count of one or more days: {args.days}")
    zone = zone_of(args.timezone)
    start = date_of(args.start)
    if args.days > (datetime.date.max - start).days + 1:
        raise UsageError(f"--days: {args.days} days from {start} go past "
                         f"{datetime.date.max}, the last date it takes")
    local = tzinfo_of(zone)
    span = Span("--start", "--days")

    def sun_events(dates: Sequence[datetime.date]) -> qorv.SunEvents:
        return qorv.sun_events(dates, args.latitude, args.longitude, timezone=zone,
                               horizon=args.horizon, elevation=args.elevation,
                               pressure=args.pressure, temperature=args.temperature,
                               delta_t=args.delta_t)

    def rows(begin: int, end: int) -> Iterator[List[Any]]:
        dates = [start + datetime.timedelta(days=day) for day in range(begin, end)]
        found = sun_events(dates)
        return ([day.isoformat()]
                + [local_time(getattr(found, name)[i], local) for name in EVENT_COLUMNS]
                + ["" if math.isnan(found.noon_elevation[i])
                   else f"{found.noon_elevation[i]:.4f}",
                   f"{found.day_length[i]:.1f}", found.polar[i]]
                for i, day in enumerate(dates))

    span.check_ends(rows, args.days)
    out.writerow(["date"] + EVENT_COLUMNS + ["noon_elevation", "day_length", "polar"])
    chunks(args.days, span, out, rows)


def position(args: argparse.Namespace, out: Any) -> None:
    start = instant_of(args.start, "--start")
    end = instant_of(args.end, "--end")
    step = step_of(args.step)
    local = tzinfo_of(zone_of(args.timezone))
    if not end > start:
        raise UsageError(f"--end: {args.end!r} is not after --start {args.start!r}")
    # Every step before --end, a last part of a step included.
    count = math.ceil((end - start) / step)
    while count > 1 and start + step * (count - 1) >= end:
        count -= 1
    span = Span("--start", "--end")

    def sun_position(times: Sequence[float]) -> qorv.SunPosition:
        return qorv.sun_position(times, args.latitude, args.longitude,
                                 elevation=args.elevation, pressure=args.pressure,
                                 temperature=args.temperature, delta_t=args.delta_t,
                                 columns=("zenith", "azimuth"))

    def rows(begin: int, end: int) -> Iterator[List[str]]:
        times = array.array("d", (start + step * k for k in range(begin, end)))
        sun = sun_position(times)
        return ([iso_time(seconds, local), f"{zenith:.6f}", f"{azimuth:.6f}",
                 f"{90.0 - zenith:.6f}"]
                for seconds, zenith, azimuth in zip(times, sun.zenith, sun.azimuth))

    span.check_ends(rows, count)
    out.writerow(["time", "zenith", "azimuth", "elevation"])
    chunks(count, span, out, rows)


def parser() -> Parser:
    top = Parser(prog="python -m qorv", description=__doc__.splitlines()[0])
    top.add_argument("--version", action="version", version=f"%(prog)s {qorv.__version__}")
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


def with_values_joined(arguments: Sequence[str], options: Sequence[str]) -> List[str]:
    """The arguments with each of these options joined to a value that begins with '-'
    (--step -1h as --step=-1h), which argparse would take for an option of its own."""
    joined: List[str] = []
    for argument in arguments:
        if (joined and joined[-1] in options and argument.startswith("-")
                and argument not in options):
            joined[-1] += "=" + argument
        else:
            joined.append(argument)
    return joined


# The options that take a value.
VALUE_OPTIONS = ("--latitude", "--longitude", "--elevation", "--pressure", "--temperature",
                 "--delta-t", "--timezone", "--start", "--end", "--step", "--days", "--horizon")


class Output:
    """The CSV writer of standard output; a write that fails is an OutputError naming it."""

    def __init__(self) -> None:
        self.writer: Any = None

    def writerow(self, row: Sequence[Any]) -> None:
        self.writerows([row])

    def writerows(self, rows: Any) -> None:
        if sys.stdout is None:
            raise OutputError("standard output: it is closed")
        try:
            if self.writer is None:
                self.writer = csv.writer(sys.stdout, lineterminator="\n")
            self.writer.writerows(rows)
        except BrokenPipeError:
            raise
        except OSError as error:
            raise OutputError(f"standard output: {error.strerror or error}") from None

    def flush(self) -> None:
        if sys.stdout is None:
            return
        try:
            sys.stdout.flush()
        except BrokenPipeError:
            raise
        except OSError as error:
            raise OutputError(f"standard output: {error.strerror or error}") from None


def quiet_stdout() -> None:
    """Standard output onto /dev/null, so that the interpreter's own flush at exit finds
    nothing to complain of."""
    os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())


def main(argv: Optional[Sequence[str]] = None) -> int:
    """Runs the command line; returns the exit status."""
    try:
        args = parser().parse_args(with_values_joined(
            sys.argv[1:] if argv is None else argv, VALUE_OPTIONS))
        run: Callable[[argparse.Namespace, Any], None] = args.run
        out = Output()
        run(args, out)
        out.flush()
    except (UsageError, ValueError, TypeError) as error:  # ours, or a value qorv refuses
        print(f"error: {error}", file=sys.stderr)
        return 2
    except OutputError as error:
        print(f"error: {error}", file=sys.stderr)
        if sys.stdout is not None:
            quiet_stdout()
        return 1
    except BrokenPipeError:  # the reader stopped early (| head): nothing more to say
        quiet_stdout()
        return 0
    return 0
