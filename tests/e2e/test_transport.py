"""The request transport end to end: page calls through the "ipc" scheme and,
after a failure there, through the page-message handler; every kind of answer
on both carriers; channels and the channel-data fetch; refusals of the
permission check and the silent drop of a wrong invocation key.

The product program shows how its empty permission set answers; the test host
(same runtime, with the command family "test" granted to local content and to
http://127.0.0.1 pages) shows how answers travel.

Everything is observed from page script. The request sender looks up the
global `fetch`, `console.warn` and `window.webkit.messageHandlers.ipc` at every
call, and the native side's scripts call the global `JSON.parse` and
`console.error`; so the page helpers below wrap each of them with a recorder
that passes the call on unchanged. The recorder of `fetch` also sees the
invocation key the sender puts into its headers: page script can read it
this way, and the tests use it to speak to the transport directly.
"""

import http.server
import json
import os
import re
from pathlib import Path

import pytest

from harness.catalog import catalog_command_texts
from harness.pages import reporting_page_handler, serving
from harness.program import DriverSession
from harness.waiting import wait_for, wait_until

# Page helpers, installed into a loaded document by `Program.install_helpers`.
# `transport.settle` turns a call's promise into {ok: description} or
# {error: description}, or {pending: true} when it stays unsettled for `wait`
# milliseconds.
PAGE_HELPERS = r"""
window.transport = (() => {
  const internals = window.__VEYRA_INTERNALS__;
  const record = { requests: [], posted: [], warnings: [], errors: [], parsed: [] };

  const originalFetch = window.fetch;
  window.fetch = function (url, init) {
    const headers = new Headers(init && init.headers);
    const prefix = 'ipc://localhost/';
    const entry = {
      command: String(url).startsWith(prefix) ? decodeURIComponent(String(url).slice(prefix.length)) : null,
      channelId: headers.get('Veyra-Channel-Id'),
      key: headers.get('Veyra-Invoke-Key'),
    };
    record.requests.push(entry);
    return originalFetch.call(this, url, init).then((response) => {
      entry.status = response.status;
      entry.veyraResponse = response.headers.get('Veyra-Response');
      entry.contentType = response.headers.get('Content-Type');
      return response;
    });
  };

  const handler = window.webkit.messageHandlers.ipc;
  const originalPost = handler.postMessage.bind(handler);
  handler.postMessage = (text) => {
    record.posted.push(text);
    originalPost(text);
  };

  for (const [name, list] of [['warn', record.warnings], ['error', record.errors]]) {
    const original = console[name];
    console[name] = function (...args) {
      list.push(args.map(String).join(' '));
      return original.apply(this, args);
    };
  }

  const originalParse = JSON.parse;
  JSON.parse = function (text, reviver) {
    record.parsed.push(String(text).length);
    return originalParse.call(this, text, reviver);
  };

  // A value as the tests compare it: bytes (an ArrayBuffer, or an array of
  // numbers as the script responder writes them) by length, head and whether
  // they count 0, 1, 2, ... 255, 0, ...; anything else as its JSON text.
  function describe(value) {
    const isBuffer = value instanceof ArrayBuffer;
    if (isBuffer || (Array.isArray(value) && value.length > 0 && value.every((x) => typeof x === 'number'))) {
      const bytes = isBuffer ? new Uint8Array(value) : value;
      let counting = true;
      for (let i = 0; i < bytes.length; i++) {
        if (bytes[i] !== (i & 255)) {
          counting = false;
          break;
        }
      }
      return { bytes: isBuffer ? 'ArrayBuffer' : 'array', length: bytes.length, counting,
               head: Array.from(bytes.slice(0, 16)) };
    }
    const text = JSON.stringify(value);
    if (text === undefined) {
      return { length: 0, json: null, digest: 0 };
    }
    return { length: text.length, json: text.length <= 512 ? text : null, digest: digest(text) };
  }

  // FNV-1a over the UTF-16 code units: long texts are compared by length and digest.
  function digest(text) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < text.length; i++) {
      hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193) >>> 0;
    }
    return hash;
  }

  function settle(promise, wait = 20000) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve({ pending: true }), wait);
      promise.then(
        (value) => { clearTimeout(timer); resolve({ ok: describe(value) }); },
        (error) => { clearTimeout(timer); resolve({ error: describe(error) }); });
    });
  }

  // Runs the calls one after the other: [command, payload expression, options].
  async function invokeAll(calls) {
    const results = [];
    for (const [command, payload, options] of calls) {
      const value = payload === null ? undefined : new Function('return (' + payload + ')')();
      results.push(await settle(internals.invoke(command, value, options || undefined)));
    }
    return results;
  }

  return { record, describe, settle, invokeAll };
})();
"""

INVOKE_ALL = """
const done = arguments[arguments.length - 1];
window.transport.invokeAll(arguments[0]).then(done);
"""

# A request made by page script itself; the answer as the page can see it.
# A request left unanswered for `wait` milliseconds gives {pending: true}.
RAW_FETCH = """
const [url, init, wait] = arguments;
const done = arguments[arguments.length - 1];
const timer = setTimeout(() => done({ pending: true }), wait);
fetch(url, init).then(async (response) => {
  const body = await response.text();
  clearTimeout(timer);
  done({ status: response.status, headers: Object.fromEntries(response.headers), body });
}, (error) => { clearTimeout(timer); done({ error: String(error) }); });
"""

