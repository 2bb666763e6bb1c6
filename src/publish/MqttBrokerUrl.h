#pragma once

#include <QString>

#include <optional>

// Where the readings go: mqtt://host[:port] (port 1883 by default) or mqtts://host[:port] (TLS,
// port 8883 by default). An IPv6 address is written in brackets, mqtt://[::1]:1883.
struct MqttBroker {
    QString host;  // a name or an address, without brackets
    int port = 1883;
    bool tls = false;
    bool operator==(const MqttBroker&) const = default;
};

// nullopt for a text that is no broker URL; problem then says why, for the user, quoting the text.
// A URL never carries a user or a password: they would show in the process list and the shell's
// history, so they belong in the settings file.
std::optional<MqttBroker> parseMqttBrokerUrl(const QString& url, QString& problem);
