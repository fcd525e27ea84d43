"""Legal but hostile Python programs: each runs in a child interpreter, so a crash fails its
own case; the child prints what the calls gave, and the case compares that."""
import importlib.util
import os
import subprocess
import sys
import textwrap
import unittest

# _qorv is built for CPython 3.10 alone; on the others the cases of the qorv package run.
HAS_QORV_MODULE = importlib.util.find_spec("_qorv") is not None
needs_qorv_module = unittest.skipUnless(
    HAS_QORV_MODULE, f"_qorv is built for CPython 3.10 only, and this is CPython "
                     f"{sys.version.split()[0]}")

# Every child starts with this: `attempt` gives a call's outcome as one line of text. The
# cases are of qorv's own columns (qorv.Column), also where numpy is installed (Debian's
# CPython 3.11), whose arrays the results would otherwise be: numpy's assignment has rules of
# its own (numpy 1.24 itself crashes on a list that an element's __float__ empties).
PRELUDE = """
import datetime, gc, pickle, sys
sys.modules["numpy"] = None
""" + ("""
import _qorv
from _qorv import Algorithm, SPACalculator
""" if HAS_QORV_MODULE else "") + """

def attempt(call):
    try:
        result = call()
    except BaseException as error:
        return f"{type(error).__name__}: {error}"
    return f"ok {result!r}"
"""


def run_child(program):
    """The child's output lines, after checking that it ended normally."""
    done = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(program)],
                          capture_output=True, text=True, env=os.environ, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"the child ended with {done.returncode}:\n{done.stderr}")
    return done.stdout.splitlines()


class HostileCase(unittest.TestCase):
    def check_cases(self, cases):
        """cases: (label, program, expected output lines)"""
        for label, program, expected in cases:
            with self.subTest(label):
                self.assertEqual(run_child(program), expected)


@needs_qorv_module
class SixFieldsReadOnce(HostileCase):
    def test_a_sequence_that_changes_its_length(self):
        self.check_cases([
            ("length 6 then 4000: six items read, nothing past them", """
                class Shifty:
                    calls = 0
                    def __len__(self):
                        Shifty.calls += 1
                        return 6 if Shifty.calls % 2 else 4000
                    def __getitem__(self, i):
                        if i >= 4000: raise IndexError(i)
                        return 0x41414141
                c = SPACalculator()
                print(attempt(lambda: c.set_local_datetime(Shifty())))
                print(c.get_local_datetime() == [0x41414141] * 6, Shifty.calls)
            """, ["ok None", "True 1"]),
            ("length 6 then 1: no fields that were never given", """
                class Shrinking:
                    size = 6
                    def __len__(self):
                        size, Shrinking.size = Shrinking.size, 1
                        return size
                    def __getitem__(self, i):
                        if i >= Shrinking.size: raise IndexError(i)
                        return 2003
                c = SPACalculator()
                print(attempt(lambda: c.set_local_datetime(Shrinking())).split(":")[0])
                print(c.get_local_datetime(), c.has_set_local_datetime())
            """, ["TypeError", "[0, 0, 0, 0, 0, 0] False"]),
            ("__len__ or __getitem__ raising: no match", """
                class BadLength:
                    def __len__(self): raise KeyError("len")
                    def __getitem__(self, i): return 1
                class BadItem:
                    def __len__(self): return 6
                    def __getitem__(self, i): raise KeyError(i)
                c = SPACalculator()
                for value in (BadLength(), BadItem()):
                    print(attempt(lambda: c.set_local_datetime(value)).split(":")[0])
                print(c.has_set_local_datetime())
            """, ["TypeError", "TypeError", "False"]),
        ])


@needs_qorv_module
class OwnReferencesWhileConverting(HostileCase):
    def test_dict_emptied_by_a_value(self):
        self.check_cases([
            ("__float__ empties the dict and raises", """
                class Evil:
                    def __float__(self):
                        d.clear(); raise TypeError("no")
                d = {"latitude": Evil()}
                c = SPACalculator()
                print(attempt(lambda: c.set_observatory(d)).split(":")[0])
                print(c.get_observatory(), c.has_set_observatory())
            """, ["TypeError", "{} False"]),
            ("__float__ empties the dict and converts: the whole dict as given", """
                class Evil:
                    def __float__(self):
                        d.clear(); gc.collect(); return 5.0
                d = {"latitude": Evil(), "longitude": 7, "pressure": 1013.25}
                c = SPACalculator()
                print(attempt(lambda: c.set_observatory(d)))
                print(c.get_observatory())
            """, ["ok None", "{'latitude': 5.0, 'longitude': 7.0, 'pressure': 1013.25}"]),
            ("keyword form: the call's own dict emptied through gc", """
                class Evil:
                    def __float__(self):
                        for holder in gc.get_referrers(self):
                            if isinstance(holder, dict): holder.clear()
                        gc.collect()
                        return 5.0
                c = SPACalculator()
                print(attempt(lambda: c.set_observatory(latitude=Evil(), longitude=2)))
                print(c.get_observatory() in ({'latitude': 5.0}, {'latitude': 5.0, 'longitude': 2.0}))
            """, ["ok None", "True"]),
        ])


