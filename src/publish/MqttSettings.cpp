/*
 * Reads the MQTT settings file into MqttSettings, wording every refusal with the file's path and
 * the line of the key at fault. loadMqttSettings reads the file through readPrivateFile and parses
 * it with SettingsFile into key entries. It then fills in the broker, prefix, client id, protocol,
 * credentials and TLS files in turn, stopping at the first problem. A --mqtt URL replaces the
 * file's broker, and without a file it alone turns publishing on. The files that the settings name
 * are resolved against the settings file's folder.
 */
#include "publish/MqttSettings.h"

#include "publish/MqttBrokerUrl.h"
#include "publish/MqttTopic.h"
#include "publish/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>

namespace {

// The only keys accepted; the unknown-key message lists them in this order, joining the last one
// with "and".
const QStringList kKeys{QStringLiteral("broker"),    QStringLiteral("prefix"),        QStringLiteral("client_id"),
                        QStringLiteral("user"),      QStringLiteral("password_file"), QStringLiteral("ca_file"),
                        QStringLiteral("cert_file"), QStringLiteral("key_file"),      QStringLiteral("protocol")};

// A key's value as the file gives it, and where.
struct Entry {
    // The value, trimmed of spaces, and its 1-based line number, kept for messages.
    QString value;
    int line = 0;
};

// The settings file being read: its keys, and the problems worded with its name and line.
class SettingsFile {
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    // False with `error` set when a line is neither blank, a comment nor key = value with a
    // known key that no earlier line set.
    bool parse(const QByteArray& contents, QString& error)
    {
        // Trimming each line after splitting on '\n' also removes the '\r' of files with CRLF line
        // ends.
        const QStringList lines = QString::fromUtf8(contents).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int number = int(i) + 1;
            const QString line = lines.at(i).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Only the first '=' splits the line, so a value may contain '=': "client_id = a=b"
            // gives the key client_id and the value "a=b".
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0) {
                error = atLine(number, QStringLiteral("'%1' is no setting: write key = value.").arg(line));
                return false;
            }
            const QString key = line.left(equals).trimmed();
            const QString value = line.mid(equals + 1).trimmed();
            if (!kKeys.contains(key)) {
                error = atLine(number, QStringLiteral("unknown key '%1'; the keys are %2 and %3.")
                                           .arg(key, kKeys.mid(0, kKeys.size() - 1).join(QStringLiteral(", ")),
                                                kKeys.constLast()));
                return false;
            }
            // A repeated key is refused rather than letting the last one win, and the message
            // names both lines.
            if (m_entries.contains(key)) {
                error = atLine(number, QStringLiteral("%1 is set twice; line %2 sets it already.")
                                           .arg(key, QString::number(m_entries.value(key).line)));
                return false;
            }
            // Empty values are refused, so for every later step has() means the key has a
            // non-empty value.
            if (value.isEmpty()) {
                error = atLine(number, QStringLiteral("%1 has no value.").arg(key));
                return false;
            }
            m_entries.insert(key, {value, number});
        }
        return true;
    }

    bool has(const QString& key) const { return m_entries.contains(key); }
    QString value(const QString& key) const { return m_entries.value(key).value; }
    QString problem(const QString& key, const QString& what) const { return atLine(m_entries.value(key).line, what); }

    // A file the settings name: "~/" is the home folder, and a relative name starts from the
    // settings file's folder, so the file means the same whatever folder the program starts in.
    QString fileName(const QString& key) const
    {
        QString name = value(key);
        // Only "~/" is expanded: "~/ca.pem" becomes <home>/ca.pem, while "~user/x" stays a
        // relative name.
        if (name.startsWith(QStringLiteral("~/")))
            name = QDir::homePath() + name.mid(1);
        // absoluteFilePath leaves an absolute name as it is, so only relative names take the
        // settings file's folder. cleanPath folds "..": "../certs/ca.pem" next to
        // /etc/tq612/mqtt.conf gives /etc/certs/ca.pem.
        return QDir::cleanPath(QFileInfo(m_path).absoluteDir().absoluteFilePath(name));
    }

    // The file named by `key` when it exists; `error` says what is wrong when it does not.
    QString existingFile(const QString& key, QString& error) const
    {
        // An absent key is no error: the name is empty and error is left untouched.
        if (!has(key))
            return {};
        const QString name = fileName(key);
        const QFileInfo info(name);
        if (!info.exists())
            error = problem(key, QStringLiteral("the %1 %2 does not exist.").arg(key, name));
        else if (!info.isFile())
            error = problem(key, QStringLiteral("the %1 %2 is not a regular file.").arg(key, name));
        // This relies on error being empty on entry; readTlsFiles calls it only while it is, so a
        // non-empty error always concerns this key.
        return error.isEmpty() ? name : QString();
    }

    const QString& path() const { return m_path; }

