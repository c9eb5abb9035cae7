"""A drag source that speaks XDND (version 5) to a window on the test X
server, as a file manager or a text editor does when something is dragged
out of it.

The source owns a small unmapped window of its own and the XdndSelection;
it sends XdndEnter, XdndPosition, XdndDrop or XdndLeave to the target window
and answers the target's requests for the dragged data from what it was
given. Every wait for the target's answer is bounded.

    with DragSource(env, {"text/uri-list": b"file:///tmp/x\\r\\n"}) as source:
        source.enter(window)
        status = source.move(root_x, root_y)
        finished = source.drop()
"""

import select
import time

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent

from harness.waiting import DEFAULT_TIMEOUT

XDND_VERSION = 5


class XdndTimeout(AssertionError):
    pass


class DragSource:
    """One drag at a time, offering `offers` (a dict of MIME type to bytes,
    in order of preference) to one target window."""

    def __init__(self, env, offers, timeout=DEFAULT_TIMEOUT):
        self.offers = dict(offers)
        self.timeout = timeout
        self.display = xdisplay.Display(env["DISPLAY"])
        self.root = self.display.screen().root
        self.window = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOutput,
                                              X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.atom = self.display.intern_atom
        self.target = None
        self.timestamp = X.CurrentTime
        # What the target asked for and what it said, for the test's
        # assertions and for a useful message when something goes wrong.
        self.requested_types = []
        self.statuses = []
        self.received = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.display is not None:
            self.window.destroy()
            self.display.close()
            self.display = None

    # The exchange.

    def enter(self, target_window):
        """Takes the XdndSelection and sends XdndEnter to `target_window`,
        which must be XDND-aware."""
        self.target = self.display.create_resource_object("window", target_window)
        aware = self.target.get_full_property(self.atom("XdndAware"), Xatom.ATOM)
        if aware is None or not aware.value:
            raise AssertionError(f"window {target_window:#x} does not carry XdndAware")
        version = min(XDND_VERSION, aware.value[0])
        self.timestamp = self._server_time()
        self.window.set_selection_owner(self.atom("XdndSelection"), self.timestamp)
        self.display.flush()
        if self.display.get_selection_owner(self.atom("XdndSelection")) != self.window:
            raise AssertionError("could not take the XdndSelection")
        types = [self.atom(name) for name in self.offers]
        # The list always goes in XdndTypeList as well; the message carries
        # the first three, and its flag says whether there are more.
        self.window.change_property(self.atom("XdndTypeList"), Xatom.ATOM, 32, types)
        flags = (version << 24) | (1 if len(types) > 3 else 0)
        self._send("XdndEnter", [self.window.id, flags] + (types[:3] + [0, 0, 0])[:3])

    def move(self, root_x, root_y):
        """Sends XdndPosition (action XdndActionCopy) at root coordinates and
        returns the target's XdndStatus as a dict."""
        self._send("XdndPosition",
                   [self.window.id, 0, (root_x << 16) | root_y, self.timestamp, self.atom("XdndActionCopy")])
        message = self._wait_for("XdndStatus")
        data = message.data[1]
        status = {"accepted": bool(data[1] & 1), "action": self._atom_name(data[4])}
        self.statuses.append(status)
        return status

    def drop(self):
        """Sends XdndDrop and returns the target's XdndFinished as a dict."""
        self._send("XdndDrop", [self.window.id, 0, self.timestamp, 0, 0])
        message = self._wait_for("XdndFinished")
        data = message.data[1]
        return {"accepted": bool(data[1] & 1), "action": self._atom_name(data[2])}

    def leave(self):
        """Sends XdndLeave; the target answers nothing."""
        self._send("XdndLeave", [self.window.id, 0, 0, 0, 0])
        self.display.sync()

    # Plumbing.

    def _server_time(self):
        # The server's current time, read from the PropertyNotify of an empty
        # append, so the selection and the drag carry a real timestamp.
        self.window.change_property(self.atom("_QUENDAL_TIMESTAMP"), Xatom.STRING, 8, b"", mode=X.PropModeAppend)
        self.display.flush()
        event = self._next_event(lambda e: e.type == X.PropertyNotify and e.window == self.window,
                                 "the PropertyNotify giving the server time")
        return event.time

    def _send(self, name, values):
        message = xevent.ClientMessage(window=self.target, client_type=self.atom(name), data=(32, values))
        self.target.send_event(message, event_mask=X.NoEventMask)
        self.display.flush()

    def _wait_for(self, name):
        atom = self.atom(name)
        return self._next_event(lambda e: e.type == X.ClientMessage and e.client_type == atom,
                                f"{name} from the target")

    def _next_event(self, wanted, what):
        """Handles events until one satisfies `wanted`, answering the
        target's selection requests meanwhile; fails after the timeout."""
        deadline = time.monotonic() + self.timeout
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.SelectionRequest:
                    self._answer(event)
                    continue
                if wanted(event):
                    return event
                self.received.append(self._describe(event))
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise XdndTimeout(f"timed out after {self.timeout} s waiting for {what}; requested types: "
                                  f"{self.requested_types}, other events: {self.received}")
            select.select([self.display.fileno()], [], [], min(remaining, 0.1))

    def _answer(self, request):
        """Writes the asked-for data into the requestor's property and tells
        it so; a type that is not offered is refused (property None)."""
        target_name = self._atom_name(request.target)
        self.requested_types.append(target_name)
        prop = request.property or request.target
        if target_name == "TARGETS":
            offered = [self.atom("TARGETS")] + [self.atom(name) for name in self.offers]
            request.requestor.change_property(prop, Xatom.ATOM, 32, offered)
        elif request.selection == self.atom("XdndSelection") and target_name in self.offers:
            request.requestor.change_property(prop, request.target, 8, self.offers[target_name])
        else:
            prop = X.NONE
        notify = xevent.SelectionNotify(time=request.time, requestor=request.requestor,
                                        selection=request.selection, target=request.target, property=prop)
        request.requestor.send_event(notify, event_mask=X.NoEventMask)
        self.display.flush()

    def _atom_name(self, atom):
        return self.display.get_atom_name(atom) if atom else None

    def _describe(self, event):
        if event.type == X.ClientMessage:
            return self._atom_name(event.client_type)
        return event.__class__.__name__
