"""Algorithm and SPACalculator where _qorv cannot be imported: it is built for CPython 3.10
only, and qorv also runs on CPython 3.11 to 3.13. Using either class (calling it, or reading
any of its attributes but the underscored names that introspection asks for) raises
ImportError."""
import sys
from typing import Any, NoReturn


def _refuse(name: str) -> NoReturn:
    raise ImportError(f"qorv.{name} is _qorv.{name}, and _qorv is built for CPython 3.10 only; "
                      f"this is CPython {sys.version_info[0]}.{sys.version_info[1]}, where qorv "
                      "has its array functions alone")


class _Unavailable(type):
    def __call__(cls, *args: Any, **kwargs: Any) -> NoReturn:
        _refuse(cls.__name__)

    def __getattr__(cls, attribute: str) -> NoReturn:
        # Underscored names are introspection (hasattr, inspect, pydoc, doctest), not use:
        # they stay AttributeError, as hasattr expects. The classes' own names are public.
        if attribute.startswith("_"):
            raise AttributeError(attribute)
        _refuse(cls.__name__)


class Algorithm(metaclass=_Unavailable):
    """_qorv.Algorithm, which needs CPython 3.10."""


class SPACalculator(Algorithm):
    """_qorv.SPACalculator, which needs CPython 3.10."""
