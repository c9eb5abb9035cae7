// Feeds arbitrary requests of the "ipc" scheme to the parser. The input is
// split into a URI, header lines ("name: value") and a body at NUL bytes.
// The key compared before the body is read is the key the parse takes, and
// the fast check of a JSON body never takes one the JSON library refuses.
#include "bridge/transport/scheme_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace veyra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto uri_end = input.find('\0');
    std::string_view uri = input.substr(0, uri_end);
    std::string_view rest =
        uri_end == std::string_view::npos ? std::string_view{} : input.substr(uri_end + 1);
    auto headers_end = rest.find('\0');
    std::string_view header_text = rest.substr(0, headers_end);
    std::string_view body =
        headers_end == std::string_view::npos ? std::string_view{} : rest.substr(headers_end + 1);

    HeaderList headers;
    while (!header_text.empty()) {
        auto line_end = header_text.find('\n');
        auto line = header_text.substr(0, line_end);
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            headers.emplace_back(std::string(line.substr(0, colon)),
                                 std::string(line.substr(colon + 1)));
        header_text = line_end == std::string_view::npos ? std::string_view{}
                                                         : header_text.substr(line_end + 1);
    }
    answer_for_method(uri.substr(0, 8));
    auto presented = presented_invoke_key(headers);
    std::optional<std::string> key =
        presented ? std::optional<std::string>(*presented) : std::nullopt;
    ByteBuffer bytes(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
    // A request that reaches no command: its valid body is only checked, and
    // whatever fails, fails with the same text as when it is built.
    auto refused = parse_scheme_request(uri, headers, bytes, [](const Request&) { return false; });
    auto parsed = parse_scheme_request(uri, std::move(headers), bytes);
    if (refused.ok() != parsed.ok() ||
        (!parsed && refused.error().message != parsed.error().message))
        std::abort();
    if (parsed) {
        if (key != parsed->invocation_key)
            std::abort();
        auto answer = answer_for_outcome(Outcome::ok(JsonText{parsed->cmd}));
        add_cors_headers(answer);
    }
    return 0;
}
