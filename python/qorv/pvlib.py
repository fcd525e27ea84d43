"""pvlib's solar position functions, computed by qorv: change the import and keep the code.

``from qorv.pvlib import get_solarposition, spa_python, sun_rise_set_transit_spa,
nrel_earthsun_distance`` gives the functions of ``pvlib.solarposition`` of those names, with
their signatures, units (pressure in pascals, altitude in metres), column names and order,
index and refusals. They compute with qorv's SPA on every point at once; each docstring says
what differs from pvlib's. Needs numpy and pandas.
"""
import datetime
import numbers
from typing import Any, Dict, Optional, Tuple

try:
    import numpy
    import pandas
except ImportError as missing:
    raise ImportError(f"qorv.pvlib needs numpy and pandas, and {missing.name} is not installed "
                      "(on Debian: apt-get install python3-pandas, which brings numpy); the "
                      "rest of qorv needs neither") from None

import qorv
from qorv import _series

__all__ = ["get_solarposition", "nrel_earthsun_distance", "spa_python",
           "sun_rise_set_transit_spa"]

# pvlib's columns of spa_python, in its order.
_POSITION_COLUMNS = ("apparent_zenith", "zenith", "apparent_elevation", "elevation", "azimuth",
                     "equation_of_time")
_NREL_METHODS = ("nrel_numpy", "nrel_numba", "nrel_c")
_HOWS = ("numpy", "numba")
# pvlib's elevation of the sun's centre at sunrise and sunset, degrees: where qorv's SPA takes
# -(0.26667 + atmos_refract), pvlib takes this figure.
_PVLIB_HORIZON = -0.8333
_TICKS_PER_SECOND = {"s": 1, "ms": 10**3, "us": 10**6, "ns": 10**9}
_SECONDS_PER_DAY = 86400
_PASCALS_PER_MILLIBAR = 100.0
# SPA's pressure range, 0 to 5000 millibars, in pvlib's unit.
_MAXIMUM_PRESSURE_PA = 5000 * _PASCALS_PER_MILLIBAR
# pvlib's names of qorv's arguments, for the messages of the values qorv refuses.
_PVLIB_NAMES = {"elevation": "altitude", "threads": "numthreads"}


def get_solarposition(time: Any, latitude: Any, longitude: Any, altitude: Any = None,
                      pressure: Any = None, method: str = 'nrel_numpy', temperature: Any = 12,
                      **kwargs: Any) -> Any:
    """The sun's position at each instant of ``time``, as pvlib's ``get_solarposition``.

    Parameters
    ----------
    time : pandas.DatetimeIndex, or a datetime
        The instants; a naive index is UTC. A single datetime or Timestamp becomes an index
        of one row.
    latitude, longitude : float or array
        Degrees north, -90 to 90, and degrees east, -180 to 180; an array has one element
        per instant.
    altitude : float or array, optional
        Metres above sea level. Without it, from ``pressure`` by pvlib's barometric formula
        44331.5 - 4946.62 pressure**0.190263 m, or 0 m without either.
    pressure : float or array, optional
        Annual mean pressure, pascals, 0 to 500000. Without it, from ``altitude`` by
        100 ((44331.514 - altitude) / 11880.516)**(1 / 0.1902632) Pa, or 101325 Pa without
        either.
    method : str, default 'nrel_numpy'
        'nrel_numpy', 'nrel_numba' or 'nrel_c' (in any case): all three are qorv's SPA.
    temperature : float or array, default 12
        Annual mean temperature, degrees Celsius.
    **kwargs
        Passed on to `spa_python`: ``delta_t``, ``atmos_refract``, ``numthreads``, ``how``.

    Returns
    -------
    pandas.DataFrame
        The frame of `spa_python`, indexed by the instants.

    Raises
    ------
    ValueError
        ``Invalid solar position method`` for any other method (pvlib's ``pyephem`` and
        ``ephemeris`` included), and the refusals of `spa_python`.

    Notes
    -----
    Where pvlib runs its own SPA by numpy, numba or NREL's C code, each with its own columns
    for 'nrel_c', this runs qorv's SPA and gives `spa_python`'s frame for all three.

    Examples
    --------
    >>> import pandas
    >>> from qorv.pvlib import get_solarposition
    >>> times = pandas.date_range("2003-10-17 12:30:30", periods=2, freq="h", tz="-07:00")
    >>> frame = get_solarposition(times, 39.742476, -105.1786, altitude=1830.14,
    ...                           pressure=82000.0, temperature=11.0, delta_t=67.0)
    >>> round(frame["apparent_zenith"].iloc[0], 6), round(frame["azimuth"].iloc[0], 6)
    (50.111622, 194.340241)
    """
    if not isinstance(method, str) or method.lower() not in _NREL_METHODS:
        raise ValueError('Invalid solar position method')
    if altitude is None and pressure is None:
        altitude, pressure = 0.0, 101325.0
    elif pressure is None:
        pressure = 100.0 * ((44331.514 - _real("altitude", altitude))
                            / 11880.516) ** (1.0 / 0.1902632)
    elif altitude is None:
        altitude = 44331.5 - 4946.62 * _real("pressure", pressure) ** 0.190263
    return spa_python(time, latitude, longitude, altitude=altitude, pressure=pressure,
                      temperature=temperature, **kwargs)


