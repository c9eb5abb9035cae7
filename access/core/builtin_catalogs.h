#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// One permission namespace of the built-in permission set.
struct NamespaceCommands {
    std::string_view key;                          // "core" or "core:" + family name
    std::vector<std::string_view> commands;        // command names inside the family
    std::vector<std::string_view> default_members; // the default bundle, in stored order
};

// The ten namespaces in key order.
const std::vector<NamespaceCommands>& builtin_namespace_commands();

// Every command of the family namespaces as its command text,
// "plugin:" + family + "|" + command, in table order.
std::vector<std::string> builtin_command_texts();

} // namespace veyra
