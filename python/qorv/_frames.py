"""to_pandas() of the qorv results: their columns as a pandas DataFrame, indexed by the rows'
instants (the caller's own DatetimeIndex, Series or datetime64 values, or tz-aware UTC
timestamps) or dates, the sun's event instants as Timestamps in the call's zone; and
to_xarray() of a grid. pandas and xarray are imported only when asked for. Nothing here works
row by row in Python: a frame of 10^7 rows is a few array operations, each short enough for
Ctrl-C to be answered soon."""
import array
import datetime
import sys
from typing import Any, ClassVar, Dict, List, Tuple, cast

_NANOSECONDS = 10**9
_DAY_NANOSECONDS = 86400 * _NANOSECONDS
# pandas' Timestamps are int64 nanoseconds from -(2**63 - 1) to 2**63 - 1 (-2**63 is NaT).
_LIMIT = 2**63 - 1
# numpy's datetime64 units of whole nanoseconds.
_UNIT_NANOSECONDS = {"ns": 1, "us": 10**3, "ms": 10**6, "s": _NANOSECONDS,
                     "m": 60 * _NANOSECONDS, "h": 3600 * _NANOSECONDS, "D": _DAY_NANOSECONDS,
                     "W": 7 * _DAY_NANOSECONDS}
_SPANS = {"time": "1677-09-21T00:12:43.145224193Z to 2262-04-11T23:47:16.854775807Z",
          "date": "1677-09-22 to 2262-04-11"}


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        raise ImportError("to_pandas() needs pandas, which is not installed (on Debian: "
                          "apt-get install python3-pandas); the columns themselves need "
                          "nothing: numpy.asarray(column) shares their memory") from None
    return pandas


def _nanoseconds(values: Any, kind: str, what: str, numpy: Any, step: int = 1) -> Any:
    """Seconds ("time") or days ("date") since 1970 as int64 nanoseconds, rounded to `step`
    nanoseconds, NaN as NaT; ValueError naming `what` and the element beyond pandas'
    Timestamps."""
    values = numpy.asarray(values, dtype=numpy.float64)
    unit = _NANOSECONDS if kind == "time" else _DAY_NANOSECONDS
    missing = numpy.isnan(values)
    # Whole units and the fraction apart: a product of the float itself would round to a
    # multiple of 256 ns. Both are exact in a float64, and so is the test of their sum
    # against pandas' bounds.
    with numpy.errstate(invalid="ignore"):  # the fraction of an infinity, a NaN as an int
        whole = numpy.floor(values)
        fraction = values - whole
        fraction *= unit // step
        numpy.round(fraction, out=fraction)
        if step != 1:
            fraction *= step
        _refuse_beyond(whole, fraction, unit, missing, kind, what, numpy)
        nanoseconds = whole.astype(numpy.int64)
        nanoseconds *= unit
        nanoseconds += fraction.astype(numpy.int64)
    nanoseconds[missing] = numpy.iinfo(numpy.int64).min  # NaT
    return nanoseconds


def _refuse_beyond(whole: Any, fraction: Any, unit: int, missing: Any, kind: str, what: str,
                   numpy: Any) -> None:
    """ValueError naming `what` and the first element, not missing, whose whole units and
    fraction in nanoseconds are beyond pandas' Timestamps; the usual case, all well within,
    told from the extremes alone."""
    low, low_rest = divmod(-_LIMIT, unit)
    high, high_rest = divmod(_LIMIT, unit)
    if whole.size == 0 or low < whole.min() <= whole.max() < high:  # False where any is NaN
        return
    within = (((whole > low) | ((whole == low) & (fraction >= low_rest)))
              & ((whole < high) | ((whole == high) & (fraction <= high_rest))))
    _refuse_first(numpy.flatnonzero(~(within | missing)), kind, what)


def _refuse_first(beyond: Any, kind: str, what: str) -> None:
    if beyond.size:
        raise ValueError(
            f"to_pandas(): {what} {beyond[0]} is beyond pandas' Timestamps "
            f"({_SPANS[kind]}); the columns themselves hold every point")


