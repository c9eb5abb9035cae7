#pragma once

#include "bridge/transport/page_channel.h"
#include "shell/core/command_family.h"

#include <memory>

namespace veyra {

// The family "__VEYRA_CHANNEL__": its one command "fetch" hands the page the
// channel data queued for the calling web view. It is registered last.
class ChannelFamily : public CommandFamily {
public:
    explicit ChannelFamily(std::shared_ptr<ChannelDataQueue> queue) : m_queue(std::move(queue)) {}

    std::string_view name() const override { return "__VEYRA_CHANNEL__"; }
    Handled handle(Invocation& invocation) override;

private:
    std::shared_ptr<ChannelDataQueue> m_queue;
};

} // namespace veyra
