"""The PEP 517 build backend of the qorv distribution: `pip install .`, `pip wheel .` and
`pip install -e .` (PEP 660).

CMake is the one place that knows how to build. A wheel is a CMake build in a temporary folder
(tests off, for the interpreter running this backend), a component install of the module and
its stub into a staging folder, and a zip of that folder with the dist-info written here.
An editable wheel holds a .pth file that puts the build-editable/python folder of the source
tree on sys.path; that build folder stays, so `cmake --build build-editable` after a change
is all it takes for the next interpreter to import the new module.
Name and version are read from the `project()` call of CMakeLists.txt; the standard library
is all this needs.
"""
import base64
import csv
import hashlib
import io
import os
import re
import shlex
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import time
import zipfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUMMARY = ("The sun's position with NREL's SPA: _qorv, one point per call (CPython 3.10), and "
           "qorv, the whole SPA over arrays on every core (CPython 3.10 to 3.13)")
# The interpreters the extension modules are built for: _qorv and qorv on the first, the qorv
# package alone on the others (_qorv is for CPython 3.10 only).
SUPPORTED = ((3, 10), (3, 11), (3, 12), (3, 13))
REQUIRES_PYTHON = ">=%d.%d,<%d.%d" % (*SUPPORTED[0], SUPPORTED[-1][0], SUPPORTED[-1][1] + 1)
PACKAGE_ALONE = sys.version_info[:2] in SUPPORTED[1:]

# The build folder of an editable install, in the source tree: the installed .pth points at it.
EDITABLE_BUILD_DIR = os.path.join(
    SOURCE_DIR, "build-editable-%d.%d" % sys.version_info[:2] if PACKAGE_ALONE
    else "build-editable")

# Outside a git checkout, left out of an sdist: build folders, version control, caches,
# earlier outputs.
SDIST_SKIP_TOP = re.compile(r"^(build|build-.*|dist)$")
SDIST_SKIP_ANY = re.compile(r"^(\.git|__pycache__|.*\.egg-info|.*\.pyc)$")


class UnsupportedPython(RuntimeError):
    """The interpreter running the build is not a CPython 3.10 to 3.13."""


def _require_supported_python():
    if sys.implementation.name != "cpython" or sys.version_info[:2] not in SUPPORTED:
        raise UnsupportedPython(
            "qorv builds its extension modules for CPython 3.10 (_qorv and qorv) and 3.11 to "
            f"3.13 (qorv alone) only; this build runs {sys.implementation.name} "
            f"{sys.version.split()[0]} ({sys.executable}). Run pip with one of them, e.g. "
            "`\"$(scripts/python310.sh)\" -m pip install .`.")
    # qorv._series and pybind11 2.10 (Debian 12's) count on the interpreter lock, which a
    # free-threaded CPython (3.13t) does not have.
    if sysconfig.get_config_var("Py_GIL_DISABLED"):
        raise UnsupportedPython(
            f"this build runs a free-threaded CPython ({sys.executable}); qorv is built for "
            "CPython with its interpreter lock: run pip with python3.13, not python3.13t.")


