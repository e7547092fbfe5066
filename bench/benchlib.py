"""What the benchmark scripts share: the command line and CPU accounting."""
import os
import resource
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build_folder():
    """The build folder: the first argument, else build/ beside the sources."""
    return os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build")


def number_argument(index, default):
    """A whole-number argument (runs, counts) at `index`, else `default`."""
    return int(sys.argv[index]) if len(sys.argv) > index else default


def driver(build, name):
    """The path of a bench driver program built into build/bench/."""
    return os.path.join(build, "bench", name)


def children_cpu():
    """CPU seconds of the ended child processes (user + system)."""
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
