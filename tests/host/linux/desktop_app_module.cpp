// The app module of the desktop tests: a bridge between a test and the real
// quillet_desk. It connects to the local socket named by QUILLET_TEST_SOCKET
// and takes one JSON command per line:
//   {"id": n, "op": "call", "channel": c, "method": m, "args": v}
//       -> {"id": n, "kind": "success"|"error"|"notImplemented"|"undecodable",
//           "result": v, "code": s, "message": s|null}
//   {"id": n, "op": "raw", "channel": c, "bytes": base64} -> {"id": n, "reply": base64}
//   {"id": n, "op": "export", "body": s, "capacity": k}
//       -> {"id": n, "result": r, "body": base64}   (QuilletExchangeGoogleToken)
//   {"id": n, "op": "menu"} -> {"id": n, "texts": [s...]}  (the open popup menu)
//   {"id": n, "op": "arguments"} -> {"id": n, "arguments": [base64...]}
//   {"id": n, "op": "exit", "code": k}
// and reports the plug-ins' calls to the app as {"event": method, "args": v}.
// Values: JSON null, booleans, strings, lists and objects as themselves,
// integers as int32 (int64 beyond), {"$bytes": base64} as a byte array,
// {"$int64": decimal} as an int64 (one that a JSON number cannot hold).
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>

#include <dlfcn.h>

#include <cstdint>
#include <thread>

#include "engine/codec/method_channel.h"
#include "engine/embedding/app_interface.h"

using namespace quillet::codec;
using quillet::engine::EngineContext;