private:
    QString atLine(int line, const QString& what) const
    {
        return QStringLiteral("%1, line %2: %3").arg(m_path, QString::number(line), what);
    }

    QString m_path;
    QMap<QString, Entry> m_entries;
};

// Fills the broker, from --mqtt or else from the file.
bool readBroker(const SettingsFile& file, const QString& brokerUrl, MqttSettings& settings, QString& error)
{
    // The file's broker is parsed even when --mqtt is given, so a bad broker line is refused
    // whichever URL wins.
    std::optional<MqttBroker> broker;
    QString problem;
    if (file.has(QStringLiteral("broker"))) {
        broker = parseMqttBrokerUrl(file.value(QStringLiteral("broker")), problem);
        if (!broker) {
            error = file.problem(QStringLiteral("broker"), problem);
            return false;
        }
    }
    // --mqtt overrides the file, replacing host, port and TLS together.
    if (!brokerUrl.isEmpty()) {
        broker = parseMqttBrokerUrl(brokerUrl, problem);
        if (!broker) {
            error = QStringLiteral("--mqtt: %1").arg(problem);
            return false;
        }
    }
    // This is reached only with a file that has no broker line and no --mqtt; when neither a file
    // nor --mqtt exists, loadMqttSettings has already returned.
    if (!broker) {
        error = QStringLiteral("%1 names no broker: add a line such as 'broker = mqtt://host', or give --mqtt URL.")
                    .arg(file.path());
        return false;
    }
    settings.host = broker->host;
    settings.port = broker->port;
    settings.tls = broker->tls;
    return true;
}

// Fills the user and the password, read from the first line of the password file.
bool readCredentials(const SettingsFile& file, MqttSettings& settings, QString& error)
{
    // A user without a password_file is accepted, and the connection then sends only the user
    // name.
    settings.user = file.value(QStringLiteral("user"));
    if (!file.has(QStringLiteral("password_file")))
        return true;
    const QString key = QStringLiteral("password_file");
    // Since values are never empty, user is empty here only when the user key is absent.
    if (settings.user.isEmpty()) {
        error = file.problem(key, QStringLiteral("a password_file needs a user to go with it."));
        return false;
    }
    const QString name = file.fileName(key);
    // readPrivateFile's refusal text is passed on as it stands, prefixed with the settings file
    // and line.
    const PrivateFile password = readPrivateFile(name);
    switch (password.state) {
    case PrivateFile::State::Missing:
        error = file.problem(key, QStringLiteral("the password_file %1 does not exist.").arg(name));
        return false;
    case PrivateFile::State::Refused:
        error = file.problem(key, password.problem);
        return false;
    case PrivateFile::State::Read:
        break;
    }
    // Only the first line counts: "secret\r\nmore" gives "secret". Spaces are kept as part of the
    // password.
    QByteArray line = password.contents;
    if (const qsizetype end = line.indexOf('\n'); end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        error = file.problem(key, QStringLiteral("the password_file %1 has no password on its first line.").arg(name));
        return false;
    }
    settings.password = line;
    return true;
}

