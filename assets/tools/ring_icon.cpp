#include "ring_icon.h"

#include <cstdio>
#include <sstream>

namespace quendal::icon_design {
namespace {

// The design is laid out on a 32 × 32 grid; lengths are given in eighths of
// a grid step, so that at 32 pixels the sample points (odd eighths of a
// pixel) never fall on a ring's edge.
constexpr int grid = 32;
constexpr int eighths = 8;

struct Rgb {
    std::uint8_t red, green, blue;
    const char* hex;
};
constexpr Rgb yellow{250, 204, 21, "#facc15"};
constexpr Rgb cyan{34, 211, 238, "#22d3ee"};

struct Ring {
    int center_x, center_y; // in eighths of a grid step
};
constexpr Ring left_ring{12 * eighths, 16 * eighths};
constexpr Ring right_ring{20 * eighths, 16 * eighths};
constexpr int outer_radius = 70; // 8.75 grid steps
constexpr int inner_radius = 48; // 6 grid steps
// Where the rings cross, the ring underneath is cut back this far from the
// edges of the ring on top, so the two colours never touch.
constexpr int crossing_gap = 8; // 1 grid step

// Each pixel is sampled at 4 × 4 points; edges get partial alpha.
constexpr int samples_per_axis = 4;

enum class Paint { none, yellow, cyan };

// Coordinates on a grid scaled by `scale`: the design's eighths times scale.
struct Scaled {
    std::int64_t scale;

    std::int64_t squared_distance(const Ring& ring, std::int64_t x, std::int64_t y) const {
        std::int64_t dx = x - ring.center_x * scale;
        std::int64_t dy = y - ring.center_y * scale;
        return dx * dx + dy * dy;
    }

    bool within(std::int64_t squared, int inner, int outer) const {
        std::int64_t low = inner * scale, high = outer * scale;
        return squared >= low * low && squared <= high * high;
    }

    // The colour at one point. The yellow ring lies on top at the upper
    // crossing and the cyan ring at the lower one, which interlocks them.
    Paint paint_at(std::int64_t x, std::int64_t y) const {
        std::int64_t left = squared_distance(left_ring, x, y);
        std::int64_t right = squared_distance(right_ring, x, y);
        bool on_left = within(left, inner_radius, outer_radius);
        bool on_right = within(right, inner_radius, outer_radius);
        bool upper_half = y < left_ring.center_y * scale;
        if (upper_half && on_right &&
            within(left, inner_radius - crossing_gap, outer_radius + crossing_gap))
            on_right = false;
        if (!upper_half && on_left &&
            within(right, inner_radius - crossing_gap, outer_radius + crossing_gap))
            on_left = false;
        if (on_left)
            return Paint::yellow;
        if (on_right)
            return Paint::cyan;
        return Paint::none;
    }
};

// One arc path text: the half of a ring band below (lower) or above the
// ring's centre line, between radii `inner` and `outer` (eighths).
std::string half_band_path(const Ring& ring, int inner, int outer, bool lower) {
    auto number = [](double eighths_value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", eighths_value / eighths);
        return std::string(text);
    };
    // On screen, y grows downwards: sweeping clockwise from the right end of
    // the centre line runs through the lower half.
    const char* outward = lower ? "1" : "0";
    const char* back = lower ? "0" : "1";
    std::string cy = number(ring.center_y);
    std::ostringstream path;
    path << "M" << number(ring.center_x + outer) << " " << cy << "A" << number(outer) << " "
         << number(outer) << " 0 0 " << outward << " " << number(ring.center_x - outer) << " " << cy
         << "L" << number(ring.center_x - inner) << " " << cy << "A" << number(inner) << " "
         << number(inner) << " 0 0 " << back << " " << number(ring.center_x + inner) << " " << cy
         << "Z";
    return path.str();
}

} // namespace

std::vector<std::uint8_t> draw_rings(int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);
    // Sample points are measured in units of 1 / (2 · samples_per_axis)
    // pixel, where they are odd. Scaled by `sample_to_design` they are on the
    // design grid scaled by `size`, so both compare as exact integers.
    constexpr int sample_to_design = grid * eighths / (2 * samples_per_axis);
    const Scaled design{size};
    constexpr int samples = samples_per_axis * samples_per_axis;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            int yellow_samples = 0, cyan_samples = 0;
            for (int sy = 0; sy < samples_per_axis; ++sy) {
                for (int sx = 0; sx < samples_per_axis; ++sx) {
                    std::int64_t x = ((column * samples_per_axis + sx) * 2 + 1) * sample_to_design;
                    std::int64_t y = ((row * samples_per_axis + sy) * 2 + 1) * sample_to_design;
                    Paint paint = design.paint_at(x, y);
                    yellow_samples += paint == Paint::yellow;
                    cyan_samples += paint == Paint::cyan;
                }
            }
            int covered = yellow_samples + cyan_samples;
            if (covered == 0)
                continue; // fully transparent, all four bytes zero
            const Rgb& colour = yellow_samples >= cyan_samples ? yellow : cyan;
            std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(row) * size + column) * 4];
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
            pixel[3] = static_cast<std::uint8_t>((covered * 255 + samples / 2) / samples);
        }
    }
    return pixels;
}

std::string rings_svg() {
    // Each ring is a circle stroked along its middle radius. At each crossing
    // the ring underneath is masked by the gap band around the ring on top,
    // on that crossing's side of the centre line.
    std::ostringstream svg;
    auto mask = [&svg](const char* id, const Ring& top_ring, bool lower) {
        svg << "    <mask id=\"" << id << "\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\""
            << grid << "\" height=\"" << grid << "\">\n"
            << "      <rect width=\"" << grid << "\" height=\"" << grid << "\" fill=\"#fff\"/>\n"
            << "      <path fill=\"#000\" d=\""
            << half_band_path(top_ring, inner_radius - crossing_gap, outer_radius + crossing_gap,
                              lower)
            << "\"/>\n"
            << "    </mask>\n";
    };
    auto circle = [&svg](const Ring& ring, const Rgb& colour, const char* mask_id) {
        svg << "  <circle cx=\"" << static_cast<double>(ring.center_x) / eighths << "\" cy=\""
            << static_cast<double>(ring.center_y) / eighths << "\" r=\""
            << (inner_radius + outer_radius) / 2.0 / eighths << "\" stroke-width=\""
            << static_cast<double>(outer_radius - inner_radius) / eighths
            << "\" fill=\"none\" stroke=\"" << colour.hex << "\" mask=\"url(#" << mask_id
            << ")\"/>\n";
    };
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << grid << "\" height=\"" << grid
        << "\" viewBox=\"0 0 " << grid << " " << grid << "\">\n"
        << "  <defs>\n";
    mask("under-cyan", right_ring, true);
    mask("under-yellow", left_ring, false);
    svg << "  </defs>\n";
    circle(left_ring, yellow, "under-cyan");
    circle(right_ring, cyan, "under-yellow");
    svg << "</svg>\n";
    return svg.str();
}

} // namespace quendal::icon_design
