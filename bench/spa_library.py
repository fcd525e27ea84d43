"""The SPA library's own figure, for the benchmarks that put theirs beside it."""
import json
import subprocess
import tempfile


def library_ns(bench_spa, benchmark="spa_calculate_za"):
    """The library's own ns per SPA_ZA call (or per record of another of bench_spa's
    benchmarks, such as textbook_za), from a run of bench_spa."""
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run([bench_spa, f"--benchmark_filter=^{benchmark}$",
                        "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                        f"--benchmark_out={report.name}", "--benchmark_out_format=json"],
                       capture_output=True, check=True)
        runs = json.load(report)["benchmarks"]
    best = [run for run in runs if run.get("aggregate_name") == "median"] or runs
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[best[0]["time_unit"]]
    return best[0]["real_time"] * scale