LOCAL_PAGE = "veyra://localhost/"
CSP_PATH = "/transport/csp"
REFUSAL = "Command {} not allowed by ACL"
FETCH_COMMAND = "plugin:__VEYRA_CHANNEL__|fetch"
FALLBACK_WARNING = "IPC custom protocol failed, Veyra will now use the postMessage interface instead"
Z85_RUN = re.compile(r"[0-9a-zA-Z.\-:+=^!/*?&<>()\[\]{}@%$#]{20,}")
# A well-formed key that no program will ever have made: "#" is the last Z85
# digit, and five digits that begin with it stand for more than 2^32 - 1, so
# no key made from bytes begins with it.
WRONG_KEY = "#zzzzWrongKey0000000"

# Built-in family commands: refused by the permission check from any page.
BUILTIN_COMMANDS = [
    "plugin:event|listen",
    "plugin:window|start_dragging",
    "plugin:webview|set_webview_zoom",
    "plugin:",
    "plugin:event",
    "plugin:tray|new",
    FETCH_COMMAND + "|x",
]
# Application commands (no "plugin:" prefix, in this letter case): refused
# from remote pages, "not found" from local content.
APP_COMMANDS = ["greet", "plugin", "Plugin:event|listen"]


class _CspHandler(http.server.BaseHTTPRequestHandler):
    """Serves one page whose policy forbids connections to anything but its
    own origin, so the engine refuses every request to the "ipc" scheme."""

    def do_GET(self):
        data = b"<!doctype html><html><head><title>transport</title></head><body><p>csp</p></body></html>"
        self.send_response(200 if self.path == CSP_PATH else 404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Security-Policy", "connect-src 'self'")
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, format, *args):
        pass


@pytest.fixture(scope="module")
def csp_page():
    """The address of a page on 127.0.0.1 that may not connect to "ipc:"."""
    with serving(_CspHandler) as server:
        yield f"http://127.0.0.1:{server.server_address[1]}{CSP_PATH}"


class Program:
    """A program under WebKitWebDriver, with the bridge helpers installed into
    every page it is made to open."""

    def __init__(self, session, output_path=None):
        self.session = session
        self.driver = session.driver
        # Where the program's standard error goes, when the test knows it.
        self.output_path = output_path
        self.driver.set_script_timeout(60)

    def open(self, url):
        self.session.open(url)
        self.install_helpers()

    def open_local(self):
        self.driver.get(LOCAL_PAGE)
        wait_until(lambda: self.session.probe(
            "return location.href === arguments[0] && document.readyState === 'complete'", LOCAL_PAGE),
            what="the local page")
        self.install_helpers()

    def install_helpers(self):
        self.driver.execute_script(PAGE_HELPERS)

    def invoke_all(self, calls):
        """Invokes [command, payload expression or None, options or None]
        in order and returns what each settled into."""
        return self.driver.execute_async_script(INVOKE_ALL, calls)

    def invoke(self, command, payload=None, options=None):
        return self.invoke_all([[command, payload, options]])[0]

    def raw_fetch(self, url, init, wait=20000):
        return self.driver.execute_async_script(RAW_FETCH, url, init, wait)

    def record(self, name):
        return self.driver.execute_script(f"return window.transport.record.{name}")

    def invoke_key(self):
        """The key, as the recorder of `fetch` saw the sender send it."""
        if not [request for request in self.record("requests") if request["key"]]:
            self.invoke(FETCH_COMMAND)
        keys = {request["key"] for request in self.record("requests") if request["key"]}
        assert len(keys) == 1, keys
        return keys.pop()

    def error_output(self):
        return self.output_path.read_text(errors="replace")


@pytest.fixture
def product(tmp_path, app_env, app_binary):
    """The product under a WebKitWebDriver of this test's own: the program
    inherits WebKitWebDriver's standard error, which goes to a file that this
    test reads."""
    output_path = tmp_path / "product-output.log"
    session = DriverSession(app_binary, dict(app_env, VEYRA_WEBVIEW_AUTOMATION="true"), output_path)
    try:
        session.start()
        yield Program(session, output_path)
    finally:
        session.stop()


@pytest.fixture
def host(launch_test_host, pages):
    """The test host showing a granted remote page."""
    program = Program(launch_test_host(pages.url("/plain?name=host")))
    program.install_helpers()
    return program


@pytest.fixture
def blocked_host(launch_test_host, csp_page):
    """The test host showing a granted page that cannot reach the scheme."""
    program = Program(launch_test_host(csp_page))
    program.install_helpers()
    return program


# What `describe` gives for expected values.
def _digest(text):
    """The page's digest: FNV-1a over UTF-16 code units."""
    data = text.encode("utf-16-le")
    value = 0x811C9DC5
    for i in range(0, len(data), 2):
        value = ((value ^ (data[i] | data[i + 1] << 8)) * 0x01000193) & 0xFFFFFFFF
    return value


def json_value(value):
    text = json.dumps(value, separators=(",", ":"))
    return {"length": len(text), "json": text if len(text) <= 512 else None, "digest": _digest(text)}


def json_of_size(size):
    """The test family's JSON object of exactly `size` bytes."""
    return json_value({"a": "x" * (size - 8)})


def byte_values(data, kind="ArrayBuffer"):
    data = list(data)
    return {"bytes": kind, "length": len(data), "counting": all(b == i & 255 for i, b in enumerate(data)),
            "head": data[:16]}


