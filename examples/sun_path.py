"""Draws a site's sun-path diagram and its day length and twilights through a year, as PNGs.

sun-path.png: the sun's apparent elevation against its azimuth on the 21st of each month,
with the hour lines of local standard time (each the analemma of that hour over the year) and
the day's sunrise and sunset marked on the horizon. day-length.png: the local clock times of
the day, the civil, nautical and astronomical twilights and the night on every date of the
year, and below them the day length. Needs the qorv package and matplotlib (Debian's
python3-matplotlib, for its CPython 3.11):

    PYTHONPATH=build-3.11/python /usr/bin/python3 examples/sun_path.py --output docs
"""
import argparse
import datetime
import os
import sys
import zoneinfo

try:
    import matplotlib
    import numpy
except ImportError as missing:
    sys.exit(f"error: this example needs matplotlib, and {missing.name} is not installed "
             "(on Debian: apt-get install python3-matplotlib)")
matplotlib.use("Agg")
from matplotlib.backends.backend_agg import FigureCanvasAgg  # noqa: E402 (after the backend)
from matplotlib.figure import Figure  # noqa: E402
from PIL import Image  # noqa: E402 (matplotlib's own dependency)

import qorv  # noqa: E402

# Golden, Colorado: the SPA report's worked example.
GOLDEN = {"latitude": 39.742476, "longitude": -105.1786, "elevation": 1830.14,
          "timezone": "America/Denver", "name": "Golden, Colorado"}
SIZE_INCHES, DPI = (8.0, 6.0), 100     # 800 x 600 pixels
STEP_SECONDS = 120
EPOCH_ORDINAL = datetime.date(1970, 1, 1).toordinal()
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
# The sun's centre below the horizon at each twilight's end, and its band's colour.
BANDS = [("daylight", None, "#ffd75e"), ("civil twilight", -6.0, "#7fa8d8"),
         ("nautical twilight", -12.0, "#3d6aa6"), ("astronomical twilight", -18.0, "#1f3a66")]
NIGHT = "#0b1426"
# Colours of the 8-bit palette the PNGs are saved with (a third of the bytes of RGBA).
PALETTE_COLOURS = 256


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--latitude", type=float, default=GOLDEN["latitude"],
                        help="degrees north, -90 to 90 (default: %(default)s)")
    parser.add_argument("--longitude", type=float, default=GOLDEN["longitude"],
                        help="degrees east, -180 to 180 (default: %(default)s)")
    parser.add_argument("--elevation", type=float, default=GOLDEN["elevation"],
                        help="metres above sea level (default: %(default)s)")
    parser.add_argument("--timezone", default=GOLDEN["timezone"],
                        help="IANA zone name of the site's clocks (default: %(default)s)")
    parser.add_argument("--name", default=GOLDEN["name"],
                        help="the site's name in the titles (default: %(default)s)")
    parser.add_argument("--year", type=int, default=2024,
                        help="the year drawn, 1 to 9998 (default: %(default)s)")
    parser.add_argument("--output", default=".",
                        help="folder the PNGs are written to, made if missing "
                             "(default: the current folder)")
    args = parser.parse_args(argv)
    try:
        args.zone = zoneinfo.ZoneInfo(args.timezone)
    except (zoneinfo.ZoneInfoNotFoundError, ValueError):
        parser.error(f"--timezone: no time zone named {args.timezone!r}")
    for flag, value, low, high in (("--latitude", args.latitude, -90, 90),
                                   ("--longitude", args.longitude, -180, 180),
                                   ("--elevation", args.elevation, -6500000, float("inf")),
                                   ("--year", args.year, 1, 9998)):
        if not low <= value <= high:
            parser.error(f"{flag}: {value} is not in {low} to {high}")
    return args


def site(args):
    return dict(latitude=args.latitude, longitude=args.longitude, elevation=args.elevation)


def clock_hours(seconds, zone):
    """Hours of the local clock in ``zone`` at the instants ``seconds``; NaN at NaN."""
    hours = numpy.full(len(seconds), numpy.nan)
    for i, instant in enumerate(seconds):
        if not numpy.isnan(instant):
            local = datetime.datetime.fromtimestamp(instant, zone)
            hours[i] = local.hour + local.minute / 60 + local.second / 3600
    return hours


