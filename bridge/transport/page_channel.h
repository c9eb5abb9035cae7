#pragma once

#include "bridge/transport/request.h"
#include "shell/core/result.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace veyra {

// Direct delivery limits: larger data is queued and fetched by the page.
inline constexpr std::size_t channel_json_direct_limit = 8191; // bytes, inclusive
inline constexpr std::size_t channel_raw_direct_limit = 1023;  // bytes, inclusive

// What a channel needs from the document it talks to. Implemented by the
// glue: evaluation happens on the main thread, queueing under the queue lock;
// neither does anything once the document has ended.
class ChannelHost {
public:
    virtual ~ChannelHost() = default;
    virtual void evaluate(std::string script) = 0;
    // Queues a body for the document to fetch; nothing once it has ended.
    virtual std::optional<std::uint32_t> queue(AnswerBody body) = 0;
};

// A sender of a series of values to one page callback. Shared by its
// holders; a page channel sends its end notice when the last one lets go.
class PageChannel {
public:
    enum class Kind {
        answer, // the script responder's channel: one plain value, no index, no end notice
        page,   // a channel named in a payload: indexed messages and an end notice
    };

    PageChannel(std::shared_ptr<ChannelHost> host, std::uint32_t callback, Kind kind)
        : m_host(std::move(host)), m_callback(callback), m_kind(kind) {}
    ~PageChannel();
    PageChannel(const PageChannel&) = delete;
    PageChannel& operator=(const PageChannel&) = delete;

    std::uint32_t callback() const { return m_callback; }
    std::uint32_t sent() const { return m_sent.load(); }

    void send(AnswerBody body);

private:
    std::shared_ptr<ChannelHost> m_host;
    std::uint32_t m_callback;
    Kind m_kind;
    std::atomic<std::uint32_t> m_sent{0};
};

// "__CHANNEL__:" followed by an optional "+" and an unsigned 32-bit number:
// the callback identifier, or the failure text.
Result<std::uint32_t> parse_channel_reference(std::string_view text);

// The script that makes the page fetch queued data and hand the result (as
// `response`, wrapped by `response_expression`) to the callback.
std::string channel_fetch_script(std::uint32_t callback, std::uint32_t data_id,
                                 std::string_view response_expression);

// Per document: the bodies waiting to be fetched, under one lock. Only the
// document a body was queued for can fetch it, so an identifier that another
// page guesses finds nothing; the bodies go when their document ends.
class ChannelDataQueue {
public:
    // Stores the body for the document and answers its identifier, unless
    // `still_shown` (asked under the lock) says that the document has ended:
    // the document's end (`drop`) takes the same lock after the web view
    // moved on, so a body is either refused or dropped with its document.
    std::optional<std::uint32_t> push(DocumentId document, AnswerBody body,
                                      const std::function<bool()>& still_shown);
    std::optional<AnswerBody> take(DocumentId document, std::uint32_t id);
    // The document ended: its unfetched bodies are dropped. Answers how many
    // bytes they held.
    std::size_t drop(DocumentId document);

private:
    struct Entry {
        std::uint32_t next_id = 0;
        std::map<std::uint32_t, AnswerBody> bodies;
    };
    std::mutex m_lock;
    std::map<DocumentId, Entry> m_entries;
};

inline constexpr std::string_view channel_fetch_command = "plugin:__VEYRA_CHANNEL__|fetch";
inline constexpr std::string_view channel_id_header = "Veyra-Channel-Id";

} // namespace veyra
