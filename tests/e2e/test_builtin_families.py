"""The built-in command families "path", "app", "resources" and "image", and
the answers for commands that no family handles, end to end.

The test host grants every built-in catalog command to local content and to
http://127.0.0.1 pages, so page script reaches the families as it would
under a permission set that named them. The product program grants none of
them: every one is refused by the permission check.
"""

import json
import subprocess

import pytest

from harness import xwindows
from harness.catalog import catalog_command_texts, family_commands, unhandled_command_texts
from harness.waiting import wait_until

LOCAL_PAGE = "veyra://localhost/"
IDENTIFIER = "de.quendal.lumo"

# Runs [command, arguments] pairs one after another in the page and gives
# {ok: value} or {error: value} for each; raw bytes come back as {bytes: [...]}.
INVOKE_ALL = """
const [calls] = arguments;
const done = arguments[arguments.length - 1];
(async () => {
  const results = [];
  for (const [command, args] of calls) {
    try {
      const value = await window.__VEYRA_INTERNALS__.invoke(command, args === null ? undefined : args);
      results.push({ ok: value instanceof ArrayBuffer ? { bytes: Array.from(new Uint8Array(value)) } : value });
    } catch (error) {
      results.push({ error });
    }
  }
  done(results);
})();
"""


def invoke_all(session, calls):
    session.driver.set_script_timeout(60)
    return session.driver.execute_async_script(INVOKE_ALL, calls)


def invoke(session, command, args=None):
    return invoke_all(session, [[command, args]])[0]


def assert_answers(session, table):
    """Runs [[command, arguments], expected answer] rows and compares each."""
    results = invoke_all(session, [row[0] for row in table])
    for row, result in zip(table, results):
        assert result == row[1], row[0]


def open_page(session, pages, where):
    if where == "local content":
        session.open(LOCAL_PAGE)
    else:
        session.open(pages.url(f"/plain?name=families-{where.replace(' ', '-')}"))


@pytest.fixture
def host_env(app_env, home):
    """The test host's environment: no XDG_DATA_HOME and no XDG_RUNTIME_DIR,
    and a user-dirs file in the default configuration directory."""
    app_env.pop("XDG_DATA_HOME", None)
    app_env.pop("XDG_RUNTIME_DIR", None)
    config = home / ".config"
    config.mkdir()
    (config / "user-dirs.dirs").write_text('XDG_DESKTOP_DIR="$HOME/Schreibtisch"\nXDG_MUSIC_DIR="/srv/music"\n')
    return app_env


@pytest.fixture
def host(launch_test_host, pages, host_env):
    return launch_test_host(pages.url("/plain?name=families"))


@pytest.mark.parametrize("where", ["remote page", "local content"])
def test_path_family_resolves_directories_and_works_on_path_texts(host, pages, home, where):
    open_page(host, pages, where)
    data = f"{home}/.local/share/{IDENTIFIER}"
    table = [
        [["plugin:path|resolve_directory", {"directory": 14}], {"ok": data}],
        [["plugin:path|resolve_directory", {"directory": 15, "path": None}], {"ok": data}],
        [["plugin:path|resolve_directory", {"directory": 4}], {"ok": f"{home}/.local/share"}],
        [["plugin:path|resolve_directory", {"directory": 5}], {"ok": f"{home}/.local/share"}],
        [["plugin:path|resolve_directory", {"directory": 17}], {"ok": f"{data}/logs"}],
        [["plugin:path|resolve_directory", {"directory": 17, "path": "a/../b.log"}], {"ok": f"{data}/logs/b.log"}],
        # The user's cache directory, not the program's own that its processes use.
        [["plugin:path|resolve_directory", {"directory": 2}], {"ok": f"{home}/.cache"}],
        [["plugin:path|resolve_directory", {"directory": 16}], {"ok": f"{home}/.cache/{IDENTIFIER}"}],
        [["plugin:path|resolve_directory", {"directory": 22}], {"error": "unknown path"}],
        [["plugin:path|resolve_directory", {"directory": 18}], {"ok": f"{home}/Schreibtisch"}],
        [["plugin:path|resolve_directory", {"directory": 1}], {"ok": "/srv/music"}],
        [["plugin:path|resolve_directory", {"directory": 6}], {"error": "unknown path"}],
        [["plugin:path|resolve_directory", {"directory": 21}], {"ok": str(home)}],
        [["plugin:path|resolve_directory", {"directory": 0}],
         {"error": "invalid args `directory` for command `resolve_directory`: "
                   "invalid value: 0, expected an integer from 1 to 23"}],
        [["plugin:path|resolve_directory", {}],
         {"error": "invalid args `directory` for command `resolve_directory`: "
                   "[json.exception.out_of_range.403] key 'directory' not found"}],
        [["plugin:path|resolve", {"paths": ["/srv", "x", "../y", "."]}], {"ok": "/srv/y"}],
        [["plugin:path|normalize", {"path": "a/./b/../../../c/"}], {"ok": "../c/"}],
        [["plugin:path|join", {"paths": ["a", "", "/b", "c/.."]}], {"ok": "a/b"}],
        [["plugin:path|dirname", {"path": "/x/y/"}], {"ok": "/x"}],
        [["plugin:path|dirname", {"path": "/"}], {"error": "path does not have a parent"}],
        [["plugin:path|extname", {"path": "/x/archive.tar.gz"}], {"ok": "gz"}],
        [["plugin:path|extname", {"path": "/x/.profile"}], {"error": "path does not have an extension"}],
        [["plugin:path|extname", {"path": "/x/name."}], {"error": "path does not have an extension"}],
        [["plugin:path|basename", {"path": "/x/photo.jpeg", "ext": ".jpeg"}], {"ok": "photo"}],
        [["plugin:path|basename", {"path": "/x/.."}], {"error": "path does not have a basename"}],
        [["plugin:path|is_absolute", {"path": "/x"}], {"ok": True}],
        [["plugin:path|is_absolute", {"path": "x"}], {"ok": False}],
        [["plugin:path|join", {"paths": "a"}],
         {"error": "invalid args `paths` for command `join`: "
                   "[json.exception.type_error.302] type must be array, but is string"}],
    ]
    assert_answers(host, table)