def standard_offset_seconds(zone, year):
    """The zone's UTC offset without daylight saving, in seconds, early in the year."""
    new_year = datetime.datetime(year, 1, 1, 12, tzinfo=zone)
    return (new_year.utcoffset() - (new_year.dst() or datetime.timedelta(0))).total_seconds()


def plotted_azimuth(azimuth, centre):
    """Azimuths, degrees, in [centre - 180, centre + 180): the diagram's own range."""
    return (numpy.asarray(azimuth) - centre + 180.0) % 360.0 + centre - 180.0


def path_of(sun, centre):
    """Plotted azimuth and apparent elevation, degrees, the elevation NaN below the horizon
    and where the azimuth passes the diagram's edge, so that a line stops there."""
    azimuth = plotted_azimuth(sun.azimuth, centre)
    elevation = 90.0 - numpy.asarray(sun.zenith)
    elevation[elevation < 0.0] = numpy.nan
    elevation[1:][numpy.abs(numpy.diff(azimuth)) > 180.0] = numpy.nan
    return azimuth, elevation


def draw_sun_path(args, path):
    figure = Figure(figsize=SIZE_INCHES, dpi=DPI)
    axes = figure.add_subplot()
    # South in the middle where the sun culminates in the south, north otherwise.
    centre = 180.0 if args.latitude >= 0 else 0.0
    standard = standard_offset_seconds(args.zone, args.year)
    days = numpy.arange(datetime.date(args.year, 1, 1).toordinal(),
                        datetime.date(args.year + 1, 1, 1).toordinal()) - EPOCH_ORDINAL
    # Each hour of local standard time over every day of the year: its analemma.
    for hour in range(24):
        seconds = days * 86400.0 + hour * 3600.0 - standard
        sun = qorv.sun_position(seconds, **site(args), columns=("zenith", "azimuth"))
        azimuth, elevation = path_of(sun, centre)
        if numpy.isnan(elevation).all():
            continue
        axes.plot(azimuth, elevation, color="0.6", linewidth=0.7, zorder=1)
        top = numpy.nanargmax(elevation)
        axes.annotate(f"{hour}h", (azimuth[top], elevation[top]), textcoords="offset points",
                      xytext=(0, 4), ha="center", fontsize=7, color="0.35")
    colours = matplotlib.colormaps["turbo"](numpy.linspace(0.05, 0.95, 12))
    dates = [datetime.date(args.year, month, 21) for month in range(1, 13)]
    events = qorv.sun_events(dates, **site(args), timezone=args.zone)
    for month, (date, colour) in enumerate(zip(dates, colours)):
        midnight = datetime.datetime(date.year, date.month, date.day, tzinfo=args.zone)
        seconds = midnight.timestamp() + numpy.arange(0, 86400 + STEP_SECONDS, STEP_SECONDS)
        sun = qorv.sun_position(seconds, **site(args), columns=("zenith", "azimuth"))
        rise_set = numpy.array([events.sunrise[month], events.sunset[month]])
        label = f"{MONTHS[month]} 21"
        if not numpy.isnan(rise_set).any():
            at = qorv.sun_position(rise_set, **site(args), columns=("azimuth",))
            axes.plot(plotted_azimuth(at.azimuth, centre), [0.0, 0.0], "o", color=colour,
                      markersize=6, markeredgecolor="black", markeredgewidth=0.5, zorder=3)
            rise, sets = clock_hours(rise_set, args.zone)
            label += f"  rise {hours_text(rise)}, set {hours_text(sets)}"
        axes.plot(*path_of(sun, centre), color=colour, linewidth=1.8, label=label, zorder=2)
    ticks = numpy.arange(centre - 180, centre + 181, 45)
    axes.set_xticks(ticks, [f"{tick % 360:.0f}" for tick in ticks])
    axes.set(xlim=(centre - 180, centre + 180), ylim=(0, 90),
             xlabel="azimuth (degrees east of north)", ylabel="apparent elevation (degrees)",
             title=f"Sun path at {args.name} ({args.latitude:.2f}°, {args.longitude:.2f}°), "
                   f"{args.year}; hour lines in local standard time")
    axes.title.set_fontsize(10)
    axes.grid(True, linewidth=0.3)
    axes.legend(fontsize=7, loc="upper left" if centre == 0 else "upper right",
                title="clock times", title_fontsize=7)
    figure.tight_layout()
    save_png(figure, path)


