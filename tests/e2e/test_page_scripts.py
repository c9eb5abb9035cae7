"""The scripts injected into every page: the bridge globals and their
attributes, top-frame-only injection, a fresh state on every load, the call
interface, drag regions and keyboard zoom.

What `invoke` sends is observed in the page itself: the request sender looks
up the global `fetch` at every call, so a test page replaces `fetch` with a
recorder that keeps each request and answers it as the native side would
("ok", JSON null). Nothing of these tests depends on the native transport.
"""

import json
from urllib.parse import quote

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from harness.waiting import assert_holds, wait_for, wait_until

# Replaces fetch with a recorder of the requests the sender makes. Installed
# by the test after the page has loaded, so it lasts until the next load.
RECORD_REQUESTS = """
window.recordedRequests = [];
window.fetch = function (url, init) {
  const headers = {};
  new Headers(init.headers).forEach((value, name) => { headers[name] = value; });
  const prefix = 'ipc://localhost/';
  window.recordedRequests.push({
    url: String(url),
    command: String(url).startsWith(prefix) ? decodeURIComponent(String(url).slice(prefix.length)) : null,
    method: init.method,
    headers,
    body: typeof init.body === 'string' ? init.body : null,
  });
  return Promise.resolve(new Response('null', {
    headers: { 'Veyra-Response': 'ok', 'Content-Type': 'application/json' },
  }));
};
"""

# Each name defined by the scripts, as an expression for its holder and the
# property name.
DEFINED_PROPERTIES = [
    ("window", "ipc"),
    ("window", "isVeyra"),
    ("window", "__VEYRA_INTERNALS__"),
    ("window.__VEYRA_INTERNALS__", "postMessage"),
    ("window.__VEYRA_INTERNALS__", "metadata"),
    ("window.__VEYRA_INTERNALS__", "__VEYRA_PATTERN__"),
    ("window.__VEYRA_INTERNALS__", "ipc"),
    ("window.__VEYRA_INTERNALS__", "convertFileSrc"),
    ("window.__VEYRA_INTERNALS__", "transformCallback"),
    ("window.__VEYRA_INTERNALS__", "unregisterCallback"),
    ("window.__VEYRA_INTERNALS__", "runCallback"),
    ("window.__VEYRA_INTERNALS__", "callbacks"),
    ("window.__VEYRA_INTERNALS__", "invoke"),
    ("window", "__internal_unstable_listeners_function_id__"),
    ("window.__VEYRA_INTERNALS__.plugins", "path"),
    ("window", "__VEYRA_EVENT_PLUGIN_INTERNALS__"),
]


def recorded_commands(driver):
    return driver.execute_script("return window.recordedRequests.map((request) => request.command)")


@pytest.fixture
def page(launch_driver, pages):
    """The product program showing a plain local page."""
    session = launch_driver()
    session.open(pages.url("/plain?name=bridge"))
    return session


def test_globals_are_defined_by_value_only_and_cannot_be_changed(page):
    driver = page.driver
    descriptors = driver.execute_script("""
        return arguments[0].map(([holder, name]) => {
          const descriptor = Object.getOwnPropertyDescriptor(eval(holder), name);
          return descriptor && [holder + '.' + name, 'value' in descriptor, descriptor.writable,
                                descriptor.enumerable, descriptor.configurable];
        });""", DEFINED_PROPERTIES)
    for (holder, name), descriptor in zip(DEFINED_PROPERTIES, descriptors):
        assert descriptor == [f"{holder}.{name}", True, False, False, False], (holder, name, descriptor)

    # Plain assignments and deletions from page code leave everything as it was.
    after = driver.execute_script("""
        const internals = window.__VEYRA_INTERNALS__;
        const invoke = internals.invoke;
        window.isVeyra = false;
        internals.invoke = null;
        delete window.isVeyra;
        delete internals.invoke;
        window.__VEYRA_INTERNALS__ = {};
        let redefinition = 'allowed';
        try { Object.defineProperty(window, 'isVeyra', { value: false }); } catch (e) { redefinition = 'refused'; }
        return [window.isVeyra, window.__VEYRA_INTERNALS__ === internals, internals.invoke === invoke,
                typeof internals.invoke, redefinition];""")
    assert after == [True, True, True, "function", "refused"]