// Fills the CA, the client certificate and its key, which only a TLS broker uses.
bool readTlsFiles(const SettingsFile& file, MqttSettings& settings, QString& error)
{
    for (const char* key : {"ca_file", "cert_file", "key_file"}) {
        if (!settings.tls && file.has(QString::fromLatin1(key))) {
            error = file.problem(QString::fromLatin1(key),
                                 QStringLiteral("%1 is for a TLS broker, mqtts://host[:port]; mqtt://%2:%3 is not "
                                                "encrypted.")
                                     .arg(QString::fromLatin1(key), settings.host, QString::number(settings.port)));
            return false;
        }
    }
    const bool cert = file.has(QStringLiteral("cert_file"));
    // The certificate and its key must come together; a ca_file alone is fine.
    if (cert != file.has(QStringLiteral("key_file"))) {
        error = cert ? file.problem(QStringLiteral("cert_file"), QStringLiteral("a cert_file needs its key_file."))
                     : file.problem(QStringLiteral("key_file"), QStringLiteral("a key_file needs its cert_file."));
        return false;
    }
    // Each check runs only while error is still empty, so the first missing file is the one
    // reported and existingFile's precondition holds.
    settings.caFile = file.existingFile(QStringLiteral("ca_file"), error);
    if (error.isEmpty())
        settings.certFile = file.existingFile(QStringLiteral("cert_file"), error);
    if (error.isEmpty())
        settings.keyFile = file.existingFile(QStringLiteral("key_file"), error);
    return error.isEmpty();
}

}  // namespace

QString defaultMqttConfigPath()
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification requires.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/tq612/mqtt.conf");
}

QString defaultMqttClientId()
{
    return QStringLiteral("tq612-%1-%2")
        .arg(QSysInfo::machineHostName(), QString::number(QCoreApplication::applicationPid()));
}

std::optional<MqttSettings> loadMqttSettings(const QString& configPath, const QString& brokerUrl, QString& error,
                                             const QString& topicBranch)
{
    error.clear();
    const PrivateFile contents = readPrivateFile(configPath);
    // A refusal stops loading even when --mqtt is given; only a missing file lets --mqtt stand
    // alone.
    if (contents.state == PrivateFile::State::Refused) {
        error = contents.problem;
        return std::nullopt;
    }
    const bool fileExists = contents.state == PrivateFile::State::Read;
    // With neither a file nor --mqtt, this returns nullopt with error empty, which means
    // publishing is off.
    if (!fileExists && brokerUrl.isEmpty())
        return std::nullopt;

    SettingsFile file(configPath);
    // Without a file the SettingsFile stays empty, so every has() below is false and the defaults
    // apply.
    if (fileExists && !file.parse(contents.contents, error))
        return std::nullopt;
    MqttSettings settings;
    if (!readBroker(file, brokerUrl, settings, error))
        return std::nullopt;
    if (file.has(QStringLiteral("prefix"))) {
        settings.prefix = file.value(QStringLiteral("prefix"));
        // The prefix is checked before topicBranch is appended, so the branch itself is not
        // checked here.
        if (const QString problem = mqttPrefixProblem(settings.prefix); !problem.isEmpty()) {
            error = file.problem(QStringLiteral("prefix"), problem);
            return std::nullopt;
        }
    }
    // Example: the prefix "plant" with the branch "demo" gives "plant/demo".
    if (!topicBranch.isEmpty())
        settings.prefix += QLatin1Char('/') + topicBranch;
    // The default id carries the host name and the process id, for example tq612-bench-4711.
    settings.clientId = file.has(QStringLiteral("client_id")) ? file.value(QStringLiteral("client_id"))
                                                               : defaultMqttClientId();
    if (file.has(QStringLiteral("protocol"))) {
        const QString protocol = file.value(QStringLiteral("protocol"));
        // Only the exact texts "5" and "3.1.1" are accepted; without the key, V5 stays the
        // default.
        if (protocol == QStringLiteral("5")) {
            settings.protocol = MqttProtocol::V5;
        } else if (protocol == QStringLiteral("3.1.1")) {
            settings.protocol = MqttProtocol::V311;
        } else {
            error = file.problem(QStringLiteral("protocol"),
                                 QStringLiteral("protocol takes 5 or 3.1.1, not '%1'.").arg(protocol));
            return std::nullopt;
        }
    }
    // Credentials are read before the TLS files. readTlsFiles needs settings.host and port, set
    // above, for its message.
    if (!readCredentials(file, settings, error) || !readTlsFiles(file, settings, error))
        return std::nullopt;
    return settings;
}
