// Prints the command text of every command of the built-in catalogs, one a
// line, in table order: the list that end-to-end tests sweep through. It
// comes from the same table as the permission set, so a command added there
// is swept without anyone copying it into a test. With --unhandled it prints
// instead the catalog commands that no family handles on this platform.

#include "access/core/builtin_catalogs.h"
#include "access/families/unhandled_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int print_lines(const auto& texts) {
    for (const auto& text : texts)
        std::printf("%s\n", std::string(text).c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1)
        return print_lines(veyra::builtin_command_texts());
    if (argc == 2 && std::strcmp(argv[1], "--unhandled") == 0)
        return print_lines(veyra::unhandled_command_texts());
    std::fprintf(stderr, "usage: %s [--unhandled]\n", argv[0]);
    return 2;
}
