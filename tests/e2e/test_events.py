"""Events between the native side and the page, end to end: the commands of
the family "event" (listen, unlisten, emit, emit_to) through the test host,
which grants them to http://127.0.0.1 pages; the built-in window events from
the real window; the close veto of a page that listens for close requests;
and the product, which refuses every event command and closes as before.

Page listeners are registered as page code does it: a callback made with
`transformCallback` of the internals, whose identifier goes to `listen`.
Each listener records what it receives in `window.received`, by name."""

import http.server
import json
from urllib.parse import parse_qs, urlsplit

import pytest

from harness import xwindows
from harness.pages import reporting_page_handler, serving
from harness.program import ProgramProcess
from harness.waiting import assert_holds, wait_for, wait_until
from harness.xdnd import DragSource

# `events.listen(name, event, target)` registers a listener whose calls are
# kept in `received[name]` and answers what `listen` settled into;
# `events.call(command, args)` settles any event command.
PAGE_HELPERS = r"""
window.events = (() => {
  const internals = window.__VEYRA_INTERNALS__;
  const received = (window.received = {});
  function settle(promise) {
    return promise.then((value) => ({ ok: value === undefined ? null : value }),
                        (error) => ({ error: String(error) }));
  }
  function call(command, args) {
    return settle(internals.invoke('plugin:event|' + command, args));
  }
  function listen(name, event, target) {
    received[name] = [];
    // One delivery hands the same object to every listener and sets its `id`
    // before each call: keep a copy of what this one saw.
    const handler = internals.transformCallback((data) => received[name].push(JSON.parse(JSON.stringify(data))));
    return call('listen', { event, target, handler }).then((answer) => Object.assign(answer, { handler }));
  }
  return { call, listen };
})();
"""

RUN = "const done = arguments[arguments.length - 1]; "


class EventPage:
    def __init__(self, session):
        self.session = session
        self.driver = session.driver
        self.driver.set_script_timeout(30)
        self.driver.execute_script(PAGE_HELPERS)

    def listen(self, name, event, target):
        return self.driver.execute_async_script(
            RUN + "events.listen(arguments[0], arguments[1], arguments[2]).then(done)", name, event, target)

    def call(self, command, args):
        return self.driver.execute_async_script(
            RUN + "events.call(arguments[0], arguments[1]).then(done)", command, args)

    def received(self, name):
        return self.driver.execute_script("return window.received[arguments[0]]", name)

    def script(self, text, *arguments):
        return self.driver.execute_script(text, *arguments)


@pytest.fixture
def page(launch_test_host, pages):
    return EventPage(launch_test_host(pages.url("/plain?name=events")))


def window(kind, label="main"):
    return {"kind": kind, "label": label}


ANY = {"kind": "Any"}
APP = {"kind": "App"}


def test_listen_answers_identifiers_and_leaves_the_page_record(page):
    first = page.listen("resize", "veyra://resize", window("Window"))
    second = page.listen("other", "größe", ANY)
    assert first["ok"] + 1 == second["ok"]
    record = page.script(
        "const listeners = window.__internal_unstable_listeners_object_id__;"
        "const forEvent = listeners['veyra://resize'];"
        "return {record: forEvent[arguments[0]], proto: Object.getPrototypeOf(listeners),"
        " eventProto: Object.getPrototypeOf(forEvent),"
        " descriptor: Object.getOwnPropertyDescriptor(window, '__internal_unstable_listeners_object_id__'),"
        " member: Object.getOwnPropertyDescriptor(forEvent, String(arguments[0]))}", first["ok"])
    assert record["record"] == {"target": {"kind": "Window", "label": "main"}, "handlerId": first["handler"]}
    assert record["proto"] is None and record["eventProto"] is None
    assert not record["descriptor"]["writable"] and not record["descriptor"]["configurable"]
    assert record["member"]["configurable"] and not record["member"]["writable"]