class SeriesArguments(HostileCase):
    """The qorv functions read each sequence once, from a snapshot of its own, and hold every
    buffer they read until the call ends."""

    def test_sequences_changed_while_converting(self):
        self.check_cases([
            ("__float__ empties the list it is in", """
                import qorv
                class Evil:
                    def __float__(self):
                        latitudes.clear(); gc.collect(); return 10.0
                latitudes = [1.0, Evil(), 3.0]
                got = qorv.sun_position([1e9] * 3, latitudes, 0.0)
                print(len(got.zenith), latitudes)
            """, ["3 []"]),
            ("utcoffset empties the list of times", """
                import qorv
                class Zone(datetime.tzinfo):
                    def utcoffset(self, when):
                        times.clear(); gc.collect(); return datetime.timedelta(0)
                times = [datetime.datetime(2020, 1, 1, tzinfo=Zone()) for _ in range(3)]
                print(len(qorv.sun_position(times, 0.0, 0.0).zenith))
            """, ["3"]),
            ("__float__ resizes the array whose buffer is being read", """
                import array, qorv
                times = array.array("d", [1e9] * 3)
                class Evil:
                    def __float__(self):
                        times.extend([0.0] * 100000); return 10.0
                print(attempt(lambda: qorv.sun_position(times, [Evil()], 0.0)))
            """, ["BufferError: cannot resize an array that is exporting buffers"]),
            ("__float__ empties the keywords' own dict (f(**d) passes d itself)", """
                from qorv import _series
                class Evil:
                    def __float__(self):
                        keywords.clear(); gc.collect(); return 10.0
                keywords = dict(times=array_of_times, latitude=Evil(), longitude=[0.0] * 3,
                                elevation=0.0, pressure=1013.25, temperature=12.0,
                                delta_ut1=0.0, delta_t=None, atmos_refract=0.5667, slope=None,
                                azm_rotation=None, columns=None, threads=1, grid=False,
                                dtype=None, out=None)
                columns, rows, shape = _series.sun_position(**keywords)
                print(len(columns[0]), shape, keywords)
            """.replace("array_of_times", "[1e9 + i for i in range(3)]"), ["3 (3,) {}"]),
        ])

    def test_array_likes_that_lie(self):
        """What an object's dtype says is asked once; its elements are read from a buffer of
        its own making, never from the pointer, shape or strides it claims."""
        self.check_cases([
            ("datetime64 whose __array_interface__ lies, and views of every wrong kind", """
                import array, qorv
                class DType:
                    def __init__(self, kind, text): self.kind, self.str = kind, text
                class Fake:
                    def __init__(self, view, text="<M8[s]", kind="M"):
                        self.dtype, self._view = DType(kind, text), view
                        self.__array_interface__ = {"data": (16, False), "shape": (10**12,),
                                                    "strides": (-8,), "typestr": text}
                    def view(self, dtype): return self._view
                seconds = array.array("q", [1000000000, 1000000060])
                for fake in (Fake(seconds), Fake(array.array("d", [1e9])),
                             Fake(memoryview(bytes(32)).cast("q", (2, 2))), Fake(None),
                             Fake(seconds, text=7), Fake(seconds, text=""),
                             Fake(seconds, text="<M8[0s]"), Fake(seconds, text="<M8[99999999999s]"),
                             Fake(array.array("q", [2**62]), text="<M8[999999999Y]"),
                             Fake(array.array("q", [-2**63]))):
                    print(attempt(lambda: len(qorv.sun_position(fake, 0.0, 0.0).zenith)))
            """, ["ok 2",
                  "TypeError: times: the int64 view of its datetimes is a 1-D buffer of format "
                  "'d' (array.array)",
                  "TypeError: times: the int64 view of its datetimes is a 2-D buffer of format "
                  "'q' (memoryview)",
                  "TypeError: times: the int64 view of its datetimes is a NoneType, not a "
                  "buffer",
                  "TypeError: times: its str is not a str but int",
                  "TypeError: times: datetimes of dtype '', which has no unit qorv knows; give "
                  "datetime64[ns]",
                  "TypeError: times: datetimes of dtype '<M8[0s]', which has no unit qorv "
                  "knows; give datetime64[ns]",
                  "TypeError: times: datetimes of dtype '<M8[99999999999s]', which has no unit "
                  "qorv knows; give datetime64[ns]",
                  "ValueError: times[0]: Year Not in valid range: -2000 to 6000, 2147483647",
                  "ValueError: times[0] is NaT"]),
            ("pandas-like datetimes whose attributes raise, mutate or give no buffer", """
                import array, qorv
                class DType:
                    kind, str = "M", "|M8[ns]"
                class Values:
                    dtype = DType()
                    def __init__(self, tz, asi8): self.tz, self._asi8 = tz, asi8
                    @property
                    def asi8(self):
                        if isinstance(self._asi8, Exception): raise self._asi8
                        return self._asi8
                class Index:
                    dtype = DType()
                    def __init__(self, values): self.array = values
                utc = datetime.timezone.utc
                ns = array.array("q", [10**18, 10**18 + 5 * 10**8])
                class Resizing:
                    dtype = DType()
                    @property
                    def tz(self):
                        ns.extend([0] * 1000); return utc
                    asi8 = ns
                for fake in (Index(Values(utc, ns)), Index(Values(None, ns)),
                             Index(Values(utc, RuntimeError("no asi8 today"))),
                             Index(Values(utc, [1, 2])), Index(Resizing()),
                             Index(Values(utc, array.array("q")))):
                    print(attempt(lambda: len(qorv.sun_position(fake, 0.0, 0.0).zenith)))
            """, ["ok 2",
                  "ValueError: times is a naive Index: localize it, e.g. .tz_localize('UTC'). "
                  "_qorv reads a naive datetime as the machine's local time and other "
                  "libraries read it as UTC, so qorv takes neither guess",
                  "RuntimeError: no asi8 today",
                  "TypeError: times: the int64 view of its datetimes is a list, not a buffer",
                  "ok 1002",
                  "ok 0"]),
            ("numbers whose __array__ gives no buffer, or a dtype that raises", """
                import array, qorv
                class DType:
                    kind = "f"
                class NoBuffer:
                    dtype = DType()
                    def __array__(self): return self
                class Raising:
                    @property
                    def dtype(self): raise RuntimeError("dtype")
                class Kind:
                    @property
                    def kind(self): raise KeyError("kind")
                class KindRaising:
                    dtype = Kind()
                class Wide:
                    class dtype:
                        kind = "ff"
                    def __len__(self): return 1
                    def __getitem__(self, i):
                        if i: raise IndexError(i)
                        return 7.0
                for fake in (NoBuffer(), Raising(), KindRaising(), Wide()):
                    print(attempt(lambda: qorv.sun_position([1e9], fake, 0.0).zenith.tolist()[0] > 0))
            """, ["TypeError: latitude must be a number or a 1-D sequence or buffer of numbers, "
                  "not NoBuffer",
                  "RuntimeError: dtype",
                  "KeyError: 'kind'",
                  "ok True"]),
        ])

    def test_hostile_datetimes_and_threads(self):
        self.check_cases([
            ("timestamp() of a datetime subclass gives no float", """
                import qorv
                utc = datetime.timezone.utc
                class Text(datetime.datetime):
                    def timestamp(self): return "1e9"
                class Huge(datetime.datetime):
                    def timestamp(self): return 10**400
                for kind in (Text, Huge):
                    when = [datetime.datetime(2020, 1, 1, tzinfo=utc), kind(2020, 1, 1, tzinfo=utc)]
                    print(attempt(lambda: qorv.sun_position(when, 0.0, 0.0)))
            """, ["TypeError: times[1].timestamp() gave str: must be real number, not str",
                  "OverflowError: times[1].timestamp() gave int: int too large to convert to "
                  "float"]),
            ("threads' __index__ changes the single instant after it was read", """
                import array
                from qorv import _series
                times = array.array("d", [1.7e9])
                class Threads:
                    def __index__(self):
                        times[0] = 1.0e9; return 1
                def call(times, threads):
                    return _series.sun_position(
                        times=times, latitude=[40.0, 50.0], longitude=0.0, elevation=0.0,
                        pressure=1013.25, temperature=12.0, delta_ut1=0.0, delta_t=None,
                        atmos_refract=0.5667, slope=None, azm_rotation=None,
                        columns=("zenith",), threads=threads, grid=False, dtype=None,
                        out=None)
                columns, rows, shape = call(times, Threads())
                want, _, _ = call([1.7e9], 1)
                print(rows.tolist(), columns[0] == want[0])
            """, ["[1700000000.0] True"]),
        ])

    def test_a_hostile_tzinfo_for_local_days(self):
        self.check_cases([
            ("utcoffset empties the list of dates and collects", """
                import qorv
                class Zone(datetime.tzinfo):
                    def utcoffset(self, when):
                        days.clear(); gc.collect(); return datetime.timedelta(hours=-7)
                days = ["2024-06-21", "2024-06-23", "2024-06-25"]
                print(len(qorv.sun_events(days, 40.0, -105.0, timezone=Zone()).sunrise), days)
            """, ["3 []"]),
            ("utcoffset raises, or returns what is no offset", """
                import qorv
                class Raising(datetime.tzinfo):
                    def utcoffset(self, when): raise RuntimeError("no offset today")
                class Text(datetime.tzinfo):
                    def utcoffset(self, when): return "-07:00"
                class Huge(datetime.tzinfo):
                    def utcoffset(self, when): return datetime.timedelta(hours=30)
                for zone in (Raising(), Text(), Huge()):
                    print(attempt(lambda: qorv.sun_events(["2024-06-21"], 40.0, 0.0, timezone=zone)))
            """, ["RuntimeError: no offset today",
                  "TypeError: tzinfo.utcoffset() must return None or timedelta, not 'str'",
                  "ValueError: offset must be a timedelta strictly between "
                  "-timedelta(hours=24) and timedelta(hours=24)."]),
            ("the sites' zones empty the zones and the sites while they are read and asked", """
                import qorv
                class Hours:
                    def __float__(self):
                        zones.clear(); gc.collect(); return 2.0
                class Zone(datetime.tzinfo):
                    def utcoffset(self, when):
                        zones.clear(); sites.clear(); gc.collect()
                        return datetime.timedelta(hours=-7)
                zones = ["UTC", Hours(), Zone()]
                sites = [10.0, 20.0, 30.0]
                grid = qorv.sun_events_grid(["2024-06-21", "2024-06-23"], sites, 0.0,
                                            timezone=zones)
                print(grid.sunrise.shape, zones, sites)
                class Raising(datetime.tzinfo):
                    def utcoffset(self, when): raise RuntimeError("no offset today")
                class Huge(datetime.tzinfo):
                    def utcoffset(self, when): return datetime.timedelta(hours=30)
                for zone in (Raising(), Huge()):
                    print(attempt(lambda: qorv.sun_events_grid(["2024-06-21"], [40.0, 50.0], 0.0,
                                                               timezone=[0.0, zone])))
            """, ["(2, 3) [] []", "RuntimeError: no offset today",
                  "ValueError: timezone[1]: offset must be a timedelta strictly between "
                  "-timedelta(hours=24) and timedelta(hours=24)."]),
            ("fromutc raises, returns no datetime, a day away, two changes, or flips", """
                import qorv
                class Own(datetime.tzinfo):
                    def utcoffset(self, when): return datetime.timedelta(hours=-7)
                    def dst(self, when): return datetime.timedelta(0)
                class Raising(Own):
                    def fromutc(self, when): raise RuntimeError("no offset today")
                class Text(Own):
                    def fromutc(self, when): return "-07:00"
                class Far(Own):
                    def fromutc(self, when): return when + datetime.timedelta(days=1)
                class Flipping(Own):
                    calls = 0
                    def fromutc(self, when):
                        Flipping.calls += 1
                        return when + datetime.timedelta(hours=Flipping.calls % 2)
                class TwoChanges(Own):  # +5 h for two hours around 2024-06-21 00:00 UTC
                    def fromutc(self, when):
                        hours = 5 if datetime.datetime(2024, 6, 20, 23, tzinfo=self) <= when \
                            < datetime.datetime(2024, 6, 21, 1, tzinfo=self) else 0
                        return when + datetime.timedelta(hours=hours)
                for zone in (Raising(), Text(), Far(), TwoChanges()):
                    print(attempt(lambda: qorv.sun_events(["2024-06-21"], 40.0, 0.0,
                                                          timezone=zone)))
                # a zone that answers differently each time: some local day, or a refusal
                print(attempt(lambda: qorv.sun_events(["2024-06-21"] * 3, 40.0, 0.0,
                                                      timezone=Flipping()))[:16])
            """, ["RuntimeError: no offset today",
                  "TypeError: timezone: the tzinfo's fromutc() returned a str, not a "
                  "datetime.datetime, for dates[0]",
                  "ValueError: timezone: the tzinfo's fromutc() is a day or more from UTC "
                  "for dates[0]",
                  "ValueError: timezone: the tzinfo changes its UTC offset more than once "
                  "within a day of a local time of dates[0]",
                  "ok SunEvents(3 p"]),
        ])


