#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

enum class MqttProtocol { V311, V5 };

// How to reach the broker and what to call the readings there, as the settings file and
// --mqtt give them. File names are absolute.
struct MqttSettings {
    QString host;
    int port = 1883;
    bool tls = false;
    QString prefix = QStringLiteral("tq612");
    QString clientId;
    QString user;          // empty: none
    QByteArray password;   // the password file's first line; empty without a password file
    QString caFile;        // empty: the system's trusted certificates
    QString certFile;      // the client certificate and its key, both or neither
    QString keyFile;
    MqttProtocol protocol = MqttProtocol::V5;
    bool operator==(const MqttSettings&) const = default;
};

// $XDG_CONFIG_HOME/tq612/mqtt.conf, or ~/.config/tq612/mqtt.conf without an absolute
// XDG_CONFIG_HOME.
QString defaultMqttConfigPath();

// tq612-<host name>-<process id>: one of its own for every process, since a broker drops the
// older of two connections with the same client id, and two recorders would take turns
// throwing each other off.
QString defaultMqttClientId();

// The settings from the file at `configPath` (see docs/reference/mqtt.md for its form) with the
// broker `brokerUrl` (from --mqtt; empty: none) in place of the file's. nullopt with an empty
// `error` when neither exists: publishing is off. nullopt with `error` for the user when the
// settings are refused: a file open to other users, an unknown key, a bad value, a file it names
// that is missing or open to other users, or a file without a broker and no --mqtt.
// `topicBranch`, when given, is one more level of the prefix: the demo's readings go under
// <prefix>/demo, so that its recordings, numbered by a journal of their own, never pass for an
// instrument's with the same numbers.
std::optional<MqttSettings> loadMqttSettings(const QString& configPath, const QString& brokerUrl, QString& error,
                                             const QString& topicBranch = {});
