"""to_pandas() of the qorv results: their columns as a pandas DataFrame, indexed by the rows'
instants (the caller's own DatetimeIndex, or tz-aware UTC timestamps) or dates, the sun's
event instants as Timestamps in the call's zone; and to_xarray() of a grid. pandas and xarray
are imported only when asked for."""
import datetime
import sys
from typing import Any, ClassVar, Dict, Tuple, cast

_NANOSECONDS = 10**9
_DAY_NANOSECONDS = 86400 * _NANOSECONDS
# pandas' Timestamps are int64 nanoseconds from -(2**63 - 1) to 2**63 - 1 (-2**63 is NaT).
_LIMIT = 2**63 - 1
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


def _nanoseconds(values: Any, kind: str, what: str, numpy: Any) -> Any:
    """Seconds ("time") or days ("date") since 1970 as int64 nanoseconds, NaN as NaT;
    ValueError naming `what` and the element beyond pandas' Timestamps."""
    values = numpy.asarray(values, dtype=numpy.float64)
    unit = _NANOSECONDS if kind == "time" else _DAY_NANOSECONDS
    missing = numpy.isnan(values)
    # Whole units and the fraction apart: a product of the float itself would round to a
    # multiple of 256 ns. Both are exact in a float64, and so is the test of their sum
    # against pandas' bounds.
    with numpy.errstate(invalid="ignore"):  # the fraction of an infinity
        whole = numpy.floor(values)
        fraction = numpy.round((values - whole) * unit)
    low, low_rest = divmod(-_LIMIT, unit)
    high, high_rest = divmod(_LIMIT, unit)
    within = (((whole > low) | ((whole == low) & (fraction >= low_rest)))
              & ((whole < high) | ((whole == high) & (fraction <= high_rest))))
    beyond = numpy.flatnonzero(~(within | missing))
    if beyond.size:
        raise ValueError(
            f"to_pandas(): {what} {beyond[0]} is beyond pandas' Timestamps "
            f"({_SPANS[kind]}); the columns themselves hold every point")
    nanoseconds = (numpy.where(within, whole, 0.0).astype(numpy.int64) * unit
                   + numpy.where(within, fraction, 0.0).astype(numpy.int64))
    return numpy.where(missing, numpy.iinfo(numpy.int64).min, nanoseconds)  # NaT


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


def kept(argument: Any) -> Any:
    """A call's argument as to_pandas() and to_xarray() keep it: a number, name or tzinfo as it
    is, a column as a copy of its values, so that what the caller changes after the call
    changes no result (and a buffer that does not pickle, a memoryview, pickles)."""
    if argument is None or isinstance(argument, (int, float, str, datetime.tzinfo)):
        return argument
    numpy = sys.modules.get("numpy")
    if numpy is not None:
        return numpy.array(argument, dtype=numpy.float64)
    return tuple(memoryview(argument).tolist() if isinstance(argument, memoryview)
                 else argument)


class Frame:
    """The columns of a result as a DataFrame (to_pandas)."""

    # The instants (seconds since 1970-01-01 UTC) or the days (since 1970-01-01) of the rows,
    # as the call read them: one per row, or a single one for every row.
    _rows: Any
    # The columns' shape, (rows,) or (instants, sites), which holds where none was asked for.
    _shape: Tuple[int, ...]
    # The caller's times when they came as a pandas DatetimeIndex, else None.
    _given_index: Any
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
        the caller's own DatetimeIndex when the times came as one, else the rows' times as
        tz-aware UTC timestamps (``time``), or the dates (``date``), and (``time``, ``site``)
        for a grid; event instants are tz-aware Timestamps in the call's zone, NaT where the
        event does not happen. Raises ImportError without pandas, and ValueError for times or
        dates beyond pandas' Timestamps (1677-09-21 to 2262-04-11)."""
        pandas = _pandas()
        import numpy  # pandas needs it

        present = self._present(numpy)
        rows = self._index_of(pandas, numpy)
        if len(self._shape) == 2:
            sites = pandas.RangeIndex(self._first_site, self._first_site + self._shape[1],
                                      name="site")
            index = pandas.MultiIndex.from_product([rows.rename(rows.name or "time"), sites])
        else:
            count = self._shape[0]
            index = rows.repeat(count) if len(rows) == 1 and count != 1 else rows
        data: Dict[str, Any] = {name: array.reshape(-1) for name, array in present.items()}
        if self._instants:
            zone = _zone_of(getattr(self, "_zone", 0.0), numpy)
            for name in self._instants:
                if name in data:
                    data[name] = pandas.to_datetime(
                        _nanoseconds(data[name], "time", name, numpy),
                        utc=True).tz_convert(zone)
        return pandas.DataFrame(data, index=index)

    def _present(self, numpy: Any) -> Dict[str, Any]:
        """The columns computed, by name, as numpy arrays."""
        fields: Tuple[str, ...] = cast(Any, self)._fields
        return {name: numpy.asarray(column)
                for name, column in zip(fields, cast(Tuple[Any, ...], self))
                if column is not None}

    def _index_of(self, pandas: Any, numpy: Any) -> Any:
        given = getattr(self, "_given_index", None)
        if given is not None:
            return given
        rows = getattr(self, "_rows", None)
        if rows is None:
            raise ValueError(f"to_pandas(): this {type(self).__name__} holds no {self._row_kind}s:"
                             " only a qorv function's own result does (not one rebuilt by "
                             "_replace or _make)")
        nanoseconds = _nanoseconds(rows, self._row_kind, self._row_kind, numpy)
        stamps = pandas.to_datetime(nanoseconds, utc=self._row_kind == "time")
        return pandas.DatetimeIndex(stamps, name=self._row_kind)


class Grid(Frame):
    """The columns of a grid result as an xarray Dataset (to_xarray)."""

    # The call's (latitude, longitude) of the sites, as given; None but for a grid.
    _sites: Any

    def to_xarray(self) -> Any:
        """The columns of a `sun_position_grid` result as an xarray Dataset of dims (``time``,
        ``site``), sharing their memory: coordinates ``time`` (UTC, without a tz, as xarray
        keeps times), ``site`` (0 to S - 1) and the sites' ``latitude`` and ``longitude``.
        Raises ImportError without xarray, and ValueError for a result that is not a grid's
        (``to_pandas().to_xarray()`` gives one of any result)."""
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
                             "sun_position_grid; to_pandas().to_xarray() gives any result's")
        present = self._present(numpy)
        times = self._index_of(pandas, numpy)
        count = self._shape[1]
        latitude, longitude = (numpy.asarray(values, dtype=numpy.float64).reshape(-1)
                               for values in sites)
        return xarray.Dataset(
            {name: (("time", "site"), array) for name, array in present.items()},
            coords={"time": times.tz_convert(None).rename("time"),
                    "site": numpy.arange(self._first_site, self._first_site + count),
                    "latitude": ("site", numpy.broadcast_to(latitude, (count,))),
                    "longitude": ("site", numpy.broadcast_to(longitude, (count,)))})
