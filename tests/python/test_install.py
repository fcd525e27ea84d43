"""The distribution end to end, offline: an sdist of the source tree, a wheel built from the
unpacked sdist by pip, that wheel installed by pip into a folder of its own, and the module
used from there by a fresh interpreter that sees nothing else of ours. Then what the sdist
holds in a git checkout and outside one, and an editable install into a virtual environment,
with the component install of its build folder; the qorv package alone: wheels for CPython
3.11 and 3.12, an editable install for 3.13, and in a virtual environment of Debian's python3
as docs/install.md has it.

Six full CMake builds, in temporary folders only: two for CPython 3.10, four of the qorv
package alone (3.11 twice, 3.12, 3.13).
"""
import base64
import csv
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import unittest
import zipfile

from interpreters import pyenv_interpreter
from worked_example import OBSERVATORY, RESULT, WHEN_TEXT, WHEN_UTC_SECONDS

SOURCE_DIR = os.path.abspath(os.environ.get(
    "QORV_SOURCE_DIR", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))
MODULE_FILE = "_qorv.cpython-310-x86_64-linux-gnu.so"
# The qorv package, as installed beside the module.
def package_files(abi):
    return ["qorv/__init__.py", "qorv/__main__.py", "qorv/_arrays.py",
            "qorv/_command_line.py", "qorv/_frames.py",
            "qorv/_results.py", f"qorv/_series.{abi}-x86_64-linux-gnu.so", "qorv/_series.pyi",
            "qorv/_without_qorv_module.py", "qorv/pvlib.py", "qorv/py.typed"]


PACKAGE_FILES = package_files("cpython-310")
TAG = "cp310-cp310-linux_x86_64"

# The worked example through both modules.
WORKED_EXAMPLE = f"""
import json, os, sys
import _qorv, qorv
calc = _qorv.SPACalculator()
calc.set_observatory(**{OBSERVATORY!r})
calc.set_local_datetime({WHEN_TEXT!r})
site = {{name: value for name, value in {OBSERVATORY!r}.items() if name != "timezone"}}
series = qorv.sun_position([{WHEN_UTC_SECONDS}], site.pop("latitude"), site.pop("longitude"),
                           **site)
print(json.dumps({{"file": _qorv.__file__, "version": _qorv.__version__,
                  "result": calc.calc_sun_position(), "path": sys.path,
                  "package": qorv.__file__, "package_version": qorv.__version__,
                  "series": [series.zenith[0], series.azimuth[0], series.julian_day[0]]}}))
"""

CALL_HOOK = """
import sys
sys.path.insert(0, sys.argv[1])
backend = __import__(sys.argv[2])
try:
    getattr(backend, sys.argv[3])(*sys.argv[4:])
except Exception as error:
    print(type(error).__name__ + ": " + str(error))
else:
    print("no error")
"""


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\s*qorv\s+VERSION\s+([0-9.]+)", f.read()).group(1)


def backend_location():
    """(backend-path folder, backend module) as pyproject.toml names them."""
    with open(os.path.join(SOURCE_DIR, "pyproject.toml"), encoding="utf-8") as f:
        text = f.read()
    path = re.search(r'^backend-path\s*=\s*\[\s*"([^"]+)"\s*\]', text, re.M).group(1)
    module = re.search(r'^build-backend\s*=\s*"([^"]+)"', text, re.M).group(1)
    self_requires = re.search(r"^requires\s*=\s*\[\s*\]", text, re.M)
    return os.path.join(SOURCE_DIR, path), module, self_requires is not None


