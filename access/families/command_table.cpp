#include "access/families/command_table.h"

namespace veyra {

void FamilyCall::answer(const Result<nlohmann::json>& result) {
    if (!result) {
        fail(result.error().message);
        return;
    }
    // Texts from the system (paths, above all) need not be UTF-8; bytes that
    // are not become replacement characters rather than a failed answer.
    m_invocation.responder.respond(Outcome::ok(
        JsonText{result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}));
}

void FamilyCall::answer_bytes(Result<Bytes> result) {
    if (!result) {
        fail(result.error().message);
        return;
    }
    m_invocation.responder.respond(Outcome::ok(std::move(*result)));
}

} // namespace veyra