def test_globals_carry_their_values(page):
    values = page.driver.execute_script("""
        const internals = window.__VEYRA_INTERNALS__;
        return {
          isVeyra: window.isVeyra,
          plugins: Object.keys(internals.plugins),
          path: internals.plugins.path,
          metadata: internals.metadata,
          pattern: internals.__VEYRA_PATTERN__.pattern,
          callbacks: internals.callbacks instanceof Map,
          eventInternals: Object.keys(window.__VEYRA_EVENT_PLUGIN_INTERNALS__),
          unregisterListener: String(window.__VEYRA_EVENT_PLUGIN_INTERNALS__.unregisterListener),
          fileSrc: internals.convertFileSrc('a dir/file#1.txt'),
          ipcSrc: internals.convertFileSrc('plugin:window|start_dragging', 'ipc'),
          ipcFrozen: Object.isFrozen(internals.ipc),
          windowIpc: Object.keys(window.ipc),
          windowIpcFrozen: Object.isFrozen(window.ipc),
        };""")
    assert values["isVeyra"] is True
    assert values["plugins"] == []  # path is defined by value only, so not enumerable
    assert values["path"] == {"sep": "/", "delimiter": ":"}
    assert values["metadata"] == {"currentWindow": {"label": "main"}, "currentWebview": {"label": "main"}}
    assert values["pattern"] == "brownfield"
    assert values["callbacks"] is True
    assert values["eventInternals"] == ["unregisterListener"]
    assert values["unregisterListener"].startswith("(event, eventId) => ")
    assert values["fileSrc"] == "asset://localhost/a%20dir%2Ffile%231.txt"
    assert values["ipcSrc"] == "ipc://localhost/plugin%3Awindow%7Cstart_dragging"
    assert values["ipcFrozen"] is True
    assert values["windowIpc"] == ["postMessage"]
    assert values["windowIpcFrozen"] is True


def test_pattern_is_deep_frozen_and_object_prototype_stays_writable(page):
    result = page.driver.execute_script("""
        const pattern = window.__VEYRA_INTERNALS__.__VEYRA_PATTERN__;
        pattern.pattern = 'isolation';
        pattern.added = 1;
        Object.prototype.addedByPage = 'yes';
        const inherited = ({}).addedByPage;
        delete Object.prototype.addedByPage;
        return [Object.isFrozen(pattern), pattern.pattern, 'added' in pattern, inherited,
                Object.isFrozen(Object.prototype)];""")
    assert result == [True, "brownfield", False, "yes", False]


def test_bridge_is_ready_before_the_first_page_script(launch_driver):
    session = launch_driver()
    # The page's first script sees the whole bridge and can call at once.
    first_script = ("<!doctype html><script>" + RECORD_REQUESTS + """
        const internals = window.__VEYRA_INTERNALS__;
        window.seenByFirstScript = [typeof window.isVeyra, typeof internals.postMessage, typeof internals.ipc,
                                    typeof internals.invoke, typeof internals.plugins.path,
                                    typeof window.__VEYRA_EVENT_PLUGIN_INTERNALS__];
        internals.invoke('plugin:app|name');
        </script><p>first script ran</p>""")
    session.driver.get("data:text/html," + quote(first_script))
    wait_until(lambda: session.probe("return window.seenByFirstScript !== undefined"), what="the data page")
    driver = session.driver
    assert driver.execute_script("return window.seenByFirstScript") == [
        "boolean", "function", "function", "function", "object", "object"]
    wait_for(lambda: recorded_commands(driver), ["plugin:app|name"], what="the first script's call")


