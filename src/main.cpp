#include "shell/core/process_start.h"
#include "src/lib.h"

// Command-line arguments are ignored: everything is compiled in.
int main() {
    veyra::prepare_process();
    quendal::run();
}