namespace {

Value fromJson(const QJsonValue& json) {
  switch (json.type()) {
    case QJsonValue::Bool:
      return Value(json.toBool());
    case QJsonValue::Double: {
      const double number = json.toDouble();
      if (number == double(std::int32_t(number))) return Value(std::int32_t(number));
      if (number == double(std::int64_t(number))) return Value(std::int64_t(number));
      return Value(number);
    }
    case QJsonValue::String:
      return Value(json.toString().toStdString());
    case QJsonValue::Array: {
      List list;
      for (const QJsonValue& item : json.toArray()) list.push_back(fromJson(item));
      return Value(std::move(list));
    }
    case QJsonValue::Object: {
      const QJsonObject object = json.toObject();
      if (object.contains("$bytes")) {
        const QByteArray bytes =
            QByteArray::fromBase64(object.value("$bytes").toString().toLatin1());
        return Value(Bytes(bytes.begin(), bytes.end()));
      }
      if (object.contains("$int64"))
        return Value(std::int64_t(object.value("$int64").toString().toLongLong()));
      Map map;
      for (auto it = object.begin(); it != object.end(); ++it)
        map.emplace_back(Value(it.key().toStdString()), fromJson(it.value()));
      return Value(std::move(map));
    }
    default:
      return Value();
  }
}

QJsonValue toJson(const Value& value) {
  if (const auto* b = value.getIf<bool>()) return *b;
  if (const auto* i = value.getIf<std::int32_t>()) return *i;
  if (const auto* l = value.getIf<std::int64_t>()) return double(*l);
  if (const auto* d = value.getIf<double>()) return *d;
  if (const auto* s = value.getIf<std::string>()) return QString::fromStdString(*s);
  if (const auto* bytes = value.getIf<Bytes>()) {
    const QByteArray data(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    return QJsonObject{{"$bytes", QString::fromLatin1(data.toBase64())}};
  }
  if (const auto* list = value.getIf<List>()) {
    QJsonArray array;
    for (const Value& item : *list) array.append(toJson(item));
    return array;
  }
  if (const auto* map = value.getIf<Map>()) {
    QJsonObject object;
    for (const auto& [key, item] : *map)
      object.insert(QString::fromStdString(toDisplayString(key)), toJson(item));
    return object;
  }
  return QJsonValue();
}

class Bridge : public QObject {
 public:
  Bridge(EngineContext* context, QObject* parent)
      : QObject(parent), context_(context), socket_(new QLocalSocket(this)) {
    connect(socket_, &QLocalSocket::readyRead, this, [this] {
      while (socket_->canReadLine()) handle(QJsonDocument::fromJson(socket_->readLine()).object());
    });
    socket_->connectToServer(qEnvironmentVariable("QUILLET_TEST_SOCKET"));
    socket_->waitForConnected(10000);
    for (const char* channel : {"quillet/clipboard_watcher/listener", "quillet/hot_key/events"}) {
      MethodChannel(&context_->messenger(), channel)
          .setMethodCallHandler(
              [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
                send(QJsonObject{{"event", QString::fromStdString(call.method)},
                                 {"args", toJson(call.arguments)}});
                result->success();
              });
    }
    send(QJsonObject{{"event", "started"}});
  }

 private:
  void send(const QJsonObject& object) {
    socket_->write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    socket_->flush();
  }

  void handle(const QJsonObject& command) {
    const int id = command.value("id").toInt();
    const QString op = command.value("op").toString();
    const std::string channel = command.value("channel").toString().toStdString();
    if (op == "call") {
      MethodChannel(&context_->messenger(), channel)
          .invokeMethod(
              command.value("method").toString().toStdString(), fromJson(command.value("args")),
              [this, id](std::optional<MethodReply> reply) {
                QJsonObject answer{{"id", id}};
                if (!reply) {
                  answer["kind"] = "undecodable";
                } else if (reply->kind == MethodReply::Kind::Success) {
                  answer["kind"] = "success";
                  answer["result"] = toJson(reply->result);
                } else if (reply->kind == MethodReply::Kind::Error) {
                  answer["kind"] = "error";
                  answer["code"] = QString::fromStdString(reply->errorCode);
                  answer["message"] = reply->errorMessage
                                          ? QJsonValue(QString::fromStdString(*reply->errorMessage))
                                          : QJsonValue();
                  answer["details"] = toJson(reply->errorDetails);
                } else {
                  answer["kind"] = "notImplemented";
                }
                send(answer);
              });
    } else if (op == "raw") {
      const QByteArray bytes = QByteArray::fromBase64(command.value("bytes").toString().toLatin1());
      context_->messenger().send(
          channel, Bytes(bytes.begin(), bytes.end()), [this, id](Bytes reply) {
            const QByteArray data(reinterpret_cast<const char*>(reply.data()),
                                  qsizetype(reply.size()));
            send(QJsonObject{{"id", id}, {"reply", QString::fromLatin1(data.toBase64())}});
          });
    } else if (op == "export") {
      callExport(id, command.value("body").toString().toUtf8(),
                 std::uint32_t(command.value("capacity").toInt()));
    } else if (op == "menu") {
      QJsonArray texts;
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (QAction* action : menu->actions()) texts.append(action->text());
      send(QJsonObject{{"id", id}, {"texts", texts}});
    } else if (op == "arguments") {
      QJsonArray arguments;
      for (const std::string& argument : context_->arguments())
        arguments.append(QString::fromLatin1(QByteArray::fromStdString(argument).toBase64()));
      send(QJsonObject{{"id", id}, {"arguments", arguments}});
    } else if (op == "exit") {
      context_->requestAppExit(command.value("code").toInt());
    }
  }

  // The export blocks: it runs on a thread of its own, as the app's
  // background workers call it, and the answer comes back to the loop.
  void callExport(int id, QByteArray body, std::uint32_t capacity) {
    using Exchange = std::int32_t (*)(const std::uint8_t*, std::uint32_t, std::uint8_t*,
                                      std::uint32_t, std::uint32_t*);
    auto exchange = reinterpret_cast<Exchange>(dlsym(RTLD_DEFAULT, "QuilletExchangeGoogleToken"));
    if (!exchange) {
      send(QJsonObject{{"id", id}, {"missing", true}});
      return;
    }
    std::thread([this, id, body, capacity, exchange] {
      QByteArray reply(qsizetype(capacity), '\0');
      std::uint32_t length = 0;
      const std::int32_t result = exchange(
          reinterpret_cast<const std::uint8_t*>(body.constData()), std::uint32_t(body.size()),
          reinterpret_cast<std::uint8_t*>(reply.data()), capacity, &length);
      reply.truncate(qsizetype(length));
      QMetaObject::invokeMethod(this, [this, id, result, reply] {
        send(QJsonObject{
            {"id", id}, {"result", result}, {"body", QString::fromLatin1(reply.toBase64())}});
      });
    }).detach();
  }

  EngineContext* context_;
  QLocalSocket* socket_;
};

}  // namespace

extern "C" Q_DECL_EXPORT void QuilletAppMain(EngineContext* context) {
  auto* root = new QLabel(QStringLiteral("desktop test app"));
  context->setRootWidget(root);
  // Lives as long as the view: the root widget owns it.
  new Bridge(context, root);
  // The proxy export must be found too; calling it is the unit tests' part.
  if (!dlsym(RTLD_DEFAULT, "QuilletConfigureFirebaseProxy")) context->requestAppExit(3);
}
