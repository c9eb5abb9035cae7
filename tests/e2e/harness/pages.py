"""Local test pages, served over HTTP on 127.0.0.1.

Two servers serve the same pages on two ports; tests address the first as
http://127.0.0.1:<port> and the second as http://localhost:<port>, which makes
two distinct origins. Every answer carries Cache-Control: no-store, so that a
restarted program asks the server again instead of its disk cache.
"""

import contextlib
import html
import json
import http.server
import queue
import threading
from urllib.parse import parse_qs, urlsplit

PAGE_HEAD = """<!doctype html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>html, body {{ margin: 0; width: 100%; height: 100%; }}</style>
</head>"""


def _page(title, body):
    return PAGE_HEAD.format(title=html.escape(title)) + f"<body{body}</body></html>"


def plain_page(query):
    name = query.get("name", "plain")
    return _page(name, f' id="plain"><h1 id="name">{html.escape(name)}</h1>')


def cookie_setting_page(query):
    # One cookie comes with the answer's headers, the other is set by script;
    # both are persistent (they carry a lifetime), as a login cookie would be.
    body = _page("cookies set", """><p id="done">cookies set</p>
<script>document.cookie = "script_cookie=from-script; max-age=86400; path=/";</script>""")
    return body, [("Set-Cookie", "header_cookie=from-header; Max-Age=86400; Path=/")]


def cookie_echo_page(query, request_headers):
    # What the server received, so a test sees the cookies that were sent,
    # not only what the page's script can read.
    received = request_headers.get("Cookie", "")
    return _page("cookies received", f'><pre id="received">{html.escape(received)}</pre>')


HISTORY_SCRIPT = """
<script>
// Records every mousedown and mouseup that reaches this page in
// sessionStorage, which survives the history navigations under test.
const preventedType = new URLSearchParams(location.search).get("prevent");
function recordPointerEvent(event) {
  const log = JSON.parse(sessionStorage.getItem("pointer-log") || "[]");
  if (event.type === preventedType)
    event.preventDefault();
  log.push({
    page: PAGE_NUMBER, type: event.type, button: event.button, buttons: event.buttons,
    clientX: event.clientX, clientY: event.clientY, screenX: event.screenX, screenY: event.screenY,
    windowX: window.screenX, windowY: window.screenY, detail: event.detail,
    target: event.target.id || event.target.nodeName, bubbles: event.bubbles,
    cancelable: event.cancelable, defaultPrevented: event.defaultPrevented,
  });
  sessionStorage.setItem("pointer-log", JSON.stringify(log));
}
window.addEventListener("mousedown", recordPointerEvent, true);
window.addEventListener("mouseup", recordPointerEvent, true);
</script>"""


def history_page(query, number):
    script = HISTORY_SCRIPT.replace("PAGE_NUMBER", str(number))
    return _page(f"History {number}", f' id="history-{number}"><p>History page {number}</p>{script}')


def new_window_page(query):
    return _page("new windows", """ id="new-windows">
<p><a id="blank-link" target="_blank" href="/plain?name=from-blank-link">open in a new window</a></p>
<script>
window.stayedHere = true;
window.blankLinkClicks = 0;
document.getElementById("blank-link").addEventListener("click", () => { window.blankLinkClicks += 1; });
// Called by the test: what window.open gave back.
function openByScript() {
  const opened = window.open("/plain?name=from-window-open", "_blank");
  return opened === null ? "null" : typeof opened;
}
</script>""")


def link_page(query):
    target = query.get("to", "/plain")
    return _page("link", f' id="link-page"><p><a id="link" href="{html.escape(target)}">go</a></p>')


def title_page(query):
    return _page("Initial page title", """ id="title-page">
<script>
function setPageTitle(text) { document.title = text; return document.title; }
</script>""")


def colour_blocks_page(query):
    # Two large flat blocks: a screenshot of a drawn window shows both.
    return _page("colour blocks", """ style="display: flex">
<div style="flex: 1; background: rgb(200, 40, 40)"></div>
<div style="flex: 1; background: rgb(40, 80, 200)"></div>""")