def spa_python(time: Any, latitude: Any, longitude: Any, altitude: Any = 0.,
               pressure: Any = 101325., temperature: Any = 12., delta_t: Any = 67.0,
               atmos_refract: Any = None, how: str = 'numpy', numthreads: int = 4) -> Any:
    """The sun's position at each instant of ``time`` by SPA, as pvlib's ``spa_python``.

    Parameters
    ----------
    time : pandas.DatetimeIndex
        The instants; a naive index is UTC. Anything ``pandas.DatetimeIndex`` takes, or a
        single datetime (an index of one row).
    latitude, longitude : float or array
        Degrees north, -90 to 90, and degrees east, -180 to 180; an array has one element
        per instant.
    altitude : float or array, default 0.
        Metres above sea level, -6500000 or higher.
    pressure : float or array, default 101325.
        Annual mean pressure, pascals, 0 to 500000 (refraction).
    temperature : float or array, default 12.
        Annual mean temperature, degrees Celsius (refraction).
    delta_t : float or array or None, default 67.0
        TT - UT1, seconds, -8000 to 8000; None estimates it for each instant as
        ``qorv.estimate_delta_t`` does.
    atmos_refract : float or None, default None
        Refraction at sunrise and sunset, degrees, -5 to 5; None is 0.5667.
    how : str, default 'numpy'
        'numpy' or 'numba', as pvlib takes it; both are qorv's SPA.
    numthreads : int or None, default 4
        Threads qorv computes on (0 or None: every core); the results are the same bits
        whatever the number.

    Returns
    -------
    pandas.DataFrame
        Indexed by ``time`` itself (same values, same tz), float64 columns in pvlib's order:
        ``apparent_zenith`` (topocentric, refracted), ``zenith`` (topocentric, geometric),
        ``apparent_elevation`` and ``elevation`` (90 minus those), ``azimuth`` (eastward
        from north, [0, 360)), all degrees, and ``equation_of_time`` (minutes).

    Raises
    ------
    TypeError
        A bool, a text or None where a number is meant, named (``latitude must be ...``).
    ValueError
        A NaT among the instants (``time[1] is NaT``), a pressure outside 0 to 500000 Pa, an
        array of more than one dimension or whose length is neither 1 nor that of ``time``,
        an unknown ``how``, and every value qorv's SPA refuses, named as here
        (``altitude[0]: ...``).

    Notes
    -----
    pvlib's ``apparent_zenith`` and ``zenith`` are qorv's ``zenith`` and
    ``geometric_zenith``: the same SPA (Reda and Andreas, 2004), to within its +-0.0003
    degrees. Where pvlib gives a row of garbage or NaN for a NaT, this refuses it.

    Examples
    --------
    >>> import pandas
    >>> from qorv.pvlib import spa_python
    >>> times = pandas.DatetimeIndex(["2003-10-17 19:30:30"])          # naive: UTC
    >>> frame = spa_python(times, 39.742476, -105.1786, altitude=1830.14, pressure=82000.0,
    ...                    temperature=11.0)
    >>> list(frame.columns)
    ['apparent_zenith', 'zenith', 'apparent_elevation', 'elevation', 'azimuth', 'equation_of_time']
    >>> round(frame["zenith"].iloc[0], 6), round(frame["equation_of_time"].iloc[0], 6)
    (50.127954, 14.641511)
    """
    _check_how(how)
    index = _datetime_index(time)
    count = len(index)
    pressure = _numbers("pressure", pressure, count)
    # Checked here, in pascals: qorv's own message would give the range in millibars.
    pascals = numpy.ravel(pressure)
    outside = numpy.flatnonzero(~((pascals >= 0) & (pascals <= _MAXIMUM_PRESSURE_PA)))
    if outside.size:
        at = "" if numpy.ndim(pressure) == 0 else f"[{outside[0]}]"
        raise ValueError(f"pressure{at}: {pascals[outside[0]]} Pa is not in SPA's valid "
                         f"range, 0 to {_MAXIMUM_PRESSURE_PA:.0f} Pa")
    sun = _qorv_call(
        qorv.sun_position, _seconds(index, "time"), _numbers("latitude", latitude, count),
        _numbers("longitude", longitude, count), elevation=_numbers("altitude", altitude, count),
        pressure=pressure / _PASCALS_PER_MILLIBAR,
        temperature=_numbers("temperature", temperature, count),
        delta_t=None if delta_t is None else _numbers("delta_t", delta_t, count),
        atmos_refract=0.5667 if atmos_refract is None else _numbers(
            "atmos_refract", atmos_refract, count),
        columns=("zenith", "geometric_zenith", "azimuth", "equation_of_time"),
        threads=_threads(numthreads))
    # The frame holds qorv's own columns (pandas keeps a dict's arrays as they are with
    # copy=False): only the two elevations are new memory.
    zenith, geometric_zenith = numpy.asarray(sun.zenith), numpy.asarray(sun.geometric_zenith)
    columns = dict(zip(_POSITION_COLUMNS, (
        zenith, geometric_zenith, numpy.subtract(90.0, zenith),
        numpy.subtract(90.0, geometric_zenith), numpy.asarray(sun.azimuth),
        numpy.asarray(sun.equation_of_time))))
    return pandas.DataFrame(columns, index=index, copy=False)


