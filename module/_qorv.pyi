"""Solar-Earth analysis algorithms: the sun's topocentric zenith, azimuth and Julian day."""
import datetime
from typing import Callable, Dict, Final, List, Sequence, Union, overload

__version__: str

class Algorithm:
    """The base of every solar-position algorithm: an observatory and a local date-time.

    Subclasses supply `name` and `calc_sun_position`; they must call `super().__init__()`.
    """

    #: The nine observatory fields, in the order they are read: longitude, latitude,
    #: elevation, timezone, delta_ut1, delta_t, pressure, temperature, atmos_refract.
    #: Each read gives a new list.
    OBS_FIELDS: Final[List[str]]

    def __init__(self) -> None: ...
    def has_set_observatory(self) -> bool: ...
    def get_observatory(self) -> Dict[str, float]: ...
    @overload
    def set_observatory(self, **kwargs: float) -> None:
        """Merges the named fields of OBS_FIELDS into the observatory; other names are
        ignored. A value that does not convert to float raises RuntimeError."""
    @overload
    def set_observatory(self, arg0: Dict[str, float], /) -> None:
        """Merges the dictionary's fields of OBS_FIELDS into the observatory."""
    def has_set_local_datetime(self) -> bool: ...
    def get_local_datetime(self) -> List[int]:
        """[year, month, day, hour, minute, second]; a negative year as year + 2**32."""
    @overload
    def set_local_datetime(self, arg0: Sequence[int], /) -> None:
        """Six unsigned 32-bit ints, year to second, stored unchecked."""
    @overload
    def set_local_datetime(self, arg0: Union[str, bytes], /) -> None:
        """Parses "%Y-%m-%d %H:%M:%S" (fraction dropped, trailing text ignored, no zone
        applied); raises ValueError "Mismatched datetime string: '...'" otherwise."""
    @overload
    def set_local_datetime(
        self, arg0: Union[datetime.datetime, datetime.date, datetime.time], /
    ) -> None:
        """The instant as the machine's local clock shows it (tzinfo is not read)."""
    @property
    def name(self) -> Union[str, Callable[[], str]]:
        """The algorithm's name. A Python subclass defines it as a method,
        `def name(self) -> str`, which the module calls; `obj.name` is then that method."""
    def calc_sun_position(self) -> List[float]: ...

class SPACalculator(Algorithm):
    """NREL's Solar Position Algorithm: `calc_sun_position` returns
    [zenith, azimuth, julian_day] (degrees, degrees eastward from north, days)."""

    def __init__(self) -> None: ...
    @property
    def name(self) -> str: ...
    def calc_sun_position(self) -> List[float]: ...