def _exact_nanoseconds(values: Any, numpy: Any) -> Any:
    """numpy datetime64 of any unit (multiples such as 10ms included, which pandas 1.5 reads
    as the plain unit) as int64 nanoseconds since 1970, exactly, and ValueError naming the
    element beyond pandas' Timestamps. A unit of whole nanoseconds is a product; others (finer
    ones, months, years) as their seconds, which a time qorv took cannot overflow, and the
    nanoseconds within each second, apart."""
    unit, count = numpy.datetime_data(values.dtype)
    ticks = values.view(numpy.int64)
    if unit in _UNIT_NANOSECONDS:
        factor = _UNIT_NANOSECONDS[unit] * count
        if factor == 1:
            return ticks
        bound = _LIMIT // factor
        if ticks.size and not -bound <= ticks.min() <= ticks.max() <= bound:
            _refuse_first(numpy.flatnonzero(numpy.abs(ticks) > bound), "time", "time")
        return ticks * factor
    seconds = values.astype("datetime64[s]")
    whole = seconds.view(numpy.int64)
    fraction = (values - seconds).astype("timedelta64[ns]").view(numpy.int64)  # [0, 10^9)
    _refuse_beyond(whole, fraction, _NANOSECONDS, False, "time", "time", numpy)
    return whole * _NANOSECONDS + fraction


def _stamps(nanoseconds: Any, utc: bool, pandas: Any) -> Any:
    """int64 nanoseconds since 1970 as a DatetimeIndex, in UTC or naive: a datetime64[ns] view,
    as pandas.to_datetime(..., utc=True) of int64 makes a Python int of each row (pandas 1.5)."""
    index = pandas.DatetimeIndex(nanoseconds.view("datetime64[ns]"))
    return index.tz_localize("UTC") if utc else index


def _zone_of(timezone: Any, numpy: Any) -> Any:
    """The tz of a call's timezone argument: a tzinfo or zone name as it is, hours as a fixed
    offset; a column of several offsets has none, and its instants are given in UTC."""
    if isinstance(timezone, datetime.tzinfo):
        return timezone
    if isinstance(timezone, str):
        import zoneinfo  # qorv read the name from the same database

        return zoneinfo.ZoneInfo(timezone)
    hours = numpy.unique(numpy.asarray(timezone, dtype=numpy.float64))
    if hours.size != 1:
        return datetime.timezone.utc
    return datetime.timezone(datetime.timedelta(hours=float(hours[0])))


def _stamps_in_site_zones(nanoseconds: Any, zones: Tuple[Any, ...], shape: Tuple[int, ...],
                          pandas: Any, numpy: Any) -> Any:
    """The instants of a grid's points (int64 nanoseconds, row-major (dates, sites)) as
    Timestamps in each site's zone: a tz-aware column where the sites share one zone, else
    (as pandas holds Timestamps of several zones) an object column of Timestamps."""
    dates, sites = shape
    if len(zones) == 1:
        zones *= sites
    # The sites of each zone; zones that are equal are one (not every tzinfo hashes).
    groups: List[Tuple[Any, List[int]]] = []
    group_of: Dict[Any, int] = {}
    for site, given in enumerate(zones):
        key = id(given) if isinstance(given, datetime.tzinfo) else given
        if key not in group_of:
            zone = _zone_of(given, numpy)
            group_of[key] = next((g for g, (other, _) in enumerate(groups) if other == zone),
                                 len(groups))
            if group_of[key] == len(groups):
                groups.append((zone, []))
        groups[group_of[key]][1].append(site)
    if len(groups) <= 1:
        zone = groups[0][0] if groups else datetime.timezone.utc
        return _stamps(nanoseconds, True, pandas).tz_convert(zone)
    stamps = numpy.empty(dates * sites, dtype=object)
    for zone, members in groups:
        at = (numpy.arange(dates)[:, None] * sites + numpy.asarray(members)[None, :]).reshape(-1)
        stamps[at] = _stamps(nanoseconds[at], True, pandas).tz_convert(zone).astype(object)
    return stamps


def kept_site_zones(timezone: Any) -> Any:
    """A grid's timezone argument as to_pandas() keeps it: one zone as kept() keeps it, or a
    tuple of the sites' zones (names, tzinfos and hours as floats)."""
    if isinstance(timezone, (str, datetime.tzinfo)):
        return timezone
    try:
        len(timezone)
    except TypeError:  # a number, a numpy scalar or 0-d array
        return kept(timezone)
    return tuple(zone if isinstance(zone, (str, datetime.tzinfo)) else float(zone)
                 for zone in timezone)


# What a result keeps of datetime.datetime times: their microseconds, which the rows' seconds
# hold within half of one up to 2^33 s, in 2242 (datetime.timestamp() rounds once).
_MICROSECONDS = "datetime.datetime"


# The types of times or dates that kept_instants keeps as None (seconds, a buffer of them, a
# date's text), told by type alone before its call, which a call of one point would pay for.
NOT_INSTANTS = frozenset((float, int, str, array.array, memoryview))


