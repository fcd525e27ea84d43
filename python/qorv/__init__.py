"""The whole SPA over arrays: the sun's position, its events in local days (sunrise, sunset,
the twilights, solar noon), and SPA's own sunrise, transit and sunset, for many points at
once, on every core.

Every function takes flat columns (one number for every point, or one element per point) and
returns flat float64 columns (``array.array('d')``, shared without a copy by
``numpy.asarray``). The same exact SPA as ``_qorv.SPACalculator``.
"""
import array
import datetime
from typing import Any, NamedTuple, Optional, Protocol, Sequence, Union

from _qorv import Algorithm, SPACalculator, __version__

from qorv import _series

__all__ = ["Algorithm", "SPACalculator", "__version__", "SunEvents", "SunPosition",
           "SunRiseTransitSet", "estimate_delta_t", "sun_events", "sun_position",
           "sun_rise_transit_set"]


class ColumnLike(Protocol):
    """A 1-D sequence or buffer: a list, tuple, array.array, memoryview or numpy array."""

    def __len__(self) -> int: ...

    def __getitem__(self, index: Any) -> Any: ...


Numbers = Union[float, ColumnLike]
Instants = Union[ColumnLike, Sequence[datetime.datetime]]
Dates = Sequence[Union[datetime.date, str]]
# Hours east of UTC (a number or a column), a tzinfo, or an IANA zone name.
Zone = Union[Numbers, datetime.tzinfo, str]


# The named tuple of a tuple of columns in field order, without a Python-level __new__.
_as_tuple = tuple.__new__


def _column_summary(columns: NamedTuple) -> str:
    present = [name for name, column in zip(columns._fields, columns) if column is not None]
    length = len(columns[0])
    return f"{type(columns).__name__}({length} points: {', '.join(present)})"


class SunPosition(NamedTuple):
    """The sun at each point; angles in degrees."""

    zenith: "array.array[float]"
    """Topocentric zenith angle, with atmospheric refraction."""
    azimuth: "array.array[float]"
    """Topocentric azimuth, eastward from north, [0, 360)."""
    julian_day: "array.array[float]"
    """Julian day (UT) of the instant."""
    geometric_zenith: "array.array[float]"
    """Topocentric zenith angle without refraction."""
    equation_of_time: "array.array[float]"
    """Equation of time, minutes."""
    incidence: "Optional[array.array[float]]"
    """Incidence angle on the surface given by slope and azm_rotation; None without them."""

    def __repr__(self) -> str:
        return _column_summary(self)


class SunRiseTransitSet(NamedTuple):
    """Sunrise, sun transit and sunset on each day."""

    sunrise: "array.array[float]"
    """Local standard time at the timezone, fractional hours; NaN on a polar day."""
    transit: "array.array[float]"
    """Local standard time at the timezone, fractional hours; NaN on a polar day."""
    sunset: "array.array[float]"
    """Local standard time at the timezone, fractional hours; NaN on a polar day."""
    sunrise_utc: "array.array[float]"
    """The sunrise as seconds since 1970-01-01 UTC; NaN on a polar day."""
    transit_utc: "array.array[float]"
    """The transit as seconds since 1970-01-01 UTC; NaN on a polar day."""
    sunset_utc: "array.array[float]"
    """The sunset as seconds since 1970-01-01 UTC; NaN on a polar day."""
    equation_of_time: "array.array[float]"
    """Equation of time at the day's local midnight, minutes."""
    polar: "array.array[int]"
    """+1 where the sun is up all day, -1 where it is down all day, 0 otherwise."""

    def __repr__(self) -> str:
        return _column_summary(self)


class SunEvents(NamedTuple):
    """The sun's events in each local day [local midnight, next local midnight): instants in
    seconds since 1970-01-01 UTC, NaN where the local day has no such event, the first where
    it has two."""

    sunrise: "array.array[float]"
    """The sun's centre, unrefracted, rises through the horizon."""
    sunset: "array.array[float]"
    """The sun's centre, unrefracted, sets through the horizon."""
    civil_dawn: "array.array[float]"
    """The centre rises through -6 degrees."""
    civil_dusk: "array.array[float]"
    """The centre sets through -6 degrees."""
    nautical_dawn: "array.array[float]"
    """The centre rises through -12 degrees."""
    nautical_dusk: "array.array[float]"
    """The centre sets through -12 degrees."""
    astronomical_dawn: "array.array[float]"
    """The centre rises through -18 degrees."""
    astronomical_dusk: "array.array[float]"
    """The centre sets through -18 degrees."""
    solar_noon: "array.array[float]"
    """The upper transit: topocentric hour angle 0."""
    noon_elevation: "array.array[float]"
    """Topocentric elevation at solar_noon, with refraction, degrees (90 - zenith)."""
    day_length: "array.array[float]"
    """Seconds of the local day with the centre above the horizon."""
    polar: "array.array[int]"
    """+1 where the centre stays above the horizon all local day, -1 below, 0 otherwise."""

    def __repr__(self) -> str:
        return _column_summary(self)


