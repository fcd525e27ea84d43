"""The whole SPA over arrays: the sun's position, sunrise, transit and sunset for many points
at once, on every core.

Every function takes flat columns (one number for every point, or one element per point) and
returns ``qorv.Column`` objects: sequences of floats that share their memory through the
buffer protocol (``numpy.asarray`` without a copy). The same exact SPA as
``_qorv.SPACalculator``.
"""
import datetime
import sys
from typing import Any, NamedTuple, Optional, Protocol, Sequence, Tuple, Type, TypeVar, Union

from qorv import _series
from qorv._pandas import Frame
from qorv._series import Column

if sys.version_info < (3, 11):
    from _qorv import Algorithm, SPACalculator
else:
    from qorv._without_qorv_module import Algorithm, SPACalculator

__version__: str = _series.__version__

__all__ = ["Algorithm", "Column", "SPACalculator", "__version__", "SunPosition",
           "SunRiseTransitSet", "estimate_delta_t", "sun_position", "sun_position_grid",
           "sun_rise_transit_set"]


class ColumnLike(Protocol):
    """A 1-D sequence or buffer: a list, tuple, array.array, memoryview or numpy array."""

    def __len__(self) -> int: ...

    def __getitem__(self, index: Any) -> Any: ...


Numbers = Union[float, ColumnLike]
Instants = Union[ColumnLike, Sequence[datetime.datetime]]
Dates = Sequence[Union[datetime.date, str]]


# The named tuple of a tuple of columns in field order, without a Python-level __new__.
_as_tuple = tuple.__new__
_Result = TypeVar("_Result", bound=Frame)


def _result(kind: Type[_Result], columns: Tuple[Any, ...]) -> _Result:
    """The result of the native function's columns, whose last is the rows' index."""
    result: _Result = _as_tuple(kind, columns[:-1])
    result._rows = columns[-1]
    return result


def _column_summary(columns: NamedTuple) -> str:
    present = [(name, column) for name, column in zip(columns._fields, columns)
               if column is not None]
    shape = present[0][1].shape if present else (0,)
    points = " × ".join(str(n) for n in shape)
    return (f"{type(columns).__name__}({points} points: "
            f"{', '.join(name for name, _ in present)})")


class _SunPositionColumns(NamedTuple):
    """The sun at each point; angles in degrees. A column not asked for is None (the five
    computed by default are typed as present, which they are unless ``columns=`` leaves
    them out)."""

    zenith: Column
    """Topocentric zenith angle, with atmospheric refraction."""
    azimuth: Column
    """Topocentric azimuth, eastward from north, [0, 360)."""
    julian_day: Column
    """Julian day (UT) of the instant."""
    geometric_zenith: Column
    """Topocentric zenith angle without refraction."""
    equation_of_time: Column
    """Equation of time, minutes."""
    incidence: Optional[Column]
    """Incidence angle on the surface given by slope and azm_rotation; None without them."""
    declination: Optional[Column]
    """Topocentric declination."""
    right_ascension: Optional[Column]
    """Topocentric right ascension, as SPA leaves it (not reduced to [0, 360))."""
    hour_angle: Optional[Column]
    """Topocentric local hour angle, as SPA leaves it (not reduced to [0, 360))."""
    earth_sun_distance: Optional[Column]
    """The earth's radius vector, astronomical units."""

    def __repr__(self) -> str:
        return _column_summary(self)


class SunPosition(Frame, _SunPositionColumns):
    """The sun at each point (a NamedTuple of Columns); ``to_pandas()`` gives them as a
    DataFrame indexed by time (and site, for a grid)."""

    _row_kind = "time"


class _SunRiseTransitSetColumns(NamedTuple):
    """Sunrise, sun transit and sunset on each day."""

    sunrise: Column
    """Local standard time at the timezone, fractional hours; NaN on a polar day."""
    transit: Column
    """Local standard time at the timezone, fractional hours; NaN on a polar day."""
    sunset: Column
    """Local standard time at the timezone, fractional hours; NaN on a polar day."""
    sunrise_utc: Column
    """The sunrise as seconds since 1970-01-01 UTC; NaN on a polar day."""
    transit_utc: Column
    """The transit as seconds since 1970-01-01 UTC; NaN on a polar day."""
    sunset_utc: Column
    """The sunset as seconds since 1970-01-01 UTC; NaN on a polar day."""
    equation_of_time: Column
    """Equation of time at the day's local midnight, minutes."""
    polar: Column
    """+1 where the sun is up all day, -1 where it is down all day, 0 otherwise (format 'b')."""

    def __repr__(self) -> str:
        return _column_summary(self)