def kept_instants(given: Any) -> Any:
    """The caller's times or dates as to_pandas() indexes by them, where they are exact: a pandas
    DatetimeIndex as it is (immutable), a Series of datetimes and numpy datetime64 as copies,
    datetime.datetime as _MICROSECONDS; else None (the rows' seconds or days as the call read
    them)."""
    if isinstance(given, datetime.datetime) or (
            isinstance(given, (list, tuple)) and given
            and isinstance(given[0], datetime.datetime)):
        return _MICROSECONDS
    pandas = sys.modules.get("pandas")
    if pandas is not None:
        if isinstance(given, pandas.DatetimeIndex):
            return given
        if isinstance(given, pandas.Series) and given.dtype.kind == "M":
            return given.copy()
    numpy = sys.modules.get("numpy")
    if (numpy is not None and isinstance(given, (numpy.ndarray, numpy.datetime64))
            and given.dtype.kind == "M"):
        return numpy.array(given).reshape(-1)
    return None


def kept(argument: Any) -> Any:
    """A call's argument as to_pandas() and to_xarray() keep it: a number, name or tzinfo as it
    is, a column as a copy of its values, so that what the caller changes after the call
    changes no result (and a buffer that does not pickle, a memoryview, pickles)."""
    if argument is None or isinstance(argument, (int, float, str, datetime.tzinfo)):
        return argument
    numpy = sys.modules.get("numpy")
    if numpy is not None:
        return numpy.array(argument, dtype=numpy.float64)
    if isinstance(argument, array.array):  # copied whole: a tuple of 1000 floats takes 30 us
        return array.array(argument.typecode, argument)
    return tuple(memoryview(argument).tolist() if isinstance(argument, memoryview)
                 else argument)


class Frame:
    """The columns of a result as a DataFrame (to_pandas)."""

    # The instants (seconds since 1970-01-01 UTC) or the days (since 1970-01-01) of the rows,
    # as the call read them: one per row, or a single one for every row.
    _rows: Any
    # The columns' shape, (rows,) or (instants, sites), which holds where none was asked for.
    _shape: Tuple[int, ...]
    # The caller's times or dates where they came exact (kept_instants), else None.
    _given: Any
    # The call's timezone argument, for the event instants (_instants).
    _zone: Any
    # What the rows are: "time" (instants) or "date" (days).
    _row_kind: ClassVar[str]
    # The columns of instants (seconds since 1970-01-01 UTC), given as Timestamps.
    _instants: ClassVar[Tuple[str, ...]] = ()
    # The index of a grid's first site: a chunk's of sun_position_grid_chunks.
    _first_site: int = 0

    def to_pandas(self) -> Any:
        """The columns as a pandas DataFrame: columns not asked for are left out, the index is
        the caller's own instants where they came exact (a DatetimeIndex itself; a Series of
        datetimes by its values in its zone, or by its own index where it has one other than
        the default 0 to n - 1; numpy datetime64 as datetime64[ns] in UTC; datetimes to the
        microsecond), else the rows' times as tz-aware UTC timestamps (``time``), or the
        dates (``date``), and (``time``, ``site``) for a grid (``date``, ``site`` for
        `sun_events_grid`); event instants are tz-aware Timestamps in the call's zone, NaT
        where the event does not happen: in a grid of sites in several zones, each in its
        site's zone, in a column of dtype object (as pandas holds Timestamps of several zones).
        Raises ImportError without pandas, and ValueError for times or dates beyond pandas'
        Timestamps (1677-09-21 to 2262-04-11)."""
        pandas = _pandas()
        import numpy  # pandas needs it

        present = self._present(numpy)
        rows = self._index_of(pandas, numpy)
        if len(self._shape) == 2:
            if len(rows) == 1 and self._shape[0] != 1:
                rows = rows.repeat(self._shape[0])
            sites = pandas.RangeIndex(self._first_site, self._first_site + self._shape[1],
                                      name="site")
            index = pandas.MultiIndex.from_product([rows.rename(rows.name or self._row_kind),
                                                    sites])
        else:
            count = self._shape[0]
            index = rows.repeat(count) if len(rows) == 1 and count != 1 else rows
        timezone = getattr(self, "_zone", 0.0)
        site_zones = isinstance(timezone, tuple)  # one zone per site of a grid
        zone = _zone_of(timezone, numpy) if self._instants and not site_zones else None
        # Column by column, each copied by pandas as it is set: pandas.DataFrame(dict) would
        # copy them all into one block in a single step that Ctrl-C cannot interrupt.
        frame = pandas.DataFrame(index=index)
        for name, values in present.items():
            if name in self._instants:
                nanoseconds = _nanoseconds(values.reshape(-1), "time", name, numpy)
                frame[name] = (_stamps_in_site_zones(nanoseconds, timezone, self._shape, pandas,
                                                     numpy) if site_zones
                               else _stamps(nanoseconds, True, pandas).tz_convert(zone))
            else:
                frame[name] = values.reshape(-1)
        return frame

    def _present(self, numpy: Any) -> Dict[str, Any]:
        """The columns computed, by name, as numpy arrays."""
        fields: Tuple[str, ...] = cast(Any, self)._fields
        return {name: numpy.asarray(column)
                for name, column in zip(fields, cast(Tuple[Any, ...], self))
                if column is not None}

    def _index_of(self, pandas: Any, numpy: Any, labels: bool = True) -> Any:
        """The rows' index; with `labels`, a Series' own index where it has one."""
        given = getattr(self, "_given", None)
        if isinstance(given, pandas.DatetimeIndex):
            return given
        if isinstance(given, pandas.Series):
            own = given.index
            default = (isinstance(own, pandas.RangeIndex) and own.start == 0 and own.step == 1)
            return (own if labels and not default
                    else pandas.DatetimeIndex(given, name=given.name or self._row_kind))
        rows = getattr(self, "_rows", None)
        if rows is None:
            raise ValueError(f"to_pandas(): this {type(self).__name__} holds no {self._row_kind}s:"
                             " only a qorv function's own result does (not one rebuilt by "
                             "_replace or _make)")
        if given is _MICROSECONDS and self._row_kind == "time":
            nanoseconds = _nanoseconds(rows, "time", "time", numpy, step=1000)
        elif given is not None and self._row_kind == "time":  # numpy datetime64, in UTC
            nanoseconds = _exact_nanoseconds(given, numpy)
        else:
            nanoseconds = _nanoseconds(rows, self._row_kind, self._row_kind, numpy)
        return _stamps(nanoseconds, self._row_kind == "time", pandas).rename(self._row_kind)


