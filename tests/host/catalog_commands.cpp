// Prints the command text of every command of the built-in catalogs, one a
// line, in table order: the list that end-to-end tests sweep through. It
// comes from the same table as the permission set, so a command added there
// is swept without anyone copying it into a test.

#include "access/core/builtin_catalogs.h"

#include <cstdio>

int main() {
    for (const auto& text : veyra::builtin_command_texts())
        std::printf("%s\n", text.c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