def counting_bytes(size, kind="ArrayBuffer"):
    return {"bytes": kind, "length": size, "counting": True, "head": [i & 255 for i in range(min(size, 16))]}


def normalized(result):
    """Decodes short JSON descriptions, so that key order does not matter."""
    for outcome in ("ok", "error"):
        if outcome in result and result[outcome].get("json") is not None:
            return {outcome: json.loads(result[outcome]["json"])}
    return result


def assert_results(program, table):
    """Runs [command, payload, options, expected] rows and compares each."""
    results = program.invoke_all([row[:3] for row in table])
    for row, result in zip(table, results):
        assert normalized(result) == normalized(row[3]), row[:3]


# The product program: refusals of the empty permission set.


@pytest.mark.parametrize("where", ["remote page", "local content"])
def test_permission_check_refuses_family_commands_from_every_page(product, pages, where):
    if where == "remote page":
        product.open(pages.url("/plain?name=refusals"))
    else:
        product.open_local()

    table = [[command, None, None, {"error": json_value(REFUSAL.format(command))}] for command in BUILTIN_COMMANDS]
    for command in APP_COMMANDS:
        expected = REFUSAL.format(command) if where == "remote page" else f"Command {command} not found"
        table.append([command, "{}", None, {"error": json_value(expected)}])
    assert_results(product, table)

    # Every refusal is a regular answer of the scheme: status 200, an error
    # marked in the exposed Veyra-Response header, the text as JSON.
    answers = product.record("requests")
    assert [answer["command"] for answer in answers] == [row[0] for row in table]
    for answer in answers:
        assert (answer["status"], answer["veyraResponse"], answer["contentType"]) == (
            200, "error", "application/json"), answer


def test_every_catalog_command_is_refused_from_a_remote_page_and_from_local_content(
        product, pages, build_dir):
    commands = catalog_command_texts(build_dir)
    # The ten catalogs hold 165 commands; a short list would make the sweep
    # prove less than it claims.
    assert len(commands) == 165 and len(set(commands)) == 165
    table = [[command, "{}", None, {"error": json_value(REFUSAL.format(command))}] for command in commands]
    # One visit per origin: every command from the same document.
    for visit in (lambda: product.open(pages.url("/plain?name=sweep")), product.open_local):
        visit()
        assert_results(product, table)


def test_channel_data_fetch_passes_the_check_from_a_remote_page(product, pages):
    product.open(pages.url("/plain?name=fetch"))
    missing = {"error": json_value("missing channel id header")}
    assert_results(product, [
        [FETCH_COMMAND, None, None, missing],
        [FETCH_COMMAND, None, {"headers": {"Veyra-Channel-Id": "seven"}}, missing],
        [FETCH_COMMAND, None, {"headers": {"Veyra-Channel-Id": "4294967296"}}, missing],
        [FETCH_COMMAND, None, {"headers": {"Veyra-Channel-Id": "7"}}, {"error": json_value("data not found")}],
        [FETCH_COMMAND, None, {"headers": {"Veyra-Channel-Id": "+0"}}, {"error": json_value("data not found")}],
    ])


def _post(headers, body="{}"):
    return {"method": "POST", "headers": headers, "body": body}


def _headers(key, **changes):
    """Every header a request needs, with the key given, changed or removed
    (None) as given."""
    headers = {"Content-Type": "application/json", "Veyra-Callback": "1", "Veyra-Error": "2",
               "Veyra-Invoke-Key": key}
    for name, value in changes.items():
        name = name.replace("_", "-")
        if value is None:
            headers.pop(name)
        else:
            headers[name] = value
    return headers


def _parse_failures(key):
    """Requests with the right key that fail to parse, with their texts."""
    return [
        (_post(_headers(key, Veyra_Invoke_Key=None)), "missing Veyra-Invoke-Key header"),
        (_post({"Content-Type": "not a type"}), "unknown content type"),
        (_post(_headers(key, Veyra_Callback=None)), "missing Veyra-Callback header"),
        (_post(_headers(key, Veyra_Callback="4294967296")), "Veyra callback header value must be a numeric string"),
        (_post(_headers(key, Veyra_Callback="-1")), "Veyra callback header value must be a numeric string"),
        (_post(_headers(key, Veyra_Error=None)), "missing Veyra-Error header"),
        (_post(_headers(key, Veyra_Error="12a")), "Veyra error header value must be a numeric string"),
        (_post(_headers(key, Content_Type="application/json; charset=utf-8")),
         "content type application/json; charset=utf-8 is not implemented"),
        (_post(_headers(key, Content_Type="text/plain")), "content type text/plain is not implemented"),
    ]


