"""Navigation of the main web view: new-window requests open nothing, any
origin may be navigated to."""

from urllib.parse import quote

from selenium.webdriver.common.by import By

from harness import xwindows
from harness.waiting import assert_holds, wait_for


def test_new_window_requests_open_nothing_and_the_page_stays(launch_driver, pages):
    session = launch_driver()
    driver = session.driver
    page = pages.url("/new-windows")
    session.open(page)
    pid = session.program_pid()
    window = session.window()

    # Script window opening is refused on the spot.
    assert driver.execute_script("return openByScript()") == "null"
    driver.find_element(By.ID, "blank-link").click()
    assert driver.execute_script("return window.blankLinkClicks") == 1

    def still_alone():
        return (driver.window_handles == [driver.current_window_handle]
                and xwindows.visible_windows_of_process(session.env, pid) == [window]
                and driver.current_url == page
                and driver.execute_script("return window.stayedHere === true"))

    assert_holds(still_alone, 1.5, "one window, one web view, still on the page")


def test_links_and_scripts_navigate_to_another_origin(launch_driver, pages):
    session = launch_driver()
    driver = session.driver
    elsewhere = pages.other_url("/plain?name=elsewhere")
    session.open(pages.url("/link?to=" + quote(elsewhere, safe="")))

    driver.find_element(By.ID, "link").click()
    wait_for(lambda: session.probe("return location.href"), elsewhere, what=f"the link to reach {elsewhere}")
    assert driver.find_element(By.ID, "name").text == "elsewhere"

    # And back to the first origin by a script's location change.
    home = pages.url("/plain?name=home")
    driver.execute_script("location.href = arguments[0]", home)
    wait_for(lambda: session.probe("return location.href"), home, what=f"the script to reach {home}")
    assert driver.find_element(By.ID, "name").text == "home"
