"""Mouse buttons 8 and 9: the page gets mousedown and mouseup with button 3
or 4, and the web view goes back or forward unless the page prevents the
mouseup's default."""

import pytest

from harness import xwindows
from harness.waiting import assert_holds, wait_for, wait_until

# Where the pointer presses, in the window (and so in the page: the web view
# fills the window and is not zoomed).
POINT = (600, 400)


def history_url(pages, number, prevent=None):
    return pages.url(f"/history/{number}" + (f"?prevent={prevent}" if prevent else ""))


def pointer_log(session):
    return session.probe("return JSON.parse(sessionStorage.getItem('pointer-log') || '[]')")


def walk_history(session, pages, last_page_prevents=None):
    """History 1 → 2 → 3, with an empty event log."""
    for number in (1, 2, 3):
        session.open(history_url(pages, number, last_page_prevents if number == 3 else None))
    session.driver.execute_script("sessionStorage.removeItem('pointer-log')")


def current_url(session):
    return session.probe("return document.readyState === 'complete' ? location.href : null")


def press_and_release(session, button):
    xwindows.click_button(session.env, session.window(), button, *POINT)
    return wait_until(lambda: [entry for entry in pointer_log(session) or [] if entry["type"] == "mouseup"],
                      what=f"the page to receive the mouseup of button {button}")


def assert_one_click(log, page, button, held_bit):
    # One mousedown and one mouseup, nothing more: the engine's own handling
    # of these buttons must not add events of its own.
    assert [(entry["page"], entry["type"], entry["button"], entry["buttons"]) for entry in log] == [
        (page, "mousedown", button, held_bit), (page, "mouseup", button, 0)]
    for entry in log:
        assert (entry["clientX"], entry["clientY"]) == POINT
        assert (entry["screenX"], entry["screenY"]) == (entry["windowX"] + POINT[0], entry["windowY"] + POINT[1])
        assert entry["target"] == f"history-{page}"
        assert entry["detail"] == 1
        assert entry["bubbles"] and entry["cancelable"]


@pytest.mark.parametrize("prevent", [None, "mousedown"], ids=["plain", "mousedown-prevented"])
def test_button_8_goes_back_one_page(launch_driver, pages, prevent):
    session = launch_driver()
    walk_history(session, pages, last_page_prevents=prevent)
    press_and_release(session, 8)

    back = history_url(pages, 2)
    wait_for(lambda: current_url(session), back, what="the web view to go back to page 2")
    assert_one_click(pointer_log(session), page=3, button=3, held_bit=8)
    # Exactly one step back, not two.
    assert_holds(lambda: current_url(session) in (back, None), 1.0, "the web view staying on page 2")


def test_button_9_goes_forward_one_page(launch_driver, pages):
    session = launch_driver()
    walk_history(session, pages)
    session.driver.back()
    session.driver.back()
    first = history_url(pages, 1)
    wait_for(lambda: current_url(session), first, what="the web view to be back on page 1")

    press_and_release(session, 9)
    forward = history_url(pages, 2)
    wait_for(lambda: current_url(session), forward, what="the web view to go forward to page 2")
    assert_one_click(pointer_log(session), page=1, button=4, held_bit=16)
    assert_holds(lambda: current_url(session) in (forward, None), 1.0, "the web view staying on page 2")


def test_a_prevented_mouseup_keeps_the_page(launch_driver, pages):
    session = launch_driver()
    walk_history(session, pages, last_page_prevents="mouseup")
    page = history_url(pages, 3, "mouseup")
    press_and_release(session, 8)

    log = pointer_log(session)
    assert_one_click(log, page=3, button=3, held_bit=8)
    assert log[1]["defaultPrevented"]
    assert_holds(lambda: current_url(session) == page, 1.5, "the web view staying on page 3")
