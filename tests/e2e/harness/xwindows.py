"""Finding and handling the program's top-level windows on the test X server.

Windows are found with xdotool (by exact name and, where it matters, by the
process id that the toolkit stores in _NET_WM_PID); a close is sent the way a
window manager sends it: a WM_PROTOCOLS client message carrying
WM_DELETE_WINDOW.
"""

import subprocess

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

from harness.waiting import wait_until

WINDOW_NAME = "Quendal"
SEARCH_ATTEMPTS = 50


def _xdotool(env, *arguments, timeout=10):
    return subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True, timeout=timeout)


def _search(env, *criteria):
    # --onlyvisible leaves out the toolkit's unmapped helper windows, which
    # may carry the same name or process id as the real top-level window.
    # A window that disappears while xdotool walks the window tree makes the
    # whole search fail with an X error (the toolkit and the web engine make
    # and drop short-lived windows at start); such a search is run again.
    for _ in range(SEARCH_ATTEMPTS):
        result = _xdotool(env, "search", "--onlyvisible", *criteria)
        if "X Error" not in result.stderr:
            return [int(word) for word in result.stdout.split()]
    raise AssertionError(f"xdotool search {' '.join(criteria)} kept failing: {result.stderr}")


def windows_named(env, name=WINDOW_NAME):
    """The ids of the visible windows whose name is exactly `name`."""
    return _search(env, "--name", f"^{name}$")


def windows_of_process(env, pid, name=WINDOW_NAME):
    """The ids of the visible windows named `name` that belong to process `pid`."""
    return [window for window in windows_named(env, name) if window_pid(env, window) == pid]


def visible_windows_of_process(env, pid):
    """The ids of all visible top-level windows of process `pid`, whatever
    their name (the toolkit sets _NET_WM_PID on top-level windows only)."""
    return _search(env, "--pid", str(pid))


def window_pid(env, window):
    result = _xdotool(env, "getwindowpid", str(window))
    try:
        return int(result.stdout.strip())
    except ValueError:
        return None


def wait_for_window(env, pid=None, name=WINDOW_NAME, timeout=20, process=None):
    """Waits until exactly one visible window named `name` (of `pid`, when
    given) exists and returns its id. `process` is polled meanwhile, so that a
    program that died at start fails the wait at once with its status."""

    def found():
        if process is not None and process.poll() is not None:
            raise AssertionError(f"the program ended with status {process.returncode} before its window appeared")
        if pid is None:
            windows = windows_named(env, name)
            return windows[0] if len(windows) == 1 else None
        windows = windows_of_process(env, pid, name)
        if len(windows) > 1:
            raise AssertionError(f"process {pid} shows {len(windows)} windows named {name!r}: {windows}")
        return windows[0] if windows else None

    return wait_until(found, timeout, f"a visible window named {name!r}" + (f" of process {pid}" if pid else ""))


def window_name(env, window):
    return _xdotool(env, "getwindowname", str(window)).stdout.rstrip("\n")


def window_geometry(env, window):
    """The window's inner size and position as (x, y, width, height)."""
    connection = xdisplay.Display(env["DISPLAY"])
    try:
        resource = connection.create_resource_object("window", window)
        geometry = resource.get_geometry()
        origin = resource.translate_coords(connection.screen().root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)
    finally:
        connection.close()


