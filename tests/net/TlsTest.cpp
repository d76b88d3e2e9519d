// The HTTP client and server over TLS on loopback: a server with its own certificate is
// reached when that certificate is the configured trust anchor and refused otherwise;
// verification is never switched off.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "net/HttpClient.h"
#include "net/HttpServer.h"

namespace {

// ---- TLS with the server's own certificate

struct Certificate {
    std::filesystem::path dir, cert, key;
    // Makes a fresh key and a self-signed certificate for each run and leaves both as PEM files,
    // the form in which the server and client take them by path.
    Certificate() {
        dir = std::filesystem::temp_directory_path() / ("bp_tls_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        EVP_PKEY* pkey = EVP_RSA_gen(2048);
        X509* x = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), 0);
        // Valid from now for 3600 seconds, which is ample for one test run.
        X509_gmtime_adj(X509_getm_notAfter(x), 3600);
        X509_set_pubkey(x, pkey);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equal to subject is what makes it self-signed. The name is copied, so the subject
        // must be filled in first; it still belongs to x and is not freed separately.
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // The client connects by address, so the address must appear as an IP alternative name.
        // CA:TRUE marks the certificate as one that may act as an issuer, here of itself.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // The certificate takes a copy, so the extension is still ours to free.
            X509_add_ext(x, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // The signature covers all the fields and extensions set above, so it has to come last.
        X509_sign(x, pkey, EVP_sha256());
        FILE* f = std::fopen(cert.c_str(), "w");
        PEM_write_X509(f, x);
        std::fclose(f);
        f = std::fopen(key.c_str(), "w");
        PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        X509_free(x);
        EVP_PKEY_free(pkey);
    }
    ~Certificate() { std::filesystem::remove_all(dir); }
};

TEST(HttpTls, TheServersOwnCertificateIsVerifiedNeverSkipped) {
    Certificate cert;
    bp::HttpServer server;
    server.route("GET", "/probe", [](const bp::HttpServerRequest&) {
        bp::HttpServerResponse r;
        r.body = "<html>";
        return r;
    });
    bp::HttpServer::Tls tls{cert.cert.string(), cert.key.string()};
    std::string why;
    // Port 0 lets the system choose a free port, so the URL can be built only after the start.
    ASSERT_TRUE(server.start("127.0.0.1", 0, &tls, why)) << why;
    ASSERT_TRUE(server.tls());
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port());
    auto http = bp::createCurlHttpClient();
    // The trusted round goes first and shows that the server answers; the second differs only in
    // leaving out caFile, so its failure comes down to trust.
    for (bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "with the server's certificate" : "without it");
        std::atomic<bool> done = false;
        bp::HttpResponse got;
        bp::HttpRequest req;
        req.url = url + "/probe";
        req.connectTimeoutMs = 1000;
        req.totalTimeoutMs = 2000;
        if (trusted) req.caFile = cert.cert.string();
        http->send(req, [&](bp::HttpResponse r) {
            got = std::move(r);
            // Set after got is filled, so the waiting loop never reads a half-written response.
            done = true;
        });
        // Waits at least 3 seconds, longer than the request's 2 second limit, so a timeout is
        // still reported.
        for (int i = 0; i < 3000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(done);
        EXPECT_EQ(got.ok, trusted) << got.error;
        if (trusted) {
            EXPECT_EQ(got.status, 200);
        }
    }
    server.stop();
}

}  // namespace