def test_an_element_named_like_the_internals_does_not_become_them(launch_driver):
    session = launch_driver()
    # The document element exists when the bridge's scripts run, and its id
    # makes the name resolve on the window already.
    named = '<!doctype html><html id="__VEYRA_INTERNALS__"><body><p id="loaded">named</p></body></html>'
    session.driver.get("data:text/html," + quote(named))
    wait_until(lambda: session.probe("return document.getElementById('loaded') !== null"), what="the data page")
    seen = session.driver.execute_script("""
        const internals = window.__VEYRA_INTERNALS__;
        window.__VEYRA_INTERNALS__ = {};
        return [internals === document.documentElement, Object.getOwnPropertyNames(window).includes(
                  '__VEYRA_INTERNALS__'), typeof internals.invoke, window.__VEYRA_INTERNALS__ === internals];""")
    assert seen == [False, True, "function", True]


def test_family_scripts_run_in_order_in_their_own_scopes(page):
    driver = page.driver
    names = driver.execute_script("""
        const ours = ['isVeyra', '__VEYRA_INTERNALS__', '__internal_unstable_listeners_function_id__',
                      '__VEYRA_EVENT_PLUGIN_INTERNALS__'];
        return Object.getOwnPropertyNames(window).filter((name) => ours.includes(name));""")
    # Own properties of the global object are listed in the order they were
    # made: bootstrap, initialization bundle, then the event family.
    assert names == ["isVeyra", "__VEYRA_INTERNALS__", "__internal_unstable_listeners_function_id__",
                     "__VEYRA_EVENT_PLUGIN_INTERNALS__"]
    # The scripts' local names stay inside their function scopes.
    leaked = driver.execute_script("""
        return ['isDragRegion', 'isClickable', 'dragAttribute', 'osName', 'processIpcMessage', 'uid',
                '__veyraDeepFreeze', '__VEYRA_INVOKE_KEY__', 'customProtocolIpcFailed', 'zoomLevel']
          .filter((name) => { try { return eval('typeof ' + name) !== 'undefined'; } catch (e) { return true; } });""")
    assert leaked == []


def test_sub_frames_get_no_bridge(page, pages):
    driver = page.driver
    driver.execute_script("""
        window.framesLoaded = 0;
        for (const attributes of [{ srcdoc: '<p>inline</p>' }, { src: arguments[0] }]) {
          const frame = document.createElement('iframe');
          Object.assign(frame, attributes);
          frame.onload = () => { window.framesLoaded += 1; };
          document.body.appendChild(frame);
        }""", pages.url("/plain?name=child"))
    wait_for(lambda: driver.execute_script("return window.framesLoaded"), 2, what="both frames to load")
    seen = driver.execute_script("""
        return Array.from(document.querySelectorAll('iframe'), (frame) => {
          const inner = frame.contentWindow;
          return [inner.document.readyState, typeof inner.isVeyra, typeof inner.__VEYRA_INTERNALS__,
                  typeof inner.__internal_unstable_listeners_function_id__, typeof inner.ipc];
        });""")
    assert seen == [["complete", "undefined", "undefined", "undefined", "undefined"]] * 2
    # The top frame keeps its bridge.
    assert driver.execute_script("return window.isVeyra") is True


def test_reload_recreates_the_globals_with_an_empty_callback_registry(page):
    driver = page.driver
    before = driver.execute_script("""
        const internals = window.__VEYRA_INTERNALS__;
        internals.transformCallback(() => {});
        internals.transformCallback(() => {}, true);
        window.markOfTheOldDocument = true;
        return internals.callbacks.size;""")
    assert before == 2
    driver.refresh()
    wait_until(lambda: page.probe("return document.readyState === 'complete' && !window.markOfTheOldDocument"),
               what="the reloaded document")
    after = driver.execute_script("""
        const internals = window.__VEYRA_INTERNALS__;
        return [window.isVeyra, internals.callbacks.size, typeof internals.invoke,
                internals.plugins.path.sep, typeof window.__VEYRA_EVENT_PLUGIN_INTERNALS__];""")
    assert after == [True, 0, "function", "/", "object"]


