"""The whole SPA over arrays: the sun's position (over points, or grids of instants x sites),
its events in local days (sunrise, sunset, the twilights, solar noon; over dates, or grids of
dates x sites), and SPA's own sunrise, transit and sunset, for many points at once, on every
core.

Every function takes flat columns (one number for every point, or one element per point) and
returns columns: numpy arrays where numpy can be imported (views of qorv's own memory, no
copy; numpy is imported at the first result, not with qorv), else ``qorv.Column`` objects,
sequences of floats that share their memory through the buffer protocol. The same exact SPA
as ``_qorv.SPACalculator``.
"""
import datetime
import sys
from typing import (Any, Callable, Iterator, Mapping, Optional, Protocol, Sequence, Tuple,
                    TypeVar, Union)

from qorv import _series
from qorv._arrays import as_array
from qorv._results import SunEvents, SunPosition, SunRiseTransitSet, result
from qorv._series import Column

if sys.version_info < (3, 11):
    from _qorv import Algorithm, SPACalculator
else:
    from qorv._without_qorv_module import Algorithm, SPACalculator

__version__: str = _series.__version__

__all__ = ["Algorithm", "Column", "SPACalculator", "__version__", "SunEvents", "SunPosition",
           "SunRiseTransitSet", "estimate_delta_t", "sun_events", "sun_events_grid", "sun_position",
           "sun_position_grid", "sun_position_grid_chunks", "sun_rise_transit_set"]


class ColumnLike(Protocol):
    """A 1-D sequence or buffer: a list, tuple, array.array, memoryview or numpy array."""

    def __len__(self) -> int: ...

    def __getitem__(self, index: Any) -> Any: ...


Numbers = Union[float, ColumnLike]
class ArrayLike(Protocol):
    """An array with a dtype: a numpy array, a pandas DatetimeIndex or Series."""

    @property
    def dtype(self) -> Any: ...

    def __len__(self) -> int: ...


# Seconds or numpy datetime64 (a column), pandas' aware datetimes, aware datetimes.
Instants = Union[ColumnLike, Sequence[datetime.datetime], datetime.datetime]
# Dates or 'YYYY-MM-DD' texts, one or a sequence; numpy datetime64[D], a DatetimeIndex.
Dates = Union[ArrayLike, Sequence[Union[datetime.date, str]], datetime.date, str]
# Hours east of UTC (a number or a column), a tzinfo, or an IANA zone name.
Zone = Union[Numbers, datetime.tzinfo, str]
# One zone for every site, or a sequence of one per site: each a name, a tzinfo or hours.
SiteZones = Union[float, datetime.tzinfo, str, Sequence[Union[float, datetime.tzinfo, str]],
                  ColumnLike]


def _clock(rows: str) -> str:
    """The delta_t and atmos_refract parameters, delta_t estimated for each of the rows."""
    return f"""delta_t : float or column or None, default None
        TT - UT1, seconds, -8000 to 8000; None estimates it for each {rows} as
        `estimate_delta_t` does.
    atmos_refract : float or column, default 0.5667
        Atmospheric refraction at sunrise and sunset, degrees, -5 to 5."""