class SunRiseTransitSet(Frame, _SunRiseTransitSetColumns):
    """Sunrise, sun transit and sunset on each day (a NamedTuple of Columns);
    ``to_pandas()`` gives them as a DataFrame indexed by date."""

    _row_kind = "date"


def sun_position(times: Instants, latitude: Numbers, longitude: Numbers, *,
                 elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
                 temperature: Numbers = 12.0, delta_ut1: Numbers = 0.0,
                 delta_t: Optional[Numbers] = None, atmos_refract: Numbers = 0.5667,
                 slope: Optional[Numbers] = None, azm_rotation: Optional[Numbers] = None,
                 columns: Optional[Sequence[str]] = None,
                 threads: Optional[int] = None) -> SunPosition:
    """The sun's topocentric position at each of the instants ``times``.

    times: seconds since 1970-01-01 UTC (float64 or int64), or aware datetimes.
    latitude, longitude: degrees, north and east positive. elevation: metres. pressure:
    millibars. temperature: degrees Celsius. delta_ut1: UT1 - UTC, seconds. delta_t: TT - UT1,
    seconds; None estimates it for each instant (estimate_delta_t). atmos_refract: refraction
    at sunrise and sunset, degrees. slope, azm_rotation: a surface's tilt and its azimuth from
    south (west positive), degrees, for the incidence column. Each is one number for every
    point or one element per point. columns: the names of the columns to compute (None: zenith,
    azimuth, julian_day, geometric_zenith, equation_of_time and, with a surface, incidence);
    the others are None. threads: None uses every core.

    A bad element raises ValueError naming the argument and its index.
    """
    return _result(SunPosition, _series.sun_position(
        times, latitude, longitude, elevation, pressure, temperature, delta_ut1, delta_t,
        atmos_refract, slope, azm_rotation, columns, threads))


def sun_position_grid(times: Instants, latitude: Numbers, longitude: Numbers, *,
                      elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
                      temperature: Numbers = 12.0, atmos_refract: Numbers = 0.5667,
                      slope: Optional[Numbers] = None, azm_rotation: Optional[Numbers] = None,
                      delta_ut1: Numbers = 0.0, delta_t: Optional[Numbers] = None,
                      columns: Optional[Sequence[str]] = None,
                      threads: Optional[int] = None) -> SunPosition:
    """The sun at every one of the instants ``times`` (T of them) at every site (S): the
    columns of sun_position, each of shape (T, S), row-major (one row per instant).

    latitude, longitude, elevation, pressure, temperature, atmos_refract, slope and
    azm_rotation are the sites': each one number or a column of S. delta_ut1 and delta_t are
    the instants': a number or a column of T (delta_t=None estimates it as sun_position does).
    Every point has the bits sun_position gives it as a call of its own; SPA's half that
    depends on the instant alone runs once per instant.

    A bad element raises ValueError naming the argument and its own index (``times[3]``,
    ``latitude[12]``).
    """
    return _result(SunPosition, _series.sun_position_grid(
        times, latitude, longitude, elevation, pressure, temperature, atmos_refract, slope,
        azm_rotation, delta_ut1, delta_t, columns, threads))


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
    return _result(SunRiseTransitSet, _series.sun_rise_transit_set(
        dates, latitude, longitude, timezone, elevation, pressure, temperature, delta_ut1,
        delta_t, atmos_refract, threads))


def estimate_delta_t(times: Instants) -> Column:
    """TT - UT1 in seconds at each instant, from the polynomial expressions of Espenak and
    Meeus (Five Millennium Canon of Solar Eclipses, NASA/TP-2006-214141) at the decimal year
    year + (month - 0.5) / 12.

    They cover -1999 to +3000 (beyond, their long-term parabola); the uncertainty is about
    0.8 u**2 seconds before 1900, u = (year - 1820) / 100 (4 s in 1600, 4 minutes at year 0,
    20 minutes at -2000), under a second in the 20th century, and every value after 2005 is a
    prediction (about 75 s in 2025, where about 69 s was measured).
    """
    return _series.estimate_delta_t(times)
