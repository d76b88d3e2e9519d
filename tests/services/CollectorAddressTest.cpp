// The collector address, validated where it enters.
#include <gtest/gtest.h>

#include "services/CollectorAddress.h"

namespace {

TEST(CollectorAddress, AcceptedAndRejectedForms) {
    struct Case {
        const char* text;
        bool ok;
        const char* url;  // normalised, when ok
    };
    const Case cases[] = {
        {"https://collect.example.org/v1/events", true, "https://collect.example.org:443/v1/events"},
        {"https://collect.example.org", true, "https://collect.example.org:443/"},
        {"https://10.1.2.3:8443/e", true, "https://10.1.2.3:8443/e"},
        {"http://127.0.0.1:8080/e", true, "http://127.0.0.1:8080/e"},
        {"http://localhost/e", true, "http://localhost:80/e"},
        {"http://[::1]:9000/e", true, "http://[::1]:9000/e"},
        {"https://[2001:db8::1]/e", true, "https://[2001:db8::1]:443/e"},
        {"http://collect.example.org/e", false, ""},  // events leave the machine only over TLS
        {"ftp://example.org", false, ""},
        {"example.org", false, ""},
        {"https://", false, ""},
        {"https://user:secret@example.org/", false, ""},
        {"https://example.org:0/", false, ""},
        {"https://example.org:70000/", false, ""},
        {"https://example.org:12ab/", false, ""},
        {"https://exa mple.org/", false, ""},
        {"https://example.org/a\nb", false, ""},
        {"https://-bad.org/", false, ""},
    };
    for (const Case& c : cases) {
        std::string why;
        auto a = bp::parseCollectorAddress(c.text, why);
        EXPECT_EQ(a.has_value(), c.ok) << c.text << ": " << why;
        if (a && c.ok) {
            EXPECT_EQ(a->url(), c.url);
        }
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
        }
    }
}

}  // namespace
