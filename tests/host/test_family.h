#pragma once

#include "bridge/transport/page_channel.h"
#include "shell/core/command.h"
#include "shell/core/command_family.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quendal_test {

// The test host's command family "test": commands that exercise every way an
// answer can travel back to a page.
//   echo        the payload back (JSON as JSON, bytes as bytes)
//   echo_async  the same, answered from another thread
//   json        {"size": n}: a JSON object of exactly n bytes
//   raw         {"size": n}: n bytes 0, 1, 2, ... 255, 0, ...
//   stream      {"channel": "__CHANNEL__:id", "sizes": [n...], "raw": bool}:
//               one channel message a size, then the end notice
//   fail        a failure whose value is the payload
//   size        the payload's length in bytes (raw bytes, or the JSON text)
//   hold        answered with its payload only when `release` is called
//   release     answers every held call, then itself with how many it
//               answered: a page sees its answer after the held answers left
class TestFamily : public veyra::CommandFamily {
public:
    // The channel host of the calling document; nothing once it has ended.
    using ChannelHostFactory = std::function<std::shared_ptr<veyra::ChannelHost>(
        const std::string& webview_label, veyra::DocumentId document)>;

    explicit TestFamily(ChannelHostFactory channel_hosts);

    std::string_view name() const override { return "test"; }
    const veyra::CommandTable* commands() const override { return &m_commands; }

private:
    veyra::Result<veyra::Answer> stream(veyra::CommandCall& call,
                                        const std::string& channel_reference,
                                        const nlohmann::json& sizes, bool raw);

    ChannelHostFactory m_channel_hosts;
    std::mutex m_held_lock;
    std::vector<std::pair<veyra::Responder, veyra::AnswerBody>> m_held;
    veyra::CommandTable m_commands;
};

// A JSON object text of exactly `size` bytes (at least 8).
std::string json_object_of_size(std::size_t size);

// The commands of the family as full command texts.
std::vector<std::string> test_command_texts();

} // namespace quendal_test
