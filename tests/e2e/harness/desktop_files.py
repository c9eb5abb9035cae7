"""Reading the installed desktop files and icons as a desktop would."""

import configparser

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

APP_ID = "de.quendal.lumo"


def desktop_entry(path):
    """The [Desktop Entry] group of a desktop file as a dict of its keys."""
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path, encoding="utf-8")
    return dict(parser["Desktop Entry"])


class Image:
    """An image file decoded to 8-bit RGBA (not premultiplied)."""

    def __init__(self, path, size=None):
        if size is None:
            pixbuf = GdkPixbuf.Pixbuf.new_from_file(str(path))
        else:
            pixbuf = GdkPixbuf.Pixbuf.new_from_file_at_size(str(path), size, size)
        if not pixbuf.get_has_alpha():
            pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
        self.width, self.height = pixbuf.get_width(), pixbuf.get_height()
        self._stride = pixbuf.get_rowstride()
        self._data = pixbuf.get_pixels()

    def at(self, x, y):
        offset = y * self._stride + x * 4
        return tuple(self._data[offset:offset + 4])

    def rows(self):
        """All pixels, row by row, as (r, g, b, a) tuples."""
        return [[self.at(x, y) for x in range(self.width)] for y in range(self.height)]
