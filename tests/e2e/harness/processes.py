"""Process helpers: every process a test starts gets a process group of its
own (start_new_session), so that stopping it also stops whatever it started
(the web engine's helper processes, the program under WebKitWebDriver)."""

import os
import signal
import subprocess
from pathlib import Path

STOP_TIMEOUT = 10


def stop_process_group(process, timeout=STOP_TIMEOUT):
    """Stops a Popen started with start_new_session=True together with its
    whole process group: SIGTERM first, SIGKILL for what is left."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=timeout)
            break
        except subprocess.TimeoutExpired:
            continue
    # Helper processes of the group may outlive the leader; they get no grace.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def _stat_fields(pid):
    try:
        text = Path(f"/proc/{pid}/stat").read_text()
    except (FileNotFoundError, ProcessLookupError):
        return None
    # The command name is in parentheses and may itself contain spaces.
    return text[text.rindex(")") + 2:].split()


def is_running(pid):
    """True while the process exists and has not ended (a zombie has ended)."""
    fields = _stat_fields(pid)
    return fields is not None and fields[0] not in ("Z", "X")


def group_members(group):
    """The ids of the running processes of process group `group`."""
    members = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        fields = _stat_fields(entry.name)
        if fields is not None and int(fields[2]) == group and fields[0] not in ("Z", "X"):
            members.append(int(entry.name))
    return members


def children_of(pid):
    """The ids of the direct children of `pid`."""
    children = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        fields = _stat_fields(entry.name)
        if fields is not None and int(fields[1]) == pid:
            children.append(int(entry.name))
    return children


def descendants_of(pid):
    """The ids of the running processes below `pid`, at any depth."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        fields = _stat_fields(entry.name)
        if fields is not None and fields[0] not in ("Z", "X"):
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    found, pending = [], [pid]
    while pending:
        below = children.get(pending.pop(), [])
        found.extend(below)
        pending.extend(below)
    return found


def web_processes(program_pid):
    """The web engine's page processes of a program. In the engine's sandbox
    they run below its launcher (bwrap), not as the program's children."""
    return [pid for pid in descendants_of(program_pid)
            if Path(executable_of(pid) or "").name == "WebKitWebProcess" and is_running(pid)]


def executable_of(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return None