def test_scheme_answers_requests_that_never_reach_a_command(product, pages):
    product.open(pages.url("/plain?name=raw"))
    key = product.invoke_key()
    url = "ipc://localhost/plugin%3Aevent%7Clisten"

    # A page of another origin may read status and body: every answer allows
    # any origin.
    options = product.raw_fetch(url, {"method": "OPTIONS"})
    assert (options["status"], options["body"]) == (200, "")
    for method in ("GET", "PUT", "DELETE"):
        answer = product.raw_fetch(url, {"method": method, "body": None if method == "GET" else "x"})
        assert (answer["status"], answer["body"]) == (405, "only POST and OPTIONS are allowed"), method
        assert answer["headers"]["content-type"] == "text/plain"
    for init, text in _parse_failures(key):
        answer = product.raw_fetch(url, init)
        assert (answer.get("status"), answer.get("body")) == (500, text), init
        assert answer["headers"]["content-type"] == "text/plain"
    not_json = product.raw_fetch(url, _post(_headers(key), body="{"))
    assert not_json["status"] == 500 and not_json["body"] != "", not_json

    # A document of the scheme's own origin sees every header: navigating to
    # the scheme makes a GET, and its 405 answer is such a document.
    product.open("ipc://localhost/probe")
    assert product.driver.execute_script("return document.body.innerText") == "only POST and OPTIONS are allowed"
    cors = {"access-control-allow-origin": "*", "access-control-expose-headers": "Veyra-Response"}
    options = product.raw_fetch(url, {"method": "OPTIONS"})
    assert options["status"] == 200
    assert options["headers"] == dict(cors, **{"access-control-allow-headers": "*"})
    for init, status in [({"method": "GET"}, 405), (_post(_headers(key, Veyra_Invoke_Key=None)), 500)]:
        answer = product.raw_fetch(url, init)
        assert answer["status"] == status
        assert answer["headers"] == dict(cors, **{"content-type": "text/plain"})
    # The engine sends no Origin with a request to the document's own
    # origin on this scheme, so a call from here fails to parse; the
    # "text/plain" failure reaches the caller as a rejection with its text.
    assert normalized(product.invoke("plugin:event|listen")) == {"error": "missing Origin header"}


def _key_lines(program):
    return [line for line in program.error_output().splitlines()
            if line.startswith("__VEYRA_INVOKE_KEY__ expected ")]


def test_wrong_invocation_key_is_dropped_with_one_line_on_standard_error(product, pages):
    product.open(pages.url("/plain?name=key"))
    real_key = product.invoke_key()
    assert real_key != WRONG_KEY

    # Every header right but the key: the request is finished with no
    # content and marked "none", whatever its body; its body is not read, so
    # even one that does not parse gets no parse failure.
    url = "ipc://localhost/plugin%3Aevent%7Clisten"
    answer = product.raw_fetch(url, _post(_headers(WRONG_KEY), body="{"), wait=3000)
    assert (answer.get("status"), answer["headers"].get("veyra-response"), answer.get("body")) == (
        204, "none", ""), answer
    line = wait_until(lambda: _key_lines(product), what="the key mismatch line")
    assert len(line) == 1, line
    assert WRONG_KEY in line[0]
    assert real_key not in line[0]
    assert Z85_RUN.findall(line[0]) == [WRONG_KEY], line[0]

    # The same through the message handler: no callback runs.
    other_key = WRONG_KEY.replace("0", "1")
    called = product.driver.execute_async_script("""
        const [key, done] = arguments;
        const internals = window.__VEYRA_INTERNALS__;
        let called = false;
        const callback = internals.transformCallback(() => { called = true; }, true);
        const error = internals.transformCallback(() => { called = true; }, true);
        window.ipc.postMessage(JSON.stringify({ cmd: 'plugin:event|listen', callback, error, payload: {},
                                                __VEYRA_INVOKE_KEY__: key }));
        setTimeout(() => done(called), 3000);""", other_key)
    assert called is False
    lines = wait_until(lambda: len(_key_lines(product)) == 2 and _key_lines(product), what="a second line")
    assert other_key in lines[1] and real_key not in lines[1]
    assert Z85_RUN.findall(lines[1]) == [other_key], lines[1]

    # The bridge's own call with its key replaced on the way: it stays
    # unsettled and is not sent again through the message handler.
    posted = product.record("posted")
    outcome = product.driver.execute_async_script(REKEYED_CALL, WRONG_KEY)
    assert outcome == {"pending": True}
    assert product.record("posted") == posted and product.record("warnings") == []
    wait_until(lambda: len(_key_lines(product)) == 3, what="a third line")


# A bridge call whose key header the page replaces before it leaves.
REKEYED_CALL = """
const [key, done] = arguments;
const send = window.fetch;
window.fetch = (url, init) => {
  const headers = new Headers(init.headers);
  headers.set('Veyra-Invoke-Key', key);
  return send(url, { ...init, headers });
};
window.transport.settle(window.__VEYRA_INTERNALS__.invoke('plugin:event|listen'), 3000).then((outcome) => {
  window.fetch = send;
  done(outcome);
});
"""


def test_page_falls_back_to_the_message_handler_when_the_scheme_is_blocked(product, csp_page):
    product.open(csp_page)
    assert_results(product, [
        ["plugin:event|listen", None, None, {"error": json_value(REFUSAL.format("plugin:event|listen"))}],
        ["greet", None, None, {"error": json_value(REFUSAL.format("greet"))}],
        [FETCH_COMMAND, None, {"headers": {"Veyra-Channel-Id": "7"}}, {"error": json_value("data not found")}],
        [FETCH_COMMAND, None, None, {"error": json_value("missing channel id header")}],
    ])

    # The scheme was tried once; the failure switched the page over for good.
    requests = product.record("requests")
    assert [request["command"] for request in requests] == ["plugin:event|listen"]
    assert "status" not in requests[0]
    warnings = product.record("warnings")
    assert len(warnings) == 1 and warnings[0].startswith(FALLBACK_WARNING), warnings

    posted = [json.loads(text) for text in product.record("posted")]
    assert [message["cmd"] for message in posted] == ["plugin:event|listen", "greet", FETCH_COMMAND, FETCH_COMMAND]
    for message in posted:
        assert message["options"]["customProtocolIpcBlocked"] is True
        assert message["__VEYRA_INVOKE_KEY__"] == requests[0]["key"]
    assert posted[2]["options"]["headers"] == {"Veyra-Channel-Id": "7"}

    # A posted text that does not parse is reported in the page's console.
    product.driver.execute_script("window.ipc.postMessage('{\"cmd\": 1}')")
    errors = wait_until(lambda: product.record("errors"), what="the console error")
    assert len(errors) == 1 and errors[0] != ""


