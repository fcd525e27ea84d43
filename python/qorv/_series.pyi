from typing import Any, Dict, Iterable, Iterator, List, Optional, Tuple, overload

class Column:
    """A result column: float64 ('d') or float32 ('f') elements, or int8 ('b') for polar; 1-D,
    or 2-D (instants, sites) for a grid. Shares its memory through the buffer protocol. Where numpy
    can be imported the qorv functions give each as a numpy array over it instead, which has
    every operation below (but ==, element by element)."""
    @property
    def shape(self) -> Tuple[int, ...]: ...
    @property
    def format(self) -> str: ...
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> Any: ...
    @overload
    def __getitem__(self, index: Tuple[int, int]) -> float: ...
    @overload
    def __getitem__(self, index: slice) -> "Column": ...
    @overload
    def __setitem__(self, index: int, value: Any) -> None: ...
    @overload
    def __setitem__(self, index: Tuple[int, int], value: float) -> None: ...
    @overload
    def __setitem__(self, index: slice, value: Iterable[Any]) -> None: ...
    def __iter__(self) -> Iterator[Any]: ...
    def __eq__(self, other: object) -> bool: ...
    def tolist(self) -> List[Any]: ...
    def tobytes(self) -> bytes: ...

# Each function gives its columns, the instants (seconds) or dates (days) of its rows as it
# read them, and the columns' shape ((rows,), or (instants, sites) for a grid).
_Shape = Tuple[int, ...]
_Positions = Tuple[Tuple[Optional[Column], Optional[Column], Optional[Column], Optional[Column],
                         Optional[Column], Optional[Column], Optional[Column], Optional[Column],
                         Optional[Column], Optional[Column]], Column, _Shape]

__version__: str
# The vector width the process computes with: "avx512", "avx2", "sse2" or "scalar".
vector_width: str

class GridInstants:
    """The instants' halves of SPA of a grid, made by grid_instants."""
    @property
    def seconds(self) -> Column: ...

def grid_instants(*, times: Any, delta_ut1: Any, delta_t: Any,
                  threads: Optional[int]) -> GridInstants: ...
# times may be a GridInstants for a grid, with delta_ut1 and delta_t None; a column out= gives
# is the caller's array itself.
def sun_position(*, times: Any, latitude: Any, longitude: Any, elevation: Any, pressure: Any,
                 temperature: Any, delta_ut1: Any, delta_t: Any, atmos_refract: Any,
                 slope: Any, azm_rotation: Any, columns: Any, threads: Optional[int],
                 grid: bool, dtype: Optional[str], out: Optional[Dict[str, Any]]
                 ) -> _Positions: ...
def sun_rise_transit_set(*, dates: Any, latitude: Any, longitude: Any, timezone: Any,
                         elevation: Any, pressure: Any, temperature: Any, delta_ut1: Any,
                         delta_t: Any, atmos_refract: Any, threads: Optional[int]
                         ) -> Tuple[Tuple[Column, Column, Column, Column, Column, Column,
                                          Column, Column], Column, _Shape]: ...
def sun_events(*, dates: Any, latitude: Any, longitude: Any, timezone: Any, elevation: Any,
               pressure: Any, temperature: Any, delta_ut1: Any, delta_t: Any,
               atmos_refract: Any, horizon: Any, threads: Optional[int]
               ) -> Tuple[Tuple[Column, Column, Column, Column, Column, Column, Column, Column,
                                Column, Column, Column, Column], Column, _Shape]: ...
def ut_day_events(*, dates: Any, latitude: Any, longitude: Any, delta_t: Any, horizon: Any,
                  threads: Optional[int]) -> Tuple[Tuple[Column, Column, Column], Column,
                                                   _Shape]: ...
def sun_events_grid(*, dates: Any, latitude: Any, longitude: Any, timezone: Any,
                    elevation: Any, pressure: Any, temperature: Any, delta_ut1: Any,
                    delta_t: Any, atmos_refract: Any, horizon: Any, threads: Optional[int]
                    ) -> Tuple[Tuple[Column, Column, Column, Column, Column, Column, Column,
                                     Column, Column, Column, Column, Column], Column,
                               _Shape]: ...
def estimate_delta_t(*, times: Any) -> Column: ...
