import array
from typing import Any, Optional, Tuple

def sun_position(times: Any, latitude: Any, longitude: Any, elevation: Any, pressure: Any,
                 temperature: Any, delta_ut1: Any, delta_t: Any, atmos_refract: Any,
                 slope: Any, azm_rotation: Any, threads: Optional[int]
                 ) -> Tuple["array.array[float]", "array.array[float]", "array.array[float]",
                            "array.array[float]", "array.array[float]",
                            Optional["array.array[float]"]]: ...
def sun_rise_transit_set(dates: Any, latitude: Any, longitude: Any, timezone: Any,
                         elevation: Any, pressure: Any, temperature: Any, delta_ut1: Any,
                         delta_t: Any, atmos_refract: Any, threads: Optional[int]
                         ) -> Tuple["array.array[float]", "array.array[float]",
                                    "array.array[float]", "array.array[float]",
                                    "array.array[float]", "array.array[float]",
                                    "array.array[float]", "array.array[int]"]: ...
def sun_events(dates: Any, latitude: Any, longitude: Any, timezone: Any, elevation: Any,
               pressure: Any, temperature: Any, delta_ut1: Any, delta_t: Any,
               atmos_refract: Any, horizon: Any, threads: Optional[int]
               ) -> Tuple["array.array[float]", "array.array[float]", "array.array[float]",
                          "array.array[float]", "array.array[float]", "array.array[float]",
                          "array.array[float]", "array.array[float]", "array.array[float]",
                          "array.array[float]", "array.array[float]", "array.array[int]"]: ...
def estimate_delta_t(times: Any) -> "array.array[float]": ...
