"""qorv's result columns on either interpreter: numpy arrays where numpy can be imported, else
qorv.Column; what the tests compare of them, and native Columns made from values."""
import array

import qorv

try:
    import numpy
except ImportError:
    COLUMN_TYPE = qorv.Column
else:
    COLUMN_TYPE = numpy.ndarray


def column_bits(column):
    """A column's element format, shape and bytes."""
    view = memoryview(column)
    return view.format, view.shape, view.tobytes()


def result_bits(result):
    """column_bits of each column of a result, None where not computed."""
    return [None if column is None else column_bits(column) for column in result]


def native_column(values, shape=None, format="d"):
    """A qorv.Column of the values (rows of them for a 2-D shape)."""
    flat = [value for row in values for value in row] if shape and len(shape) == 2 else values
    return qorv.Column(format, shape or (len(values),), array.array(format, flat).tobytes())