class ColumnAssignment(HostileCase):
    """qorv.Column reads every value of an assignment, from a list of its own, before it writes
    any."""

    def test_values_that_change_things_while_read(self):
        self.check_cases([
            ("__float__ drops the last other reference to the column", """
                import qorv
                holder = [qorv.sun_position([1e9, 2e9, 3e9], 40.0, 0.0).zenith]
                class Evil:
                    def __float__(self):
                        holder.clear(); gc.collect(); return 5.0
                column = holder[0]
                holder[0][0:2] = [Evil(), 6.0]
                print(column.tolist()[:2], holder)
            """, ["[5.0, 6.0] []"]),
            ("__float__ empties the list being assigned", """
                import qorv
                column = qorv.sun_position([1e9, 2e9, 3e9], 40.0, 0.0).zenith
                class Evil:
                    def __float__(self):
                        values.clear(); gc.collect(); return 5.0
                values = [1.0, Evil(), 3.0]
                column[:] = values
                print(column.tolist(), values)
            """, ["[1.0, 5.0, 3.0] []"]),
            ("a column assigned to itself, reversed", """
                import qorv
                column = qorv.sun_position([1e9, 2e9, 3e9], 40.0, 0.0).zenith
                before = column.tolist()
                column[::-1] = column
                print(column.tolist() == before[::-1])
            """, ["True"]),
            ("an iterator that raises half way, and keys that raise", """
                import qorv
                column = qorv.sun_position_grid([1e9, 2e9], [40.0, 41.0], 0.0).zenith
                before = column.tolist()
                def rows():
                    yield [1.0, 2.0]
                    raise RuntimeError("no second row")
                class Key:
                    def __index__(self): raise RuntimeError("no index")
                print(attempt(lambda: column.__setitem__(slice(None), rows())))
                print(attempt(lambda: column.__setitem__((0, Key()), 1.0)))
                print(attempt(lambda: column.__setitem__(slice(0, 2 ** 100, 2 ** 62), [[0.0, 0.0]])))
                print(column.tolist()[1] == before[1], column.tolist()[0])
            """, ["RuntimeError: no second row", "RuntimeError: no index", "ok None",
                  "True [0.0, 0.0]"]),
        ])


