#pragma once

#include "publish/MqttSettings.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct mosquitto;

// One connection to the broker through libmosquitto, driven by its owner's thread: begin() starts
// connecting without waiting, and the owner polls socket() and calls service() when it is ready,
// as libmosquitto's own loop would. A lost connection is not mended here; the owner makes a new
// one when it wants, so nothing libmosquitto kept of the old one is sent twice behind its back.
class MqttConnection {
public:
    // Why a connection failed, for the user, and whether trying again soon can help: bad
    // credentials or a certificate the broker's does not match stay so until the user acts.
    struct Failure {
        QString reason;
        bool permanent = false;
    };
    struct Events {
        std::function<void()> connected;
        std::function<void(const Failure&)> lost;
        // The broker acknowledged message `mid`; `accepted` is false when it refused it.
        std::function<void(int mid, bool accepted)> acknowledged;
    };

    MqttConnection(const MqttSettings& settings, const QByteArray& statusTopic, Events events);
    ~MqttConnection();
    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // Starts connecting; the failure when it cannot even start.
    std::optional<Failure> begin();
    // The socket to watch, -1 when there is none.
    int socket() const;
    bool wantsWrite() const;
    // Reads and writes what the socket is ready for, and keeps the connection alive; events
    // are called from here.
    void service(bool readable, bool writable);
    // QoS 1; the message id, or -1 when it could not be queued (no connection).
    int publish(const QByteArray& topic, const QByteArray& payload, bool retain);
    void disconnect();

private:
    Failure failureOf(int result, const char* doing) const;
    void lose(const Failure& failure);

    const MqttSettings m_settings;
    Events m_events;
    mosquitto* m_client = nullptr;
    bool m_up = false;
    bool m_lost = false;
    QString m_lastError;  // libmosquitto's last error line, the TLS library's reason among them
};