# The paragraphs that several docstrings share, put in where they name them ({threads}); each
# goes on at the indentation of the place it is put in.
_PARAGRAPHS = dict(
    clock_of_instants=_clock("instant"),
    clock_of_dates=_clock("date"),
    site="""elevation : float or column, default 0.0
        Observer's elevation above sea level, metres, -6500000 or higher.
    pressure : float or column, default 1013.25
        Annual mean local pressure, millibars, 0 to 5000 (refraction).
    temperature : float or column, default 12.0
        Annual mean local temperature, degrees Celsius, above -273 up to 6000 (refraction).
    delta_ut1 : float or column, default 0.0
        UT1 - UTC, seconds, between -1 and 1 (exclusive).""",
    columns="""columns : sequence of str or None, default None
        The names of the columns to compute; the others are not allocated and are None in
        the result. None computes ``zenith``, ``azimuth``, ``julian_day``,
        ``geometric_zenith``, ``equation_of_time`` and, with a surface, ``incidence``; also
        available are ``declination``, ``right_ascension``, ``hour_angle`` and
        ``earth_sun_distance``.""",
    dtype="""dtype : 'float64', 'float32', a numpy dtype of them, or None, default None
        The columns' elements; each float32 is the float64 result rounded to the nearest
        float32 (``julian_day`` then keeps about 0.25 day: leave it out). None is float64, or
        the element type of the arrays ``out`` gives.""",
    out="""out : mapping of column name to array, optional
        The caller's own arrays to write columns into, as numpy's ``out=``: each writable,
        C-contiguous, of the columns' shape and ``dtype`` (any writable buffer of format 'd'
        or 'f' without numpy), sharing no memory with another or with an argument. The
        result's columns are these same objects, and nothing is allocated for them; a wrong
        one is refused before any work, naming its column. Without ``columns``, the columns
        computed are those it gives.""",
    threads="""threads : int or None, default None
        Threads to compute on, the calling one included; None uses every core the process
        may run on. The results are the same bits whatever the number.""",
    position_columns="""numpy arrays (or ``qorv.Column`` objects without numpy), None where not
        asked for:
        ``zenith`` (topocentric, with refraction, degrees), ``azimuth`` (eastward from north,
        [0, 360), degrees), ``julian_day`` (UT1), ``geometric_zenith`` (without refraction,
        degrees), ``equation_of_time`` (minutes), ``incidence`` (degrees; None without a
        surface), ``declination``, ``right_ascension`` and ``hour_angle`` (topocentric,
        degrees; the last two not reduced to [0, 360)) and ``earth_sun_distance`` (the radius
        vector, AU).""",
    every_argument="""Every argument but the first is one number for every point, or a
    column with one element per point (a list or tuple of numbers, a 1-D buffer of integers or
    floats such as ``array.array('d')`` or a numpy array of any such dtype, float64 and int64
    read in place, or a pandas Series; booleans are refused); a column of one element stands
    for every point too.""")
_Function = TypeVar("_Function", bound=Callable[..., Any])


def _documented(function: _Function) -> _Function:
    """The function, with the shared paragraphs put into its docstring (if it has one: not
    under ``python -OO``)."""
    if function.__doc__ is not None:
        # The paragraphs are written for a docstring indented by four spaces; CPython 3.13
        # strips that indentation when it compiles one, so they go in at the docstring's own.
        margin = _margin(function.__doc__)
        function.__doc__ = function.__doc__.format(**{
            name: text.replace("\n    ", "\n" + margin) for name, text in _PARAGRAPHS.items()})
    return function


def _margin(docstring: str) -> str:
    """The indentation that the lines after the first share, as ``inspect.cleandoc`` finds it."""
    lines = [line for line in docstring.splitlines()[1:] if line.strip()]
    return min((line[:len(line) - len(line.lstrip())] for line in lines), key=len, default="")


@_documented
def sun_position(times: Instants, latitude: Numbers, longitude: Numbers, *,
                 elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
                 temperature: Numbers = 12.0, delta_ut1: Numbers = 0.0,
                 delta_t: Optional[Numbers] = None, atmos_refract: Numbers = 0.5667,
                 slope: Optional[Numbers] = None, azm_rotation: Optional[Numbers] = None,
                 columns: Optional[Sequence[str]] = None,
                 threads: Optional[int] = None, dtype: Any = None,
                 out: Optional[Mapping[str, Any]] = None) -> SunPosition:
    """The sun's topocentric position at each of the instants ``times``.

    Parameters
    ----------
    times : column of seconds or datetime64, DatetimeIndex, or aware datetime.datetime
        Instants: seconds since 1970-01-01 UTC (POSIX time), numpy datetime64 of any unit
        (read as UTC), a tz-aware pandas DatetimeIndex or Series, or aware datetimes, a
        sequence of them or one for every point (a naive one is refused, as is a NaT).
    latitude, longitude : float or column
        Observer's latitude, degrees north positive, -90 to 90, and longitude, degrees east
        positive, -180 to 180.
    {site}
    {clock_of_instants}
    slope, azm_rotation : float or column, optional
        A surface's tilt from horizontal and its azimuth from south (west positive),
        degrees, -360 to 360, for the ``incidence`` column; both or neither.
    {columns}
    {threads}
    {dtype}
    {out}

    Returns
    -------
    SunPosition
        One element per point of {position_columns}
        ``to_pandas()`` gives them as a DataFrame indexed by the times (the caller's own
        DatetimeIndex, Series or datetime64 values when they came as one, else tz-aware
        UTC).

    Raises
    ------
    ValueError
        A value out of its range, naming the argument and its index (``latitude[12]:
        Latitude Not in valid range: -90 to 90 degrees, 95.000000``); columns of different
        lengths; a naive datetime; an unknown column name.
    TypeError
        An argument of another kind, or a buffer of another element type.

    Notes
    -----
    NREL's Solar Position Algorithm (Reda and Andreas, 2004), the same bits as
    ``_qorv.SPACalculator`` at timezone 0, with an uncertainty of +-0.0003 degrees over the
    years -2000 to 6000. Each instant's record reads its UTC fields in the calendar SPA reads:
    Julian before 1582-10-15, Gregorian from then on.

    {every_argument} Where one instant (with one ``delta_t`` and
    ``delta_ut1``) stands for many sites, SPA's half that depends on the instant alone runs
    once.

    Examples
    --------
    >>> import datetime
    >>> import qorv
    >>> when = datetime.datetime(2003, 10, 17, 19, 30, 30, tzinfo=datetime.timezone.utc)
    >>> sun = qorv.sun_position([when], 39.742476, -105.1786, elevation=1830.14,
    ...                         pressure=820.0, temperature=11.0, delta_t=67.0)
    >>> round(sun.zenith[0], 6), round(sun.azimuth[0], 6)
    (50.111622, 194.340241)
    """
    return result(SunPosition, _series.sun_position(
        times=times, latitude=latitude, longitude=longitude, elevation=elevation,
        pressure=pressure, temperature=temperature, delta_ut1=delta_ut1, delta_t=delta_t,
        atmos_refract=atmos_refract, slope=slope, azm_rotation=azm_rotation, columns=columns,
        threads=threads, grid=False, dtype=dtype if dtype is None else _dtype_name(dtype),
        out=out if out is None else _out_arrays(out)), given=times)