def sun_position(times: Instants, latitude: Numbers, longitude: Numbers, *,
                 elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
                 temperature: Numbers = 12.0, delta_ut1: Numbers = 0.0,
                 delta_t: Optional[Numbers] = None, atmos_refract: Numbers = 0.5667,
                 slope: Optional[Numbers] = None, azm_rotation: Optional[Numbers] = None,
                 threads: Optional[int] = None) -> SunPosition:
    """The sun's topocentric position at each of the instants ``times``.

    times: seconds since 1970-01-01 UTC (float64 or int64), or aware datetimes.
    latitude, longitude: degrees, north and east positive. elevation: metres. pressure:
    millibars. temperature: degrees Celsius. delta_ut1: UT1 - UTC, seconds. delta_t: TT - UT1,
    seconds; None estimates it for each instant (estimate_delta_t). atmos_refract: refraction
    at sunrise and sunset, degrees. slope, azm_rotation: a surface's tilt and its azimuth from
    south (west positive), degrees, for the incidence column. Each is one number for every
    point or one element per point. threads: None uses every core.

    A bad element raises ValueError naming the argument and its index.
    """
    return _as_tuple(SunPosition, _series.sun_position(
        times, latitude, longitude, elevation, pressure, temperature, delta_ut1, delta_t,
        atmos_refract, slope, azm_rotation, threads))


def sun_rise_transit_set(dates: Dates, latitude: Numbers, longitude: Numbers, *,
                         timezone: Numbers = 0.0, elevation: Numbers = 0.0,
                         pressure: Numbers = 1013.25, temperature: Numbers = 12.0,
                         delta_ut1: Numbers = 0.0, delta_t: Optional[Numbers] = None,
                         atmos_refract: Numbers = 0.5667,
                         threads: Optional[int] = None) -> SunRiseTransitSet:
    """Sunrise, sun transit and sunset on each of the calendar days ``dates``.

    dates: datetime.date or 'YYYY-MM-DD' texts (proleptic Gregorian). timezone: hours east of
    Greenwich of the local standard time the hour columns are given in. The other arguments
    are those of sun_position. On a day when the sun does not rise or set, the time columns
    are NaN and ``polar`` says whether it is up (+1) or down (-1) all day.
    """
    return _as_tuple(SunRiseTransitSet, _series.sun_rise_transit_set(
        dates, latitude, longitude, timezone, elevation, pressure, temperature, delta_ut1,
        delta_t, atmos_refract, threads))


def sun_events(dates: Dates, latitude: Numbers, longitude: Numbers, *, timezone: Zone = 0.0,
               elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
               temperature: Numbers = 12.0, delta_ut1: Numbers = 0.0,
               delta_t: Optional[Numbers] = None, atmos_refract: Numbers = 0.5667,
               horizon: Optional[Numbers] = None, threads: Optional[int] = None) -> SunEvents:
    """Sunrise, sunset, the three twilights, solar noon and the day length in each local day.

    dates: datetime.date or 'YYYY-MM-DD' texts. timezone says whose calendar they are: hours
    east of UTC (a number or a column), a datetime.tzinfo, or an IANA zone name such as
    'America/Denver'; each row's events are those in [local midnight, next local midnight)
    there, 23 or 25 hours on a day of a change of offset. horizon: the elevation of sunrise
    and sunset, degrees; None is SPA's -(0.26667 + atmos_refract). The other arguments are
    those of sun_position. Each instant is a root of the topocentric elevation without
    refraction (90 - geometric_zenith of sun_position) or, for solar noon, of the topocentric
    hour angle.
    """
    return _as_tuple(SunEvents, _series.sun_events(
        dates, latitude, longitude, timezone, elevation, pressure, temperature, delta_ut1,
        delta_t, atmos_refract, horizon, threads))


def estimate_delta_t(times: Instants) -> "array.array[float]":
    """TT - UT1 in seconds at each instant, from the polynomial expressions of Espenak and
    Meeus (Five Millennium Canon of Solar Eclipses, NASA/TP-2006-214141) at the decimal year
    year + (month - 0.5) / 12.

    They cover -1999 to +3000 (beyond, their long-term parabola); the uncertainty is about
    0.8 u**2 seconds before 1900, u = (year - 1820) / 100 (4 s in 1600, 4 minutes at year 0,
    20 minutes at -2000), under a second in the 20th century, and every value after 2005 is a
    prediction (about 75 s in 2025, where about 69 s was measured).
    """
    return _series.estimate_delta_t(times)