@pytest.mark.parametrize("args, message", [
    ({"event": "a b", "target": ANY, "handler": 1},
     "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, "
     "`-`, `/`, `:` and `_`."),
    ({"event": "dot.name", "payload": 1},
     "invalid args `event` for command `emit`: Event name must include only alphanumeric characters, "
     "`-`, `/`, `:` and `_`."),
    ({"event": 5, "eventId": 1},
     "invalid args `event` for command `unlisten`: [json.exception.type_error.302] type must be string, "
     "but is number"),
    ({"event": "e", "target": {"label": "main"}},
     "invalid args `target` for command `emit_to`: [json.exception.out_of_range.403] key 'kind' not found"),
    ({"event": "e", "target": {"kind": "Window"}, "handler": 1},
     "invalid args `target` for command `listen`: [json.exception.out_of_range.403] key 'label' not found"),
])
def test_unreadable_arguments_are_refused_with_the_invalid_args_text(page, args, message):
    command = message.split("`")[3]
    assert page.call(command, args) == {"error": message}


def test_emit_and_emit_to_reach_the_listeners_the_targets_select(page):
    ids = {name: page.listen(name, "e", target)["ok"]
           for name, target in [("any", ANY), ("anyLabel", window("AnyLabel")), ("window", window("Window")),
                                ("webview", window("Webview")), ("webviewWindow", window("WebviewWindow")),
                                ("app", APP)]}
    assert page.call("emit_to", {"target": window("Webview"), "event": "e", "payload": {"n": 1}}) == {"ok": None}
    assert page.call("emit", {"event": "e"}) == {"ok": None}
    wait_for(lambda: len(page.received("app")), 1, what="the emit to everyone")
    emitted_to = {"event": "e", "payload": {"n": 1}}
    everyone = {"event": "e", "payload": None}
    for name in ("any", "anyLabel", "webview"):
        assert page.received(name) == [dict(emitted_to, id=ids[name]), dict(everyone, id=ids[name])]
    for name in ("window", "webviewWindow", "app"):
        assert page.received(name) == [dict(everyone, id=ids[name])]


def test_a_web_view_with_no_matching_listener_gets_nothing_and_unlisten_stops_delivery(page):
    identifier = page.listen("app", "e", APP)["ok"]
    # The emit script for this web view names no listener ([]): nothing runs.
    assert page.call("emit_to", {"target": window("Window"), "event": "e", "payload": 1}) == {"ok": None}
    assert_holds(lambda: page.received("app") == [], 2, what="no delivery to the App listener")
    assert page.call("emit_to", {"target": APP, "event": "e", "payload": 2}) == {"ok": None}
    wait_for(lambda: page.received("app"), [{"event": "e", "payload": 2, "id": identifier}],
             what="the delivery to the App listener")
    # Page code removes its callback first, then the native record goes; an
    # event in between finds no callback and is only warned about.
    page.script("window.__VEYRA_EVENT_PLUGIN_INTERNALS__.unregisterListener('e', arguments[0])", identifier)
    page.script("window.warnings = []; console.warn = (text) => window.warnings.push(String(text));")
    assert page.call("emit", {"event": "e", "payload": 3}) == {"ok": None}
    handler = page.script(
        "return window.__internal_unstable_listeners_object_id__.e[arguments[0]].handlerId", identifier)
    wait_until(lambda: page.script("return window.warnings"), what="the warning of the removed callback")
    assert page.script("return window.warnings")[0].startswith(f"[Veyra] Couldn't find callback id {handler}.")
    assert page.call("unlisten", {"event": "e", "eventId": identifier}) == {"ok": None}
    assert page.call("emit", {"event": "e", "payload": 3}) == {"ok": None}
    assert_holds(lambda: len(page.received("app")) == 1, 2, what="no delivery after unlisten")


def test_a_resize_of_the_real_window_reaches_window_listeners_but_not_any_label_ones(page):
    page.listen("window", "veyra://resize", window("Window"))
    page.listen("anyLabel", "veyra://resize", window("AnyLabel"))
    page.listen("focus", "veyra://focus", ANY)
    win = page.session.window()
    xwindows.resize_window(page.session.env, win, 900, 700)
    wait_until(lambda: any(event["payload"] == {"width": 900, "height": 700} for event in page.received("window")),
               what="the resize event")
    assert all(event["event"] == "veyra://resize" for event in page.received("window"))
    assert page.received("anyLabel") == []