class SeriesUnderConcurrency(HostileCase):
    """qorv calls compute without the interpreter lock, on threads of their own."""

    def test_a_buffer_written_during_the_call(self):
        """Each point is computed from the value that was checked: a time that another thread
        flips between two instants, or between an instant and NaN, gives one of the two
        instants' results at every point, or the error of the NaN."""
        self.check_cases([(label, f"""
            import array, math, threading, qorv
            points = 400_000
            times = array.array("d", [1e9]) * points
            values = [qorv.sun_position([t], 40.0, -105.0) for t in (1e9, {other}) if t == t]
            pairs = {{(v.zenith[0], v.julian_day[0]) for v in values}}
            done = False
            def flip():
                k = 0
                while not done:
                    times[(k * 7919) % points] = {other} if k % 2 else 1e9
                    k += 1
            writer = threading.Thread(target=flip)
            writer.start()
            outcomes = set()
            for _ in range(3):
                try:
                    got = qorv.sun_position(times, 40.0, -105.0, threads=2)
                    found = zip(got.zenith, got.julian_day)
                    outcomes.add(all(pair in pairs for pair in found))
                except ValueError as error:
                    outcomes.add(str(error).endswith(": not a finite number"))
            done = True
            writer.join()
            print(outcomes)
        """, ["{True}"]) for label, other in [("two instants", "2e9"), ("NaN", "math.nan")]])

    def test_fork_during_a_threaded_call(self):
        self.check_cases([("the child computes too", """
            import os, threading, array, qorv
            times = array.array("d", range(0, 60 * 2_000_000, 60))
            want = qorv.sun_position(times[:50000], 40.0, -105.0, threads=1).zenith.tobytes()
            forked = []
            def fork_soon():
                pid = os.fork()
                if pid == 0:  # the child: only this thread; compute on threads of its own
                    got = qorv.sun_position(times[:50000], 40.0, -105.0, threads=2)
                    os._exit(0 if got.zenith.tobytes() == want else 3)
                forked.append(pid)
            forker = threading.Timer(0.05, fork_soon)
            forker.start()
            whole = qorv.sun_position(times, 40.0, -105.0, threads=2)
            forker.join()
            _, status = os.waitpid(forked[0], 0)
            print(os.waitstatus_to_exitcode(status), whole.zenith[:50000].tobytes() == want)
        """, ["0 True"])])

    def test_fork_in_a_signal_handler_during_a_threaded_call(self):
        """The child has the calling thread alone: its call ends with an error, not waiting for
        the others; the parent's goes on."""
        self.check_cases([("the child's call ends, the parent's completes", """
            import array, os, signal, time, qorv
            times = array.array("d", range(0, 60 * 3_000_000, 60))
            forked = []
            def fork(signum, frame):
                pid = os.fork()
                if pid == 0:
                    return  # the child goes on with the call
                forked.append(pid)
            signal.signal(signal.SIGALRM, fork)
            signal.setitimer(signal.ITIMER_REAL, 0.05)
            outcome = attempt(lambda: len(qorv.sun_position(times, 40.0, -105.0, threads=2).zenith))
            if not forked:  # the child
                print(outcome, flush=True)
                os._exit(0)
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and os.waitpid(forked[0], os.WNOHANG) == (0, 0):
                time.sleep(0.01)
            else:
                if time.monotonic() >= deadline:
                    os.kill(forked[0], signal.SIGKILL)
                    print("the child hung")
            print(outcome)
        """, ["RuntimeError: the process forked during a qorv call on several threads (in a "
              "signal handler); the call cannot go on in the child", "ok 3000000"])])

    def test_several_python_threads_at_once(self):
        self.check_cases([("four callers, two threads each", """
            import array, threading, qorv
            times = array.array("d", (1.6e9 + 61.5 * i for i in range(100_000)))
            want = qorv.sun_position(times, 40.0, -105.0, threads=1)
            same = []
            def call(k):
                for _ in range(3):
                    got = qorv.sun_position(times, 40.0, -105.0, threads=2)
                    same.append(got == want)
            callers = [threading.Thread(target=call, args=(k,)) for k in range(4)]
            for caller in callers:
                caller.start()
            for caller in callers:
                caller.join()
            print(len(same), all(same))
        """, ["12 True"])])