def _project():
    """(name, version) from the project() call of the top-level CMakeLists.txt."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as cmake_lists:
        text = cmake_lists.read()
    found = re.search(r"^\s*project\(\s*(\w+)\s+VERSION\s+([0-9][0-9.]*)", text, re.M)
    if found is None:
        raise RuntimeError("CMakeLists.txt has no `project(<name> VERSION <x.y.z> ...)` line")
    return found.group(1), found.group(2)


def _dist_info_name():
    name, version = _project()
    return f"{name}-{version}.dist-info"


def _metadata():
    name, version = _project()
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as readme:
        description = readme.read()
    return (f"Metadata-Version: 2.1\nName: {name}\nVersion: {version}\nSummary: {SUMMARY}\n"
            f"Requires-Python: {REQUIRES_PYTHON}\nDescription-Content-Type: text/markdown\n"
            f"\n{description}")


def _tag():
    interpreter = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return f"{interpreter}-{interpreter}{sys.abiflags}-{platform}"


def _wheel_file():
    return (f"Wheel-Version: 1.0\nGenerator: qorv_backend\nRoot-Is-Purelib: false\n"
            f"Tag: {_tag()}\n")


def _cmake_args(config_settings):
    """Extra configure arguments: `pip ... --config-settings cmake-args="-DA=1 -DB=2"`."""
    value = (config_settings or {}).get("cmake-args", [])
    values = [value] if isinstance(value, str) else list(value)
    return [arg for item in values for arg in shlex.split(item)]


def _run(command):
    print("qorv_backend:", shlex.join(command), flush=True)
    # PYTHON as well as -DPython_EXECUTABLE: the build's lookup lets PYTHON win over an
    # existing build folder's interpreter, and it must name the one running this backend.
    env = os.environ if PACKAGE_ALONE else dict(os.environ, PYTHON=sys.executable)
    try:
        subprocess.run(command, check=True, env=env)
    except FileNotFoundError:
        raise RuntimeError(f"{command[0]} not found: the build needs CMake and a C++ compiler "
                           "(scripts/bootstrap.sh installs them on Debian)") from None


def _build(build_dir, config_settings, *build_options):
    interpreter = (f"-DQORV_PACKAGE_PYTHON={sys.executable}" if PACKAGE_ALONE
                   else f"-DPython_EXECUTABLE={sys.executable}")
    _run(["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DQORV_BUILD_TESTS=OFF", interpreter]
         + _cmake_args(config_settings))
    parallel = [] if os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") else [
        "--parallel", str(os.cpu_count() or 1)]
    _run(["cmake", "--build", build_dir, *build_options] + parallel)


def _has_module_file(folder):
    """Whether an extension module is in the folder or below it (qorv/_series*.so alone, on
    CPython 3.11 to 3.13)."""
    return any(name.endswith(".so") for _, _, names in os.walk(folder) for name in names)


def _build_into(build_dir, staging_dir, config_settings):
    _build(build_dir, config_settings)
    _run(["cmake", "--install", build_dir, "--component", "python", "--prefix", staging_dir])
    if not _has_module_file(staging_dir):
        raise RuntimeError(f"cmake --install put no module file into {staging_dir}")


def _zip_time():
    # SOURCE_DATE_EPOCH makes the archive reproducible; a zip cannot hold dates before 1980.
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))
    return time.gmtime(max(epoch, 315532800))[:6]


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return [path, f"sha256={digest}", str(len(data))]


def _write_wheel(wheel_path, staging_dir):
    dist_info = _dist_info_name()
    entries = []  # (archive path, bytes, file mode)
    for root, dirs, files in os.walk(staging_dir):
        dirs.sort()
        for file_name in sorted(files):
            full = os.path.join(root, file_name)
            with open(full, "rb") as f:
                data = f.read()
            entries.append((os.path.relpath(full, staging_dir).replace(os.sep, "/"), data,
                            os.stat(full).st_mode & 0o777))
    entries.append((f"{dist_info}/METADATA", _metadata().encode(), 0o644))
    entries.append((f"{dist_info}/WHEEL", _wheel_file().encode(), 0o644))

    record = io.StringIO()
    writer = csv.writer(record, lineterminator="\n")
    for path, data, _ in entries:
        writer.writerow(_record_line(path, data))
    writer.writerow([f"{dist_info}/RECORD", "", ""])
    entries.append((f"{dist_info}/RECORD", record.getvalue().encode(), 0o644))

    stamp = _zip_time()
    with zipfile.ZipFile(wheel_path, "w", compression=zipfile.ZIP_DEFLATED) as wheel:
        for path, data, mode in entries:
            info = zipfile.ZipInfo(path, date_time=stamp)
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)


def _git_tracked_files():
    """The files git tracks under the source folder, as they are on disk (a tracked file
    deleted from disk is left out), or None outside a git checkout of the project."""
    try:
        listed = subprocess.run(["git", "ls-files", "-z"], cwd=SOURCE_DIR, check=True,
                                capture_output=True).stdout.decode()
    except (OSError, subprocess.CalledProcessError):
        return None
    tracked = [path for path in listed.split("\0") if path]
    # An untracked copy inside some other repository lists nothing of the project.
    if "CMakeLists.txt" not in tracked:
        return None
    return sorted(os.path.join(SOURCE_DIR, path) for path in tracked
                  if os.path.isfile(os.path.join(SOURCE_DIR, path)))


def _tree_files(output):
    """The files on disk less build folders, caches and the sdist being written."""
    members = []
    for root, dirs, files in os.walk(SOURCE_DIR):
        top = root == SOURCE_DIR
        dirs[:] = sorted(d for d in dirs if not SDIST_SKIP_ANY.match(d)
                         and not (top and SDIST_SKIP_TOP.match(d)))
        for file_name in sorted(files):
            full = os.path.join(root, file_name)
            if not SDIST_SKIP_ANY.match(file_name) and os.path.abspath(full) != output:
                members.append(full)
    return members


# ----- the PEP 517 hooks -----

def get_requires_for_build_wheel(config_settings=None):
    _require_supported_python()
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    _require_supported_python()
    dist_info = _dist_info_name()
    os.makedirs(os.path.join(metadata_directory, dist_info), exist_ok=True)
    for file_name, text in (("METADATA", _metadata()), ("WHEEL", _wheel_file())):
        with open(os.path.join(metadata_directory, dist_info, file_name), "w",
                  encoding="utf-8") as f:
            f.write(text)
    return dist_info


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    _require_supported_python()
    name, version = _project()
    wheel_name = f"{name}-{version}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="qorv-wheel-") as work:
        staging = os.path.join(work, "staging")
        _build_into(os.path.join(work, "build"), staging, config_settings)
        os.makedirs(wheel_directory, exist_ok=True)
        _write_wheel(os.path.join(wheel_directory, wheel_name), staging)
    return wheel_name


def get_requires_for_build_editable(config_settings=None):
    return get_requires_for_build_wheel(config_settings)


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    return prepare_metadata_for_build_wheel(metadata_directory, config_settings)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    """Builds the modules in build-editable/ of the source tree (build-editable-3.<minor>/ for
    the qorv package alone), and a wheel whose .pth file puts its python/ folder (the modules,
    their stubs and the qorv package) on sys.path."""
    _require_supported_python()
    name, version = _project()
    _build(EDITABLE_BUILD_DIR, config_settings, "--target", "python_modules")
    module_dir = os.path.join(EDITABLE_BUILD_DIR, "python")
    if not _has_module_file(module_dir):
        raise RuntimeError(f"the build put no module file into {module_dir}")
    wheel_name = f"{name}-{version}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="qorv-editable-") as staging:
        with open(os.path.join(staging, f"{name}_editable.pth"), "w", encoding="utf-8") as pth:
            pth.write(module_dir + "\n")
        os.makedirs(wheel_directory, exist_ok=True)
        _write_wheel(os.path.join(wheel_directory, wheel_name), staging)
    return wheel_name


def build_sdist(sdist_directory, config_settings=None):
    """In a git checkout, the files git tracks; elsewhere (an unpacked sdist) the tree on disk
    less build outputs."""
    name, version = _project()
    base = f"{name}-{version}"
    os.makedirs(sdist_directory, exist_ok=True)
    sdist_path = os.path.join(sdist_directory, base + ".tar.gz")
    members = _git_tracked_files()
    if members is None:
        members = _tree_files(os.path.abspath(sdist_path))
    stamp = int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))

    def normalise(info):
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        info.mtime = stamp
        return info

    pkg_info = _metadata().encode()
    with tarfile.open(sdist_path, "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for full in members:
            arcname = f"{base}/{os.path.relpath(full, SOURCE_DIR)}"
            sdist.add(full, arcname=arcname, recursive=False, filter=normalise)
        info = normalise(tarfile.TarInfo(f"{base}/PKG-INFO"))
        info.size, info.mode = len(pkg_info), 0o644
        sdist.addfile(info, io.BytesIO(pkg_info))
    return base + ".tar.gz"