def environment(**extra):
    """This environment without any module search path or interpreter choice of ours."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("PYTHONPATH", "PYTHONHOME", "QORV_MODULE_FILE", "PYTHON")}
    env.update(PYTHONDONTWRITEBYTECODE="1", PYTHONNOUSERSITE="1",
               PIP_DISABLE_PIP_VERSION_CHECK="1")
    env.update(extra)
    return env


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, env=kwargs.pop(
        "env", environment()), **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{command} failed ({done.returncode}):\n{done.stdout}\n"
                             f"{done.stderr}")
    return done.stdout


def copy_sources(destination):
    """The source tree without version control and build folders."""
    shutil.copytree(SOURCE_DIR, destination, ignore=shutil.ignore_patterns(
        ".git", "build", "build-*", "__pycache__"))
    return destination


def build_sdist_of(source, sdist_dir):
    """Runs the backend's build_sdist hook of the tree `source`; the sdist's members."""
    backend_dir, backend, _ = backend_location()
    backend_dir = os.path.join(source, os.path.relpath(backend_dir, SOURCE_DIR))
    out = run([sys.executable, "-c", CALL_HOOK, backend_dir, backend, "build_sdist", sdist_dir],
              cwd=source)
    if out.strip() != "no error":
        raise AssertionError(out)
    (name,) = os.listdir(sdist_dir)
    with tarfile.open(os.path.join(sdist_dir, name)) as sdist:
        return {member.name: sdist.extractfile(member).read()
                for member in sdist.getmembers() if member.isfile()}


def files_under(root):
    return {os.path.relpath(os.path.join(folder, name), root)
            for folder, _, names in os.walk(root) for name in names}


def tree_state(root):
    """Every file and folder under root with its size and modification time."""
    state = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            state[os.path.relpath(path, root)] = (info.st_size, info.st_mtime_ns)
    return state


def check_installed(case, target, child, version):
    """The module, its stub, the package and the dist-info in target, imported from there."""
    for name in [MODULE_FILE, "_qorv.pyi", f"qorv-{version}.dist-info"] + PACKAGE_FILES:
        with case.subTest(name=name):
            case.assertTrue(os.path.exists(os.path.join(target, name)))
    case.assertEqual(child["file"], os.path.join(target, MODULE_FILE))
    case.assertEqual(child["package"], os.path.join(target, "qorv", "__init__.py"))
    case.assertEqual([child["version"], child["package_version"]], [version, version])


def check_worked_example(case, child):
    """Both modules give the worked example's zenith, azimuth and Julian day."""
    for result in ("result", "series"):
        for got, want, what in zip(child[result], RESULT, ("zenith", "azimuth", "jd")):
            with case.subTest(result=result, what=what):
                case.assertAlmostEqual(got, want, delta=1e-6)


class InWorkFolder(unittest.TestCase):
    """A class-wide temporary folder `work`, filled once by `prepare()` and removed after the
    class's tests, also when `prepare()` fails."""

    WORK_PREFIX = "qorv-test-"

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix=cls.WORK_PREFIX)
        try:
            cls.prepare()
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def prepare(cls):
        raise NotImplementedError