# The test host: every way an answer travels.


BOUNDED_INPUT = """
const [key, done] = arguments;
const internals = window.__VEYRA_INTERNALS__;
const post = (body, type) => fetch('ipc://localhost/' + encodeURIComponent('plugin:test|echo'), {
  method: 'POST', body,
  headers: { 'Content-Type': type, 'Veyra-Callback': '1', 'Veyra-Error': '2', 'Veyra-Invoke-Key': key },
}).then(async (response) => [response.status, await response.text()]);
(async () => {
  const results = {};
  // A million levels, unclosed and closed.
  results.unclosed = await post('['.repeat(1000000), 'application/json');
  results.closed = await post('['.repeat(1000000) + ']'.repeat(1000000), 'application/json');
  window.ipc.postMessage('['.repeat(1000000) + ']'.repeat(1000000));
  // One byte above the request limit.
  results.oversized = await post(new Uint8Array((256 << 20) + 1), 'application/octet-stream');
  // Thousands at once, every one answered.
  const calls = [];
  for (let i = 0; i < 5000; i++) {
    calls.push(internals.invoke('plugin:test|echo', { i }).then((value) => value.i === i));
  }
  results.answered = (await Promise.all(calls)).filter((ok) => ok).length;
  results.after = await internals.invoke('plugin:test|echo', { still: 'here' });
  return results;
})().then(done, (error) => done({ failed: String(error) }));
"""


def test_bounded_input_is_answered_with_errors_and_the_bridge_carries_on(host):
    host.driver.set_script_timeout(120)
    results = host.driver.execute_async_script(BOUNDED_INPUT, host.invoke_key())
    nested = [500, "JSON nested deeper than 4096 levels"]
    assert results["unclosed"] == nested
    assert results["closed"] == nested
    assert results["oversized"] == [500, "request larger than 268435456 bytes"]
    assert results["answered"] == 5000
    assert results["after"] == {"still": "here"}
    assert any("JSON nested deeper than 4096 levels" in line for line in host.record("errors"))


# A burst of echo calls made at once, each with its own number; the page
# counts the calls that settle and keeps the ones that settle wrongly.
ECHO_BURST = """
const count = arguments[0];
const internals = window.__VEYRA_INTERNALS__;
const burst = window.burst = { settled: 0, wrong: [] };
for (let i = 0; i < count; i++) {
  internals.invoke('plugin:test|echo', { i }).then(
    (value) => { if (!value || value.i !== i) burst.wrong.push([i, 'resolved', value]); },
    (failure) => burst.wrong.push([i, 'rejected', failure]),
  ).finally(() => { burst.settled += 1; });
}
"""


def test_every_call_of_a_large_burst_settles_with_its_own_answer(launch_test_host, pages):
    session = launch_test_host(pages.url("/plain?name=burst"))
    driver = session.driver
    count = 100_000

    def settled():
        settled, wrong = driver.execute_script("return [burst.settled, burst.wrong.slice(0, 5)]")
        assert wrong == [], f"calls settled with another call's answer: {wrong}"
        return settled

    for burst in ("first", "second"):
        driver.execute_script(ECHO_BURST, count)
        wait_for(settled, count, timeout=120, what=f"every call of the {burst} burst to settle")
    assert driver.execute_script("return window.__VEYRA_INTERNALS__.callbacks.size") == 0


LARGE_BODIES = """
const [count, done] = arguments;
const body = new Uint8Array(16 << 20);
(async () => {
  const sizes = [];
  for (let i = 0; i < count; i++) {
    sizes.push(await window.__VEYRA_INTERNALS__.invoke('plugin:test|size', body));
  }
  return sizes;
})().then(done, (error) => done(String(error)));
"""


def _resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise AssertionError(f"no VmRSS for {pid}")


def test_memory_of_large_bodies_is_given_back_once_the_program_is_idle(host):
    # The heap keeps freed bodies while large requests come (so their pages
    # are not faulted in again) and gives them back two seconds after the last.
    pid = host.session.program_pid()
    host.driver.set_script_timeout(120)
    before = _resident_kib(pid)
    assert host.driver.execute_async_script(LARGE_BODIES, 8) == [16 << 20] * 8
    wait_until(lambda: _resident_kib(pid) < before + 24 * 1024, timeout=15,
               what="the program's memory to come back near where it was")


# Bodies of small objects ("[{},{},...]"), the costliest kind to parse, sent
# with a wrong key: one of 32 MiB, then eight of 16 MiB at once.
WRONG_KEY_BODIES = """
const [key, done] = arguments;
const post = (body) => fetch('ipc://localhost/' + encodeURIComponent('plugin:test|echo'), {
  method: 'POST', body,
  headers: { 'Content-Type': 'application/json', 'Veyra-Callback': '1', 'Veyra-Error': '2', 'Veyra-Invoke-Key': key },
}).then((response) => response.status);
const smallObjects = (mib) => '[' + '{},'.repeat(Math.floor((mib << 20) / 3) - 1) + '{}]';
(async () => {
  const statuses = [await post(smallObjects(32))];
  const body = smallObjects(16);
  statuses.push(...await Promise.all(Array.from({ length: 8 }, () => post(body))));
  return statuses;
})().then(done, (error) => done(String(error)));
"""