def invoke_page(query):
    # Calls one command of the bridge as soon as the page runs, and shows the
    # answer: {"ok": value} or {"error": value} as JSON in #answer.
    command = json.dumps(query.get("command", ""))
    arguments = query.get("args", "{}")
    return _page("invoke", f""" id="invoke"><pre id="answer"></pre>
<script>
window.__VEYRA_INTERNALS__.invoke({command}, JSON.parse({json.dumps(arguments)})).then(
  (value) => {{ document.getElementById("answer").textContent = JSON.stringify({{ ok: value === undefined ? null : value }}); }},
  (error) => {{ document.getElementById("answer").textContent = JSON.stringify({{ error }}); }});
</script>""")


def close_listener_page(query):
    # Listens for close requests of its own window (the label in the query):
    # the window's title says "listening" once the listener is registered and
    # "close requested" when a request came.
    label = json.dumps(query.get("label", "main"))
    return _page("close listener", f""" id="close-listener"><p>listening for close requests</p>
<script>
const internals = window.__VEYRA_INTERNALS__;
const setTitle = (value) => internals.invoke("plugin:window|set_title", {{ value }});
const handler = internals.transformCallback(() => setTitle("close requested"));
internals.invoke("plugin:event|listen", {{
  event: "veyra://close-requested", target: {{ kind: "WebviewWindow", label: {label} }}, handler,
}}).then(() => setTitle("listening"), (error) => setTitle("refused: " + error));
</script>""")


ROUTES = {
    "/plain": plain_page,
    "/close-listener": close_listener_page,
    "/invoke": invoke_page,
    "/cookies/set": cookie_setting_page,
    "/new-windows": new_window_page,
    "/link": link_page,
    "/title": title_page,
    "/colour-blocks": colour_blocks_page,
}


class _Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        parts = urlsplit(self.path)
        query = {key: values[-1] for key, values in parse_qs(parts.query).items()}
        extra_headers = []
        if parts.path == "/cookies/echo":
            body = cookie_echo_page(query, self.headers)
        elif parts.path.startswith("/history/") and parts.path[len("/history/"):].isdigit():
            body = history_page(query, int(parts.path[len("/history/"):]))
        elif parts.path in ROUTES:
            body = ROUTES[parts.path](query)
            if isinstance(body, tuple):
                body, extra_headers = body
        else:
            self.send_error(404)
            return
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        for name, value in extra_headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, format, *args):
        # Keep pytest's output for the tests themselves.
        pass


def reporting_page_handler(page):
    """A request handler that answers every GET with the HTML `page` and puts
    the JSON body of every POST on the server's `reports` queue: a page that
    tells the test what it saw, where WebDriver cannot ask it."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(page)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(page)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            self.server.reports.put(json.loads(body))
            self.send_response(204)
            self.end_headers()

        def log_message(self, format, *args):
            pass

    return Handler


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def start_server(handler):
    """An HTTP server with `handler` on a free port of 127.0.0.1, serving on
    a thread of its own until `stop_server`. Its `reports` queue holds what
    pages posted to a reporting_page_handler."""
    server = _Server(("127.0.0.1", 0), handler)
    server.reports = queue.Queue()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def stop_server(server):
    server.shutdown()
    server.server_close()


@contextlib.contextmanager
def serving(handler):
    """`start_server` for the length of a with-block."""
    server = start_server(handler)
    try:
        yield server
    finally:
        stop_server(server)


class PageServer:
    """Both page servers, each on a free port of 127.0.0.1."""

    def __init__(self):
        self._servers = [start_server(_Handler) for _ in range(2)]
        self.origin = f"http://127.0.0.1:{self._servers[0].server_address[1]}"
        self.other_origin = f"http://localhost:{self._servers[1].server_address[1]}"

    def url(self, path):
        return self.origin + path

    def other_url(self, path):
        return self.other_origin + path

    def stop(self):
        for server in self._servers:
            stop_server(server)
