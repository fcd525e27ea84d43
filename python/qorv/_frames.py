"""The qorv results as another library's table: to_pandas(), their columns as a pandas
DataFrame, indexed by the rows' instants (tz-aware UTC timestamps) or dates. pandas is imported
only when asked for."""
from typing import Any, ClassVar, Dict, Tuple, cast

_NANOSECONDS = 10**9
_DAY_NANOSECONDS = 86400 * _NANOSECONDS
# pandas' Timestamps are int64 nanoseconds: 1677-09-21 to 2262-04-11.
_LIMIT = 2**63 - 1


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
        present = {name: numpy.asarray(column)
                   for name, column in zip(fields, cast(Tuple[Any, ...], self))
                   if column is not None}
        rows = self._index_of(pandas, numpy)
        shapes = {array.shape for array in present.values()}
        if any(len(shape) == 2 for shape in shapes):
            (instants, sites), = shapes
            index = pandas.MultiIndex.from_product(
                [rows, pandas.RangeIndex(sites, name="site")])
        else:
            count = next(iter(shapes))[0] if shapes else len(rows)
            index = rows.repeat(count) if len(rows) == 1 and count != 1 else rows
        data: Dict[str, Any] = {name: array.reshape(-1) for name, array in present.items()}
        return pandas.DataFrame(data, index=index)

    def _index_of(self, pandas: Any, numpy: Any) -> Any:
        rows = getattr(self, "_rows", None)
        if rows is None:
            raise ValueError(f"to_pandas(): this {type(self).__name__} holds no {self._row_kind}s:"
                             " only a qorv function's own result does (not one rebuilt by "
                             "_replace or _make)")
        values = numpy.asarray(rows, dtype=numpy.float64)
        unit = _NANOSECONDS if self._row_kind == "time" else _DAY_NANOSECONDS
        beyond = numpy.flatnonzero(numpy.abs(values) >= (_LIMIT // unit) - 1)
        if beyond.size:
            raise ValueError(
                f"to_pandas(): {self._row_kind} {beyond[0]} is beyond pandas' Timestamps "
                "(1677-09-21 to 2262-04-11); the columns themselves hold every point")
        # Whole units and the fraction apart: a product of the float itself would round
        # to a multiple of 256 ns.
        whole = numpy.floor(values)
        nanoseconds = (whole.astype(numpy.int64) * unit
                       + numpy.round((values - whole) * unit).astype(numpy.int64))
        stamps = pandas.to_datetime(nanoseconds, utc=self._row_kind == "time")
        return pandas.DatetimeIndex(stamps, name=self._row_kind)
