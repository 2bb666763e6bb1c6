#pragma once

// Debian's MQTT broker on a free loopback port, in a folder of its own with its own settings,
// for the tests to stop and start as they please.
#include "publish/MqttSettings.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A port nobody listens on just now.
inline int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

inline bool listensAt(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The settings that reach a broker of the tests on `port`, as the client `clientId`.
inline MqttSettings loopbackBroker(int port, const QString& clientId)
{
    MqttSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.clientId = clientId;
    return settings;
}

class MosquittoBroker {
public:
    // `listeners` follow the plain listener at port(): more listeners with their settings.
    explicit MosquittoBroker(const QByteArray& listeners = {}) : m_port(freeLoopbackPort())
    {
        QFile settings(m_folder.filePath(QStringLiteral("broker.conf")));
        settings.open(QIODevice::WriteOnly);
        settings.write("per_listener_settings true\n"
                       // Started by root, the broker would become another user, who may not
                       // write its sessions into this folder.
                       "user root\n"
                       "persistence true\n"
                       "persistence_location " + m_folder.path().toUtf8() + "/\n"
                       "autosave_interval 1\n"
                       "log_dest stderr\n"
                       // Everything published waits for a slow subscriber: none is dropped.
                       "max_queued_messages 0\n"
                       "listener " + QByteArray::number(m_port) + " 127.0.0.1\n"
                       "allow_anonymous true\n" + listeners);
        settings.close();
        start();
    }
    ~MosquittoBroker() { stop(SIGTERM); }

    int port() const { return m_port; }
    QString folder() const { return m_folder.path(); }

    void start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/sbin/mosquitto"), {QStringLiteral("-c"), m_folder.filePath(QStringLiteral("broker.conf"))});
        m_process.waitForStarted();
        for (int i = 0; i < 200 && !listensAt(m_port); ++i)
            QThread::msleep(20);
    }
    // SIGTERM lets it keep its sessions on disk for its next start; SIGKILL does not.
    void stop(int signal)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), signal);
        m_process.waitForFinished(10000);
    }

private:
    QTemporaryDir m_folder;
    int m_port;
    QProcess m_process;
};