class ColumnMemory(HostileCase):
    """The result columns' memory, kept between calls, is never smaller than a column asks and
    is reused by the next call of the same size."""

    def test_the_last_byte_of_every_column_after_calls_of_other_sizes(self):
        # 16 pages of float64, then 16 pages and one element: a block kept at the size asked
        # rather than the size mapped, or one too small, is written past its end.
        self.check_cases([("page plus one element", """
            import array, qorv
            every = qorv.SunPosition._fields[:5] + qorv.SunPosition._fields[6:]
            for points in (8192, 8192 * 3 + 5, 8192 + 1, 8192 - 1, 8192 + 512 + 1, 8192 + 1):
                times = array.array("d", [1e9]) * points
                got = qorv.sun_position(times, 40.0, -105.0, columns=every)
                written = 0
                for column in got:
                    if column is not None:
                        memoryview(column).cast("B")[-1] = 0x7f
                        written += len(column) == points
                print(points, written)
        """, [f"{points} 9" for points in (8192, 24581, 8193, 8191, 8705, 8193)])])

    def test_a_column_given_back_is_the_next_calls(self):
        self.check_cases([("the same blocks", """
            import array, ctypes
            from qorv import _series
            def call(latitude):
                return _series.sun_position(
                    times=array.array("d", range(20000)), latitude=latitude, longitude=0.0,
                    elevation=0.0, pressure=1013.25, temperature=12.0, delta_ut1=0.0,
                    delta_t=None, atmos_refract=0.5667, slope=None, azm_rotation=None,
                    columns=("zenith",), threads=1, grid=False, dtype=None, out=None)
            def addresses(columns, rows):
                return {ctypes.addressof(ctypes.c_char.from_buffer(column))
                        for column in (columns[0], rows)}
            columns, rows, _ = call(10.0)
            first = addresses(columns, rows)
            del columns, rows
            columns, rows, _ = call(20.0)
            print(addresses(columns, rows) == first)
        """, ["True"])])


