"""The installed program: `cmake --install` into a temporary prefix, and the
Debian package made by CPack, unpacked into a temporary root. Both trees hold
the program, its desktop entry, metainfo and icons; the desktop files pass
their validators, the package passes lintian, and the program started from
either tree opens its window with the title, class and icon that the desktop
entry promises.
"""

import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

from harness import xwindows
from harness.desktop_files import APP_ID, Image, desktop_entry
from harness.waiting import wait_until

PACKAGE = "quendal-app"
VERSION = "0.1.0"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
YELLOW = (250, 204, 21)
CYAN = (34, 211, 238)


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, timeout=300, **options)
    assert result.returncode == 0, f"{command[0]} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}"
    return result


@pytest.fixture(scope="module")
def installable_build(build_dir):
    """The build folder with everything its install rules take (a build of
    only the programs lacks the icons and documents)."""
    run(["cmake", "--build", str(build_dir), "--target", "install_payload"])
    return build_dir


@pytest.fixture(scope="module")
def prefix_tree(installable_build, tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    run(["cmake", "--install", str(installable_build), "--prefix", str(prefix)])
    return prefix


@pytest.fixture(scope="module")
def package(installable_build, tmp_path_factory):
    output = tmp_path_factory.mktemp("package")
    run(["cpack", "-G", "DEB", "--config", str(installable_build / "CPackConfig.cmake"), "-B", str(output)])
    packages = list(output.glob("*.deb"))
    assert len(packages) == 1, packages
    return packages[0]


@pytest.fixture(scope="module")
def package_tree(package, tmp_path_factory):
    root = tmp_path_factory.mktemp("package-root")
    run(["dpkg-deb", "-x", str(package), str(root)])
    return root / "usr"


@pytest.fixture(params=["prefix", "package"])
def tree(request):
    """Each installed tree: the install prefix, or /usr of the unpacked package."""
    return request.getfixturevalue(f"{request.param}_tree")


def test_tree_holds_program_desktop_files_and_every_icon(tree):
    assert (tree / "bin" / PACKAGE).stat().st_mode & 0o111
    for size in ICON_SIZES:
        image = Image(tree / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
        assert (image.width, image.height) == (size, size)
    assert (tree / f"share/icons/hicolor/scalable/apps/{APP_ID}.svg").is_file()
    assert (tree / f"share/doc/{PACKAGE}/copyright").is_file()

    desktop = tree / f"share/applications/{APP_ID}.desktop"
    run(["desktop-file-validate", str(desktop)])
    entry = desktop_entry(desktop)
    # The launcher finds the program on PATH, wherever the prefix is.
    assert {key: entry.get(key) for key in ("Type", "Name", "Icon", "StartupNotify", "Exec")} == {
        "Type": "Application", "Name": "Quendal", "Icon": APP_ID, "StartupNotify": "true", "Exec": PACKAGE}
    assert entry["Categories"] and entry["Comment"]

    metainfo = tree / f"share/metainfo/{APP_ID}.metainfo.xml"
    run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)])
    component = ElementTree.parse(metainfo).getroot()
    assert component.findtext("id") == APP_ID
    assert component.findtext("name") == "Quendal"
    assert component.find("launchable").text == f"{APP_ID}.desktop"
    assert [release.get("version") for release in component.iter("release")] == [VERSION]


def _is(pixel, colour):
    # Mostly covered by that colour (small sizes have few fully covered pixels).
    return pixel[3] >= 128 and pixel[:3] == colour


