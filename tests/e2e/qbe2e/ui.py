"""Drives the running editor as a person would: it finds windows and controls on the screen
through the accessibility tree (titles, captions, the row a control sits in), clicks and types
with xdotool, and waits, with a bounded time-out, until the screen shows the expected state."""
import os
import subprocess
import time

from . import StepFailed

DEFAULT_TIMEOUT = 15.0
POLL = 0.05

_pyatspi = None


def atspi():
    """The accessibility client, loaded once the desktop's buses are in the environment."""
    global _pyatspi
    if _pyatspi is None:
        import pyatspi  # noqa: PLC0415 - needs DBUS_SESSION_BUS_ADDRESS of the private desktop
        _pyatspi = pyatspi
    return _pyatspi


def wait_until(step, probe, timeout=DEFAULT_TIMEOUT, what="the expected state"):
    """Polls probe() until it returns something true and returns that; fails naming the step."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except StepFailed:  # a definite failure, such as the end of the program
            raise
        except Exception as error:  # the tree changes under our feet while windows come and go
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise StepFailed(f"{step}: {what} did not appear within {timeout:g} s{detail}")
        time.sleep(POLL)


def xdotool(*args):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise StepFailed(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
    return result.stdout


# --- accessibility tree helpers

def role(node):
    return node.getRoleName()


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def showing(node):
    try:
        states = node.getState()
        return states.contains(atspi().STATE_SHOWING) and extents(node)[2] > 0
    except Exception:
        return False


def enabled(node):
    return node.getState().contains(atspi().STATE_ENABLED)


def checked(node):
    return node.getState().contains(atspi().STATE_CHECKED)


def extents(node):
    e = node.queryComponent().getExtents(atspi().DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def value_of(node):
    return node.queryValue().currentValue


def find(node, predicate):
    for n in walk(node):
        if predicate(n):
            return n
    return None


def find_all(node, predicate):
    return [n for n in walk(node) if predicate(n)]


class Row:
    """A row of the program's pages: the panel that holds a caption label and its controls."""

    def __init__(self, panel, caption):
        self.panel = panel
        self.caption = caption

    def control(self, kind, name=None):
        for child in children(self.panel):
            if role(child) == kind and (name is None or child.name == name):
                return child
        raise StepFailed(f"row \"{self.caption}\": no {kind} {name or ''} in it")

    def controls(self, kind):
        return sorted((c for c in children(self.panel) if role(c) == kind), key=lambda c: extents(c)[1])

    def radio(self, name):
        return self.control("radio button", name)


