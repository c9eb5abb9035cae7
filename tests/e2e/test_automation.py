"""Automation is opened only by VEYRA_WEBVIEW_AUTOMATION=true, exactly."""

import pytest
from selenium.common.exceptions import SessionNotCreatedException

AUTOMATION = "VEYRA_WEBVIEW_AUTOMATION"


def test_automation_session_starts_when_the_variable_is_exactly_true(launch_driver, app_env):
    session = launch_driver(env=dict(app_env, **{AUTOMATION: "true"}))
    assert session.driver.capabilities["browserName"] == "veyra-webview"
    assert session.driver.current_url == "https://lumo.quendal.de/"


@pytest.mark.parametrize("value", ["True", "1", "TRUE", "true ", None], ids=repr)
def test_automation_session_is_refused_for_any_other_value(launch_driver, app_env, value):
    env = {name: text for name, text in app_env.items() if name != AUTOMATION}
    if value is not None:
        env[AUTOMATION] = value
    session = launch_driver(env=env, start=False)
    with pytest.raises(SessionNotCreatedException):
        session.start()
