#include "assets/core/local_asset.h"

#include "assets/core/content_type.h"
#include "shell/core/text_decoding.h"

#include <array>
#include <optional>

namespace veyra {
namespace {

std::string make_key(std::string_view text) {
    if (text.starts_with('/'))
        return std::string(text);
    return "/" + std::string(text);
}

struct Hit {
    std::string key;
    std::vector<std::uint8_t> content;
};

// The request path as asked, then as a page without its ".html", then as a
// directory with its own index, and at last the application's index page,
// which makes every other address land on the one page of the table.
std::optional<Hit> look_up(const AssetSource& assets, const std::string& request_path) {
    const std::array<std::string, 4> keys{make_key(request_path), make_key(request_path + ".html"),
                                          make_key(request_path + "/index.html"),
                                          make_key("index.html")};
    for (const auto& key : keys)
        if (auto content = assets.get(key))
            return Hit{key, std::move(*content)};
    return std::nullopt;
}

std::vector<std::uint8_t> to_bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

} // namespace

LocalAnswer serve_local_asset(std::string_view request_uri, const WindowOrigin& origin,
                              const AssetSource& assets, const HeaderList& extra_headers) {
    std::string_view address = request_uri.substr(0, request_uri.find_first_of("?#"));
    std::string_view path;
    // What follows the local origin is the path.
    if (address.starts_with(local_origin))
        path = address.substr(local_origin.size());

    LocalAnswer answer;
    answer.headers = extra_headers;
    answer.headers.emplace_back("Access-Control-Allow-Origin", origin.text);

    if (path.ends_with('/'))
        path.remove_suffix(1);
    std::string request_path = utf8_lossy(percent_decode(path));
    if (request_path.empty())
        request_path = "index.html";
    else if (request_path.front() == '/')
        request_path.erase(0, 1);

    auto hit = look_up(assets, request_path);
    if (!hit) {
        answer.status = 500;
        answer.headers.emplace_back("Content-Type", "text/plain");
        answer.body = to_bytes("asset not found: " + request_path);
        return answer;
    }

    if (hit->key.ends_with(".html")) {
        std::string_view content(reinterpret_cast<const char*>(hit->content.data()),
                                 hit->content.size());
        answer.body = to_bytes(utf8_lossy(content));
    } else {
        answer.body = std::move(hit->content);
    }
    answer.headers.emplace_back("Content-Type",
                                std::string(choose_content_type(request_path, answer.body)));
    return answer;
}

} // namespace veyra