def test_invoke_registers_two_callbacks_per_call_and_sends_them(page):
    driver = page.driver
    driver.execute_script(RECORD_REQUESTS)
    result = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const internals = window.__VEYRA_INTERNALS__;
        const first = internals.invoke('plugin:path|join', { paths: ['a', 'b'] });
        const second = internals.invoke('plugin:app|version');
        const registered = Array.from(internals.callbacks.keys());
        Promise.all([first, second]).then((values) => done({
          registered, values, left: internals.callbacks.size, requests: window.recordedRequests }));""")
    registered = result["registered"]
    assert len(registered) == 4 and len(set(registered)) == 4
    assert all(isinstance(identifier, int) and 0 <= identifier < 2**32 for identifier in registered)
    requests = result["requests"]
    assert [request["command"] for request in requests] == ["plugin:path|join", "plugin:app|version"]
    sent = [int(request["headers"][name]) for request in requests for name in ("veyra-callback", "veyra-error")]
    assert sorted(sent) == sorted(registered)
    for request in requests:
        assert request["method"] == "POST"
        assert request["headers"]["content-type"] == "application/json"
        assert len(request["headers"]["veyra-invoke-key"]) == 20
    assert [json.loads(request["body"]) for request in requests] == [{"paths": ["a", "b"]}, {}]
    # Answered "ok" with null: both promises resolved, and both callbacks of
    # each call are gone.
    assert result["values"] == [None, None]
    assert result["left"] == 0

    # The sender's source names the key but does not carry it.
    key = requests[0]["headers"]["veyra-invoke-key"]
    sender_source = driver.execute_script("return String(window.__VEYRA_INTERNALS__.postMessage)")
    assert key not in sender_source


def test_a_drawn_identifier_still_in_use_is_drawn_again(page):
    # The random source is made to repeat itself: an identifier that a live
    # callback holds is passed over, and one that was let go can come again.
    result = page.driver.execute_script("""
        const internals = window.__VEYRA_INTERNALS__;
        const forced = [7, 7, 7, 9, 7];
        crypto.getRandomValues = (array) => { array[0] = forced.shift(); return array; };
        const seen = [];
        try {
          const first = internals.transformCallback((data) => seen.push(['first', data]), true);
          const second = internals.transformCallback((data) => seen.push(['second', data]), true);
          internals.runCallback(first, 1);
          const third = internals.transformCallback((data) => seen.push(['third', data]), true);
          internals.runCallback(second, 2);
          internals.runCallback(third, 3);
          return [first, second, third, seen, forced.length, internals.callbacks.size];
        } finally {
          delete crypto.getRandomValues;
        }""")
    assert result == [7, 9, 7, [["first", 1], ["second", 2], ["third", 3]], 0, 0]


DRAG_REGIONS = """
document.body.innerHTML = `
  <div id="plain-region" data-veyra-drag-region style="height: 120px; padding: 20px; background: #ccc">
    <span id="plain-child" style="display: inline-block; width: 200px; height: 40px; background: #aaa">child</span>
  </div>
  <div id="deep-region" data-veyra-drag-region="deep" style="height: 120px; padding: 20px; background: #ddd">
    <span id="deep-child" style="display: inline-block; width: 200px; height: 40px; background: #bbb">child</span>
    <button id="deep-button" style="width: 200px; height: 40px">button</button>
  </div>
  <button id="button-region" data-veyra-drag-region="" style="width: 200px; height: 40px">drag me</button>
  <div id="false-region" data-veyra-drag-region="false" style="height: 60px; background: #eee"></div>`;