def sun_rise_set_transit_spa(times: Any, latitude: Any, longitude: Any, how: str = 'numpy',
                             delta_t: Any = 67.0, numthreads: Optional[int] = 4) -> Any:
    """Sunrise, sunset and transit by SPA's own procedure, as pvlib's
    ``sun_rise_set_transit_spa``.

    Parameters
    ----------
    times : pandas.DatetimeIndex
        tz-aware, in the zone whose calendar dates are meant.
    latitude, longitude : float or array
        Degrees north, -90 to 90, and degrees east, -180 to 180; an array has one element
        per timestamp.
    how : str, default 'numpy'
        'numpy' or 'numba', as pvlib takes it; both are qorv's SPA.
    delta_t : float or array or None, default 67.0
        TT - UT1, seconds, -8000 to 8000; None estimates it for each date as
        ``qorv.estimate_delta_t`` does.
    numthreads : int or None, default 4
        Threads qorv computes on (0 or None: every core).

    Returns
    -------
    pandas.DataFrame
        Indexed by ``times``: ``sunrise``, ``sunset`` and ``transit``, Timestamps in
        ``times.tz``; sunrise and sunset NaT where the sun does not rise or set that day.

    Raises
    ------
    ValueError
        ``times must be localized`` for a naive index; a NaT among them; an unknown ``how``;
        the values qorv's SPA refuses. TypeError and ValueError as `spa_python` for the
        numbers.

    Notes
    -----
    pvlib's procedure: each timestamp's local calendar date D is taken as a UT day, and
    SPA's appendix A.2 runs for 00:00 UTC of D with the sun's centre at -0.8333 degrees at
    sunrise and sunset. The transit is the instant of m0, limited to [0, 1), on D's UT day;
    the sunrise comes from m1 = m0 - H0/360 and is a day earlier where that is negative, the
    sunset from m2 = m0 + H0/360 and is a day later where that is 1 or more, each row on its
    own. The events so lie within a day of D's UT day, and may fall on another local date
    than D (pvlib's behaviour, kept), where ``qorv.sun_events`` gives the events of each local
    day itself, found to 0.01 s. A date's events are computed once for all its timestamps.

    Examples
    --------
    >>> import pandas
    >>> from qorv.pvlib import sun_rise_set_transit_spa
    >>> times = pandas.DatetimeIndex(["2024-06-21 12:00"]).tz_localize("America/Denver")
    >>> frame = sun_rise_set_transit_spa(times, 39.742, -105.179)
    >>> [str(frame[name].iloc[0].floor("s")) for name in ("sunrise", "sunset")]
    ['2024-06-21 05:33:02-06:00', '2024-06-21 20:32:09-06:00']
    """
    _check_how(how)
    index = _datetime_index(times)
    if index.tz is None:
        raise ValueError('times must be localized')
    count = len(index)
    # Days since 1970-01-01 of the timestamps' local calendar dates.
    wall_ticks, per_second = _ticks(index.tz_localize(None), "times")
    days = numpy.floor_divide(wall_ticks, per_second * _SECONDS_PER_DAY)
    codes, unique_days = pandas.factorize(days)
    sites: Dict[str, Any] = {"latitude": _numbers("latitude", latitude, count),
                             "longitude": _numbers("longitude", longitude, count),
                             "delta_t": None if delta_t is None else
                             _numbers("delta_t", delta_t, count)}
    if any(numpy.ndim(value) for value in sites.values()):
        unique_days, codes = days, numpy.arange(count)  # a row's own site or delta_t
    (sunrise, transit, sunset), _, _ = _qorv_call(
        _series.ut_day_events, dates=unique_days.astype("datetime64[D]"),
        horizon=_PVLIB_HORIZON, threads=_threads(numthreads), **sites)
    events = {name: _instants(numpy.asarray(column)[codes], index.tz)
              for name, column in (("sunrise", sunrise), ("sunset", sunset),
                                   ("transit", transit))}
    return pandas.DataFrame(events, index=index)