# Every binding that takes `self`, as a call on `obj`.
EVERY_BINDING = """
CALLS = [lambda: obj.has_set_observatory(), lambda: obj.get_observatory(),
         lambda: obj.set_observatory(latitude=1), lambda: obj.set_observatory({"latitude": 1}),
         lambda: obj.has_set_local_datetime(), lambda: obj.get_local_datetime(),
         lambda: obj.set_local_datetime([2003, 10, 17, 12, 30, 30]),
         lambda: obj.set_local_datetime("2003-10-17 12:30:30"),
         lambda: obj.set_local_datetime(datetime.datetime(2003, 10, 17)),
         lambda: obj.name, lambda: obj.calc_sun_position(),
         lambda: type(obj).__mro__[-3].name.fget(obj),
         lambda: type(obj).__mro__[-3].calc_sun_position(obj)]
"""


@needs_qorv_module
class NativePartNeverBuilt(HostileCase):
    def test_every_binding_refuses_the_object(self):
        refused = "TypeError: _qorv.{}.__init__() was not called on this object"
        for cls in ("Algorithm", "SPACalculator"):
            with self.subTest(cls=cls):
                lines = run_child(EVERY_BINDING + f"""
obj = {cls}.__new__({cls})
for call in CALLS:
    print(attempt(call))
""")
                # The last two calls go through the registered base of the object's class.
                self.assertEqual(lines, [refused.format(cls)] * 13)

    def test_objects_of_subclasses_before_or_without_the_base_init(self):
        self.check_cases([
            ("a method called before super().__init__()", """
                class Early(SPACalculator):
                    def __init__(self):
                        print(attempt(lambda: self.calc_sun_position()))
                        print(attempt(lambda: self.set_observatory(latitude=1)))
                        super().__init__()
                print(Early().get_observatory())
            """, ["TypeError: _qorv.SPACalculator.__init__() was not called on this object"] * 2
                 + ["{}"]),
            ("a self kept from an __init__ that never called it", """
                kept = []
                class Forgets(Algorithm):
                    def __init__(self):
                        kept.append(self)
                print(attempt(Forgets).split(":")[0])
                print(attempt(lambda: kept[0].name))
                print(attempt(lambda: kept[0].set_local_datetime([1, 2, 3, 4, 5, 6])))
            """, ["TypeError",
                  "TypeError: _qorv.Algorithm.__init__() was not called on this object",
                  "TypeError: _qorv.Algorithm.__init__() was not called on this object"]),
        ])