class Grid(Frame):
    """The columns of a grid result as an xarray Dataset (to_xarray)."""

    # The call's (latitude, longitude) of the sites, as given; None but for a grid.
    _sites: Any

    def to_xarray(self) -> Any:
        """The columns of a `sun_position_grid` or `sun_events_grid` result as an xarray
        Dataset of dims (``time``, ``site``) or (``date``, ``site``), sharing their memory:
        coordinates ``time`` (UTC, without a tz, as xarray keeps times) or ``date``, ``site``
        (0 to S - 1) and the sites' ``latitude`` and ``longitude``; the event instants stay
        seconds since 1970-01-01 UTC, which their ``units`` attribute says (CF's, so that a
        netCDF or zarr reader decodes them as times). Raises ImportError without xarray, and
        ValueError for a result that is not a grid's (``to_pandas().to_xarray()`` gives one
        of any result)."""
        try:
            import xarray
        except ImportError:
            raise ImportError("to_xarray() needs xarray, which is not installed (on Debian: "
                              "apt-get install python3-xarray)") from None
        pandas = _pandas()
        import numpy

        sites = getattr(self, "_sites", None)
        if sites is None:
            raise ValueError(f"to_xarray(): this {type(self).__name__} is not a result of "
                             "sun_position_grid or sun_events_grid; to_pandas().to_xarray() "
                             "gives any result's")
        present = self._present(numpy)
        dim = self._row_kind
        rows = self._index_of(pandas, numpy, labels=False)
        if rows.tz is not None:
            rows = rows.tz_convert(None)
        if len(rows) == 1 and self._shape[0] != 1:
            rows = rows.repeat(self._shape[0])
        count = self._shape[1]
        latitude, longitude = (numpy.asarray(values, dtype=numpy.float64).reshape(-1)
                               for values in sites)
        instant = {"units": "seconds since 1970-01-01"}
        return xarray.Dataset(
            {name: ((dim, "site"), values, instant if name in self._instants else {})
             for name, values in present.items()},
            coords={dim: rows.rename(dim),
                    "site": numpy.arange(self._first_site, self._first_site + count),
                    "latitude": ("site", numpy.broadcast_to(latitude, (count,))),
                    "longitude": ("site", numpy.broadcast_to(longitude, (count,)))})