def nrel_earthsun_distance(time: Any, how: str = 'numpy', delta_t: Any = 67.0,
                           numthreads: Optional[int] = 4) -> Any:
    """The earth's distance from the sun at each instant of ``time`` by SPA, as pvlib's
    ``nrel_earthsun_distance``.

    Parameters
    ----------
    time : pandas.DatetimeIndex
        The instants; a naive index is UTC. Anything ``pandas.DatetimeIndex`` takes, or a
        single datetime (an index of one row).
    how : str, default 'numpy'
        'numpy' or 'numba', as pvlib takes it; both are qorv's SPA.
    delta_t : float or array or None, default 67.0
        TT - UT1, seconds, -8000 to 8000; None estimates it for each instant as
        ``qorv.estimate_delta_t`` does.
    numthreads : int or None, default 4
        Threads qorv computes on (0 or None: every core).

    Returns
    -------
    pandas.Series
        float64, astronomical units, indexed by ``time``: SPA's radius vector R, qorv's
        ``earth_sun_distance``.

    Raises
    ------
    ValueError
        A NaT among the instants, an unknown ``how``, and the values qorv's SPA refuses;
        TypeError and ValueError as `spa_python` for ``delta_t``.

    Examples
    --------
    >>> import pandas
    >>> from qorv.pvlib import nrel_earthsun_distance
    >>> distance = nrel_earthsun_distance(pandas.DatetimeIndex(["2003-10-17 19:30:30"]))
    >>> round(distance.iloc[0], 10)                         # SPA's worked example: 0.9965422974
    0.9965422974
    """
    _check_how(how)
    index = _datetime_index(time)
    count = len(index)
    sun = _qorv_call(qorv.sun_position, _seconds(index, "time"), 0.0, 0.0,
                     delta_t=None if delta_t is None else _numbers("delta_t", delta_t, count),
                     columns=("earth_sun_distance",), threads=_threads(numthreads))
    return pandas.Series(numpy.asarray(sun.earth_sun_distance), index=index, copy=False)


def _check_how(how: Any) -> None:
    if not isinstance(how, str) or how not in _HOWS:
        raise ValueError(f"how must be 'numpy' or 'numba', not {how!r}")


