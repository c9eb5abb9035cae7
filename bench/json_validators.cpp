// Ways to check a JSON body that no command will read, side by side: speed
// and the memory each needs on top of the body. Each measurement runs in a
// child process of its own, whose peak resident size is reset before the
// check and read after it.
//
// - library: the JSON library's parse without a document (its SAX interface);
// - simdjson: a fresh simdjson DOM parser per body (its index and tape
//   grow with the body);
// - simdjson reused: one parser kept for every body, so its buffers are
//   made once and kept at the largest body's size;
// - simdjson pieces: a top-level array checked in runs of elements of at most
//   1 MiB through one parser of that size; an element larger than that (one
//   long string, one deep value) goes through a parser of its own size;
// - streaming: the transport's own check, one pass, a bit a level of memory.
//
// Usage: quendal-json-validators [MiB ...] (default 1 16)

#include "bridge/transport/json_check.h"
#include "bridge/transport/json_text.h"

#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t mib = 1 << 20;
constexpr std::size_t piece_bytes = mib;
constexpr int runs = 5;

struct Body {
    std::string name;
    std::string text; // with simdjson's padding as spare capacity
};

// An array of `item` repeated to about `size` bytes, ending in `last`.
std::string array_of(std::size_t size, std::string_view item, std::string_view last) {
    std::string text = "[";
    while (text.size() + item.size() + last.size() + 1 < size)
        text += item;
    return text.append(last).append("]");
}

std::string small_objects(std::size_t size) {
    return array_of(size, "{},", "{}");
}

std::string long_string(std::size_t size) {
    return "[\"" + std::string(size - 4, 'x') + "\"]";
}

// Arrays nested just within the limit around small objects (which take two
// levels themselves).
std::string deep(std::size_t size) {
    std::size_t depth = veyra::max_json_depth - 2;
    std::string inner = small_objects(size - 2 * depth);
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Small objects broken at the very end: everything before is read first.
std::string broken(std::size_t size) {
    std::string text = small_objects(size);
    text.resize(text.size() - 2);
    return text + "]";
}

std::string numbers(std::size_t size) {
    return array_of(size, "-12.5e-3,271828,", "0");
}

long status_kib(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(std::strlen(name) + 1));
    return -1;
}

bool library(const std::string& text) {
    return nlohmann::json::accept(text);
}

bool streaming(const std::string& text) {
    return !veyra::json_failure(text);
}

// A parser with room for `capacity` bytes that follows the transport's
// nesting limit (simdjson's own is lower).
std::unique_ptr<simdjson::dom::parser> parser_for(std::size_t capacity) {
    auto parser = std::make_unique<simdjson::dom::parser>();
    if (parser->allocate(capacity, veyra::max_json_depth + 1) != simdjson::SUCCESS)
        std::exit(1);
    return parser;
}

bool simdjson_fresh(const std::string& text) {
    return parser_for(text.size())->parse(text.data(), text.size(), false).error() ==
           simdjson::SUCCESS;
}

bool simdjson_reused(const std::string& text) {
    static auto parser = parser_for(piece_bytes);
    return parser->parse(text.data(), text.size(), false).error() == simdjson::SUCCESS;
}

// The end of the value at `at` (brackets and strings followed, nothing
// checked), or npos.
std::size_t skip_value(const std::string& text, std::size_t at) {
    std::size_t depth = 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at)
                if (text[at] == '\\')
                    ++at;
            ++at;
        } else if (c == '[' || c == '{') {
            ++depth, ++at;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return at;
            --depth, ++at;
        } else if (c == ',' && depth == 0) {
            return at;
        } else {
            ++at;
        }
    }
    return std::string::npos;
}

bool simdjson_pieces(const std::string& text) {
    static auto parser = parser_for(piece_bytes);
    static std::string piece;
    piece.reserve(piece_bytes + simdjson::SIMDJSON_PADDING);
    if (text.empty() || text.front() != '[')
        return simdjson_fresh(text);
    auto check = [](std::string_view elements) {
        if (elements.size() + 2 > piece_bytes) // one element too large for a piece
            return simdjson_fresh("[" + std::string(elements) + "]");
        piece.assign("[").append(elements).append("]");
        return parser->parse(piece.data(), piece.size(), false).error() == simdjson::SUCCESS;
    };
    std::size_t start = 1;
    std::size_t at = 1;
    while (at < text.size()) {
        std::size_t end = skip_value(text, at);
        if (end == std::string::npos)
            return false;
        if (end - start > piece_bytes - 2 && at > start) {
            if (!check(std::string_view(text).substr(start, at - 1 - start)))
                return false;
            start = at;
        }
        if (text[end] == ']')
            return check(std::string_view(text).substr(start, end - start));
        at = end + 1;
    }
    return false;
}

struct Figures {
    double mib_per_second;
    double peak_mib;
};

// Runs `check` in a child: the median speed of several runs, and the peak
// resident size above the size before the first.
Figures measure(const std::function<bool(const std::string&)>& check, const Body& body) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::exit(1);
    pid_t child = fork();
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";
        long before = status_kib("VmRSS:");
        std::vector<double> seconds;
        for (int run = 0; run < runs; ++run) {
            auto start = std::chrono::steady_clock::now();
            if (!check(body.text) && body.name != "broken")
                std::fprintf(stderr, "%s: refused as invalid\n", body.name.c_str());
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        Figures figures{static_cast<double>(body.text.size()) / mib / seconds[runs / 2],
                        static_cast<double>(status_kib("VmHWM:") - before) / 1024};
        if (write(pipe_ends[1], &figures, sizeof figures) != sizeof figures)
            _exit(1);
        _exit(0);
    }
    Figures figures{};
    close(pipe_ends[1]);
    if (read(pipe_ends[0], &figures, sizeof figures) != sizeof figures)
        std::exit(1);
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::stoul(argv[i]));
    if (sizes.empty())
        sizes = {1, 16};
    const std::pair<const char*, std::function<bool(const std::string&)>> validators[] = {
        {"library", library},
        {"simdjson", simdjson_fresh},
        {"simdjson reused", simdjson_reused},
        {"simdjson pieces", simdjson_pieces},
        {"streaming", streaming},
    };
    std::printf("%-15s %5s %-16s %10s %12s %8s\n", "body", "MiB", "check", "MiB/s", "peak MiB",
                "x body");
    for (std::size_t size_mib : sizes) {
        std::size_t size = size_mib * mib;
        struct Kind {
            const char* name;
            std::string (*make)(std::size_t);
        };
        for (auto [name, make] :
             {Kind{"small objects", small_objects}, Kind{"long string", long_string},
              Kind{"deep nesting", deep}, Kind{"numbers", numbers}, Kind{"broken", broken}}) {
            Body body{name, make(size)};
            body.text.reserve(body.text.size() + simdjson::SIMDJSON_PADDING);
            for (const auto& [check_name, check] : validators) {
                Figures figures = measure(check, body);
                std::printf("%-15s %5zu %-16s %10.0f %12.1f %8.2f\n", name, size_mib, check_name,
                            figures.mib_per_second, figures.peak_mib,
                            figures.peak_mib / static_cast<double>(size_mib));
                std::fflush(stdout);
            }
        }
    }
}