def hours_text(hours):
    minutes = round(hours * 60)
    return f"{minutes // 60:02d}:{minutes % 60:02d}"


def band_limits(dawn, dusk, above_all_day):
    """The hours of a band from its dawn and dusk clock hours: (lower, upper) and a second
    (lower, upper) where it wraps over midnight, NaN where it has none. A day without either
    is all band where the sun stays above the band's depression, none where it stays below."""
    lower = numpy.where(numpy.isnan(dawn), 0.0, dawn)
    upper = numpy.where(numpy.isnan(dusk), 24.0, dusk)
    neither = numpy.isnan(dawn) & numpy.isnan(dusk)
    lower[neither & ~above_all_day] = upper[neither & ~above_all_day] = numpy.nan
    wraps = upper < lower      # up before dusk from the day before, and again after dawn
    first_upper = numpy.where(wraps, 24.0, upper)
    second = numpy.where(wraps, 0.0, numpy.nan), numpy.where(wraps, upper, numpy.nan)
    return (lower, first_upper), second


def draw_day_length(args, path):
    first = datetime.date(args.year, 1, 1)
    dates = [first + datetime.timedelta(days=d)
             for d in range((datetime.date(args.year + 1, 1, 1) - first).days)]
    events = qorv.sun_events(dates, **site(args), timezone=args.zone)
    figure = Figure(figsize=SIZE_INCHES, dpi=DPI)
    times, lengths = figure.subplots(2, 1, sharex=True, height_ratios=(2, 1))
    times.set_facecolor(NIGHT)
    noon = numpy.asarray(events.noon_elevation)
    polar = numpy.asarray(events.polar)
    x = numpy.arange(len(dates))
    # The deepest band first, so that each shallower one is drawn over it.
    for name, depression, colour in reversed(BANDS):
        if depression is None:
            dawn, dusk, above = events.sunrise, events.sunset, polar == 1
        else:
            kind = name.split()[0]
            dawn, dusk = getattr(events, f"{kind}_dawn"), getattr(events, f"{kind}_dusk")
            above = noon >= depression
        limits = band_limits(clock_hours(dawn, args.zone), clock_hours(dusk, args.zone), above)
        for part, (lower, upper) in enumerate(limits):
            times.fill_between(x, lower, upper, color=colour, linewidth=0, step="mid",
                               label=None if part else name)
    times.legend(fontsize=7, loc="upper right")
    times.set(ylim=(0, 24), yticks=range(0, 25, 3), ylabel=f"clock time ({args.timezone})",
              title=f"Daylight and twilights at {args.name} ({args.latitude:.2f}°, "
                    f"{args.longitude:.2f}°), {args.year}")
    times.title.set_fontsize(10)
    lengths.plot(x, numpy.asarray(events.day_length) / 3600, color="#c98a00")
    lengths.set(ylim=(0, 24), yticks=range(0, 25, 6), ylabel="day length (hours)")
    lengths.grid(True, linewidth=0.3)
    starts = [d for d, date in enumerate(dates) if date.day == 1]
    lengths.set_xticks(starts, MONTHS[:len(starts)])
    lengths.set_xlim(0, len(dates) - 1)
    figure.tight_layout()
    save_png(figure, path)


def save_png(figure, path):
    """The figure as a PNG of PALETTE_COLOURS colours, with no date or version in it, so that
    a run gives the same bytes again."""
    canvas = FigureCanvasAgg(figure)
    canvas.draw()
    image = Image.fromarray(numpy.asarray(canvas.buffer_rgba())).convert("RGB")
    image.quantize(PALETTE_COLOURS).save(path, optimize=True)


def main(argv=None):
    args = parse_arguments(argv)
    os.makedirs(args.output, exist_ok=True)
    for name, draw in (("sun-path.png", draw_sun_path), ("day-length.png", draw_day_length)):
        path = os.path.join(args.output, name)
        draw(args, path)
        print(f"wrote {os.path.abspath(path)}")


if __name__ == "__main__":
    main()