class Distribution(InWorkFolder):
    WORK_PREFIX = "qorv-install-test-"

    @classmethod
    def prepare(cls):
        cls.version = project_version()
        cls.backend_dir, cls.backend, cls.no_build_requirements = backend_location()
        work = cls.work
        # The sdist, through the backend's hook as a front end calls it (from the source root).
        sdist_dir = os.path.join(work, "sdist")
        out = run([sys.executable, "-c", CALL_HOOK, cls.backend_dir, cls.backend, "build_sdist",
                   sdist_dir], cwd=SOURCE_DIR)
        if out.strip() != "no error":
            raise AssertionError(out)
        (cls.sdist_name,) = os.listdir(sdist_dir)
        with tarfile.open(os.path.join(sdist_dir, cls.sdist_name)) as sdist:
            cls.sdist_names = sdist.getnames()
            for member in sdist.getmembers():
                if member.name.startswith("/") or ".." in member.name.split("/"):
                    raise AssertionError(f"unsafe sdist member {member.name}")
            sdist.extractall(os.path.join(work, "unpacked"))
        cls.unpacked = os.path.join(work, "unpacked", f"qorv-{cls.version}")

        # The wheel, built by pip from the unpacked sdist, offline.
        cls.unpacked_before = tree_state(cls.unpacked)
        wheels = os.path.join(work, "wheels")
        run([sys.executable, "-m", "pip", "wheel", "--no-index", "--no-deps", "-w", wheels,
             cls.unpacked], cwd=work)
        cls.unpacked_after = tree_state(cls.unpacked)
        cls.wheels = sorted(os.listdir(wheels))
        cls.wheel_path = os.path.join(wheels, cls.wheels[0])

        # Installed from the wheel into a folder of its own.
        cls.target = os.path.join(work, "target")
        run([sys.executable, "-m", "pip", "install", "--no-index", "--no-deps", "--target",
             cls.target, cls.wheel_path], cwd=work)

        # A fresh interpreter that sees only the target folder, started in an empty folder.
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        cls.child = json.loads(run([sys.executable, "-s", "-c", WORKED_EXAMPLE], cwd=empty,
                                   env=environment(PYTHONPATH=cls.target)))

    def test_pyproject_needs_nothing_from_an_index(self):
        self.assertTrue(self.no_build_requirements)

    def test_sdist_holds_the_sources_and_no_build_output(self):
        base = f"qorv-{self.version}"
        self.assertEqual(self.sdist_name, base + ".tar.gz")
        names = set(self.sdist_names)
        for needed in ("pyproject.toml", "PKG-INFO", "CMakeLists.txt", "README.md",
                       "module/_qorv.pyi", "module/module.cpp", "libspa/spa.h",
                       "cmake/python310.cmake", "scripts/python310.sh",
                       os.path.relpath(self.backend_dir, SOURCE_DIR) + f"/{self.backend}.py"):
            with self.subTest(file=needed):
                self.assertIn(f"{base}/{needed}", names)
        for name in names:
            parts = name.split("/")
            with self.subTest(member=name):
                self.assertEqual(parts[0], base)
                self.assertFalse(len(parts) > 1 and re.match(r"^build(-.*)?$", parts[1]))
                self.assertNotIn(".git", parts)
                self.assertNotIn("__pycache__", parts)

    def test_building_writes_nothing_into_the_sources(self):
        self.assertEqual(self.unpacked_after, self.unpacked_before)

    def test_wheel_name_and_metadata(self):
        self.assertEqual(self.wheels, [f"qorv-{self.version}-{TAG}.whl"])
        dist_info = f"qorv-{self.version}.dist-info"
        with zipfile.ZipFile(self.wheel_path) as wheel:
            self.assertEqual(sorted(wheel.namelist()), sorted([
                MODULE_FILE, "_qorv.pyi", f"{dist_info}/METADATA", f"{dist_info}/WHEEL",
                f"{dist_info}/RECORD"] + PACKAGE_FILES))
            wheel_file = wheel.read(f"{dist_info}/WHEEL").decode()
            metadata = wheel.read(f"{dist_info}/METADATA").decode()
            stub = wheel.read("_qorv.pyi")
        self.assertIn("Wheel-Version: 1.0\n", wheel_file)
        self.assertIn("Root-Is-Purelib: false\n", wheel_file)
        self.assertEqual(re.findall(r"^Tag: (.*)$", wheel_file, re.M), [TAG])
        headers = metadata.split("\n\n", 1)[0].splitlines()
        self.assertIn("Name: qorv", headers)
        self.assertIn(f"Version: {self.version}", headers)
        self.assertIn("Requires-Python: >=3.10,<3.14", headers)
        with open(os.path.join(SOURCE_DIR, "module", "_qorv.pyi"), "rb") as source:
            self.assertEqual(stub, source.read())

    def test_record_lists_every_file_with_its_hash_and_size(self):
        dist_info = f"qorv-{self.version}.dist-info"
        with zipfile.ZipFile(self.wheel_path) as wheel:
            rows = list(csv.reader(io.StringIO(wheel.read(f"{dist_info}/RECORD").decode())))
            self.assertEqual(sorted(row[0] for row in rows), sorted(wheel.namelist()))
            for path, digest, size in rows:
                with self.subTest(path=path):
                    if path == f"{dist_info}/RECORD":
                        self.assertEqual((digest, size), ("", ""))
                        continue
                    data = wheel.read(path)
                    expected = base64.urlsafe_b64encode(
                        hashlib.sha256(data).digest()).rstrip(b"=").decode()
                    self.assertEqual(digest, "sha256=" + expected)
                    self.assertEqual(int(size), len(data))

    def test_installed_module_and_stub_side_by_side(self):
        check_installed(self, self.target, self.child, self.version)

    def test_installed_module_computes_the_worked_example(self):
        check_worked_example(self, self.child)

    def test_fresh_interpreter_saw_no_build_folder(self):
        for entry in self.child["path"]:
            with self.subTest(entry=entry):
                self.assertFalse(entry.startswith(SOURCE_DIR), entry)


