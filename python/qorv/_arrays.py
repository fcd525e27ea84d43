"""The result columns as numpy arrays where numpy can be imported: each a writable view of the
qorv.Column that holds the memory (its base), so nothing is copied. numpy is imported at the
first result, not with qorv, so that `import qorv` stays cheap (and a program that has already
imported numpy, as every pandas program has, pays nothing); without numpy the columns stay
qorv.Column."""
from typing import Any, Callable, Optional, Tuple, cast

from qorv._series import Column


def _numpy_view() -> Optional[Callable[[Column], Any]]:
    try:
        import numpy
    except ImportError:
        return None
    ndarray, frombuffer = numpy.ndarray, numpy.frombuffer

    # The array's base is the Column itself, which has no release: numpy.asarray would make
    # it a memoryview, whose public release() leaves the array on memory the column cache
    # hands to the next call. (frombuffer is the quicker, for the 1-D columns.)
    def view(column: Column) -> Any:
        shape = column.shape
        if len(shape) == 1:
            return frombuffer(column, column.format)
        return ndarray(shape, column.format, column)

    return view


_unknown = object()
# _numpy_view's view, None without numpy, _unknown before the first result.
_as_array: Any = _unknown


def _converter() -> Optional[Callable[[Column], Any]]:
    global _as_array
    if _as_array is _unknown:
        _as_array = _numpy_view()
    # Not typing.cast: a call of its own, which a result of one point would pay each time.
    converter: Optional[Callable[[Column], Any]] = _as_array
    return converter


def as_array(column: Column) -> Column:
    """The column as a numpy array sharing its memory, or the column itself without numpy;
    typed as a Column, whose every operation but == the array has alike."""
    convert = _converter()
    return column if convert is None else cast(Column, convert(column))


def as_arrays(columns: Tuple[Any, ...]) -> Tuple[Any, ...]:
    """as_array of each Column; a column not computed stays None, and the caller's own array
    (out=) stays itself."""
    convert = _as_array if _as_array is not _unknown else _converter()
    if convert is None:
        return columns
    return tuple(convert(column) if type(column) is Column else column for column in columns)