def test_app_family_reports_the_application_and_acts_on_its_windows(host, pages, host_env):
    open_page(host, pages, "remote page")
    table = [
        [["plugin:app|version", None], {"ok": "0.1.0"}],
        [["plugin:app|name", None], {"ok": "quendal-app"}],
        [["plugin:app|identifier", None], {"ok": IDENTIFIER}],
        [["plugin:app|veyra_version", None], {"ok": "0.1.0"}],
        [["plugin:app|bundle_type", None], {"ok": None}],
        [["plugin:app|supports_multiple_windows", None], {"ok": True}],
        [["plugin:app|fetch_data_store_identifiers", None], {"ok": []}],
        [["plugin:app|set_app_theme", {"theme": "dark"}], {"ok": None}],
        [["plugin:app|set_app_theme", {"theme": None}], {"ok": None}],
        [["plugin:app|set_app_theme", {"theme": "sepia"}],
         {"error": "invalid args `theme` for command `set_app_theme`: "
                   "unknown variant `sepia`, expected `light` or `dark`"}],
        [["plugin:app|set_dock_visibility", {"visible": True}], {"ok": None}],
        [["plugin:app|exit", {"code": "1"}],
         {"error": "invalid args `code` for command `exit`: "
                   "[json.exception.type_error.302] type must be number, but is string"}],
    ]
    assert_answers(host, table)

    # The default window icon is an image in the resource table.
    icon = invoke(host, "plugin:app|default_window_icon")["ok"]
    assert invoke(host, "plugin:image|size", {"rid": icon}) == {"ok": {"width": 32, "height": 32}}
    assert len(invoke(host, "plugin:image|rgba", {"rid": icon})["ok"]["bytes"]) == 32 * 32 * 4

    # Hiding and showing every window.
    [pid] = host.program_pids()
    assert xwindows.visible_windows_of_process(host_env, pid)
    assert invoke(host, "plugin:app|app_hide") == {"ok": None}
    wait_until(lambda: not xwindows.visible_windows_of_process(host_env, pid), what="the window to be hidden")
    assert invoke(host, "plugin:app|app_show") == {"ok": None}
    wait_until(lambda: xwindows.visible_windows_of_process(host_env, pid), what="the window to be shown again")


@pytest.fixture(scope="module")
def encoded_images(tmp_path_factory):
    """A 3 x 2 red image as PNG, JPEG and ICO files, made with ImageMagick."""
    directory = tmp_path_factory.mktemp("images")
    files = {}
    for kind in ("png", "jpeg", "ico"):
        path = directory / f"red.{kind}"
        subprocess.run(["convert", "-size", "3x2", "xc:#ff0000", f"{kind.upper()}:{path}"], check=True,
                       capture_output=True)
        files[kind] = path
    return files


