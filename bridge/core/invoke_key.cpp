#include "bridge/core/invoke_key.h"

#include "bridge/core/z85.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace veyra {
namespace {

using GetrandomFunction = ssize_t (*)(void*, size_t, unsigned int);

GetrandomFunction find_getrandom() {
    static const GetrandomFunction function =
        reinterpret_cast<GetrandomFunction>(dlsym(RTLD_DEFAULT, "getrandom"));
    return function;
}

// Calls `read_some` until the buffer is full; interruptions are repeated.
template <typename ReadSome>
int fill_completely(std::span<std::uint8_t> buffer, ReadSome read_some) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        ssize_t got = read_some(buffer.data() + filled, buffer.size() - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return EIO;
        filled += static_cast<std::size_t>(got);
    }
    return 0;
}

int read_urandom(std::span<std::uint8_t> buffer) {
    int fd;
    do {
        fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    int result = fill_completely(
        buffer, [fd](std::uint8_t* data, std::size_t size) { return ::read(fd, data, size); });
    ::close(fd);
    return result;
}

} // namespace

int read_system_random(std::span<std::uint8_t> buffer) {
    if (auto getrandom = find_getrandom()) {
        int result = fill_completely(buffer, [getrandom](std::uint8_t* data, std::size_t size) {
            return getrandom(data, size, 0);
        });
        // A kernel without the system call falls back to the device.
        if (result != ENOSYS)
            return result;
    }
    return read_urandom(buffer);
}

InvokeKeyResult generate_invoke_key(const RandomSource& source) {
    std::array<std::uint8_t, 16> bytes{};
    if (int error = source(bytes); error != 0)
        return {{},
                std::string("failed to read the random source: ") + std::strerror(error) +
                    " (os error " + std::to_string(error) + ")"};
    return {*z85_encode(bytes), {}};
}

bool invoke_keys_equal(std::string_view presented, std::string_view expected) {
    // Every expected byte is compared, whatever the presented length; a
    // length difference only sets another bit of the result.
    unsigned difference = presented.size() == expected.size() ? 0u : 1u;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char given = i < presented.size() ? static_cast<unsigned char>(presented[i]) : 0;
        difference |= given ^ static_cast<unsigned char>(expected[i]);
    }
    // Keeps the compiler from ending the loop at the first difference.
    volatile unsigned result = difference;
    return result == 0;
}

} // namespace veyra