def test_requests_with_a_wrong_key_leave_the_program_near_its_idle_memory(host):
    # The bodies are neither read nor parsed, and finishing the requests
    # lets the engine free them.
    pid = host.session.program_pid()
    host.driver.set_script_timeout(120)
    idle = _resident_kib(pid)
    assert host.driver.execute_async_script(WRONG_KEY_BODIES, WRONG_KEY) == [204] * 9
    wait_until(lambda: _resident_kib(pid) < idle + 64 * 1024, timeout=15,
               what="the program's memory to come back near where it was")


# A page of another origin, shown in a sub-frame: it has no bridge and no
# key, but reaches the message handler, and posts a mebibyte of small objects.
SMALL_OBJECTS_POSTER = b"""<!doctype html><script>
window.webkit.messageHandlers.ipc.postMessage('[' + '{},'.repeat((1 << 20) / 4) + '{}]');
</script>"""


def _cpu_seconds(pid):
    """User and system time the process has used so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test_a_sub_frame_posting_a_mebibyte_of_small_objects_costs_the_program_little(host):
    pid = host.session.program_pid()
    with serving(reporting_page_handler(SMALL_OBJECTS_POSTER)) as server:
        before = _cpu_seconds(pid)
        host.driver.execute_script("""
            const frame = document.createElement('iframe');
            frame.src = arguments[0];
            document.body.appendChild(frame);""", f"http://127.0.0.1:{server.server_address[1]}/")
        # The program's answer: the parse failure, in the top page's console.
        errors = wait_until(lambda: host.record("errors"), what="the failure of the posted text")
        spent = _cpu_seconds(pid) - before
    assert errors == ["invalid type: expected a message object"]
    # A one-pass check takes a small part of a second here; the check it
    # replaced took about a minute.
    assert spent < 5, spent


def test_answers_of_every_kind_reach_the_page_on_the_scheme(host):
    rejected = lambda value: {"error": json_value(value)}  # noqa: E731
    table = [
        ["plugin:test|echo", "({a: [1, 'x', null], b: {c: true}})", None, {"ok": json_value(
            {"a": [1, "x", None], "b": {"c": True}})}],
        ["plugin:test|echo", "'text'", None, {"ok": json_value("text")}],
        ["plugin:test|echo", "42.5", None, {"ok": json_value(42.5)}],
        ["plugin:test|echo", "null", None, {"ok": json_value(None)}],
        # An array of byte values travels as those bytes.
        ["plugin:test|echo", "[1, 2, 3]", None, {"ok": byte_values([1, 2, 3])}],
        ["plugin:test|echo", "new Uint8Array([0, 255, 7, 128])", None, {"ok": byte_values([0, 255, 7, 128])}],
        ["plugin:test|echo", "new Uint16Array([258]).buffer", None, {"ok": byte_values([2, 1])}],
        # Bodies of many read blocks arrive whole, raw and as JSON.
        ["plugin:test|echo", "new Uint8Array(200001).map((_, i) => i)", None, {"ok": counting_bytes(200001)}],
        ["plugin:test|size", "new Uint8Array((1 << 22) + 5)", None, {"ok": json_value((1 << 22) + 5)}],
        ["plugin:test|echo", "({s: 'y'.repeat(70000)})", None, {"ok": json_value({"s": "y" * 70000})}],
        ["plugin:test|echo_async", "({from: 'another thread'})", None, {"ok": json_value({"from": "another thread"})}],
        ["plugin:test|echo_async", "new Uint8Array(300).map((_, i) => i)", None, {"ok": counting_bytes(300)}],
        ["plugin:test|json", "({size: 8})", None, {"ok": json_of_size(8)}],
        ["plugin:test|json", "({size: 100000})", None, {"ok": json_of_size(100000)}],
        ["plugin:test|fail", "({reason: 'no', code: 3})", None, rejected({"reason": "no", "code": 3})],
        ["plugin:test|fail", "'plain text'", None, rejected("plain text")],
        ["plugin:test|fail", "[9]", None, rejected("raw failure")],
    ]
    for size in (0, 1, 1023, 1024, 1 << 20):
        table.append(["plugin:test|raw", f"({{size: {size}}})", None, {"ok": counting_bytes(size)}])
    assert_results(host, table)

    answers = host.record("requests")
    assert len(answers) == len(table)
    for row, answer in zip(table, answers):
        expected_type = "application/octet-stream" if "bytes" in row[3].get("ok", {}) else "application/json"
        verdict = "ok" if "ok" in row[3] else "error"
        assert (answer["status"], answer["veyraResponse"], answer["contentType"]) == (
            200, verdict, expected_type), row[:2]


def test_answers_of_every_kind_reach_the_page_through_the_message_handler(blocked_host):
    table = [
        # Objects above 10240 bytes reach the page through JSON.parse, the
        # rest as script source; neither goes through a channel here.
        ["plugin:test|json", "({size: 10240})", None, {"ok": json_of_size(10240)}],
        ["plugin:test|json", "({size: 10241})", None, {"ok": json_of_size(10241)}],
        ["plugin:test|json", "({size: 300000})", None, {"ok": json_of_size(300000)}],
        ["plugin:test|echo", "'it\\'s \"quoted\" \\\\ text'", None, {"ok": json_value("it's \"quoted\" \\ text")}],
        # Single quotes and backslashes survive the escaping for JSON.parse.
        ["plugin:test|echo", "({text: \"'\\\\\".repeat(4000)})", None, {"ok": json_value({"text": "'\\" * 4000})}],
        ["plugin:test|echo", "7", None, {"ok": json_value(7)}],
        # Bytes arrive as arrays of numbers; the payload's bytes travel as
        # JSON, so they come back as JSON too.
        ["plugin:test|raw", "({size: 5})", None, {"ok": counting_bytes(5, "array")}],
        ["plugin:test|raw", "({size: 2000})", None, {"ok": counting_bytes(2000, "array")}],
        ["plugin:test|echo", "new Uint8Array([4, 5, 6])", None, {"ok": byte_values([4, 5, 6], "array")}],
        ["plugin:test|echo_async", "({n: 1})", None, {"ok": json_value({"n": 1})}],
        ["plugin:test|fail", "({reason: 'blocked'})", None, {"error": json_value({"reason": "blocked"})}],
    ]
    assert_results(blocked_host, table)

    parsed = blocked_host.record("parsed")
    assert 10241 in parsed and 300000 in parsed
    assert 10240 not in parsed
    posted = [json.loads(text) for text in blocked_host.record("posted")]
    assert len(posted) == len(table)
    assert all(message["options"]["customProtocolIpcBlocked"] is True for message in posted)

    # Channel data is fetched over the same fallback.
    messages = _stream(blocked_host, [8192], raw=True)
    assert messages == [{"index": 0, "message": counting_bytes(8192, "array")}, {"end": True, "index": 1}]


STREAM = """
const [reference, sizes, raw, done] = arguments;
const internals = window.__VEYRA_INTERNALS__;
const received = [];
let ended = false;
const id = internals.transformCallback((message) => {
  if (message.end) {
    ended = true;
    received.push(message);
  } else {
    received.push({ index: message.index, message: window.transport.describe(message.message) });
  }
});
window.transport.settle(internals.invoke('plugin:test|stream', { channel: reference + id, sizes, raw }))
  .then((answer) => {
    const finish = () => {
      if (ended && received.length === sizes.length + 1) {
        internals.unregisterCallback(id);
        done({ answer, received });
      } else {
        setTimeout(finish, 20);
      }
    };
    finish();
  });
