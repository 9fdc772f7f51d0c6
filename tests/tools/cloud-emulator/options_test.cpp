// The emulator's command line.
#include <gtest/gtest.h>

#include "tools/cloud-emulator/emulator_options.h"

namespace emulator {
namespace {

std::optional<EmulatorOptions> parse(std::vector<std::string> args, std::string* error) {
  // Puts the program name first, as in a real argv; the pointers point into args, which lives
  // until parseOptions returns.
  args.insert(args.begin(), "cloud-emulator");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return parseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(EmulatorOptions, ReadsEveryOption) {
  std::string error;
  auto options = parse(
      {"--port", "9400", "--http", "--data-dir", "/tmp/x", "--project-id", "p", "--api-key", "k",
       "--oauth-client", "id1:s1", "--oauth-client", "id2:s2:web", "--keep-alive-seconds", "5"},
      &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->port, 9400);
  EXPECT_TRUE(options->plainHttp);
  EXPECT_EQ(options->dataDir, "/tmp/x");
  // The bucket comes from the project id: p gives p.appspot.com.
  EXPECT_EQ(options->bucket(), "p.appspot.com");
  EXPECT_EQ(options->apiKey, "k");
  EXPECT_EQ(options->keepAliveSeconds, 5);
  ASSERT_EQ(options->oauthClients.size(), 2u);
  // A client given as id:secret is a desktop client, and a third field "web" makes it a web
  // client.
  EXPECT_TRUE(options->oauthClients.at("id1").desktop);
  EXPECT_EQ(options->oauthClients.at("id1").secret, "s1");
  EXPECT_FALSE(options->oauthClients.at("id2").desktop);
  auto defaults = parse({}, &error);
  ASSERT_TRUE(defaults);
  // Without arguments the port is 0 and HTTPS is on.
  EXPECT_EQ(defaults->port, 0);
  EXPECT_FALSE(defaults->plainHttp);
  EXPECT_TRUE(defaults->oauthClients.empty());
}

TEST(EmulatorOptions, RefusesWrongArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port"},
      {"--port", "70000"},
      {"--port", "12ab"},
      {"--data-dir"},
      {"--oauth-client", "id"},
      {"--oauth-client", "id:"},
      {"--oauth-client", ":s"},
      {"--oauth-client", "id:s:mobile"},
      {"--keep-alive-seconds", "0"},
      {"--unknown"},
      {"--help"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(parse(args, &error)) << args[0];
    EXPECT_NE(error.find("usage: cloud-emulator"), std::string::npos) << args[0];
  }
}

}  // namespace
}  // namespace emulator
