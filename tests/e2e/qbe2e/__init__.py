"""End-to-end checks of the editor: a virtual desktop, the program in it, and a driver that
uses it as a person would (mouse and keyboard through xdotool, the screen read through the
accessibility tree)."""
import os
import sys


class StepFailed(Exception):
    """A step of a scenario did not reach its expected state; the message names the step."""


def use_system_python():
    """Re-runs the script with the system's Python when the one running it lacks the
    accessibility client (python3-pyatspi comes with the system's Python; a python3 found first
    on the PATH, a virtual environment for instance, may not have it)."""
    try:
        import pyatspi  # noqa: F401
        return
    except ImportError:
        pass
    system = "/usr/bin/python3"
    if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system):
        os.execv(system, [system, *sys.argv])
    sys.exit("the accessibility client is missing: install python3-pyatspi (scripts/setup.sh does)")
