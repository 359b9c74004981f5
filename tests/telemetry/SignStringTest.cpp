// The request signature against the HMAC-SHA256 vectors of RFC 4231 (cases 1 to 4).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/TelemetryServer.h"
#include "telemetry/Utilities.h"

// Checks SignString against published vectors and against the signing code of the test server,
// which acts as a second implementation. Fixed keys and bodies come first, then random ones signed
// from two threads at once. The comparisons are on hex text, so digit case and length count as
// well.
TEST(SignString, MatchesRfc4231Vectors) {
  std::string key4;
  // Gives the 25 bytes 0x01 to 0x19.
  for (int i = 1; i <= 25; ++i) key4.push_back(static_cast<char>(i));
  struct Case {
    std::string key, data, hex;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {key4, std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
  };
  for (const auto& c : cases) EXPECT_EQ(OrvoSDK::Utilities::SignString(c.data, c.key), c.hex);
}

TEST(SignString, AgreesWithTheBackendFixtureOnUtf8Bodies) {
  const std::string body = R"({"type":"çalışma","level":"3"})";
  EXPECT_EQ(OrvoSDK::Utilities::SignString(body, "k"), testsupport::TelemetryServer::Sign(body, "k"));
  EXPECT_NE(OrvoSDK::Utilities::SignString(body, "k"), OrvoSDK::Utilities::SignString(body, "K"));
  // A SHA-256 digest has 32 bytes, hence 64 hex digits even when key and message are empty.
  EXPECT_EQ(OrvoSDK::Utilities::SignString("", "").size(), 64u);
}

// The keyed context is kept between signatures: changing secrets, keys longer than a block, empty
// ones, and two threads signing at once still give every message its own signature.
TEST(SignString, ChangingSecretsAndThreadsGiveTheSameSignaturesAsTheBackend) {
  // The 100-byte secret exceeds SHA-256's 64-byte block, so HMAC hashes it before use; the others
  // fit in one block.
  const std::vector<std::string> secrets = {"k", "", "shelfsort-test-secret", std::string(100, 's'), "K"};
  auto run = [&](unsigned seed, int* mismatches) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 200; ++i) {
      const std::string& secret = secrets[rng() % secrets.size()];
      std::string body(rng() % 300, ' ');
      // Keeps the low byte of each number, so bodies also hold zero bytes and invalid UTF-8.
      for (char& c : body) c = static_cast<char>(rng());
      if (OrvoSDK::Utilities::SignString(body, secret) != testsupport::TelemetryServer::Sign(body, secret)) ++*mismatches;
    }
  };
  int here = 0, there = 0;
  // Each thread has its own generator and counter, and join comes before the counters are read, so
  // the test itself shares no changing data.
  std::thread other(run, 2u, &there);
  run(1u, &here);
  other.join();
  EXPECT_EQ(here, 0);
  EXPECT_EQ(there, 0);
}
