"""The qorv results as another library's table: to_pandas(), their columns as a pandas
DataFrame, indexed by the rows' instants (tz-aware UTC timestamps) or dates. pandas is imported
only when asked for."""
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


class Frame:
    """The columns of a result as a DataFrame (to_pandas)."""

    # The instants (seconds since 1970-01-01 UTC) or the days (since 1970-01-01) of the rows,
    # as the call read them: one per row, or a single one for every row.
    _rows: Any
    # The columns' shape, (rows,) or (instants, sites), which holds where none was asked for.
    _shape: Tuple[int, ...]
    # What the rows are: "time" (instants) or "date" (days).
    _row_kind: ClassVar[str]

    def to_pandas(self) -> Any:
        """The columns as a pandas DataFrame: columns not asked for are left out, the index is
        the rows' times as tz-aware UTC timestamps (``time``), or the dates (``date``), and
        (``time``, ``site``) for a grid. Raises ImportError without pandas, and ValueError
        for times or dates beyond pandas' Timestamps (1677-09-21 to 2262-04-11)."""
        pandas = _pandas()
        import numpy  # pandas needs it

        fields: Tuple[str, ...] = cast(Any, self)._fields
        rows = self._index_of(pandas, numpy)
        if len(self._shape) == 2:
            index = pandas.MultiIndex.from_product(
                [rows, pandas.RangeIndex(self._shape[1], name="site")])
        else:
            count = self._shape[0]
            index = rows.repeat(count) if len(rows) == 1 and count != 1 else rows
        data: Dict[str, Any] = {name: numpy.asarray(column).reshape(-1)
                                for name, column in zip(fields, cast(Tuple[Any, ...], self))
                                if column is not None}
        return pandas.DataFrame(data, index=index)

    def _index_of(self, pandas: Any, numpy: Any) -> Any:
        rows = getattr(self, "_rows", None)
        if rows is None:
            raise ValueError(f"to_pandas(): this {type(self).__name__} holds no {self._row_kind}s:"
                             " only a qorv function's own result does (not one rebuilt by "
                             "_replace or _make)")
        values = numpy.asarray(rows, dtype=numpy.float64)
        unit = _NANOSECONDS if self._row_kind == "time" else _DAY_NANOSECONDS
        # Whole units and the fraction apart: a product of the float itself would round
        # to a multiple of 256 ns. Both are exact in a float64, and so is the test of their
        # sum against pandas' bounds.
        with numpy.errstate(invalid="ignore"):  # the fraction of an infinity
            whole = numpy.floor(values)
            fraction = numpy.round((values - whole) * unit)
        low, low_rest = divmod(-_LIMIT, unit)
        high, high_rest = divmod(_LIMIT, unit)
        within = (((whole > low) | ((whole == low) & (fraction >= low_rest)))
                  & ((whole < high) | ((whole == high) & (fraction <= high_rest))))
        beyond = numpy.flatnonzero(~within)
        if beyond.size:
            raise ValueError(
                f"to_pandas(): {self._row_kind} {beyond[0]} is beyond pandas' Timestamps "
                f"({_SPANS[self._row_kind]}); the columns themselves hold every point")
        nanoseconds = whole.astype(numpy.int64) * unit + fraction.astype(numpy.int64)
        stamps = pandas.to_datetime(nanoseconds, utc=self._row_kind == "time")
        return pandas.DatetimeIndex(stamps, name=self._row_kind)
