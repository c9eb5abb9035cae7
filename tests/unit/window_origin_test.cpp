#include "assets/core/window_origin.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(WindowOrigin, IsSchemeHostAndNamedPort) {
    struct Case {
        const char* start_address;
        const char* origin;
    };
    for (auto [start_address, origin] : {
             Case{"https://lumo.quendal.de/", "https://lumo.quendal.de"},
             Case{"https://lumo.quendal.de", "https://lumo.quendal.de"},
             Case{"https://lumo.quendal.de/app/?x=1#top", "https://lumo.quendal.de"},
             Case{"HTTPS://Lumo.Quendal.DE/", "https://lumo.quendal.de"},
             Case{"http://127.0.0.1:8080/page.html", "http://127.0.0.1:8080"},
             Case{"http://user:secret@example.org:81/", "http://example.org:81"},
             // A scheme's own default port is not written.
             Case{"https://lumo.quendal.de:443/", "https://lumo.quendal.de"},
             Case{"http://localhost:80/", "http://localhost"},
             Case{"https://localhost:80/", "https://localhost:80"},
             Case{"http://[::1]:9000/", "http://[::1]:9000"},
             Case{"veyra://localhost/index.html", "veyra://localhost"},
             Case{"veyra://localhost", "veyra://localhost"},
             Case{"veyra://localhost:99/", "veyra://localhost:99"},
             // No host, or a data: address, has the opaque origin.
             Case{"data:text/html,<p>hi</p>", "null"},
             Case{"data://somewhere/x", "null"},
             Case{"file:///tmp/page.html", "null"},
             Case{"about:blank", "null"},
             Case{"not a URL", "null"},
             Case{"", "null"},
         })
        EXPECT_EQ(window_origin(start_address).text, origin) << start_address;
}
