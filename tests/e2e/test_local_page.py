"""The local scheme "veyra": every address under veyra://localhost answers
with the built-in placeholder page, readable by the main window's origin, and
the main window shows the default window icon."""

from pathlib import Path

from Xlib import X, display as xdisplay

from harness.waiting import wait_until

REPOSITORY = Path(__file__).resolve().parents[2]
PAGE = (REPOSITORY / "assets" / "index.html").read_bytes()
MAIN_ORIGIN = "https://lumo.quendal.de"

# Fetches an address from the page and reports what page script can see of
# the answer: status, headers (names in lower case) and the body's bytes.
FETCH = """
const done = arguments[arguments.length - 1];
fetch(arguments[0]).then(async (response) => {
  const body = Array.from(new Uint8Array(await response.arrayBuffer()));
  done({status: response.status, headers: Object.fromEntries(response.headers), body: body});
}, (error) => done({error: String(error)}));
"""


def fetch(driver, url):
    return driver.execute_async_script(FETCH, url)


def show_local_page(session, url="veyra://localhost/"):
    """Navigates the web view to a local address and waits for the page."""
    session.driver.get(url)
    wait_until(lambda: session.probe(
        "return document.readyState === 'complete' && document.title === 'Quendal Desktop'"
        " && location.href.startsWith('veyra:')"), what=f"the local page at {url}")


def test_every_local_address_answers_with_the_page(launch_driver):
    session = launch_driver()
    show_local_page(session)
    expected_types = {
        "veyra://localhost": "text/html",
        "veyra://localhost/": "text/html",
        "veyra://localhost/index.html": "text/html",
        "veyra://localhost/index.html?x=1#top": "text/html",
        "veyra://localhost/%69ndex.html": "text/html",
        "veyra://localhost/index": "text/html",
        "veyra://localhost/app/settings": "text/html",
        # The type follows the address for ".svg" and the page's bytes
        # otherwise.
        "veyra://localhost/logo.svg": "image/svg+xml",
        "veyra://localhost/style.css": "text/html",
    }
    for url, content_type in expected_types.items():
        answer = fetch(session.driver, url)
        assert "error" not in answer, (url, answer)
        assert answer["status"] == 200, url
        assert bytes(answer["body"]) == PAGE, url
        assert len(answer["body"]) == 217, url
        headers = answer["headers"]
        assert headers["content-type"] == content_type, url
        # The origin of the main window's start address, even though the
        # web view now shows a local page.
        assert headers["access-control-allow-origin"] == MAIN_ORIGIN, url
        assert "content-security-policy" not in headers, url


def test_the_page_shows_as_an_empty_german_document(launch_driver):
    session = launch_driver()
    for url in ("veyra://localhost/", "veyra://localhost/app/settings", "veyra://otherhost/anything"):
        show_local_page(session, url)
        seen = session.driver.execute_script(
            "return [document.title, document.documentElement.lang, document.body.textContent.trim(),"
            " document.body.children.length,"
            " document.contentType, document.characterSet, document.scripts.length]")
        assert seen == ["Quendal Desktop", "de", "", 0, "text/html", "UTF-8", 0], url


def test_pages_of_the_window_origin_may_read_local_answers_and_others_may_not(launch_test_host, pages):
    start = pages.url("/plain?name=reader")
    session = launch_test_host(start)
    driver = session.driver

    # The page is on the window's own origin, an HTTP one: the scheme is
    # open to pages of any origin, and the engine hands this cross-origin
    # answer to the page only because "Access-Control-Allow-Origin" names
    # the page's origin (the header itself stays hidden from page script).
    answer = fetch(driver, "veyra://localhost/index.html")
    assert "error" not in answer, answer
    assert answer["status"] == 200
    assert bytes(answer["body"]) == PAGE
    assert answer["headers"]["content-type"] == "text/html"

    # After navigating to another origin the window origin stays the start
    # address's, so the engine withholds the answer from this page.
    other = pages.other_url("/plain?name=other")
    session.open(other)
    refused = fetch(driver, "veyra://localhost/index.html")
    assert "error" in refused, refused


def _window_icon(env, window):
    connection = xdisplay.Display(env["DISPLAY"])
    try:
        resource = connection.create_resource_object("window", window)
        icon = resource.get_full_property(connection.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
        return list(icon.value) if icon is not None else None
    finally:
        connection.close()


def test_main_window_shows_the_default_icon(launch_driver):
    session = launch_driver()
    window = session.window()
    icon = wait_until(lambda: _window_icon(session.env, window), what="_NET_WM_ICON on the main window")

    # One 32 x 32 image: width, height, then one ARGB value per pixel.
    assert icon[:2] == [32, 32]
    pixels = icon[2:2 + 32 * 32]
    assert len(pixels) == 32 * 32
    alpha = [(value >> 24) & 0xFF for value in pixels]
    assert alpha.count(0) == 714
    opaque_colours = {value & 0xFFFFFF for value, a in zip(pixels, alpha) if a == 0xFF}
    assert opaque_colours == {0xFACC15, 0x22D3EE}  # yellow and cyan