"""


def _stream(program, sizes, raw, reference="__CHANNEL__:"):
    """Streams one message a size to a page channel; the messages in the
    order of their indexes, then the end notice."""
    result = program.driver.execute_async_script(STREAM, reference, sizes, raw)
    assert normalized(result["answer"]) == {"ok": None}
    received = result["received"]
    ends = [message for message in received if message.get("end")]
    assert len(ends) == 1, received
    return sorted((message for message in received if not message.get("end")),
                  key=lambda message: message["index"]) + ends


def _fetched_ids(program):
    return [request["channelId"] for request in program.record("requests")
            if request["command"] == FETCH_COMMAND and request["channelId"] is not None]


@pytest.mark.parametrize("raw, sizes, queued, reference", [
    (False, [10, 8191, 8192, 20000], 2, "__CHANNEL__:"),
    (True, [0, 1, 1023, 1024, 1 << 20], 2, "__CHANNEL__:+"),
    (False, [], 0, "__CHANNEL__:"),
], ids=["json", "raw", "empty"])
def test_page_channel_delivers_every_message_in_order_then_the_end(host, raw, sizes, queued, reference):
    messages = _stream(host, sizes, raw, reference)
    expected = [{"index": index, "message": counting_bytes(size) if raw else json_of_size(size)}
                for index, size in enumerate(sizes)]
    assert [normalized({"ok": m["message"]}) for m in messages[:-1]] == [
        normalized({"ok": m["message"]}) for m in expected]
    assert [m["index"] for m in messages[:-1]] == list(range(len(sizes)))
    assert messages[-1] == {"end": True, "index": len(sizes)}

    # Only the messages above the direct limits were queued and fetched, each
    # once; a second fetch of the same data finds nothing.
    fetched = _fetched_ids(host)
    assert len(fetched) == queued and len(set(fetched)) == queued
    for data_id in fetched:
        assert normalized(host.invoke(FETCH_COMMAND, None, {"headers": {"Veyra-Channel-Id": data_id}})) == {
            "error": "data not found"}


def test_answer_channel_of_the_message_handler(host):
    # A page that posts to the handler itself without claiming a blocked
    # scheme gets object, array and byte answers through the answer channel:
    # small ones written into a script, larger ones queued and fetched.
    key = host.invoke_key()
    results = host.driver.execute_async_script("""
        const [key, calls, done] = arguments;
        const internals = window.__VEYRA_INTERNALS__;
        const results = [];
        const describe = window.transport.describe;
        const post = ([cmd, payload]) => new Promise((resolve) => {
          const callback = internals.transformCallback((value) => resolve({ ok: describe(value) }), true);
          const error = internals.transformCallback((value) => resolve({ error: describe(value) }), true);
          window.ipc.postMessage(JSON.stringify({ cmd, callback, error, payload,
                                                  options: { customProtocolIpcBlocked: false },
                                                  __VEYRA_INVOKE_KEY__: key }));
        });
        (async () => {
          for (const call of calls) {
            results.push(await post(call));
          }
          done(results);
        })();""", key, [
        ["plugin:test|json", {"size": 8191}],
        ["plugin:test|json", {"size": 8192}],
        ["plugin:test|raw", {"size": 1023}],
        ["plugin:test|raw", {"size": 1024}],
        ["plugin:test|echo", "text"],
        ["plugin:test|fail", {"why": "x"}],
    ])
    assert [normalized(result) for result in results] == [normalized(expected) for expected in [
        {"ok": json_of_size(8191)},
        {"ok": json_of_size(8192)},
        {"ok": counting_bytes(1023)},
        {"ok": counting_bytes(1024)},
        {"ok": json_value("text")},
        {"error": json_value({"why": "x"})},
    ]]
    # One fetch for each body above the limits.
    assert len(_fetched_ids(host)) == 2


def test_bad_channel_references_are_rejected(host):
    table = [
        ("CHANNEL__:1", "invalid channel string"),
        ("channel", "invalid channel string"),
        ("__CHANNEL__:-5", "invalid channel ID"),
        ("__CHANNEL__:", "invalid channel ID"),
        ("__CHANNEL__:+", "invalid channel ID"),
        ("__CHANNEL__:4294967296", "invalid channel ID"),
    ]
    assert_results(host, [["plugin:test|stream", json.dumps({"channel": reference, "sizes": [1]}), None,
                           {"error": json_value(failure)}] for reference, failure in table])


# What a page leaves behind ends with its document.

# At /queue, a page that makes the program queue channel data for it (three
# JSON messages above the direct limit) and holds back its fetches, so the
# data is still waiting; it reports the identifiers its held fetches carried
# and then goes on to `then`, when given. At /probe, a page that asks for the
# data identifiers 0, 1 and 2 and reports what each fetch settled into.
QUEUEING_PAGE = """<!doctype html><title>queueing</title><script>
const internals = window.__VEYRA_INTERNALS__;
const report = (value) => fetch('/report', { method: 'POST', body: JSON.stringify(value) });
const fetchData = (id) => internals.invoke('__FETCH__', null, { headers: { 'Veyra-Channel-Id': id } })
  .then((value) => ({ ok: JSON.stringify(value).length }), (error) => ({ error }));