@pytest.mark.parametrize("where", ["remote page", "local content"])
def test_image_family_makes_measures_reads_and_closes_images(host, pages, where, encoded_images, tmp_path):
    open_page(host, pages, where)
    pixels = [10, 20, 30, 255, 40, 50, 60, 128]
    made = invoke(host, "plugin:image|new", {"rgba": pixels, "width": 2, "height": 1})
    rid = made["ok"]
    assert isinstance(rid, int)
    assert invoke(host, "plugin:image|size", {"rid": rid}) == {"ok": {"width": 2, "height": 1}}
    assert invoke(host, "plugin:image|rgba", {"rid": rid}) == {"ok": {"bytes": pixels}}
    assert invoke(host, "plugin:resources|close", {"rid": rid}) == {"ok": None}
    invalid = {"error": f"The resource id {rid} is invalid."}
    assert invoke(host, "plugin:image|size", {"rid": rid}) == invalid
    assert invoke(host, "plugin:image|rgba", {"rid": rid}) == invalid
    assert invoke(host, "plugin:resources|close", {"rid": rid}) == invalid

    # Encoded images, from their bytes and from their files.
    for kind, path in encoded_images.items():
        for command, args in (("plugin:image|from_bytes", {"bytes": list(path.read_bytes())}),
                              ("plugin:image|from_path", {"path": str(path)})):
            decoded = invoke(host, command, args)
            assert "ok" in decoded, (kind, command, decoded)
            assert invoke(host, "plugin:image|size", {"rid": decoded["ok"]}) == {
                "ok": {"width": 3, "height": 2}}, (kind, command)
            rgba = invoke(host, "plugin:image|rgba", {"rid": decoded["ok"]})["ok"]["bytes"]
            assert len(rgba) == 3 * 2 * 4
            # Lossy formats come close to the colour; the others keep it.
            for i in range(0, len(rgba), 4):
                assert rgba[i] >= 240 and rgba[i + 1] <= 15 and rgba[i + 2] <= 15 and rgba[i + 3] == 255, (kind, rgba)

    # Bad input is an answer, and the program carries on.
    broken = tmp_path / "broken.png"
    broken.write_bytes(encoded_images["png"].read_bytes()[:20])
    failures = invoke_all(host, [
        ["plugin:image|new", {"rgba": [1, 2, 3], "width": 1, "height": 1}],
        ["plugin:image|new", {"rgba": [], "width": 65536, "height": 65536}],
        ["plugin:image|from_bytes", {"bytes": [0, 1, 2, 3, 4, 5, 6, 7]}],
        ["plugin:image|from_bytes", {"bytes": list(broken.read_bytes())}],
        ["plugin:image|from_path", {"path": str(tmp_path / "missing.png")}],
        ["plugin:image|from_path", {"path": str(broken)}],
        ["plugin:image|from_path", {"path": str(tmp_path)}],
    ])
    assert failures[0] == {"error": "invalid rgba: 3 bytes for a 1 x 1 image, which needs width * height * 4 bytes"}
    assert failures[1] == {
        "error": "invalid rgba: 0 bytes for a 65536 x 65536 image, which needs width * height * 4 bytes"}
    assert failures[2]["error"].startswith("the bytes are not an image that can be read")
    assert failures[3]["error"].startswith("the bytes are not an image that can be read")
    assert failures[4]["error"].startswith("the image file cannot be read: ")
    assert "missing.png" in failures[4]["error"]
    assert failures[5]["error"].startswith("the image file cannot be read: ")
    assert failures[6]["error"].startswith("the image file cannot be read: ")
    assert invoke(host, "plugin:app|name") == {"ok": "quendal-app"}


def test_commands_without_a_family_are_not_found(host, pages, build_dir):
    open_page(host, pages, "remote page")
    catalog = catalog_command_texts(build_dir)
    unhandled = unhandled_command_texts(build_dir)
    assert unhandled
    table = []
    for text in unhandled:
        family, command = text.removeprefix("plugin:").split("|")
        # A family none of whose commands is handled is not registered at all.
        missing = set(family_commands(catalog, family)) <= set(family_commands(unhandled, family))
        table.append([text, f"plugin {family} not found" if missing else f"Command {command} not found"])
    results = invoke_all(host, [[command, {}] for command, _ in table])
    for (command, text), result in zip(table, results):
        assert result == {"error": text}, command


def test_exit_ends_the_process_with_the_requested_code(launch_app, build_dir, pages, app_env):
    url = pages.url("/invoke?command=plugin:app|exit&args=" + json.dumps({"code": 7}))
    program = launch_app(env=dict(app_env, QUENDAL_TEST_START_URL=url),
                         command=[str(build_dir / "quendal-test-host")])
    assert program.wait() == 7
    assert program.stdout == ""


# The families whose every command the product refuses, handled or not.
PRODUCT_FAMILIES = ["path", "app", "resources", "image"]


@pytest.mark.parametrize("where", ["remote page", "local content"])
def test_product_refuses_every_family_command(launch_driver, pages, build_dir, where):
    catalog = catalog_command_texts(build_dir)
    commands = [f"plugin:{family}|{command}" for family in PRODUCT_FAMILIES
                for command in family_commands(catalog, family)]
    assert commands
    session = launch_driver()
    open_page(session, pages, where)
    args = {"directory": 14, "code": 3, "rid": 1, "path": "/", "paths": ["/"]}
    results = invoke_all(session, [[command, args] for command in commands])
    for command, result in zip(commands, results):
        assert result == {"error": f"Command {command} not allowed by ACL"}, command
    assert len(session.program_pids()) == 1
