#include "series_run.h"

#include <algorithm>

#include <unistd.h>

namespace py = pybind11;

namespace qorv {

namespace {

// Threads for a run of count points: every one this process may use, or the caller's
// positive number. (The process's CPU set is only asked for when a run could use it.)
unsigned threads_argument(py::handle threads, std::size_t count,
                          const series::run_options &options) {
    if (threads.is_none()) {
        return count < 2 * options.per_thread ? 1 : series::available_threads();
    }
    if (PyBool_Check(threads.ptr()) || !PyIndex_Check(threads.ptr())) {
        PyErr_Format(PyExc_TypeError, "threads must be None or a positive int, not %s",
                     Py_TYPE(threads.ptr())->tp_name);
        throw py::error_already_set();
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(threads.ptr()));
    if (!index) {
        throw py::error_already_set();
    }
    // Beyond the range of a long long is beyond any machine: as many threads as make sense.
    int overflow = 0;
    const long long wanted = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow < 0 || (overflow == 0 && wanted < 1)) {
        PyErr_Format(PyExc_ValueError, "threads must be None or a positive int, not %S",
                     index.ptr());
        throw py::error_already_set();
    }
    return overflow > 0 ? 1024u : static_cast<unsigned>(std::min<long long>(wanted, 1024));
}

} // namespace

void run_series(std::size_t count, py::handle threads, const series::argument_names &names,
                const std::function<series::series_outcome(const series::run_options &)> &job,
                series::run_options options) {
    options.threads = threads_argument(threads, count, options);
    series::series_outcome outcome;
    if (count <= options.block) {
        outcome = job(options);
    } else {
        PyThreadState *state = PyEval_SaveThread();
        const pid_t caller = getpid();
        options.keep_going = [&state, caller] {
            PyEval_RestoreThread(state);
            bool go_on = PyErr_CheckSignals() == 0;
            // A signal handler that forked: the child has none of the run's other threads.
            if (go_on && getpid() != caller) {
                PyErr_SetString(PyExc_RuntimeError,
                                "the process forked during a qorv call on several threads (in "
                                "a signal handler); the call cannot go on in the child");
                go_on = false;
            }
            state = PyEval_SaveThread();
            return go_on;
        };
        try {
            outcome = job(options);
        } catch (...) {
            PyEval_RestoreThread(state);
            throw;
        }
        PyEval_RestoreThread(state);
        if (!outcome.completed) {
            throw py::error_already_set();
        }
    }
    if (outcome.error) {
        throw py::value_error(series::point_error_message(*outcome.error, names));
    }
}

} // namespace qorv