class Editor:
    """The editor program, started in a work folder of the private desktop."""

    MAIN_TITLE = "Quillbrook 4  "
    ABOUT_TITLE = "Quillbrook 4 "

    def __init__(self, desktop, program, work_folder, screenshots=None, log=print, env=None, scale=1):
        self.desktop = desktop
        self.env = env or {}  # what the program's environment differs in from the desktop's
        # The program's scale (QT_SCALE_FACTOR in env): Qt reports places and sizes to the
        # accessibility tree in its own unscaled pixels, the screen has them times the scale.
        self.scale = scale
        self.program = program
        self.work = work_folder
        self.screenshots = screenshots
        self.log = log
        self.process = None
        self._app = None

    # --- process
    def start(self, *arguments):
        self.stdout_path = os.path.join(self.desktop.tmp, "program.log")
        self._log_file = open(self.stdout_path, "w")
        self._app = None
        self.process = subprocess.Popen([self.program, *arguments], cwd=self.work,
                                        env={**self.desktop.program_env(), **self.env},
                                        stdout=self._log_file, stderr=subprocess.STDOUT)
        return self

    def program_output(self):
        try:
            with open(self.stdout_path) as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def running(self):
        return self.process is not None and self.process.poll() is None

    def check_running(self, step):
        if not self.running():
            raise StepFailed(f"{step}: the program ended unexpectedly with status {self.process.returncode}; "
                             f"its output:\n{self.program_output()}")

    def wait_exit(self, step, timeout=DEFAULT_TIMEOUT):
        wait_until(step, lambda: self.process.poll() is not None, timeout, "the end of the program")
        return self.process.returncode

    # --- windows
    def app(self):
        if self._app is None:
            pyatspi = atspi()

            def probe():
                self.check_running("find the program on the accessibility bus")
                desktop = pyatspi.Registry.getDesktop(0)
                for app in children(desktop):
                    if app is not None and app.get_process_id() == self.process.pid:
                        return app
                return None

            self._app = wait_until("find the program on the accessibility bus", probe, 30,
                                   "the program's entry in the accessibility tree")
            # Read every state fresh from the program: the screen changes between two reads.
            from gi.repository import Atspi
            self._app.set_cache_mask(Atspi.Cache.NONE)
        return self._app

    def windows(self):
        return [w for w in children(self.app()) if showing(w)]

    def window(self, step, title=None, roles=("frame", "dialog", "alert"), containing=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a shown top-level window with this exact title, or one whose texts hold `containing`."""

        def probe():
            self.check_running(step)
            for w in self.windows():
                if role(w) not in roles:
                    continue
                if title is not None and w.name != title:
                    continue
                if containing is not None and not find(w, lambda n: containing in (n.name or "")):
                    continue
                return w
            return None

        what = f"the window \"{title}\"" if title is not None else f"a window showing \"{containing}\""
        return wait_until(step, probe, timeout, what)

    def wait_gone(self, step, window, timeout=DEFAULT_TIMEOUT):
        def probe():
            self.check_running(step)
            return not showing(window)
        wait_until(step, probe, timeout, "the window's closing")

    def main(self):
        return self.window("find the main window", self.MAIN_TITLE, roles=("frame",))

    def x_window_id(self, step, title):
        """The X window of a top-level window, by its exact title (for screenshots)."""
        pattern = "^" + "".join("\\" + c if not c.isalnum() and c != " " else c for c in title) + "$"

        def probe():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                                 capture_output=True, text=True).stdout.split()
            return out[-1] if out else None
        return wait_until(step, probe, 10, f"the X window titled \"{title}\"")

    def screenshot(self, name, title):
        if not self.screenshots:
            return
        os.makedirs(self.screenshots, exist_ok=True)
        wid = self.x_window_id(f"screenshot {name}", title)
        # Let the program finish painting what the last input changed.
        time.sleep(0.3)
        path = os.path.join(self.screenshots, name)
        subprocess.run(["import", "-window", wid, "-strip", path], check=True, timeout=30)
        self.log(f"     picture {path}")

    def screenshot_of(self, name, node, *more):
        """A picture of what the screen shows where the window or control is (for windows without
        a title of their own, such as the file dialogs and message boxes), or of the smallest
        rectangle that holds it and the further ones (a control with its tool tip)."""
        if not self.screenshots:
            return
        os.makedirs(self.screenshots, exist_ok=True)
        time.sleep(0.3)
        boxes = [self.on_screen(n) for n in (node, *more)]
        x, y = min(b[0] for b in boxes), min(b[1] for b in boxes)
        w = max(b[0] + b[2] for b in boxes) - x
        h = max(b[1] + b[3] for b in boxes) - y
        path = os.path.join(self.screenshots, name)
        subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-strip", path],
                       check=True, timeout=30)
        self.log(f"     picture {path}")

    # --- controls of the main window
    def row(self, step, caption, within=None):
        """The row panel whose caption label reads `caption`, on the page that is shown."""

        def probe():
            root = within or self.main()
            label = find(root, lambda n: role(n) == "label" and n.name == caption and showing(n))
            return Row(label.parent, caption) if label else None
        return wait_until(step, probe, DEFAULT_TIMEOUT, f"the row \"{caption}\"")

    def tab(self, step, caption):
        def probe():
            return find(self.main(), lambda n: role(n) == "page tab" and n.name == caption and showing(n))
        return wait_until(step, probe, DEFAULT_TIMEOUT, f"the tab \"{caption}\"")

    def tool_tip(self, step, text):
        """Waits for a tool tip with this text on the screen."""
        def probe():
            self.check_running(step)
            return next((w for w in self.windows() if role(w) == "tool tip" and w.name == text), None)
        return wait_until(step, probe, DEFAULT_TIMEOUT, f"the tool tip \"{text}\"")

    def visible_tabs(self):
        return [n.name for n in walk(self.main()) if role(n) == "page tab" and showing(n)]

    # --- input
    def on_screen(self, node):
        """Where a window or control is on the screen, in the screen's pixels."""
        return tuple(round(v * self.scale) for v in extents(node))

    def click(self, node, step, dx=None, dy=None, double=False):
        x, y, w, h = self.on_screen(node)
        px = x + (w // 2 if dx is None else (dx if dx >= 0 else w + dx))
        py = y + (h // 2 if dy is None else (dy if dy >= 0 else h + dy))
        self.check_running(step)
        # The X server handles the move before the click that follows it.
        xdotool("mousemove", px, py)
        if double:
            xdotool("click", "--repeat", 2, "--delay", 80, 1)
        else:
            xdotool("click", 1)

    def key(self, *names):
        xdotool("key", "--delay", 30, *names)

    def type(self, text):
        xdotool("type", "--delay", 40, "--", text)

    def menu(self, step, menu_name, item_name):
        """Opens a menu of the menu bar with a click and clicks one of its items."""
        bar_item = wait_until(step, lambda: find(self.main(), lambda n: role(n) == "menu item"
                                                 and n.name == menu_name and showing(n)),
                              what=f"the menu \"{menu_name}\"")
        self.click(bar_item, step)
        item = wait_until(step, lambda: find(bar_item, lambda n: role(n) == "menu item" and n.name == item_name
                                             and showing(n) and extents(n)[1] > 0),
                          what=f"the menu item \"{item_name}\"")
        if not enabled(item):
            raise StepFailed(f"{step}: the menu item \"{item_name}\" is disabled")
        self.click(item, step)

    def file_dialog(self, step, path, dialog=None):
        """Types a full path into the file dialog that has just opened (or the one given), and
        confirms with Enter."""
        dialog = dialog or self.wait_file_dialog(step)
        field = wait_until(step, lambda: self._focused_text(dialog), what="the focused file name field")
        self.type(path)
        wait_until(step, lambda: text_of(field) == path, 10, f"the typed name \"{path}\" in the file name field")
        self.key("Return")
        self.wait_gone(step, dialog)

    def wait_file_dialog(self, step):
        def probe():
            self.check_running(step)
            for w in self.windows():
                # Qt's file dialog: a dialog with the folder's file list ("Dateien" in German, as
                # the program always speaks) and a file name field.
                if role(w) in ("dialog", "file chooser") and find(w, lambda n: role(n) in ("tree", "list")
                                                                  and n.name in ("Dateien", "Files")):
                    return w
            return None
        return wait_until(step, probe, DEFAULT_TIMEOUT, "the file dialog")

    @staticmethod
    def _focused_text(dialog):
        pyatspi = atspi()
        return find(dialog, lambda n: role(n) == "text" and n.getState().contains(pyatspi.STATE_FOCUSED))

    def message_box(self, step, text=None, title=None):
        """Waits for a message box with this text (part of it) or title."""
        def probe():
            self.check_running(step)
            for w in self.windows():
                if role(w) not in ("dialog", "alert"):
                    continue
                if w.name in (self.MAIN_TITLE, self.ABOUT_TITLE) and title != w.name:
                    continue
                if title is not None and w.name != title:
                    continue
                if text is not None and not find(w, lambda n: text in (n.name or "")):
                    continue
                return w
            return None
        what = f"the message box \"{title or text}\""
        return wait_until(step, probe, DEFAULT_TIMEOUT, what)

    def words(self, window, kind):
        """The names of the shown controls of one kind in a window, mnemonic marks removed."""
        return [(n.name or "").replace("&", "") for n in find_all(window, lambda n: role(n) == kind and showing(n))]

    def button(self, window, step, *names):
        found = find(window, lambda n: role(n) == "push button" and n.name.replace("&", "") in names)
        if not found:
            raise StepFailed(f"{step}: no button {' or '.join(names)} in the box")
        return found
