// Fuzz target: the answers of the storage, authentication and token services
// as a hostile or broken server could send them. Each reader either reads
// the JSON or refuses it with a CloudError, and what it reads keeps its
// promises: objects and folders that name something, tokens that are there,
// lifetimes a clock can add. The Windows sign-in's token answer goes through
// its decoder too.
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

#include "app/auth/windows_token_request.h"
#include "cloud/auth_replies.h"
#include "cloud/errors.h"
#include "cloud/json.h"
#include "cloud/storage_replies.h"
#include "core/errors.h"

namespace {

namespace cloud = quillet::cloud;

void check(bool condition) {
  if (!condition) std::abort();
}

template <typename Read>
void readOrRefuse(Read read) {
  try {
    read();
  } catch (const cloud::CloudError&) {
  }
}

void checkTokens(const cloud::TokenReply& tokens) {
  check(!tokens.idToken.isEmpty());
  check(tokens.lifetimeSeconds > 0 && tokens.lifetimeSeconds <= 24 * 3600);
  check(QDateTime::currentDateTimeUtc().addSecs(tokens.lifetimeSeconds).isValid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)quillet::decodeTokenResponse(bytes);

  QCborValue reply;
  try {
    reply = cloud::parseJson(bytes);
  } catch (const quillet::FormatError&) {
    return 0;
  }
  readOrRefuse([&] {
    const cloud::FullMetadata metadata = cloud::readStorageMetadata(reply);
    check(!metadata.fullPath.isEmpty() && metadata.fullPath.endsWith(metadata.name));
    check(metadata.size >= 0);
  });
  readOrRefuse([&] {
    const cloud::StorageListPage page = cloud::readStorageList(reply);
    for (const QString& item : page.items) check(!item.isEmpty());
    for (const QString& folder : page.prefixes)
      check(!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')));
  });
  readOrRefuse([&] { checkTokens(cloud::readSignInReply(reply)); });
  readOrRefuse([&] { checkTokens(cloud::readRefreshReply(reply)); });
  readOrRefuse([&] { check(!cloud::readAccountLookup(reply).uid.isEmpty()); });
  return 0;
}
