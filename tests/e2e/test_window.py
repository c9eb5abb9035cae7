"""The main window: its title, size and start address, and that it is drawn."""

from harness import screenshots, xwindows
from harness.waiting import assert_holds, wait_for, wait_until

START_ADDRESS = "https://lumo.quendal.de/"


def test_one_window_titled_quendal_sized_1200_by_800_showing_the_start_address(launch_driver):
    session = launch_driver()
    driver = session.driver

    # The machine has no network: the page fails to load, but the web view
    # was sent to the start address.
    assert driver.current_url == START_ADDRESS
    assert len(driver.window_handles) == 1
    rect = driver.get_window_rect()
    assert (rect["width"], rect["height"]) == (1200, 800)

    pid = session.program_pid()
    window = session.window()
    assert xwindows.window_name(session.env, window) == "Quendal"
    assert xwindows.visible_windows_of_process(session.env, pid) == [window]
    _, _, width, height = xwindows.window_geometry(session.env, window)
    assert (width, height) == (1200, 800)
    # The web view fills the whole client area.
    assert driver.execute_script("return [window.innerWidth, window.innerHeight]") == [1200, 800]


def test_page_title_changes_leave_the_window_title_alone(launch_driver, pages):
    session = launch_driver()
    driver = session.driver
    session.open(pages.url("/title"))
    window = session.window()
    assert driver.title == "Initial page title"

    assert driver.execute_script("return setPageTitle('Changed by the page')") == "Changed by the page"
    wait_for(lambda: driver.title, "Changed by the page", what="the page to report its new title")
    assert_holds(lambda: xwindows.window_name(session.env, window) == "Quendal", 1.5,
                 "the window title staying 'Quendal'")


def _close(colour, expected, tolerance=12):
    return all(abs(actual - wanted) <= tolerance for actual, wanted in zip(colour, expected))


def test_window_content_is_drawn_on_screen(launch_driver, pages, tmp_path):
    session = launch_driver()
    session.open(pages.url("/colour-blocks"))
    window = session.window()
    x, y, width, height = xwindows.window_geometry(session.env, window)
    shot = tmp_path / "screen.png"

    # The page's left half is red and its right half blue; painting follows
    # the load, so the screen is taken again until both show.
    def drawn():
        screenshots.capture_root(session.env, shot)
        region = screenshots.read_region(shot, x, y, width, height)
        left, right = region.at(width // 4, height // 2), region.at(3 * width // 4, height // 2)
        return (left, right) if _close(left, (200, 40, 40)) and _close(right, (40, 80, 200)) else None

    wait_until(drawn, what="the page's colour blocks to appear in a screenshot of the window")
    assert shot.stat().st_size > 0
    assert len(screenshots.read_region(shot, 0, 0, 1920, 1080).distinct_colours()) > 1