@needs_qorv_module
class WrongOrRepeatedInit(HostileCase):
    def test_init_of_another_class(self):
        self.check_cases([
            ("Algorithm.__init__ on an SPACalculator subclass", """
                class Mixed(SPACalculator):
                    def __init__(self):
                        Algorithm.__init__(self)
                print(attempt(Mixed))
            """, ["TypeError: _qorv.Algorithm.__init__() cannot build this object; it is "
                  "built by _qorv.SPACalculator.__init__()"]),
            ("SPACalculator.__init__ on an Algorithm, a subclass of it, or no object", """
                class Sub(Algorithm):
                    pass
                for obj in (Algorithm(), Algorithm.__new__(Algorithm), Sub(), None, 5):
                    print(attempt(lambda: SPACalculator.__init__(obj)).split(":")[0])
            """, ["TypeError"] * 5),
        ])

    def test_second_init_keeps_the_object(self):
        self.assertEqual(run_child("""
            c = SPACalculator()
            c.set_observatory(latitude=39.742476)
            c.set_local_datetime([2003, 10, 17, 12, 30, 30])
            for _ in range(1000):
                c.__init__()
                Algorithm.__init__(Algorithm())
            print(c.get_observatory(), c.get_local_datetime(), c.name)
            """), ["{'latitude': 39.742476} [2003, 10, 17, 12, 30, 30] SPA"])


@needs_qorv_module
class Pickling(HostileCase):
    def test_every_protocol_refuses_cleanly(self):
        lines = run_child("""
            class Sub(SPACalculator):
                pass
            for obj in (SPACalculator(), Algorithm(), Sub()):
                for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
                    print(protocol, attempt(lambda: pickle.dumps(obj, protocol)))
                print(attempt(lambda: obj.__reduce_ex__(0)))
            """)
        names = ["_qorv.SPACalculator", "_qorv.Algorithm", "Sub"]
        expected = []
        for name in names:
            message = f"TypeError: cannot pickle '{name}' object"
            expected += [f"{p} {message}" for p in range(6)] + [message]
        self.assertEqual(lines, expected)

    def test_the_common_base_cannot_be_instantiated(self):
        self.assertEqual(run_child("""
            base = SPACalculator.__mro__[-2]
            class Direct(base):
                pass
            print(attempt(base))
            print(attempt(Direct))
            print(attempt(lambda: base.__new__(base)))
            print(type(SPACalculator()).__name__)
            """), ["TypeError: cannot create 'pybind11_object' instances",
                   "TypeError: cannot create 'Direct' instances",
                   "TypeError: cannot create 'pybind11_object' instances",
                   "SPACalculator"])