class DirectInstall(InWorkFolder):
    """`pip install .` of a copy of the sources, offline, into a folder of its own."""

    WORK_PREFIX = "qorv-direct-install-test-"

    @classmethod
    def prepare(cls):
        source = copy_sources(os.path.join(cls.work, "source"))
        cls.target = os.path.join(cls.work, "target")
        run([sys.executable, "-m", "pip", "install", "--no-index", "--no-deps", "--target",
             cls.target, "."], cwd=source)
        empty = os.path.join(cls.work, "empty")
        os.mkdir(empty)
        cls.child = json.loads(run([sys.executable, "-s", "-c", WORKED_EXAMPLE], cwd=empty,
                                   env=environment(PYTHONPATH=cls.target)))

    def test_module_and_package_installed_together(self):
        check_installed(self, self.target, self.child, project_version())

    def test_both_compute_the_worked_example(self):
        check_worked_example(self, self.child)


class SdistFiles(unittest.TestCase):
    """In a git checkout the sdist holds what git tracks, as it is on disk; elsewhere the tree
    less build output. Each case packs a copy of the sources with files of its own added."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="qorv-sdist-test-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.source = copy_sources(os.path.join(self.work, "source"))
        self.base = f"qorv-{project_version()}"

    def add_file(self, relative, text="local\n"):
        path = os.path.join(self.source, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "a", encoding="utf-8") as f:
            f.write(text)

    def packed(self):
        members = build_sdist_of(self.source, os.path.join(self.work, "sdist"))
        return {name[len(self.base) + 1:]: data for name, data in members.items()}

    @unittest.skipIf(shutil.which("git") is None, "git is not installed")
    def test_git_checkout(self):
        tracked = files_under(self.source)
        run(["git", "init", "-q"], cwd=self.source)
        run(["git", "add", "-A"], cwd=self.source)
        untracked = [".venv/bin/python", "cmake-build-debug/CMakeCache.txt", "notes.txt"]
        for path in untracked:
            self.add_file(path)
        self.add_file("README.md", "edited, not committed\n")
        os.remove(os.path.join(self.source, "examples", "sun_position.py"))

        packed = self.packed()
        expected = tracked - {"examples/sun_position.py"} | {"PKG-INFO"}
        self.assertEqual(set(packed), expected)
        self.assertTrue(packed["README.md"].endswith(b"edited, not committed\n"))

    def test_outside_git(self):
        for path in ("notes.txt", "build-debug/CMakeCache.txt", "dist/old.tar.gz",
                     "module/__pycache__/x.pyc"):
            self.add_file(path)
        packed = self.packed()
        on_disk = files_under(self.source)
        self.assertEqual(set(packed), {path for path in on_disk if not re.match(
            r"^(build-debug|dist)/|.*__pycache__", path)} | {"PKG-INFO"})
        self.assertIn("notes.txt", packed)


class EditableInstall(InWorkFolder):
    """`pip install -e` of a copy of the sources into a virtual environment, offline: the
    module imports from the copy's build-editable/ folder, a rebuild there is what the next
    interpreter sees, and `cmake --install` of that folder without --prefix targets the
    environment's site-packages."""

    WORK_PREFIX = "qorv-editable-test-"

    @classmethod
    def prepare(cls):
        cls.source = copy_sources(os.path.join(cls.work, "source"))
        cls.build_dir = os.path.join(cls.source, "build-editable")
        venv = os.path.join(cls.work, "venv")
        run([sys.executable, "-m", "venv", venv])
        cls.python = os.path.join(venv, "bin", "python")
        run([cls.python, "-m", "pip", "install", "--no-index", "--no-deps",
             "--no-build-isolation", "-e", cls.source], cwd=cls.work)
        cls.empty = os.path.join(cls.work, "empty")
        os.mkdir(cls.empty)

    def in_environment(self, code):
        return run([self.python, "-c", code], cwd=self.empty)

    def test_module_imports_from_the_build_folder(self):
        child = json.loads(self.in_environment(WORKED_EXAMPLE))
        self.assertEqual(child["file"], os.path.join(self.build_dir, "python", MODULE_FILE))
        self.assertEqual(child["package"],
                         os.path.join(self.build_dir, "python", "qorv", "__init__.py"))
        check_worked_example(self, child)

    def test_rebuild_is_seen_in_place(self):
        with open(os.path.join(self.source, "module", "_qorv.pyi"), "a",
                  encoding="utf-8") as stub:
            stub.write("# edited in place\n")
        run(["cmake", "--build", self.build_dir, "--target", "qorv_module"])
        stub_beside = self.in_environment(
            "import os, _qorv; print(open(os.path.join(os.path.dirname(_qorv.__file__), "
            "'_qorv.pyi')).read())")
        self.assertTrue(stub_beside.endswith("# edited in place\n\n"))

    def test_component_install_defaults_to_the_environments_site_packages(self):
        site_packages = self.in_environment(
            "import sysconfig; print(sysconfig.get_path('platlib'))").strip()
        self.assertNotEqual(site_packages, sysconfig.get_path("platlib"))
        staging = os.path.join(self.work, "destdir")
        run(["cmake", "--install", self.build_dir, "--component", "python"],
            env=environment(DESTDIR=staging))
        self.assertEqual(files_under(staging), {
            os.path.relpath(os.path.join(site_packages, name), "/")
            for name in [MODULE_FILE, "_qorv.pyi"] + PACKAGE_FILES})


