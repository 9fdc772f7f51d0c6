// The build's check of the translation files, run before they are compiled.
//
//   check_translations translations/quillet_da.ts translations/quillet_de.ts ...
//
// lrelease compiles whatever a file holds: a missing message, an unfinished
// one or a misplaced %1 would only show as a wrong text at run time. This
// tool fails the build instead. For each file it checks that
// - the file's language is the one its name says (quillet_<language>.ts);
// - it holds every key of message_keys.h exactly once, and no other id;
// - every translation is finished and not blank;
// - the texts of keys with an argument hold "%1" once and no other
//   placeholder, and the other texts hold none;
// - the source text (what translators see) is the English file's text.
// It prints one line per fault ("file:line: what") and exits with 1 if there
// is any.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>

#include "app/l10n/message_keys.h"

namespace {

using quillet::kMessageKeys;
using quillet::MessageKey;

struct Message {
  QString id;
  QString source;
  QString translation;
  QString type;  // "unfinished", "vanished", "obsolete" or empty
  bool numerus = false;
  qint64 line = 0;
};

struct TranslationFile {
  QString path;
  QString language;
  QList<Message> messages;
};

class FaultLog {
 public:
  void add(const QString& path, qint64 line, const QString& what) {
    err_ << path << ':' << line << ": " << what << Qt::endl;
    ++count_;
  }
  int count() const { return count_; }

 private:
  QTextStream err_{stderr};
  int count_ = 0;
};

const MessageKey* keyOf(const QString& id) {
  for (const MessageKey& key : kMessageKeys) {
    if (id == QLatin1String(key.id.data(), key.id.size())) return &key;
  }
  return nullptr;
}

Message readMessage(QXmlStreamReader& xml) {
  Message message;
  message.id = xml.attributes().value(QLatin1String("id")).toString();
  message.line = xml.lineNumber();
  while (xml.readNextStartElement()) {
    if (xml.name() == u"source") {
      message.source = xml.readElementText();
    } else if (xml.name() == u"translation") {
      message.type = xml.attributes().value(QLatin1String("type")).toString();
      message.numerus = xml.attributes().value(QLatin1String("numerus")) == u"yes";
      message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else {
      xml.skipCurrentElement();
    }
  }
  return message;
}

bool readFile(const QString& path, TranslationFile& file, FaultLog& faults) {
  QFile input(path);
  if (!input.open(QIODevice::ReadOnly)) {
    faults.add(path, 0, QStringLiteral("cannot be read: %1").arg(input.errorString()));
    return false;
  }
  file.path = path;
  QXmlStreamReader xml(&input);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"TS") {
      file.language = xml.attributes().value(QLatin1String("language")).toString();
    }
    if (xml.name() == u"message") file.messages.append(readMessage(xml));
  }
  if (xml.hasError()) {
    faults.add(path, xml.lineNumber(),
               QStringLiteral("is not well-formed: %1").arg(xml.errorString()));
    return false;
  }
  return true;
}

void checkPlaceholders(const TranslationFile& file, const Message& message, const MessageKey& key,
                       FaultLog& faults) {
  static const QRegularExpression placeholder(QStringLiteral("%L?\\d+"));
  QStringList found;
  for (const QRegularExpressionMatch& match : placeholder.globalMatch(message.translation)) {
    found.append(match.captured());
  }
  if (key.takesArgument && found != QStringList{QStringLiteral("%1")}) {
    faults.add(file.path, message.line,
               QStringLiteral("\"%1\" takes an argument: its text must hold %2 once and no other "
                              "placeholder")
                   .arg(message.id, QStringLiteral("%1")));
  } else if (!key.takesArgument && !found.isEmpty()) {
    faults.add(file.path, message.line,
               QStringLiteral("\"%1\" takes no argument but its text holds %2")
                   .arg(message.id, found.join(u", ")));
  }
}

void checkFile(const TranslationFile& file, const QHash<QString, QString>& english,
               FaultLog& faults) {
  const QString expectedLanguage = QFileInfo(file.path).completeBaseName().section(u'_', 1, -1);
  if (file.language != expectedLanguage) {
    faults.add(file.path, 1,
               QStringLiteral("its language is \"%1\", but its name says \"%2\"")
                   .arg(file.language, expectedLanguage));
  }
  QSet<QString> seen;
  for (const Message& message : file.messages) {
    const MessageKey* key = keyOf(message.id);
    if (!key) {
      faults.add(file.path, message.line,
                 message.id.isEmpty()
                     ? QStringLiteral("a message without an id")
                     : QStringLiteral("\"%1\" is not a key of AppLocalizations").arg(message.id));
      continue;
    }
    if (seen.contains(message.id)) {
      faults.add(file.path, message.line, QStringLiteral("\"%1\" comes twice").arg(message.id));
    }
    seen.insert(message.id);
    if (!message.type.isEmpty()) {
      faults.add(file.path, message.line,
                 QStringLiteral("the translation of \"%1\" is %2").arg(message.id, message.type));
    }
    if (message.numerus) {
      faults.add(file.path, message.line,
                 QStringLiteral("\"%1\" has plural forms, which the catalogue does not use")
                     .arg(message.id));
    }
    if (message.translation.trimmed().isEmpty()) {
      faults.add(file.path, message.line,
                 QStringLiteral("the translation of \"%1\" is empty").arg(message.id));
    }
    checkPlaceholders(file, message, *key, faults);
    if (english.contains(message.id) && message.source != english.value(message.id)) {
      faults.add(
          file.path, message.line,
          QStringLiteral("the source text of \"%1\" is not the English text").arg(message.id));
    }
  }
  for (const MessageKey& key : kMessageKeys) {
    const QString id = QString::fromLatin1(key.id.data(), key.id.size());
    if (!seen.contains(id)) {
      faults.add(file.path, 1, QStringLiteral("\"%1\" is missing").arg(id));
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList paths = app.arguments().mid(1);
  FaultLog faults;
  if (paths.isEmpty()) {
    faults.add(QStringLiteral("check_translations"), 0, QStringLiteral("no files given"));
    return 1;
  }
  QList<TranslationFile> files;
  for (const QString& path : paths) {
    TranslationFile file;
    if (readFile(path, file, faults)) files.append(file);
  }
  QHash<QString, QString> english;
  for (const TranslationFile& file : files) {
    if (file.language != u"en") continue;
    for (const Message& message : file.messages) english.insert(message.id, message.translation);
  }
  for (const TranslationFile& file : files) checkFile(file, english, faults);
  return faults.count() == 0 ? 0 : 1;
}
