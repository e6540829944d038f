"""Steps of a scenario: each has a name that a failure reports, and the run ends with a summary
line "N passed, N failed"."""
import signal
import sys
import time
from contextlib import contextmanager

from . import StepFailed
from .desktop import VirtualDesktop

PASSED = []


@contextmanager
def step(name):
    started = time.monotonic()
    try:
        yield
    except StepFailed as failure:
        raise StepFailed(f"step '{name}' failed:\n  {failure}") from None
    except Exception as error:  # an unexpected error of the driver itself
        raise StepFailed(f"step '{name}' failed: {type(error).__name__}: {error}") from error
    PASSED.append(name)
    print(f"ok   {name} ({time.monotonic() - started:.1f} s)", flush=True)


def expect(condition, message):
    if not condition:
        raise StepFailed(message)


def run_scenario(body, keep_workdir=False):
    """Runs body(desktop) in a fresh virtual desktop, which is torn down afterwards whatever
    happened; prints the outcome and returns the exit status (0 when every step passed)."""
    # A time-out of the test runner ends the run through the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    desktop = VirtualDesktop(keep_workdir=keep_workdir)
    failed = None
    try:
        with step("start the virtual desktop"):
            desktop.start()
        body(desktop)
    except StepFailed as failure:
        failed = str(failure)
    finally:
        desktop.stop()
    if failed:
        print(f"FAIL {failed}", flush=True)
        if keep_workdir:
            print(f"     work folder kept: {desktop.tmp}")
    print(f"{len(PASSED)} passed, {1 if failed else 0} failed", flush=True)
    return 1 if failed else 0