# The package alone, where _qorv cannot be had.
PACKAGE_ALONE = """
import json, qorv
try:
    qorv.SPACalculator()
except ImportError as error:
    refused = str(error)
series = qorv.sun_position([{when}], {latitude}, {longitude}, **{site!r})
print(json.dumps({{"package": qorv.__file__, "package_version": qorv.__version__,
                  "refused": refused,
                  "series": [series.zenith[0], series.azimuth[0], series.julian_day[0]]}}))
""".format(when=WHEN_UTC_SECONDS, latitude=OBSERVATORY["latitude"],
           longitude=OBSERVATORY["longitude"],
           site={name: value for name, value in OBSERVATORY.items()
                 if name not in ("timezone", "latitude", "longitude")})


class PackageAloneWheel(InWorkFolder):
    """`pip wheel .` and `pip install` of that wheel with pyenv's CPython 3.<MINOR>: the qorv
    package alone, tagged for that interpreter."""

    WORK_PREFIX = "qorv-install-package-test-"
    MINOR = 11

    @classmethod
    def prepare(cls):
        python = pyenv_interpreter(cls.MINOR)
        if python is None:
            raise unittest.SkipTest(f"no CPython 3.{cls.MINOR} here")
        source = copy_sources(os.path.join(cls.work, "source"))
        wheels = os.path.join(cls.work, "wheels")
        run([python, "-m", "pip", "wheel", "--no-index", "--no-deps", "-w", wheels, "."],
            cwd=source, env=environment(CMAKE_BUILD_PARALLEL_LEVEL="2"))
        (cls.wheel,) = os.listdir(wheels)
        with zipfile.ZipFile(os.path.join(wheels, cls.wheel)) as wheel:
            cls.names = wheel.namelist()
            cls.wheel_file = wheel.read(f"qorv-{project_version()}.dist-info/WHEEL").decode()
        cls.target = os.path.join(cls.work, "target")
        run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--target", cls.target,
             os.path.join(wheels, cls.wheel)], cwd=cls.work)
        empty = os.path.join(cls.work, "empty")
        os.mkdir(empty)
        cls.child = json.loads(run([python, "-s", "-c", PACKAGE_ALONE], cwd=empty,
                                   env=environment(PYTHONPATH=cls.target)))

    def test_the_wheel_holds_the_package_without_the_module(self):
        version, tag = project_version(), f"cp3{self.MINOR}-cp3{self.MINOR}-linux_x86_64"
        self.assertEqual(self.wheel, f"qorv-{version}-{tag}.whl")
        self.assertEqual(re.findall(r"^Tag: (.*)$", self.wheel_file, re.M), [tag])
        dist_info = f"qorv-{version}.dist-info"
        self.assertEqual(sorted(self.names), sorted(package_files(f"cpython-3{self.MINOR}") + [
            f"{dist_info}/METADATA", f"{dist_info}/WHEEL", f"{dist_info}/RECORD"]))

    def test_installed_package_computes_the_worked_example(self):
        self.assertEqual(self.child["package"], os.path.join(self.target, "qorv", "__init__.py"))
        self.assertEqual(self.child["package_version"], project_version())
        self.assertIn("_qorv is built for CPython 3.10 only; this is CPython "
                      f"3.{self.MINOR},", self.child["refused"])
        for got, want in zip(self.child["series"], RESULT):
            self.assertAlmostEqual(got, want, delta=1e-6)


class PackageAloneWheelOnPython312(PackageAloneWheel):
    MINOR = 12