def test_a_desktop_theme_change_reaches_the_window_listener(private_bus, start_portal, app_env,
                                                           launch_test_host, pages):
    # The bus and the portal first, so that they are stopped last.
    portal = start_portal(0)
    app_env["DBUS_SESSION_BUS_ADDRESS"] = private_bus.address
    page = EventPage(launch_test_host(pages.url("/plain?name=theme")))
    page.listen("theme", "veyra://theme-changed", window("WebviewWindow"))
    portal.change_color_scheme(1)
    wait_until(lambda: page.received("theme"), what="the theme-changed event")
    assert [event["payload"] for event in page.received("theme")] == ["dark"]


def test_a_file_drop_reaches_any_label_listeners_of_the_main_window_too(page):
    # The main window's one web view carries its label, so drag events go to
    # `AnyLabel` "main", which window events skip.
    for name, target in [("anyLabel", window("AnyLabel")), ("window", window("Window")),
                         ("webview", window("Webview")), ("other", window("AnyLabel", "other"))]:
        page.listen(name, "veyra://drag-drop", target)
    page.listen("enter", "veyra://drag-enter", window("AnyLabel"))
    win = page.session.window()
    x, y, _, _ = xwindows.window_geometry(page.session.env, win)
    with DragSource(page.session.env, {"text/uri-list": b"file:///tmp/a%20b.txt\r\n"}) as source:
        source.enter(win)
        assert source.move(x + 300, y + 200)["accepted"]
        wait_until(lambda: page.received("enter"), what="the drag-enter event")
        assert source.drop()["accepted"]
    wait_until(lambda: page.received("webview"), what="the drag-drop event")
    expected = {"paths": ["/tmp/a b.txt"], "position": {"x": 300, "y": 200}}
    assert [event["payload"] for event in page.received("enter")] == [expected]
    for name in ("anyLabel", "window", "webview"):
        assert [event["payload"] for event in page.received(name)] == [expected]
    assert page.received("other") == []


class _Reports(http.server.BaseHTTPRequestHandler):
    """A page that listens for close requests (target from the query) and
    reports to this server when it is registered and when the event comes."""

    def do_GET(self):
        parts = urlsplit(self.path)
        query = {key: values[-1] for key, values in parse_qs(parts.query).items()}
        if parts.path == "/report":
            self.server.reports.append(query["what"])
            body = b"ok"
        else:
            # With `reload`, the page reloads itself once it listens, and
            # the reloaded document only reports that it is there.
            then_reload = ("sessionStorage.setItem('reloaded', '1'); location.reload();"
                           if "reload" in query else "")
            body = ("<!doctype html><title>close</title><body>close<script>"
                    "const internals = window.__VEYRA_INTERNALS__;"
                    "const report = (what) => fetch('/report?what=' + what);"
                    "const handler = internals.transformCallback((data) => report('event-' + data.event));"
                    "if (sessionStorage.getItem('reloaded')) report('reloaded'); else "
                    f"internals.invoke('plugin:event|listen', {{event: 'veyra://close-requested', "
                    f"target: {query['target']}, handler}}).then(() => report('listening').then(() => {{"
                    f"{then_reload} }}), (error) => report('refused'));"
                    "</script>").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        pass


@pytest.fixture
def close_pages():
    with serving(_Reports) as server:
        server.reports = []
        yield server


def _start_host_listening_for_close(launch_app, app_env, build_dir, close_pages, target, reload=False):
    url = f"http://127.0.0.1:{close_pages.server_address[1]}/close?target={json.dumps(target)}"
    if reload:
        url += "&reload=1"
    program = launch_app(env=dict(app_env, QUENDAL_TEST_START_URL=url),
                         command=[str(build_dir / "quendal-test-host")])
    wait_until(lambda: "listening" in close_pages.reports, what="the page to listen for close requests")
    return program


