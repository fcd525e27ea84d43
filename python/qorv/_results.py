"""The results of the qorv functions: NamedTuples of columns, one per quantity (numpy arrays,
or qorv.Column without numpy: qorv._arrays), with to_pandas() (qorv._frames)."""
from typing import Any, NamedTuple, Optional, Tuple, Type, TypeVar

from qorv._arrays import as_arrays
from qorv._frames import NOT_INSTANTS, Frame, Grid, kept, kept_instants, kept_site_zones
from qorv._series import Column

# The named tuple of a tuple of columns in field order, without a Python-level __new__.
_as_tuple = tuple.__new__
_Result = TypeVar("_Result", bound=Frame)


def result(kind: Type[_Result], native: Tuple[Tuple[Any, ...], Column, Tuple[int, ...]], *,
           given: Any, zone: Any = None, sites: Optional[Tuple[Any, Any]] = None,
           first_site: int = 0) -> _Result:
    """The result of a native function's (columns, the rows' index, the columns' shape),
    called with the times or dates `given`, and for to_pandas() and to_xarray() the call's
    timezone (for a grid, one zone or one per site), the sites' (latitude, longitude) and the
    index of the first of them."""
    columns, rows, shape = native
    made: _Result = _as_tuple(kind, as_arrays(columns))
    # The attributes in one store of their dict, and no call where there is nothing to keep:
    # each store or call is some 800 instructions of a one-point call's 40,000.
    if sites is None:
        kept_zone = None if zone is None else kept(zone)
    else:
        kept_zone = kept_site_zones(zone)
    made.__dict__ = {
        "_rows": rows, "_shape": shape,
        "_given": None if type(given) in NOT_INSTANTS else kept_instants(given),
        "_zone": kept_zone,
        "_sites": None if sites is None else (kept(sites[0]), kept(sites[1]))}
    if first_site:
        made._first_site = first_site
    return made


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


class SunPosition(Grid, _SunPositionColumns):
    """The sun at each point (a NamedTuple of columns); ``to_pandas()`` gives them as a
    DataFrame indexed by time (and site, for a grid), ``to_xarray()`` a grid's as an
    xarray Dataset."""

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
    """Sunrise, sun transit and sunset on each day (a NamedTuple of columns);
    ``to_pandas()`` gives them as a DataFrame indexed by date."""

    _row_kind = "date"
    _instants = ("sunrise_utc", "transit_utc", "sunset_utc")


class _SunEventsColumns(NamedTuple):
    """The sun's events in each local day [local midnight, next local midnight): instants in
    seconds since 1970-01-01 UTC, NaN where the local day has no such event, the first where
    it has two."""

    sunrise: Column
    """The sun's centre, unrefracted, rises through the horizon."""
    sunset: Column
    """The sun's centre, unrefracted, sets through the horizon."""
    civil_dawn: Column
    """The centre rises through -6 degrees."""
    civil_dusk: Column
    """The centre sets through -6 degrees."""
    nautical_dawn: Column
    """The centre rises through -12 degrees."""
    nautical_dusk: Column
    """The centre sets through -12 degrees."""
    astronomical_dawn: Column
    """The centre rises through -18 degrees."""
    astronomical_dusk: Column
    """The centre sets through -18 degrees."""
    solar_noon: Column
    """The upper transit: topocentric hour angle 0."""
    noon_elevation: Column
    """Topocentric elevation at solar_noon, with refraction, degrees (90 - zenith)."""
    day_length: Column
    """Seconds of the local day with the centre above the horizon."""
    polar: Column
    """+1 where the centre stays above the horizon all local day, -1 below, 0 otherwise
    (format 'b')."""

    def __repr__(self) -> str:
        return _column_summary(self)


class SunEvents(Grid, _SunEventsColumns):
    """The sun's events in each local day (a NamedTuple of columns); ``to_pandas()`` gives
    them as a DataFrame indexed by date (and site, for a grid), ``to_xarray()`` a grid's as
    an xarray Dataset."""

    _row_kind = "date"
    _instants = ("sunrise", "sunset", "civil_dawn", "civil_dusk", "nautical_dawn",
                 "nautical_dusk", "astronomical_dawn", "astronomical_dusk", "solar_noon")