class PackageAloneEditableOnPython313(InWorkFolder):
    """`pip install -e` with pyenv's CPython 3.13 into a virtual environment: the package
    imports from the copy's build-editable-3.13/, and pip records the wheel's tag."""

    WORK_PREFIX = "qorv-editable-313-test-"

    @classmethod
    def prepare(cls):
        python = pyenv_interpreter(13)
        if python is None:
            raise unittest.SkipTest("no CPython 3.13 here")
        cls.source = copy_sources(os.path.join(cls.work, "source"))
        venv = os.path.join(cls.work, "venv")
        run([python, "-m", "venv", venv])
        cls.python = os.path.join(venv, "bin", "python")
        run([cls.python, "-m", "pip", "install", "--no-index", "--no-deps",
             "--no-build-isolation", "-e", cls.source], cwd=cls.work,
            env=environment(CMAKE_BUILD_PARALLEL_LEVEL="2"))
        empty = os.path.join(cls.work, "empty")
        os.mkdir(empty)
        cls.child = json.loads(run([cls.python, "-c", PACKAGE_ALONE], cwd=empty))
        cls.wheel_file = run([cls.python, "-c", "import importlib.metadata as m; "
                              "print(m.distribution('qorv').read_text('WHEEL'))"], cwd=empty)

    def test_the_package_imports_from_the_build_folder(self):
        self.assertEqual(self.child["package"], os.path.join(
            self.source, "build-editable-3.13", "python", "qorv", "__init__.py"))
        for got, want in zip(self.child["series"], RESULT):
            self.assertAlmostEqual(got, want, delta=1e-6)

    def test_the_tag_is_the_interpreters(self):
        self.assertEqual(re.findall(r"^Tag: (.*)$", self.wheel_file, re.M),
                         ["cp313-cp313-linux_x86_64"])


DEBIAN_PYTHON = "/usr/bin/python3"

# The package in Debian's own python3, with Debian's numpy: a position and its frame.
WITH_NUMPY = f"""
import json, qorv, numpy
site = {{name: value for name, value in {OBSERVATORY!r}.items() if name != "timezone"}}
sun = qorv.sun_position([{WHEN_UTC_SECONDS}], site.pop("latitude"), site.pop("longitude"),
                        **site)
print(json.dumps({{"package": qorv.__file__, "array": isinstance(sun.zenith, numpy.ndarray),
                  "zenith": float(sun.zenith[0])}}))
"""


class DebianPython3VirtualEnvironment(InWorkFolder):
    """docs/install.md's route for Debian's python3, as pasted: a virtual environment that
    sees Debian's packages, and pip install from the sources, on two build jobs."""

    WORK_PREFIX = "qorv-install-venv-test-"

    @classmethod
    def prepare(cls):
        if not os.path.exists(DEBIAN_PYTHON):
            raise unittest.SkipTest("no Debian python3 here")
        source = copy_sources(os.path.join(cls.work, "source"))
        venv = os.path.join(cls.work, "venv")
        run([DEBIAN_PYTHON, "-m", "venv", "--system-site-packages", venv])
        cls.python = os.path.join(venv, "bin", "python")
        run([cls.python, "-m", "pip", "install", "--no-index", "."], cwd=source,
            env=environment(CMAKE_BUILD_PARALLEL_LEVEL="2"))
        empty = os.path.join(cls.work, "empty")
        os.mkdir(empty)
        cls.child = json.loads(run([cls.python, "-c", WITH_NUMPY], cwd=empty))

    def test_the_environment_computes_with_debians_numpy(self):
        self.assertTrue(self.child["package"].startswith(os.path.join(self.work, "venv")))
        self.assertTrue(self.child["array"])
        self.assertAlmostEqual(self.child["zenith"], RESULT[0], delta=1e-6)


class OtherInterpreters(unittest.TestCase):
    """The backend refuses, with a message, to build a wheel with anything but CPython 3.10
    to 3.13."""

    def test_refused(self):
        backend_dir, backend, _ = backend_location()
        hooks = [("get_requires_for_build_wheel",), ("build_wheel", tempfile.gettempdir())]
        interpreter = pyenv_interpreter(9)
        for hook in hooks:
            with self.subTest(hook=hook[0]):
                if interpreter is None:
                    self.skipTest("no CPython 3.9 here")
                out = run([interpreter, "-c", CALL_HOOK, backend_dir, backend, *hook],
                          cwd=SOURCE_DIR)
                self.assertIn("CPython 3.10", out)
                self.assertIn("3.11 to 3.13", out)
                self.assertIn("3.9.", out)
                self.assertNotIn("no error", out)


if __name__ == "__main__":
    unittest.main()