def test_a_webview_window_listener_keeps_the_window_open_and_sees_the_close_request(
        launch_app, app_env, build_dir, close_pages):
    program = _start_host_listening_for_close(launch_app, app_env, build_dir, close_pages,
                                              window("WebviewWindow"))
    program.request_close()
    wait_until(lambda: "event-veyra://close-requested" in close_pages.reports, what="the close request event")
    assert_holds(lambda: program.is_running(), 3, what="the window to stay open")
    assert xwindows.windows_of_process(program.env, program.pid)


def test_an_any_listener_does_not_keep_the_window_and_the_program_exits_0(
        launch_app, app_env, build_dir, close_pages):
    program = _start_host_listening_for_close(launch_app, app_env, build_dir, close_pages, ANY)
    program.request_close()
    assert program.wait() == 0
    assert program.stdout == ""


def test_a_close_listener_ends_with_its_document_and_the_close_then_goes_through(
        launch_app, app_env, build_dir, close_pages):
    program = _start_host_listening_for_close(launch_app, app_env, build_dir, close_pages, window("Window"),
                                              reload=True)
    wait_until(lambda: "reloaded" in close_pages.reports, what="the reloaded page")
    program.request_close()
    assert program.wait() == 0
    assert "event-veyra://close-requested" not in close_pages.reports


# A page that asks to listen for its window's close requests with a 16 MiB
# argument, so the call is still being read, and leaves for another page in
# the same tick. The next page reports "arrived", then makes a call of the
# same size and kind and reports "settled" once it is answered: by then the
# program has had the first call's time to finish it.
LEAVING_PAGE = b"""<!doctype html><title>leaving</title><script>
const internals = window.__VEYRA_INTERNALS__;
const report = (what) => fetch('/report', { method: 'POST', body: JSON.stringify(what) });
if (location.pathname === '/arrived') {
  report('arrived');
  internals.invoke('plugin:test|size', { pad: 'x'.repeat(16 << 20) }).then(() => report('settled'));
} else {
  const handler = internals.transformCallback(() => report('close-requested'));
  internals.invoke('plugin:event|listen', { event: 'veyra://close-requested',
                                            target: { kind: 'Window', label: 'main' }, handler,
                                            pad: 'x'.repeat(16 << 20) });
  location.href = '/arrived';
}
</script>"""


def test_a_listen_still_under_way_when_its_page_leaves_does_not_keep_the_window(launch_app, app_env, build_dir):
    with serving(reporting_page_handler(LEAVING_PAGE)) as server:
        url = f"http://127.0.0.1:{server.server_address[1]}/leaving"
        program = launch_app(env=dict(app_env, QUENDAL_TEST_START_URL=url),
                             command=[str(build_dir / "quendal-test-host")])
        assert [server.reports.get(timeout=30) for _ in range(2)] == ["arrived", "settled"]
        program.request_close()
        assert program.wait() == 0
        assert server.reports.empty()


def test_the_product_refuses_every_event_command_and_closes_as_before(launch_driver, pages):
    session = launch_driver()
    session.open(pages.url("/plain?name=product"))
    session.driver.set_script_timeout(30)
    answers = session.driver.execute_async_script(
        RUN + "const internals = window.__VEYRA_INTERNALS__;"
        "Promise.all([['listen', {event: 'e', target: {kind: 'Any'}, handler: 1}],"
        " ['unlisten', {event: 'e', eventId: 0}], ['emit', {event: 'e'}],"
        " ['emit_to', {target: {kind: 'Any'}, event: 'e'}]].map(([command, args]) =>"
        " internals.invoke('plugin:event|' + command, args).then((v) => ({ok: v}), (e) => ({error: String(e)}))))"
        ".then(done)")
    assert answers == [{"error": f"Command plugin:event|{command} not allowed by ACL"}
                       for command in ("listen", "unlisten", "emit", "emit_to")]
    session.close_window()