@pytest.mark.parametrize("size", [16, 48, 256])
def test_icons_show_the_two_interlocking_rings(prefix_tree, size):
    image = Image(prefix_tree / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")

    def at(x, y):
        # A point of the design's 32 × 32 grid, in this size's pixels.
        return image.at(int(x * size / 32), int(y * size / 32))

    # The rings run around (12, 16) and (20, 16) with radii 6 to 8.75.
    assert _is(at(4.7, 16), YELLOW) and _is(at(12, 8.7), YELLOW)
    assert _is(at(27.3, 16), CYAN) and _is(at(20, 23.3), CYAN)
    # Each ring's hole (beside the other ring) and the corners: nothing; the
    # middle, where both holes overlap, only touches the rings' inner edges
    # in the coarse pixels of the smallest size.
    for point in [(8.5, 16), (23.5, 16), (0.5, 0.5), (31.4, 31.4)]:
        assert at(*point)[3] == 0, point
    assert at(16, 16)[3] <= 32
    # The rings cross at x 16, y 16 ∓ 6.2: yellow lies on top above, cyan
    # below, which interlocks them.
    assert _is(at(16, 9.8), YELLOW)
    assert _is(at(16, 22.2), CYAN)


def test_scalable_icon_draws_the_same_rings(prefix_tree):
    png = Image(prefix_tree / f"share/icons/hicolor/64x64/apps/{APP_ID}.png").rows()
    svg = Image(prefix_tree / f"share/icons/hicolor/scalable/apps/{APP_ID}.svg", size=64).rows()
    # Antialiasing differs only along the edges.
    differing = sum(1 for row_png, row_svg in zip(png, svg) for a, b in zip(row_png, row_svg)
                    if abs(a[3] - b[3]) > 96 or (a[3] == b[3] == 255 and a[:3] != b[:3]))
    covered = sum(1 for row in png for pixel in row if pixel[3] > 0)
    assert covered > 500
    assert differing <= covered // 20, f"{differing} of {covered} pixels differ"


def test_installed_program_shows_its_window_with_the_desktop_entry_class_and_icon(tree, launch_app, app_env):
    # Started as a launcher starts an entry with StartupNotify=true: with a
    # startup id, which the program must report complete once its window is up.
    startup = xwindows.StartupMessages(app_env)
    try:
        env = dict(app_env, DESKTOP_STARTUP_ID="quendal-test-launch_TIME0")
        program = launch_app(env=env, command=[str(tree / "bin" / PACKAGE)])
        window = program.window()
        wait_until(lambda: 'remove: ID="quendal-test-launch_TIME0"' in startup.read(),
                   what="the startup notification to be completed")
    finally:
        startup.close()
    assert xwindows.window_name(env, window) == "Quendal"
    entry = desktop_entry(tree / f"share/applications/{APP_ID}.desktop")
    instance, class_name = xwindows.window_class(env, window)
    assert (instance, class_name) == (entry["StartupWMClass"], "Quendal-app")

    # The window icon is the 32 pixel application icon, pixel for pixel.
    icon = Image(tree / f"share/icons/hicolor/32x32/apps/{APP_ID}.png").rows()
    assert xwindows.window_icons(env, window).get((32, 32)) == icon

    program.request_close()
    assert program.wait() == 0


def test_package_depends_on_what_the_program_links_and_runs_and_passes_lintian(package):
    fields = run(["dpkg-deb", "-f", str(package), "Package", "Version", "Depends"]).stdout
    info = dict(line.split(": ", 1) for line in fields.splitlines())
    assert (info["Package"], info["Version"]) == (PACKAGE, VERSION)
    depends = {alternative.split()[0] for alternative in info["Depends"].split(", ")}
    assert {"libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsoup-3.0-0", "libstdc++6"} <= depends
    # What the web engine starts its sandboxed web processes with.
    assert {"bubblewrap", "xdg-dbus-proxy"} <= depends

    names = [line.split()[-1] for line in run(["dpkg-deb", "-c", str(package)]).stdout.splitlines()]
    outside = [name for name in names if name != "./" and not name.startswith("./usr/") or "/usr/local" in name]
    assert not outside

    result = subprocess.run(["lintian", str(package)], capture_output=True, text=True,
                            timeout=600)
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    assert result.returncode == 0 and not errors, result.stdout + result.stderr