if (location.pathname === '/probe') {
  Promise.all(['0', '1', '2'].map(fetchData)).then((probed) => report({ probed }));
} else {
  const send = window.fetch;
  const held = [];
  window.fetch = (url, init) => {
    if (!String(url).includes(encodeURIComponent('__FETCH__'))) return send(url, init);
    held.push(new Headers(init.headers).get('Veyra-Channel-Id'));
    return new Promise(() => {});
  };
  const channel = internals.transformCallback(() => {});
  internals.invoke('plugin:test|stream', { channel: '__CHANNEL__:' + channel, sizes: [9000, 9000, 9000] })
    .then(async () => {
      while (held.length < 3) await new Promise((resolve) => setTimeout(resolve, 10));
      await report({ held });
      const then = new URLSearchParams(location.search).get('then');
      if (then) location.href = then;
    });
}
</script>""".replace("__FETCH__", FETCH_COMMAND).encode()


def _next_report(server, key):
    report = server.reports.get(timeout=30)
    assert key in report, report
    return report[key]


@pytest.mark.parametrize("page_end", ["navigates to another origin", "window destroyed and made again"])
def test_channel_data_of_an_ended_page_is_not_found_by_the_next_page(host, page_end):
    with serving(reporting_page_handler(QUEUEING_PAGE)) as server:
        port = server.server_address[1]
        queueing, probe = f"http://127.0.0.1:{port}/queue", f"http://localhost:{port}/probe"
        create = lambda url: host.invoke("plugin:window|create", f"({{options: {{label: 'child', url: '{url}'}}}})")  # noqa: E731
        if page_end == "navigates to another origin":
            assert "ok" in create(f"{queueing}?then={probe}")
            assert _next_report(server, "held") == ["0", "1", "2"]
        else:
            assert "ok" in create(queueing)
            assert _next_report(server, "held") == ["0", "1", "2"]
            assert "ok" in host.invoke("plugin:window|destroy", "({label: 'child'})")
            assert "ok" in create(probe)
        assert _next_report(server, "probed") == [{"error": "data not found"}] * 3


# Two calls through the message handler that the test family holds back: a
# small answer (written into a script) and an object above the channel limit
# (queued and fetched through the answer channel).
HELD_CALLS = """
const [key, done] = arguments;
const internals = window.__VEYRA_INTERNALS__;
for (const payload of [{ n: 1 }, { s: 'x'.repeat(9000) }]) {
  const callback = internals.transformCallback(() => {}, true);
  const error = internals.transformCallback(() => {}, true);
  window.ipc.postMessage(JSON.stringify({ cmd: 'plugin:test|hold', callback, error, payload,
                                          options: { customProtocolIpcBlocked: false },
                                          __VEYRA_INVOKE_KEY__: key }));
}
done();
"""


def test_answers_to_a_page_that_has_ended_do_not_run_in_the_next_page(host, pages):
    host.driver.execute_async_script(HELD_CALLS, host.invoke_key())
    host.open(pages.url("/plain?name=next"))
    # `release` answers after both held answers have left for the page.
    assert normalized(host.invoke("plugin:test|release")) == {"ok": 2}
    assert host.record("warnings") == []
    assert _fetched_ids(host) == []
