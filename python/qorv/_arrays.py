"""The result columns as numpy arrays where numpy can be imported: each a writable view of the
qorv.Column that holds the memory (its base), so nothing is copied. numpy is imported at the
first result, not with qorv, so that `import qorv` stays cheap (and a program that has already
imported numpy, as every pandas program has, pays nothing); without numpy the columns stay
qorv.Column."""
from typing import Any, Callable, Optional, Tuple, cast

from qorv._series import Column


def _numpy_asarray() -> Callable[[Column], Any]:
    try:
        import numpy
    except ImportError:
        return lambda column: column
    return numpy.asarray


_as_array: Optional[Callable[[Column], Any]] = None


def as_array(column: Column) -> Column:
    """The column as a numpy array sharing its memory, or the column itself without numpy;
    typed as a Column, whose every operation but == the array has alike."""
    global _as_array
    if _as_array is None:
        _as_array = _numpy_asarray()
    return cast(Column, _as_array(column))


def as_arrays(columns: Tuple[Optional[Column], ...]) -> Tuple[Any, ...]:
    """as_array of each column; a column not computed stays None."""
    return tuple(None if column is None else as_array(column) for column in columns)