def send_close_request(env, window):
    """Asks the window to close as a window manager does (WM_DELETE_WINDOW)."""
    connection = xdisplay.Display(env["DISPLAY"])
    try:
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        resource = connection.create_resource_object("window", window)
        message = xevent.ClientMessage(
            window=resource, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        resource.send_event(message, event_mask=X.NoEventMask)
        connection.flush()
        connection.sync()
    finally:
        connection.close()


def click_button(env, window, button, x, y):
    """Moves the pointer to (x, y) inside the window and presses and releases
    `button` there through the XTEST extension, as a real mouse would."""
    # One xdotool command, so the move and the click go through one X
    # connection in this order. (--sync is no use here: it waits for the
    # pointer to move, forever when it already is at that point.)
    result = _xdotool(env, "mousemove", "--window", str(window), str(x), str(y), "click", str(button))
    assert result.returncode == 0, f"xdotool failed: {result.stderr}"


def pointer(env, window, x, y, action=None, button=1):
    """Moves the pointer to (x, y) inside the window, then presses
    (action "down") or releases ("up") `button` there, or neither (None),
    through the XTEST extension. A button pressed stays held between calls,
    as a hand dragging with a real mouse keeps it down."""
    arguments = ["mousemove", "--window", str(window), str(x), str(y)]
    if action is not None:
        arguments += [f"mouse{action}", str(button)]
    result = _xdotool(env, *arguments)
    assert result.returncode == 0, f"xdotool failed: {result.stderr}"


def resize_window(env, window, width, height):
    """Asks for a new size of the window, as a window manager or the user
    would; without a window manager the X server applies it at once."""
    result = _xdotool(env, "windowsize", str(window), str(width), str(height))
    assert result.returncode == 0, f"xdotool failed: {result.stderr}"


def window_class(env, window):
    """The window's WM_CLASS as (instance name, class name)."""
    connection = xdisplay.Display(env["DISPLAY"])
    try:
        return connection.create_resource_object("window", window).get_wm_class()
    finally:
        connection.close()


def window_icons(env, window):
    """The images of the window's _NET_WM_ICON: {(width, height): pixels},
    the pixels as rows of (r, g, b, a) tuples (not premultiplied)."""
    connection = xdisplay.Display(env["DISPLAY"])
    try:
        atom = connection.intern_atom("_NET_WM_ICON")
        prop = connection.create_resource_object("window", window).get_full_property(atom, X.AnyPropertyType)
    finally:
        connection.close()
    values = list(prop.value) if prop is not None else []
    icons = {}
    while len(values) >= 2:
        width, height = values[0], values[1]
        argb, values = values[2:2 + width * height], values[2 + width * height:]
        pixels = [((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, (v >> 24) & 0xFF) for v in argb]
        icons[(width, height)] = [pixels[row * width:(row + 1) * width] for row in range(height)]
    return icons


class StartupMessages:
    """Listens on the root window for startup-notification messages
    (_NET_STARTUP_INFO_BEGIN / _NET_STARTUP_INFO client messages, 20 bytes a
    piece, a message ending with its first NUL byte)."""

    def __init__(self, env):
        self._connection = xdisplay.Display(env["DISPLAY"])
        self._begin = self._connection.intern_atom("_NET_STARTUP_INFO_BEGIN")
        self._more = self._connection.intern_atom("_NET_STARTUP_INFO")
        self._connection.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
        self._connection.sync()
        self._pending = {}
        self.messages = []

    def read(self):
        """Takes the events that have arrived; returns every complete message so far."""
        while self._connection.pending_events():
            event = self._connection.next_event()
            if event.type != X.ClientMessage or event.client_type not in (self._begin, self._more):
                continue
            sender = event.window.id
            if event.client_type == self._begin:
                self._pending[sender] = b""
            if sender not in self._pending:
                continue
            chunk = bytes(event.data[1])
            if b"\0" in chunk:
                self.messages.append((self._pending.pop(sender) + chunk.split(b"\0")[0]).decode())
            else:
                self._pending[sender] += chunk
        return self.messages

    def close(self):
        self._connection.close()


def press_keys(env, window, *keys):
    """Types the keys (xdotool key names such as "ctrl+shift+k") through the
    XTEST extension, as a real keyboard would; first gives the window the
    keyboard focus, unless `window` is None (a grab has the keyboard)."""
    focus = ["windowfocus", "--sync", str(window)] if window is not None else []
    result = _xdotool(env, *focus, "key", "--delay", "50", *keys)
    assert result.returncode == 0, f"xdotool failed: {result.stderr}"
