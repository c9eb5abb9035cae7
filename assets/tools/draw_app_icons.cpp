// Build-time tool: draws the installed application icons from the product's
// ring design (ring_icon.h) into a hicolor icon theme tree:
//
//   draw_app_icons <theme directory> <icon name>
//
// writes <N>x<N>/apps/<icon name>.png for every size below and
// scalable/apps/<icon name>.svg.

#include "ring_icon.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each size gets its own NxN directory, and draw_rings renders every size afresh rather than
// scaling one bitmap.
constexpr std::array icon_sizes{16, 24, 32, 48, 64, 128, 256, 512};

// Writes the most significant byte first, as PNG requires: 13 becomes 00 00 00 0D.
void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Lays out length, four-byte type, data, then a CRC-32 over the type and data only. type_start is
// recorded before the type goes in, so the length field stays out of the CRC. Only four characters
// of the literal are copied, leaving out its terminating NUL.
void append_chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
                  const std::vector<std::uint8_t>& data) {
    append_be32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t type_start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + type_start, static_cast<uInt>(out.size() - type_start));
    append_be32(out, static_cast<std::uint32_t>(crc));
}

// An 8-bit RGBA PNG, not interlaced, every row unfiltered.
bool encode_png(int size, const std::vector<std::uint8_t>& rgba, std::vector<std::uint8_t>& out) {
    // Every row is prefixed with a filter byte: a 16-pixel icon gives 16 × (64 + 1) = 1040 bytes.
    // rgba must therefore hold at least size × size × 4 bytes.
    std::vector<std::uint8_t> raw;
    const std::size_t row_bytes = static_cast<std::size_t>(size) * 4;
    raw.reserve((row_bytes + 1) * size);
    for (int row = 0; row < size; ++row) {
        raw.push_back(0); // filter type: none
        auto begin = rgba.begin() + static_cast<std::ptrdiff_t>(row * row_bytes);
        raw.insert(raw.end(), begin, begin + static_cast<std::ptrdiff_t>(row_bytes));
    }
    // compressBound gives a worst-case size, so one compress2 call suffices; it then sets
    // compressed_size to the real length, and the buffer is trimmed to it.
    uLongf compressed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> compressed(compressed_size);
    if (compress2(compressed.data(), &compressed_size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    compressed.resize(compressed_size);

    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.assign(std::begin(signature), std::end(signature));
    std::vector<std::uint8_t> header;
    append_be32(header, static_cast<std::uint32_t>(size));
    append_be32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(),
                  {8, 6, 0, 0, 0}); // depth 8, RGBA, deflate, no filter set, no interlace
    append_chunk(out, "IHDR", header);
    append_chunk(out, "IDAT", compressed);
    append_chunk(out, "IEND", {});
    return true;
}

bool write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::error_code error;
    // Errors from creating the directory are ignored here; they show up as a failed open or write
    // below.
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Checked after the write, so a failed open and a failed write both land here.
    if (!output) {
        std::fprintf(stderr, "draw_app_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "draw_app_icons: usage: draw_app_icons <theme directory> <icon name>\n");
        return 1;
    }
    const std::filesystem::path theme = argv[1];
    const std::string file_stem = argv[2];

    for (int size : icon_sizes) {
        std::vector<std::uint8_t> png;
        if (!encode_png(size, quendal::icon_design::draw_rings(size), png)) {
            std::fprintf(stderr, "draw_app_icons: cannot compress the %d pixel icon\n", size);
            return 1;
        }
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        // Stops at the first failure with status 1; files already written stay in place.
        if (!write_file(theme / folder / "apps" / (file_stem + ".png"), png.data(), png.size()))
            return 1;
    }
    // The SVG is written only after every PNG size has succeeded.
    const std::string svg = quendal::icon_design::rings_svg();
    if (!write_file(theme / "scalable" / "apps" / (file_stem + ".svg"), svg.data(), svg.size()))
        return 1;
    return 0;
}
