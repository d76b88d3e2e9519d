// What enters from the network is validated where it enters: ad replies, pictures,
// remote configuration documents, settings files, the probe's text, creative paths.
#include <gtest/gtest.h>

#include "ads/AdProtocol.h"
#include "ads/RemoteConfig.h"
#include "net/HttpClient.h"
#include "pkg/ads/AdSettings.h"

namespace {

// A video reply with the given motion object.
std::string motion(const std::string& m) {
    // m is pasted in as raw JSON, not quoted, so a row can pass something that is not an object,
    // such as [1], and still get a well-formed reply. The two braces close the creative and the
    // reply.
    return R"({"fill":true,"creative":{"id":"v1","format":"rewarded","motion":)" + m + "}}";
}

// A refusal has to name the field by its path in the reply, so the rows look for a fragment of the
// error rather than its full wording. A reply with fill false needs no creative, while fill true
// needs one with an id.
TEST(AdProtocol, RepliesAreValidatedFieldByField) {
    struct Case {
        std::string text;
        bool ok;
        const char* errorHas;
    };
    // The valid motion fits with nothing to spare: a sprite 20 wide that ends at x 80 reaches 100,
    // the scene's width, and 20 high from y 30 reaches 50, its height. Moving the end to 81
    // reaches 101 and is refused. The sprite's own rectangle starts at y 50, below the scene, so
    // it is a place in the picture and is not held to the scene's bounds.
    const Case cases[] = {
        {R"({"fill":false})", true, ""},
        {R"({"fill":true,"creative":{"id":"b1","headline":"Modern mode","background":"#9B30FF","closeDelay":3}})",
         true, ""},
        {R"({"fill":"yes"})", false, "/fill"},
        {R"({"fill":true})", false, "/creative"},
        {R"({"fill":true,"creative":{"headline":"x"}})", false, "/creative/id"},
        {R"({"fill":true,"creative":{"id":"b1","background":"purple"}})", false, "/creative/background"},
        {R"({"fill":true,"creative":{"id":"b1","closeDelay":-1}})", false, "/creative/closeDelay"},
        {R"({"fill":true,"creative":{"id":"b1","duration":1e9}})", false, "/creative/duration"},
        {R"({"fill":true,"creative":{"id":"b1","headline":7}})", false, "/creative/headline"},
        {R"({"fill":true,"creative":{"id":")" + std::string(100, 'x') + R"("}})", false, "/creative/id"},
        {motion(R"({"scene":[0,0,100,50],"sprite":[0,50,20,20],"from":[0,30],"to":[80,30]})"), true, ""},
        {motion("[1]"), false, "/creative/motion is not"},
        {motion(R"({"scene":[0,0,100],"sprite":[0,50,20,20],"from":[0,30],"to":[80,30]})"), false,
         "/creative/motion/scene"},
        {motion(R"({"scene":[0,0,100,50],"sprite":[0,50,20.5,20],"from":[0,30],"to":[80,30]})"), false,
         "/creative/motion/sprite"},
        {motion(R"({"scene":[0,0,100,50],"sprite":[0,50,20,20],"from":[-1,30],"to":[80,30]})"), false,
         "/creative/motion/from"},
        {motion(R"({"scene":[0,0,100,50],"sprite":[0,50,20,20],"from":[0,30]})"), false,
         "/creative/motion/to"},
        {motion(R"({"scene":[0,0,100,50],"sprite":[0,50,20,20],"from":[0,30],"to":[81,30]})"), false,
         "out of the scene"},
        {motion(R"({"scene":[0,0,100,50],"sprite":[0,50,0,20],"from":[0,30],"to":[80,30]})"), false,
         "empty scene or sprite"},
        {"[1,2]", false, "not a JSON object"},
        {"", false, "not a JSON object"},
        {std::string(20000, ' '), false, "larger than"},
    };
    for (const Case& c : cases) {
        // The trace is cut to 80 characters because one row is 20000 spaces long; substr accepts
        // shorter texts as they are.
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string error;
        auto r = bp::ads::parseAdReply(c.text, error);
        EXPECT_EQ(r.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        }
    }
    // The table checks acceptance alone, so this checks a converted value: the six hex digits
    // become one number with 9B in the highest of its three bytes and FF in the lowest.
    std::string error;
    auto r = bp::ads::parseAdReply(R"({"fill":true,"creative":{"id":"b1","background":"#9B30FF"}})", error);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->creative.background, 0x9B30FFu);
}

// The path is appended to the server's address, so it has to start with exactly one slash. Two
// slashes would read as another host, ".." would climb out of the path, and a line break could add
// a header to the request.
TEST(AdProtocol, CreativePicturesOnlyComeFromTheAdServer) {
    const std::string base = "https://ads.test";
    struct Case {
        const char* path;
        bool ok;
    };
    for (const Case& c : {Case{"/v1/creative/banner-modern.png", true}, Case{"v1/x.png", false},
                          Case{"//evil.test/x.png", false}, Case{"/v1/../../etc/passwd", false},
                          Case{"/v1/x.png\r\nHost: evil", false}, Case{"", false}}) {
        std::string out;
        EXPECT_EQ(bp::ads::joinServerPath(base, c.path, out), c.ok) << c.path;
        // The joined address is compared after success alone; what out holds after a refusal is
        // not part of this test.
        if (c.ok) {
            EXPECT_EQ(out, base + c.path);
        }
    }
    std::string why;
    EXPECT_EQ(bp::ads::decodeCreativeImage("not a picture at all", why), nullptr);
    EXPECT_FALSE(why.empty());
    // The space becomes %20 and the ampersand %26, since a bare ampersand would start a new
    // parameter. The dot and underscore in a key stay as they are, and the pairs keep the order
    // given.
    EXPECT_EQ(bp::ads::encodeQuery({{"unit", "a b&c"}, {"extra.color_bg", "9B30FF"}}),
              "unit=a%20b%26c&extra.color_bg=9B30FF");
}

// The reply parser sees numbers without a bitmap, so it cannot tell whether the rectangles lie
// inside the picture. This second check needs both the scene and the sprite's source rectangle to
// fit.
TEST(AdProtocol, AVideosMotionMustFitThePictureThatCameWithIt) {
    struct Case {
        const char* name;
        int pictureW, pictureH;
        bp::ads::CreativeMotion m;
        bool ok;
    };
    // The sprite's source starts at y 50 and is 20 high, so the picture needs 70 rows: 70 passes
    // and 60 fails. The scene needs 100 columns, so 90 fails even though the height is enough.
    const Case cases[] = {
        {"scene and bus inside", 100, 70, {{0, 0, 100, 50}, {0, 50, 20, 20}, {0, 30}, {80, 30}}, true},
        {"bus below the picture", 100, 60, {{0, 0, 100, 50}, {0, 50, 20, 20}, {0, 30}, {80, 30}}, false},
        {"scene wider than the picture",
         90,
         70,
         {{0, 0, 100, 50}, {0, 50, 20, 20}, {0, 30}, {80, 30}},
         false},
        {"no picture at all", 0, 0, {{0, 0, 100, 50}, {0, 50, 20, 20}, {0, 30}, {80, 30}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bp::ads::Creative cr;
        cr.motion = c.m;
        // A width of 0 leaves the image pointer null, which is how the row without a picture is
        // made.
        if (c.pictureW) cr.image = std::make_shared<bp::Bitmap>(c.pictureW, c.pictureH);
        std::string why;
        EXPECT_EQ(bp::ads::motionFitsPicture(cr, why), c.ok) << why;
    }
    bp::ads::Creative still;  // no motion: nothing to check
    std::string why;
    EXPECT_TRUE(bp::ads::motionFitsPicture(still, why));
}

// Statuses 200 to 298 count as success here, and 299 does not. A short body is filled up with NUL
// characters to the requested length, while a failed request or a refused status gives an empty
// string, so an empty page and a failure stay distinct.
TEST(AdProtocol, TheProbeTextKeepsExactlyNCharactersOfASuccessfulPage) {
    struct Case {
        bool ok;
        long status;
        std::string body;
        std::string text;
    };
    using namespace std::string_literals;
    // The s suffix keeps the NULs: "abc\0\0"s holds five characters, whereas a plain literal
    // turned into a std::string would stop at the first NUL and hold three.
    const Case cases[] = {
        {true, 200, "<!doctype html>", "<!doc"},
        {true, 298, "<html>", "<html"},
        {true, 299, "<html>", ""},
        {true, 199, "<html>", ""},
        {true, 200, "abc", "abc\0\0"s},
        {true, 200, "", "\0\0\0\0\0"s},
        {false, 0, "", ""},  // time-out, refused, TLS failure
    };
    for (const Case& c : cases) {
        bp::HttpResponse r;
        r.ok = c.ok;
        r.status = c.status;
        r.body = c.body;
        EXPECT_EQ(bp::probeText(r, 5), c.text) << c.status << " " << c.body;
    }
}

TEST(AdSettings, FilesAreCheckedAndABadOneChangesNothing) {
    TarvoPkg::AdSettings s;
    std::string error;
    // The one server address fills in the ad, configuration and probe addresses. Its trailing
    // slash is dropped first, or the derived ones would contain a double slash.
    ASSERT_TRUE(TarvoPkg::parseAdSettings(
        R"({"server":"http://127.0.0.1:8089/","primary":{"bannerId":"b"},"alternate":{"defaultGameId":"1234567"}})",
        "ads.json", s, error))
        << error;
    EXPECT_EQ(s.adServer, "http://127.0.0.1:8089");
    EXPECT_EQ(s.remoteConfig, "http://127.0.0.1:8089/v1/config");
    EXPECT_EQ(s.probePage, "http://127.0.0.1:8089/probe");
    EXPECT_EQ(s.ids.bannerId, "b");
    const TarvoPkg::AdSettings before = s;
    struct Case {
        const char* text;
        const char* errorHas;
    };
    // The refused values cover a scheme other than HTTP, a space in the host, a zero time-out, a
    // number where an id belongs, an array where an object belongs, and broken JSON.
    for (const Case& c : {Case{R"({"adServer":"file:///etc/passwd"})", "/adServer"},
                          Case{R"({"probePage":"http://a b"})", "/probePage"},
                          Case{R"({"totalTimeoutMs":0})", "/totalTimeoutMs"},
                          Case{R"({"primary":{"rectId":5}})", "/primary/rectId"},
                          Case{R"({"alternate":[]})", "/alternate"}, Case{"{", "not a JSON object"}}) {
        SCOPED_TRACE(c.text);
        // The same s goes through every row, so a value that leaked from a refused file would also
        // show in the rows after it.
        EXPECT_FALSE(TarvoPkg::parseAdSettings(c.text, "ads.json", s, error));
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_NE(error.find("ads.json"), std::string::npos);
        EXPECT_EQ(s.adServer, before.adServer);
        EXPECT_EQ(s.ids.bannerId, before.ids.bannerId);
    }
    // No settings at all: no addresses, so no ads and no waiting.
    TarvoPkg::AdSettings none;
    EXPECT_TRUE(none.adServer.empty() && none.remoteConfig.empty() && none.probePage.empty());
}

TEST(RemoteConfigDocument, EntriesAndTheirLimits) {
    std::string error;
    auto e = bp::ads::parseRemoteConfig(R"({"Device0":"A","n":1})", error);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->at("Device0"), std::optional<std::string>("A"));
    // A value that is not a string does not fail the document: its key stays in the map with an
    // empty optional. at() would throw if the key had been dropped.
    EXPECT_EQ(e->at("n"), std::nullopt);
    std::string many = "{";
    // The keys k0 to k599 are all different, so the count is not reduced by duplicates, and the
    // comma is left out before the first entry to keep the JSON valid. The refusal is then due to
    // the number of entries.
    for (int i = 0; i < 600; ++i)
        many += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":\"v\"";
    many += "}";
    EXPECT_FALSE(bp::ads::parseRemoteConfig(many, error));
    EXPECT_NE(error.find("entries"), std::string::npos);
    EXPECT_FALSE(bp::ads::parseRemoteConfig("", error));
}

}  // namespace
