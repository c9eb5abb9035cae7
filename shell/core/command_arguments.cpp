/*
 * Builds the page-visible argument errors and the range and byte-array checks behind
 * CommandArguments. The constructor keeps a pointer to the request body only when it holds a JSON
 * object, so otherwise find returns nullptr for every name. integer_in_range accepts unsigned,
 * signed and fraction-free floating JSON numbers. byte_array runs each array element through
 * integer_in_range with bounds 0 and 255. To reuse the JSON library's wording,
 * missing_member_message and byte_array provoke the library's own exception and return its text.
 */
#include "shell/core/command_arguments.h"

#include <cmath>

namespace veyra {

std::string invalid_argument_text(std::string_view argument, std::string_view command,
                                  std::string_view reason) {
    // Argument "x", command "c" and reason "r" give "invalid args `x` for command `c`: r".
    std::string text = "invalid args `";
    text.append(argument).append("` for command `").append(command).append("`: ");
    text.append(reason);
    return text;
}

CommandArguments::CommandArguments(std::string_view command, const RequestBody& body)
    : m_command(command) {
    // A body that is not JSON, or JSON that is not an object, leaves m_object null, so every
    // argument reads as missing.
    const auto* json = std::get_if<nlohmann::json>(&body);
    if (json && json->is_object())
        m_object = json;
}

const nlohmann::json* CommandArguments::find(std::string_view name) const {
    if (!m_object)
        return nullptr;
    auto member = m_object->find(name);
    return member == m_object->end() ? nullptr : &*member;
}

Result<Bytes> CommandArguments::byte_array(const nlohmann::json& value) {
    if (!value.is_array()) {
        try {
            (void)value.get<Bytes>(); // the library's message for the wrong type
        } catch (const nlohmann::json::exception& error) {
            return Error{error.what()};
        }
        // Reached only when the conversion did not throw.
        return Error{"expected an array of byte values"};
    }
    Bytes bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        // The first refused element ends the read with its reason; [1, 256] fails on 256.
        VEYRA_ASSIGN_OR_RETURN(byte, integer_in_range(element, 0, 255));
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

std::string CommandArguments::missing_member_message(std::string_view name) {
    // The library's own text for a member that is not there.
    try {
        // at() on a missing key of this empty object throws, and the exception's what() becomes
        // the message.
        static const nlohmann::json empty = nlohmann::json::object();
        (void)empty.at(std::string(name));
    } catch (const nlohmann::json::exception& error) {
        return error.what();
    }
    // Reached only when at() did not throw.
    return "missing field `" + std::string(name) + "`";
}

Result<long long> CommandArguments::integer_in_range(const nlohmann::json& member, long long low,
                                                     unsigned long long high) {
    // high is unsigned so that the full unsigned long long range can be the upper bound; low stays
    // signed.
    auto out_of_range = [&](const std::string& shown) {
        return Error{"invalid value: " + shown + ", expected an integer from " +
                     std::to_string(low) + " to " + std::to_string(high)};
    };
    if (member.is_number_unsigned()) {
        auto value = member.get<unsigned long long>();
        // The lower check is done only for a positive low: a negative low cast to unsigned would
        // wrap, and every unsigned value already meets it.
        if (value > high || (low > 0 && value < static_cast<unsigned long long>(low)))
            return out_of_range(member.dump());
        return static_cast<long long>(value);
    }
    if (member.is_number_integer()) {
        auto value = member.get<long long>();
        // A negative value is compared only with low, never cast to unsigned; with bounds 0 to
        // 255, -1 fails on value < low.
        if (value < low || (value >= 0 && static_cast<unsigned long long>(value) > high))
            return out_of_range(member.dump());
        return value;
    }
    if (member.is_number_float()) {
        // 3.0 is the integer 3, as JavaScript numbers are written; 3.5 is not.
        double value = member.get<double>();
        // 3.5 fails the floor test; 3.0 passes and, within the bounds, returns 3.
        if (std::floor(value) != value || value < static_cast<double>(low) ||
            value > static_cast<double>(high))
            return out_of_range(member.dump());
        return static_cast<long long>(value);
    }
    // Worded in the library's type_error form, so a string member reads "...type must be number,
    // but is string".
    return Error{std::string("[json.exception.type_error.302] type must be number, but is ") +
                 member.type_name()};
}

} // namespace veyra
