#pragma once

#include "shell/core/call.h"
#include "shell/core/result.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace veyra {

// The text with which a family command refuses an argument it cannot read.
std::string invalid_argument_text(std::string_view argument, std::string_view command,
                                  std::string_view reason);

// The named arguments of one family command: the members of the request's
// JSON object body. Reading converts a member with the JSON library; a member
// that is missing or has the wrong type is an error whose text is the
// page-visible "invalid args" text with the library's message as reason.
// Integers are range-checked, which the library itself does not do.
class CommandArguments {
public:
    CommandArguments(std::string_view command, const RequestBody& body);

    // The member, or nullptr when the body has no such member.
    const nlohmann::json* find(std::string_view name) const;

    template <typename T> Result<T> required(std::string_view name) const {
        const nlohmann::json* member = find(name);
        if (!member)
            return fail(name, missing_member_message(name));
        return convert<T>(name, *member);
    }

    // An integer argument inside [low, high].
    Result<long long> integer(std::string_view name, long long low, long long high) const {
        const nlohmann::json* member = find(name);
        if (!member)
            return fail(name, missing_member_message(name));
        auto number = integer_in_range(*member, low, static_cast<unsigned long long>(high));
        if (!number)
            return fail(name, number.error().message);
        return number;
    }

    // An argument that may be absent; absent and null both give nothing.
    template <typename T> Result<std::optional<T>> optional(std::string_view name) const {
        const nlohmann::json* member = find(name);
        if (!member || member->is_null())
            return std::optional<T>();
        VEYRA_ASSIGN_OR_RETURN(value, convert<T>(name, *member));
        return std::optional<T>(std::move(value));
    }

    // The error for an argument that was read but refused by the command's
    // own rule.
    Error fail(std::string_view name, std::string_view reason) const {
        return Error{invalid_argument_text(name, m_command, reason)};
    }

    std::string_view command() const { return m_command; }

    // The bytes of a JSON array of byte values, each an integer from 0 to
    // 255; the library's message or the refused element's reason otherwise.
    // Callers that word their own refusal use it directly.
    static Result<Bytes> byte_array(const nlohmann::json& value);

private:
    template <typename T>
    Result<T> convert(std::string_view name, const nlohmann::json& member) const {
        if constexpr (std::is_same_v<T, Bytes>) {
            return bytes(name, member);
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            auto number = integer_in_range(member, std::numeric_limits<T>::min(),
                                           std::numeric_limits<T>::max());
            if (!number)
                return fail(name, number.error().message);
            return static_cast<T>(*number);
        } else {
            try {
                return member.get<T>();
            } catch (const nlohmann::json::exception& error) {
                return fail(name, error.what());
            }
        }
    }

    // A `byte_array` argument.
    Result<Bytes> bytes(std::string_view name, const nlohmann::json& member) const {
        auto bytes = byte_array(member);
        if (!bytes)
            return fail(name, bytes.error().message);
        return bytes;
    }
    static std::string missing_member_message(std::string_view name);
    // The integer value of a JSON number without a fraction inside
    // [low, high]; the reason otherwise.
    static Result<long long> integer_in_range(const nlohmann::json& member, long long low,
                                              unsigned long long high);

    std::string_view m_command;
    const nlohmann::json* m_object = nullptr;
};

} // namespace veyra
