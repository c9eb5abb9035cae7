#pragma once

#include "bridge/transport/page_channel.h"
#include "shell/core/command.h"
#include "shell/core/command_family.h"

#include <memory>

namespace veyra {

// The family "__VEYRA_CHANNEL__": its one command "fetch" hands the page the
// channel data queued for the calling document. It is registered last.
class ChannelFamily : public CommandFamily {
public:
    explicit ChannelFamily(std::shared_ptr<ChannelDataQueue> queue);

    std::string_view name() const override { return "__VEYRA_CHANNEL__"; }
    const CommandTable* commands() const override { return &m_commands; }

private:
    std::shared_ptr<ChannelDataQueue> m_queue;
    CommandTable m_commands;
};

} // namespace veyra
