"""Screenshots of the test X server, taken with ImageMagick's `import`, and
read back as plain RGB pixels (ImageMagick converts to PPM; no imaging
library is needed)."""

import subprocess

COMMAND_TIMEOUT = 30


class Pixels:
    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self._data = data

    def at(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self._data[offset:offset + 3])

    def distinct_colours(self):
        return {bytes(self._data[offset:offset + 3]) for offset in range(0, len(self._data), 3)}


def capture_root(env, path):
    """Saves a PNG of the whole screen to `path`."""
    subprocess.run(["import", "-window", "root", str(path)], env=env, check=True, capture_output=True,
                   timeout=COMMAND_TIMEOUT)


def read_region(path, x, y, width, height):
    """The RGB pixels of a rectangle of a saved image."""
    result = subprocess.run(
        ["convert", str(path), "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
        check=True, capture_output=True, timeout=COMMAND_TIMEOUT)
    return _parse_ppm(result.stdout)


def _parse_ppm(data):
    # P6 header: magic, width, height, maximum value, each separated by
    # whitespace, then one whitespace byte before the pixels.
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    position += 1
    assert fields[0] == b"P6" and fields[3] == b"255", f"unexpected image header {fields!r}"
    width, height = int(fields[1]), int(fields[2])
    return Pixels(width, height, data[position:position + width * height * 3])
