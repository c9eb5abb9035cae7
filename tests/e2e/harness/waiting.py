"""Bounded waiting: every wait in these tests polls a condition against a
deadline and fails with a message that says what was awaited."""

import time

DEFAULT_TIMEOUT = 20
POLL_INTERVAL = 0.05


class WaitTimeout(AssertionError):
    pass


def wait_until(condition, timeout=DEFAULT_TIMEOUT, what="the condition"):
    """Calls `condition` until it returns a true value, which is returned.
    Fails with WaitTimeout after `timeout` seconds; the last value the
    condition returned is in the message. To wait for an answer to become a
    given value, use wait_for, whose message shows the answer itself."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout} s waiting for {what} "
                              f"(last value of the condition: {last!r})")
        time.sleep(POLL_INTERVAL)


def wait_for(read, expected, timeout=DEFAULT_TIMEOUT, what="the answer"):
    """Calls `read` until it answers `expected`, which is returned. Fails with
    WaitTimeout after `timeout` seconds, naming what was awaited, the value
    expected and the last answer read."""
    deadline = time.monotonic() + timeout
    while True:
        last = read()
        if last == expected:
            return last
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout} s waiting for {what} to be {expected!r} "
                              f"(last answer: {last!r})")
        time.sleep(POLL_INTERVAL)


def wait_for_exit(process, timeout=DEFAULT_TIMEOUT, what="the program to exit"):
    """Waits for a subprocess.Popen to end and returns its status."""
    return wait_until(lambda: process.poll() is not None, timeout, what) and process.returncode


def assert_holds(condition, duration, what="the condition"):
    """Checks that `condition` stays true for `duration` seconds, failing as
    soon as it does not. This is how a test shows that something does *not*
    happen (no new window, no navigation): it gives the program that long to
    do the wrong thing."""
    deadline = time.monotonic() + duration
    while True:
        value = condition()
        if not value:
            raise AssertionError(f"{what} stopped holding (value: {value!r})")
        if time.monotonic() >= deadline:
            return
        time.sleep(POLL_INTERVAL)