@_documented
def sun_position_grid(times: Instants, latitude: Numbers, longitude: Numbers, *,
                      elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
                      temperature: Numbers = 12.0, atmos_refract: Numbers = 0.5667,
                      slope: Optional[Numbers] = None, azm_rotation: Optional[Numbers] = None,
                      delta_ut1: Numbers = 0.0, delta_t: Optional[Numbers] = None,
                      columns: Optional[Sequence[str]] = None,
                      threads: Optional[int] = None, dtype: Any = None,
                      out: Optional[Mapping[str, Any]] = None) -> SunPosition:
    """The sun at every one of T instants at every one of S sites.

    Parameters
    ----------
    times : column of seconds or datetime64, DatetimeIndex, or aware datetime.datetime
        The T instants, as `sun_position` takes them.
    latitude, longitude : float or column
        The sites' latitudes, degrees north positive, -90 to 90, and longitudes, degrees
        east positive, -180 to 180: each one number or a column of S.
    elevation : float or column, default 0.0
        The sites' elevations above sea level, metres, -6500000 or higher.
    pressure : float or column, default 1013.25
        The sites' annual mean pressure, millibars, 0 to 5000 (refraction).
    temperature : float or column, default 12.0
        The sites' annual mean temperature, degrees Celsius, above -273 up to 6000.
    atmos_refract : float or column, default 0.5667
        The sites' refraction at sunrise and sunset, degrees, -5 to 5.
    slope, azm_rotation : float or column, optional
        The sites' surfaces, as in `sun_position`; both or neither.
    delta_ut1 : float or column, default 0.0
        The instants' UT1 - UTC, seconds, between -1 and 1 (exclusive): a number or a column
        of T.
    delta_t : float or column or None, default None
        The instants' TT - UT1, seconds, -8000 to 8000, a number or a column of T; None
        estimates it for each instant as `estimate_delta_t` does.
    {columns}
    {threads}
    {dtype}
    {out}

    Returns
    -------
    SunPosition
        The columns of `sun_position`, each of shape (T, S), row-major (one row per instant):
        {position_columns} ``to_pandas()`` gives them as a DataFrame indexed by (time, site),
        ``to_xarray()`` as an xarray Dataset of dims (time, site) with the sites' latitude and
        longitude.

    Raises
    ------
    ValueError
        A value out of its range, naming the argument and its own index (``times[3]``,
        ``latitude[12]``); columns of lengths other than T or S; an unknown column name.
    TypeError
        An argument of another kind, or a buffer of another element type.

    Notes
    -----
    Every point has the bits `sun_position` gives it as a call of its own. SPA's half that
    depends on the instant alone (the Julian days, the periodic sums, nutation, obliquity,
    sidereal time, the geocentric right ascension and declination, the equation of time)
    runs once per instant, the observer's own terms once per site.

    Examples
    --------
    >>> import qorv
    >>> hours = [1718928000.0 + 3600 * h for h in range(24)]       # 2024-06-21 UTC
    >>> grid = qorv.sun_position_grid(hours, [39.74, 52.52], [-105.18, 13.40],
    ...                               columns=("zenith", "azimuth"))
    >>> grid.zenith.shape
    (24, 2)
    >>> grid.zenith[12, 1] == qorv.sun_position([hours[12]], 52.52, 13.40).zenith[0]
    True
    """
    return result(SunPosition, _series.sun_position(
        times=times, latitude=latitude, longitude=longitude, elevation=elevation,
        pressure=pressure, temperature=temperature, atmos_refract=atmos_refract, slope=slope,
        azm_rotation=azm_rotation, delta_ut1=delta_ut1, delta_t=delta_t, columns=columns,
        threads=threads, grid=True, dtype=_dtype_name(dtype), out=_out_arrays(out)),
        given=times, sites=(latitude, longitude))