@needs_qorv_module
class OverrideLookup(HostileCase):
    def test_a_metaclass_cannot_fake_the_method_resolution_order(self):
        self.check_cases([
            ("no override: the pure virtual call", """
                class Meta(type(Algorithm)):
                    @property
                    def __mro__(cls):
                        return (b"\\x41" * 512,)
                class Faked(Algorithm, metaclass=Meta):
                    pass
                print(attempt(lambda: Faked().name))
            """, ['RuntimeError: Tried to call pure virtual function "Algorithm::name"']),
            ("an override is still found", """
                class Meta(type(SPACalculator)):
                    @property
                    def __mro__(cls):
                        return (b"\\x41" * 512,)
                class Named(SPACalculator, metaclass=Meta):
                    def name(self):
                        return "mine"
                print(attempt(lambda: SPACalculator.name.fget(Named())))
            """, ["ok 'mine'"]),
        ])

    def test_recursion_in_native_code_ends_in_recursion_error(self):
        recursion = "RecursionError: maximum recursion depth exceeded while calling a Python object"
        for limit in (None, 8000, 1000000):
            with self.subTest(limit=limit):
                lines = run_child(f"""
                    if {limit!r} is not None:
                        sys.setrecursionlimit({limit!r})
                    class NameIsTheProperty(Algorithm):
                        name = Algorithm.name
                    class CalcIsAProperty(SPACalculator):
                        calc_sun_position = property(SPACalculator.calc_sun_position)
                    calc = CalcIsAProperty()
                    calc.set_observatory(latitude=1)
                    calc.set_local_datetime([2003, 10, 17, 12, 30, 30])
                    print(attempt(lambda: NameIsTheProperty().name))
                    print(attempt(lambda: SPACalculator.calc_sun_position(calc)))
                    print(attempt(lambda: SPACalculator().name))
                    """)
                self.assertEqual(lines, [recursion, recursion, "ok 'SPA'"])


# The sun and a sunrise through qorv, as a line of text, written straight to the file of
# standard output: a subinterpreter has a sys.stdout of its own.
SUN_AND_SUNRISE = """
import datetime, os, qorv
sun = qorv.sun_position([1e9], 40.0, -105.0).zenith[0]
rise = qorv.sun_events([datetime.date(2024, 6, 20)], 40.0, -105.0,
                       timezone="America/Denver").sunrise[0]
os.write(1, (repr((sun, rise)) + "\\n").encode())
"""


@unittest.skipIf(sys.version_info < (3, 12), "interpreters with a lock of their own came in "
                                              "CPython 3.12")
class Subinterpreters(HostileCase):
    """pybind11 2.10 (Debian 12's) makes qorv._series a module of single-phase init, with no
    state per interpreter: one with an interpreter lock of its own refuses to import it, and
    one that shares the main interpreter's uses the same module, before the main one imports
    it or after."""

    def test_an_interpreter_of_its_own_refuses_the_module(self):
        self.check_cases([("an ImportError, and the main interpreter computes on", """
            try:
                import _interpreters  # CPython 3.13
                failed = _interpreters.exec(_interpreters.create(), "import qorv")
                message = failed.formatted
            except ModuleNotFoundError:
                import _xxsubinterpreters  # CPython 3.12
                try:
                    _xxsubinterpreters.run_string(_xxsubinterpreters.create(), "import qorv")
                except _xxsubinterpreters.RunFailedError as error:
                    message = str(error)
            print("ImportError" in message,
                  message.endswith("does not support loading in subinterpreters"))
            import qorv
            print(qorv.sun_position([1e9], 40.0, -105.0).zenith[0] > 0)
        """, ["True True", "True"])])

    def test_one_that_shares_the_lock_uses_the_same_module(self):
        for label, before in [("the subinterpreter imports it first", ""),
                              ("the main interpreter imports it first", "import qorv")]:
            with self.subTest(label):
                lines = run_child(f"""
import _testcapi
{before}
sys.stdout.flush()
status = _testcapi.run_in_subinterp({SUN_AND_SUNRISE!r})
{SUN_AND_SUNRISE}
print(status)
""")
                self.assertEqual(len(lines), 3, lines)
                self.assertEqual(lines[0], lines[1])
                self.assertEqual(lines[2], "0")


if __name__ == "__main__":
    unittest.main()