"""


def test_drag_regions_decide_what_starts_a_drag_or_toggles_maximize(page):
    driver = page.driver
    driver.execute_script(DRAG_REGIONS + RECORD_REQUESTS)
    dragging, toggle = "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"

    def element(identifier):
        return driver.find_element(By.ID, identifier)

    def after(action, expected, what):
        driver.execute_script("window.recordedRequests.length = 0")
        # Presses in quick succession at one place count as one multiple
        # click; a pause longer than the double-click time keeps each action
        # its own.
        ActionChains(driver).pause(1).perform()
        action()
        if expected:
            wait_for(lambda: recorded_commands(driver), expected, what=what)
        else:
            # Nothing to wait for: give the page time to send something wrong.
            assert_holds(lambda: recorded_commands(driver) == [], 1.0, what)

    # A double click: its first press starts a drag, its second toggles.
    after(lambda: ActionChains(driver).double_click(element("plain-region")).perform(), [dragging, toggle],
          "the double click on the region to toggle maximize")
    after(lambda: ActionChains(driver).click(element("plain-region")).perform(), [dragging],
          "the click on the region to start a drag")
    after(lambda: ActionChains(driver).double_click(element("plain-child")).perform(), [],
          "a child of a plain region sending nothing")
    after(lambda: ActionChains(driver).double_click(element("deep-child")).perform(), [dragging, toggle],
          "the double click on a child of a deep region to toggle maximize")
    after(lambda: ActionChains(driver).click(element("deep-button")).perform(), [],
          "a button inside a deep region sending nothing")
    after(lambda: ActionChains(driver).click(element("button-region")).perform(), [dragging],
          "a button that is itself a region to start a drag")
    after(lambda: ActionChains(driver).click(element("false-region")).perform(), [],
          "a region switched off sending nothing")
    # Only the primary button acts.
    after(lambda: ActionChains(driver).context_click(element("plain-region")).perform(), [],
          "a secondary click sending nothing")


def test_the_product_has_no_keyboard_zoom(page):
    driver = page.driver
    driver.execute_script(RECORD_REQUESTS)
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("-").send_keys("+").key_up(Keys.CONTROL).perform()
    assert_holds(lambda: recorded_commands(driver) == [], 1.0, "Control with - and + sending nothing")


def test_keyboard_zoom_steps_and_clamps_the_level(launch_test_host, pages):
    session = launch_test_host(pages.url("/plain?name=zoom"))
    driver = session.driver
    driver.execute_script(RECORD_REQUESTS)

    def sent_levels():
        return driver.execute_script("""
            return window.recordedRequests
              .filter((request) => request.command === 'plugin:webview|set_webview_zoom')
              .map((request) => JSON.parse(request.body).value);""")

    def press(key, times):
        chain = ActionChains(driver).key_down(Keys.CONTROL)
        for _ in range(times):
            chain.send_keys(key)
        chain.key_up(Keys.CONTROL).perform()

    press("-", 5)
    wait_for(lambda: len(sent_levels()), 5, what="five zoom levels")
    # Plain floating-point steps, no rounding; the fifth is clamped.
    assert sent_levels() == [0.8, 0.6000000000000001, 0.4000000000000001, 0.20000000000000007, 0.2]
    press("-", 1)
    wait_for(lambda: len(sent_levels()), 6, what="a sixth zoom level")
    assert sent_levels()[-1] == 0.2

    driver.execute_script("window.recordedRequests.length = 0")
    press("+", 55)
    levels = wait_until(lambda: (lambda sent: sent if len(sent) == 55 else None)(sent_levels()),
                        what="55 zoom levels")
    assert levels[0] == pytest.approx(0.4)
    assert levels[-6:] == [10] * 6
    assert all(0.2 <= level <= 10 for level in levels)

    # Control with 0 goes back to 1; other keys do nothing.
    driver.execute_script("window.recordedRequests.length = 0")
    press("0", 1)
    press("a", 1)
    wait_for(lambda: sent_levels(), [1], what="the level to go back to 1")
    assert_holds(lambda: sent_levels() == [1], 0.5, "no level sent for Control and a")