@_documented
def sun_position_grid_chunks(times: Instants, latitude: Numbers, longitude: Numbers, *,
                             sites_per_chunk: Optional[int] = None, elevation: Numbers = 0.0,
                             pressure: Numbers = 1013.25, temperature: Numbers = 12.0,
                             atmos_refract: Numbers = 0.5667, slope: Optional[Numbers] = None,
                             azm_rotation: Optional[Numbers] = None, delta_ut1: Numbers = 0.0,
                             delta_t: Optional[Numbers] = None,
                             columns: Optional[Sequence[str]] = None,
                             threads: Optional[int] = None,
                             dtype: Any = None) -> Iterator[Tuple[slice, SunPosition]]:
    """`sun_position_grid` in chunks of sites, for grids larger than memory.

    Parameters
    ----------
    times, latitude, longitude : column or float
        The T instants and the S sites, as `sun_position_grid` takes them.
    sites_per_chunk : int or None, default None
        Sites in each chunk (the last may have fewer); None takes as many as make each
        column of a chunk about 2**22 points (32 MiB of float64).
    elevation, pressure, temperature, atmos_refract, slope, azm_rotation, delta_ut1, delta_t : any
        As `sun_position_grid` takes them.
    {columns}
    {threads}
    {dtype}

    Returns
    -------
    iterator of (slice, SunPosition)
        For each chunk in order, the slice of its sites and the `sun_position_grid` result
        of all T instants at those sites, of shape (T, sites in the chunk): the same bits as
        that call. Each chunk is computed when it is asked for, into columns of its own; its
        ``to_pandas()`` and ``to_xarray()`` number its sites from the chunk's first.

    Raises
    ------
    ValueError, TypeError
        As `sun_position_grid`, at once for every site and for the times' and site columns'
        kinds and lengths; a bad instant's value (delta_t[3]) at the first chunk.

    Notes
    -----
    SPA's half that depends on the instant alone runs once per instant for the whole walk
    (its T halves are kept, some 300 bytes each), not once per chunk. The walk holds no
    chunk itself: its memory is the chunk being computed and those the caller keeps (in a
    ``for`` loop, the previous chunk until its name is bound anew: ``del`` it first to hold
    one).

    Examples
    --------
    >>> import qorv
    >>> hours = [1718928000.0 + 3600 * h for h in range(24)]       # 2024-06-21 UTC
    >>> latitudes = [-60.0 + k for k in range(120)]
    >>> for sites, part in qorv.sun_position_grid_chunks(hours, latitudes, 13.4,
    ...                                                   sites_per_chunk=50,
    ...                                                   columns=("zenith",)):
    ...     print(sites, part.zenith.shape)
    slice(0, 50, None) (24, 50)
    slice(50, 100, None) (24, 50)
    slice(100, 120, None) (24, 20)
    """
    if sites_per_chunk is not None and (isinstance(sites_per_chunk, bool)
                                        or not isinstance(sites_per_chunk, int)
                                        or sites_per_chunk < 1):
        raise ValueError(f"sites_per_chunk must be a count of one or more, not "
                         f"{sites_per_chunk!r}")
    site_columns = dict(latitude=latitude, longitude=longitude, elevation=elevation,
                        pressure=pressure, temperature=temperature,
                        atmos_refract=atmos_refract, slope=slope, azm_rotation=azm_rotation)
    sites = _site_count(site_columns)
    instants = _series.grid_instants(times=times, delta_ut1=delta_ut1, delta_t=delta_t,
                                     threads=threads)
    if len(instants.seconds) > 0:
        # Every site checked at once, at the first instant: a bad one is named by its own
        # index, not by its index in its chunk.
        _series.sun_position(times=instants.seconds[:1], delta_ut1=0.0, delta_t=0.0,
                             columns=(), threads=threads, grid=True, dtype=None, out=None,
                             **site_columns)
    if sites_per_chunk is None:
        sites_per_chunk = max(1, (1 << 22) // max(1, len(instants.seconds)))
    return _grid_chunks(instants, sites, sites_per_chunk, site_columns, times,
                        dict(columns=columns, threads=threads, dtype=_dtype_name(dtype)))


def _grid_chunks(instants: Any, sites: int, per_chunk: int, site_columns: Any, times: Any,
                 options: Any) -> Iterator[Tuple[slice, SunPosition]]:
    for first in range(0, sites, per_chunk):
        chunk = slice(first, min(sites, first + per_chunk))
        part = {name: _sites_of(column, chunk) for name, column in site_columns.items()}
        # Yielded without a name of its own here: the walk keeps no chunk alive.
        yield chunk, result(SunPosition, _series.sun_position(
            times=instants, delta_ut1=None, delta_t=None, grid=True, out=None, **part,
            **options), given=times, sites=(part["latitude"], part["longitude"]),
            first_site=first)


def _length(column: Any) -> Optional[int]:
    """The elements of a site column, or None for one value standing for every site."""
    if column is None or isinstance(column, (int, float, str)):
        return None
    try:
        length = len(column)
    except TypeError:  # a number of another kind, a numpy scalar
        return None
    return None if length == 1 else length


def _site_count(site_columns: Any) -> int:
    """The sites of the columns of more than one element, which must all have as many."""
    count, first = 1, None
    for name, column in site_columns.items():
        length = _length(column)
        if length is None:
            continue
        if first is None:
            count, first = length, name
        elif length != count:
            raise ValueError(f"{name} has {length} elements but {first} has {count}: give "
                             f"one value, or one per site")
    return count


def _sites_of(column: Any, chunk: slice) -> Any:
    """The chunk's sites of a site column (a pandas Series by position)."""
    if _length(column) is None:
        return column
    return getattr(column, "iloc", column)[chunk]


def _dtype_name(dtype: Any) -> Any:
    """'float64' or 'float32' for numpy's names and types of them; anything else as it is,
    for the native function to refuse."""
    if dtype is None or isinstance(dtype, str) and dtype in ("float64", "float32"):
        return dtype
    numpy = sys.modules.get("numpy")
    if numpy is not None:
        try:
            return numpy.dtype(dtype).name
        except TypeError:
            pass
    return dtype


def _out_arrays(out: Optional[Mapping[str, Any]]) -> Optional[dict]:
    """`out=` as a dict of its own, read once."""
    if out is None:
        return None
    if not isinstance(out, Mapping):
        raise TypeError(f"out must be a mapping of column names to arrays, not "
                        f"{type(out).__name__}")
    return dict(out)


@_documented
def sun_rise_transit_set(dates: Dates, latitude: Numbers, longitude: Numbers, *,
                         timezone: Zone = 0.0, elevation: Numbers = 0.0,
                         pressure: Numbers = 1013.25, temperature: Numbers = 12.0,
                         delta_ut1: Numbers = 0.0, delta_t: Optional[Numbers] = None,
                         atmos_refract: Numbers = 0.5667,
                         threads: Optional[int] = None) -> SunRiseTransitSet:
    """SPA's own sunrise, sun transit and sunset on each of the calendar days ``dates``.

    Parameters
    ----------
    dates : datetime.date or 'YYYY-MM-DD' text, a sequence of them, or datetime64[D]
        Calendar dates (proleptic Gregorian): one for every point or one per point; numpy
        datetime64[D]; a pandas DatetimeIndex, Series or Timestamp, the dates of its own
        clock.
    latitude, longitude : float or column
        Observer's latitude, degrees north positive, -90 to 90, and longitude, degrees east
        positive, -180 to 180.
    timezone : float or column, datetime.tzinfo, or str, default 0.0
        The local time the hour columns are given in: hours east of UTC (-18 to 18), or a
        tzinfo or an IANA zone name, whose UTC offset at 12:00 local time of each date is
        that date's.
    {site}
    {clock_of_dates}
    {threads}

    Returns
    -------
    SunRiseTransitSet
        One row per date: ``sunrise``, ``transit`` and ``sunset`` (local time at
        ``timezone``, fractional hours in [0, 24)), ``sunrise_utc``, ``transit_utc`` and
        ``sunset_utc`` (the same as seconds since 1970-01-01 UTC), all six NaN on a polar
        day, ``equation_of_time`` at local midnight (minutes), and ``polar`` (+1 sun up all
        day, -1 down all day, 0 otherwise; format 'b'), as numpy arrays (or ``qorv.Column``);
        ``to_pandas()`` gives them as a DataFrame indexed by date, the ``_utc`` instants as
        Timestamps at ``timezone``.

    Raises
    ------
    ValueError
        A date that does not exist or a value out of its range, naming the argument and its
        index; an unknown zone name; a date outside the years 1 to 9999 with a tzinfo;
        columns of different lengths.
    TypeError
        An argument of another kind (a datetime.datetime among the dates).

    Notes
    -----
    SPA's appendix procedure (A.2): the events of the date taken as a UT day, from
    geocentric positions, within about +-30 s; far from ``timezone=0`` an event can be the
    neighbouring local day's. `sun_events` gives every event of the local day as a root of
    the topocentric position instead.

    {every_argument}

    Examples
    --------
    >>> import qorv
    >>> days = qorv.sun_rise_transit_set(["2003-10-17"], 39.742476, -105.1786,
    ...                                  timezone=-7.0, elevation=1830.14, pressure=820.0,
    ...                                  temperature=11.0, delta_t=67.0)
    >>> round(days.sunrise[0], 4), round(days.transit[0], 4), round(days.sunset[0], 4)
    (6.2121, 11.768, 17.3387)
    """
    return result(SunRiseTransitSet, _series.sun_rise_transit_set(
        dates=dates, latitude=latitude, longitude=longitude, timezone=timezone,
        elevation=elevation, pressure=pressure, temperature=temperature, delta_ut1=delta_ut1,
        delta_t=delta_t, atmos_refract=atmos_refract, threads=threads),
        given=dates, zone=timezone)


@_documented
def sun_events(dates: Dates, latitude: Numbers, longitude: Numbers, *, timezone: Zone = 0.0,
               elevation: Numbers = 0.0, pressure: Numbers = 1013.25,
               temperature: Numbers = 12.0, delta_ut1: Numbers = 0.0,
               delta_t: Optional[Numbers] = None, atmos_refract: Numbers = 0.5667,
               horizon: Optional[Numbers] = None, threads: Optional[int] = None) -> SunEvents:
    """Sunrise, sunset, the three twilights, solar noon and the day length in each local day.

    Parameters
    ----------
    dates : datetime.date or 'YYYY-MM-DD' text, a sequence of them, or datetime64[D]
        Calendar dates of the zone ``timezone`` (proleptic Gregorian), as
        `sun_rise_transit_set` takes them.
    latitude, longitude : float or column
        Observer's latitude, degrees north positive, -90 to 90, and longitude, degrees east
        positive, -180 to 180.
    timezone : float or column, datetime.tzinfo, or str, default 0.0
        Whose calendar the dates are: hours east of UTC (-18 to 18), a tzinfo such as
        ``zoneinfo.ZoneInfo("America/Denver")``, or an IANA zone name. Each row's events are
        those in [local midnight, next local midnight) there.
    {site}
    delta_t : float or column or None, default None
        TT - UT1, seconds, -8000 to 8000; None estimates it for each instant of the search
        as `estimate_delta_t` does.
    atmos_refract : float or column, default 0.5667
        Atmospheric refraction at sunrise and sunset, degrees, -5 to 5.
    horizon : float or column or None, default None
        The elevation of the sun's centre at sunrise and sunset, degrees, -90 to 90; None is
        SPA's h0' = -(0.26667 + atmos_refract), -0.8333 by default (the sun's radius and the
        refraction at the horizon). Give it for an elevated or obstructed horizon.
    {threads}

    Returns
    -------
    SunEvents
        One row per date; instants in seconds since 1970-01-01 UTC, NaN where the local day
        has no such event and the first where it has two: ``sunrise`` and ``sunset`` (the
        centre crosses ``horizon`` rising, setting), ``civil_dawn`` and ``civil_dusk`` (-6
        degrees), ``nautical_dawn`` and ``nautical_dusk`` (-12), ``astronomical_dawn`` and
        ``astronomical_dusk`` (-18), ``solar_noon`` (the first upper transit, topocentric
        hour angle 0, present on polar days and nights too), ``noon_elevation`` (90 - zenith
        at solar_noon, with refraction, degrees), ``day_length`` (seconds of the local day
        with the centre above ``horizon``: the whole local day on a polar day) and ``polar``
        (+1 above ``horizon`` all local day, -1 below, 0 otherwise; format 'b'), as
        numpy arrays (or ``qorv.Column``); ``to_pandas()`` gives them as a DataFrame indexed
        by date, the instants as Timestamps in the zone, NaT where there is no event.

    Raises
    ------
    ValueError
        An unknown zone name; a date that does not exist; a date outside the years 1 to 9999
        with a tzinfo; a value out of its range, naming the argument and its index
        (``horizon[3]: Horizon Not in valid range: -90 to 90 degrees, nan``); columns of
        different lengths.
    TypeError
        An argument of another kind.

    Notes
    -----
    The elevation is SPA's topocentric elevation without refraction, ``90 -
    geometric_zenith`` of `sun_position` with the same arguments; each crossing is a root of
    it, and solar noon a root of SPA's topocentric hour angle, to within 0.01 s (or the time
    in which the elevation changes by 1e-6 degrees, where the sun moves slowly). On a day of a
    change of offset the local day is 23 or 25 hours long; where the zone skips its midnight,
    the day begins at the instant the clock jumps to.

    {every_argument}

    Examples
    --------
    >>> import datetime
    >>> import zoneinfo
    >>> import qorv
    >>> denver = zoneinfo.ZoneInfo("America/Denver")
    >>> days = qorv.sun_events(["2024-06-21", "2024-12-21"], 39.742476, -105.1786,
    ...                        timezone=denver, elevation=1830.14)
    >>> [datetime.datetime.fromtimestamp(t, denver).isoformat(timespec="seconds")
    ...  for t in days.sunrise]
    ['2024-06-21T05:33:02-06:00', '2024-12-21T07:18:32-07:00']
    >>> [round(seconds / 3600, 3) for seconds in days.day_length]
    [14.988, 9.354]
    >>> svalbard = qorv.sun_events(["2024-06-21"], 78.22, 15.65, timezone="Arctic/Longyearbyen")
    >>> svalbard.polar[0], svalbard.day_length[0], svalbard.sunrise[0]
    (1, 86400.0, nan)
    """
    return result(SunEvents, _series.sun_events(
        dates=dates, latitude=latitude, longitude=longitude, timezone=timezone,
        elevation=elevation, pressure=pressure, temperature=temperature, delta_ut1=delta_ut1,
        delta_t=delta_t, atmos_refract=atmos_refract, horizon=horizon, threads=threads),
        given=dates, zone=timezone)


@_documented
def sun_events_grid(dates: Dates, latitude: Numbers, longitude: Numbers, *,
                    timezone: SiteZones = 0.0, elevation: Numbers = 0.0,
                    pressure: Numbers = 1013.25, temperature: Numbers = 12.0,
                    delta_ut1: Numbers = 0.0, delta_t: Optional[Numbers] = None,
                    atmos_refract: Numbers = 0.5667, horizon: Optional[Numbers] = None,
                    threads: Optional[int] = None) -> SunEvents:
    """The events of `sun_events` on every one of D dates at every one of S sites, each site
    in its own zone.

    Parameters
    ----------
    dates : datetime.date or 'YYYY-MM-DD' text, a sequence of them, or datetime64[D]
        The D dates, as `sun_events` takes them; each site's rows are the local days of these
        dates in its own zone.
    latitude, longitude : float or column
        The sites' latitudes, degrees north positive, -90 to 90, and longitudes, degrees
        east positive, -180 to 180: each one number or a column of S.
    timezone : float, datetime.tzinfo or str, or a sequence of them, default 0.0
        One zone for every site, or a sequence of S, one per site (a list, or a numpy array
        of hours): each hours east of UTC (-18 to 18), a tzinfo of any kind or an IANA zone
        name. A sequence of zones alone sets S where every site column is one number. Each
        zone's offsets are asked once a call, however many sites share it.
    elevation : float or column, default 0.0
        The sites' elevations above sea level, metres, -6500000 or higher.
    pressure : float or column, default 1013.25
        The sites' annual mean pressure, millibars, 0 to 5000 (refraction).
    temperature : float or column, default 12.0
        The sites' annual mean temperature, degrees Celsius, above -273 up to 6000.
    delta_ut1 : float or column, default 0.0
        The dates' UT1 - UTC, seconds, between -1 and 1 (exclusive): a number or a column
        of D.
    delta_t : float or column or None, default None
        The dates' TT - UT1, seconds, -8000 to 8000, a number or a column of D; None
        estimates it for each instant of the search as `estimate_delta_t` does.
    atmos_refract : float or column, default 0.5667
        The sites' refraction at sunrise and sunset, degrees, -5 to 5.
    horizon : float or column or None, default None
        The sites' elevation of the sun's centre at sunrise and sunset, degrees, -90 to 90;
        None is SPA's h0', as in `sun_events`.
    {threads}

    Returns
    -------
    SunEvents
        The columns of `sun_events`, each of shape (D, S), row-major (one row per date),
        instants in seconds since 1970-01-01 UTC; ``to_pandas()`` gives them as a
        DataFrame indexed by (date, site), the instants as Timestamps in each site's zone
        (an object column where the sites are in several zones), and ``to_xarray()`` as an
        xarray Dataset of dims (date, site) with the sites' latitude and longitude.

    Raises
    ------
    ValueError
        A value out of its range, naming the argument and its own index (``dates[3]``,
        ``latitude[12]``, ``timezone[7]``); an unknown zone name; columns of lengths other
        than D or S; a sequence of zones of another length than S.
    TypeError
        An argument of another kind, naming it (``timezone[2]`` for a zone that is not a
        name, a tzinfo or a number).

    Notes
    -----
    Every point has the bits `sun_events` gives its site's days in its site's zone as a call
    of its own. The local days are asked of each distinct zone once (names by their text,
    tzinfos by identity, hours by value).

    Examples
    --------
    >>> import qorv
    >>> days = ["2024-06-21", "2024-12-21"]
    >>> grid = qorv.sun_events_grid(days, [39.74, 52.52], [-105.18, 13.40],
    ...                             timezone=["America/Denver", "Europe/Berlin"])
    >>> grid.sunrise.shape
    (2, 2)
    >>> alone = qorv.sun_events(days, 52.52, 13.40, timezone="Europe/Berlin")
    >>> bool(grid.sunrise[1, 1] == alone.sunrise[1])
    True
    """
    return result(SunEvents, _series.sun_events_grid(
        dates=dates, latitude=latitude, longitude=longitude, timezone=timezone,
        elevation=elevation, pressure=pressure, temperature=temperature, delta_ut1=delta_ut1,
        delta_t=delta_t, atmos_refract=atmos_refract, horizon=horizon, threads=threads),
        given=dates, zone=timezone, sites=(latitude, longitude))


def estimate_delta_t(times: Instants) -> Column:
    """TT - UT1 at each instant, as a call with ``delta_t=None`` estimates it.

    Parameters
    ----------
    times : column of seconds or datetime64, DatetimeIndex, or aware datetime.datetime
        Instants, as `sun_position` takes them.

    Returns
    -------
    numpy.ndarray, or qorv.Column without numpy
        Delta T in seconds, one element per instant; NaN where the time is not finite.

    Raises
    ------
    ValueError
        A naive datetime.
    TypeError
        An argument of another kind.

    Notes
    -----
    The polynomial expressions of Espenak and Meeus (Five Millennium Canon of Solar Eclipses,
    NASA/TP-2006-214141) at the decimal year year + (month - 0.5) / 12. They cover -1999 to
    +3000 (beyond, their long-term parabola -20 + 32 u**2 s, u = (year - 1820) / 100); the
    uncertainty is about 0.8 u**2 seconds before 1900 (4 s in 1600, 4 minutes at year 0, 20
    minutes at -2000), under a second in the 20th century, and every value after 2005 is a
    prediction (about 75 s in 2025, where about 69 s was measured).

    Examples
    --------
    >>> import datetime
    >>> import qorv
    >>> new_year = datetime.datetime(2000, 1, 1, tzinfo=datetime.timezone.utc)
    >>> round(qorv.estimate_delta_t([new_year])[0], 2)
    63.87
    """
    return as_array(_series.estimate_delta_t(times=times))