def _threads(numthreads: Any) -> Any:
    """qorv's threads for pvlib's numthreads, which pvlib's numpy code ignores: 0 is every
    core, as None is."""
    return None if isinstance(numthreads, int) and numthreads == 0 else numthreads


def _datetime_index(time: Any) -> Any:
    """pvlib's reading of ``time``: an index as it is, anything an index takes, or one
    instant as an index of one."""
    if isinstance(time, pandas.DatetimeIndex):
        return time
    if isinstance(time, (datetime.date, numpy.datetime64, str)):
        return pandas.DatetimeIndex([time])
    return pandas.DatetimeIndex(time)


def _ticks_per_second(index: Any) -> int:
    unit = getattr(index.dtype, "unit", None) or numpy.datetime_data(index.dtype)[0]
    return _TICKS_PER_SECOND[unit]


def _ticks(index: Any, name: str) -> Tuple[Any, int]:
    """The index's int64 ticks since 1970-01-01 (UTC for an aware index, the wall clock for a
    naive one) and the ticks in a second; ValueError at a NaT."""
    if index.hasnans:
        raise ValueError(f"{name}[{numpy.flatnonzero(index.isna())[0]}] is NaT")
    return index.asi8, _ticks_per_second(index)


def _seconds(index: Any, name: str) -> Any:
    """The instants as float64 seconds since 1970-01-01 UTC, a naive index read as UTC."""
    ticks, per_second = _ticks(index, name)
    whole, part = numpy.divmod(ticks, per_second)
    # Whole seconds and the fraction apart: ticks as a float round to 256 ns.
    seconds = whole.astype(numpy.float64)
    if part.any():
        seconds += part / per_second
    return seconds


def _real(name: str, value: Any) -> Any:
    """A float, or a 1-D float64 array; a bool, a text, None or any other element that is no
    real number is a TypeError, an array of more dimensions a ValueError, each naming the
    argument, where numpy would make numbers of them."""
    array = numpy.asarray(value)
    if array.dtype.kind == "O":
        flat = array.reshape(-1)
        for at, element in enumerate(flat):
            if not isinstance(element, numbers.Real) or isinstance(element, bool):
                where = "" if array.ndim == 0 else f"[{at}]"
                raise TypeError(f"{name}{where} must be a real number, not "
                                f"{type(element).__name__}")
        array = flat.astype(numpy.float64).reshape(array.shape)
    elif array.dtype.kind not in "iuf":
        given = type(value).__name__
        raise TypeError(f"{name} must be a number or a 1-D array of numbers, not "
                        f"{given if array.ndim == 0 else f'{given} of {array.dtype}'}")
    if array.ndim > 1:
        raise ValueError(f"{name} must be a number or a 1-D array, not an array of shape "
                         f"{array.shape}")
    if array.ndim == 0:
        return float(array)
    return numpy.ascontiguousarray(array, dtype=numpy.float64)


def _numbers(name: str, value: Any, count: int) -> Any:
    """A float, or a float64 array of one element per instant (`_real`'s refusals)."""
    array = _real(name, value)
    if numpy.ndim(array) == 0:
        return array
    if array.size not in (1, count):
        raise ValueError(f"{name} has {array.size} elements but there are {count} instants: "
                         "give one value, or one per instant")
    return array


def _qorv_call(function: Any, *args: Any, **kwargs: Any) -> Any:
    """function(*args, **kwargs), its refusals naming the arguments as pvlib does."""
    try:
        return function(*args, **kwargs)
    except (TypeError, ValueError) as error:
        message = str(error)
        for ours, theirs in _PVLIB_NAMES.items():
            if message.startswith(ours) and message[len(ours):len(ours) + 1] in "[ ":
                raise type(error)(theirs + message[len(ours):]) from None
        raise


def _instants(seconds: Any, tz: Any) -> Any:
    """Timestamps in ``tz`` of seconds since 1970-01-01 UTC; NaT where they are NaN."""
    missing = numpy.isnan(seconds)
    nanoseconds = numpy.round(numpy.where(missing, 0.0, seconds) * 1e9).astype(numpy.int64)
    nanoseconds[missing] = numpy.iinfo(numpy.int64).min  # NaT
    return pandas.DatetimeIndex(nanoseconds.view("datetime64[ns]")).tz_localize("UTC") \
        .tz_convert(tz)
