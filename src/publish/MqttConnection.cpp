/*
 * Wraps one libmosquitto client so that its owner's thread drives the socket instead of a library
 * thread. The constructor sets the protocol, the last will, the credentials and the callbacks.
 * begin() then sets up TLS and starts an asynchronous connect, and service() reads, writes and
 * does housekeeping when the owner's poll says the socket is ready. The callbacks turn library
 * events into the owner's Events. Losses seen by the callbacks and by service() go through lose(),
 * which marks the connection dead once, after which service() and publish() do nothing.
 * failureOf() turns a library result into a reason the user can read, plus whether retrying can
 * help.
 */
#include "publish/MqttConnection.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cerrno>
#include <cstring>

namespace {

// The keep-alive given to the broker at connect; the mosquitto_loop_misc call in service() sends
// the pings that keep to it.
constexpr int kKeepAliveSeconds = 30;
// Packets read or written per call while the socket is ready: acknowledgements come in bursts.
constexpr int kPacketsAtOnce = 1000;
// The payload of the retained last will. The size passed below drops the terminating nul, so 7
// bytes go out.
constexpr char kOffline[] = "offline";

// The library's global state, set up once for the process and kept until it ends.
void initialiseLibrary()
{
    // A function-local static is initialised exactly once, even across threads, so
    // mosquitto_lib_init runs once however many connections are made.
    static const bool initialised = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)initialised;
}

// MQTT 3.1.1 return codes and MQTT 5 reason codes that mean the broker will not take these
// credentials or this client whatever the retries.
bool refusesCredentials(int code)
{
    // 4 and 5 are the MQTT 3.1.1 CONNACK codes for a bad user name or password and for not
    // authorised. The named constants are MQTT 5 reason codes at or above 0x80, so the two sets
    // never collide.
    return code == 4 || code == 5 || code == MQTT_RC_BAD_USERNAME_OR_PASSWORD || code == MQTT_RC_NOT_AUTHORIZED
           || code == MQTT_RC_BANNED || code == MQTT_RC_BAD_AUTHENTICATION_METHOD;
}

QString connackText(int code, bool v5)
{
    // The two protocol versions number their codes differently, so the text must come from the
    // matching table.
    return QString::fromUtf8(v5 ? mosquitto_reason_string(code) : mosquitto_connack_string(code));
}

}  // namespace

MqttConnection::MqttConnection(const MqttSettings& settings, const QByteArray& statusTopic, Events events)
    : m_settings(settings), m_events(std::move(events))
{
    initialiseLibrary();
    const QByteArray clientId = settings.clientId.toUtf8();
    // With clean session true the broker keeps no session between connections. `this` is the user
    // data that every callback below casts back.
    m_client = mosquitto_new(clientId.constData(), true, this);
    if (!m_client)
        return;
    const bool v5 = settings.protocol == MqttProtocol::V5;
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, v5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    // A QoS 1, retained will: if the connection ends without a DISCONNECT, the broker publishes
    // "offline" on the status topic and keeps it there for later subscribers. It must be set
    // before connecting, because the will travels in the CONNECT packet.
    mosquitto_will_set(m_client, statusTopic.constData(), int(sizeof kOffline - 1), kOffline, 1, true);
    if (!settings.user.isEmpty()) {
        // An empty password is passed as nullptr, so only the user name is sent.
        mosquitto_username_pw_set(m_client, settings.user.toUtf8().constData(),
                                  settings.password.isEmpty() ? nullptr : settings.password.constData());
    }
    mosquitto_log_callback_set(m_client, [](mosquitto*, void* self, int level, const char* text) {
        // Only errors and warnings are kept, so m_lastError holds the latest such line, the reason
        // failureOf() adds to TLS and protocol failures.
        if (level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING))
            static_cast<MqttConnection*>(self)->m_lastError = QString::fromUtf8(text);
    });
    mosquitto_connect_callback_set(m_client, [](mosquitto*, void* self, int code) {
        auto* connection = static_cast<MqttConnection*>(self);
        // Code 0 is an accepted CONNACK; publish() may queue messages only after this.
        if (code == 0) {
            connection->m_up = true;
            if (connection->m_events.connected)
                connection->m_events.connected();
            return;
        }
        // A refused CONNACK is split by whether retrying can help, which sets the Failure's
        // permanent flag.
        const bool v5 = connection->m_settings.protocol == MqttProtocol::V5;
        if (refusesCredentials(code))
            connection->lose({QStringLiteral("bad credentials: %1").arg(connackText(code, v5)), true});
        else
            connection->lose({QStringLiteral("refused: %1").arg(connackText(code, v5)), false});
    });
    mosquitto_disconnect_callback_set(m_client, [](mosquitto*, void* self, int code) {
        auto* connection = static_cast<MqttConnection*>(self);
        // Code 0 follows a disconnect() asked for by this client; any other code is a loss and is
        // reported once through lose().
        if (code != 0)
            connection->lose(connection->failureOf(code, "connection lost"));
    });
    mosquitto_publish_v5_callback_set(m_client, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
        auto* connection = static_cast<MqttConnection*>(self);
        if (connection->m_events.acknowledged)
            connection->m_events.acknowledged(mid, reason < 0x80);
    });
}

MqttConnection::~MqttConnection()
{
    // mosquitto_destroy frees the client together with its socket.
    if (m_client)
        mosquitto_destroy(m_client);
}

std::optional<MqttConnection::Failure> MqttConnection::begin()
{
    // The constructor leaves m_client null when mosquitto_new fails, and that failure is reported
    // here.
    if (!m_client)
        return Failure{QStringLiteral("out of memory"), false};
    if (m_settings.tls) {
        const QByteArray ca = m_settings.caFile.toLocal8Bit();
        const QByteArray cert = m_settings.certFile.toLocal8Bit();
        const QByteArray key = m_settings.keyFile.toLocal8Bit();
        // Without a ca_file, the system certificate folder is passed as capath, since the library
        // needs either a CA file or a CA folder. A failure here is marked permanent, because the
        // settings name files the user must correct.
        const int result = mosquitto_tls_set(m_client, ca.isEmpty() ? nullptr : ca.constData(),
                                             ca.isEmpty() ? "/etc/ssl/certs" : nullptr,
                                             cert.isEmpty() ? nullptr : cert.constData(),
                                             key.isEmpty() ? nullptr : key.constData(), nullptr);
        if (result != MOSQ_ERR_SUCCESS)
            return Failure{QStringLiteral("TLS failure: %1").arg(QString::fromUtf8(mosquitto_strerror(result))), true};
    }
    // The CONNACK arrives later, through service() and the connect callback.
    const int result = mosquitto_connect_async(m_client, m_settings.host.toUtf8().constData(), m_settings.port,
                                               kKeepAliveSeconds);
    if (result != MOSQ_ERR_SUCCESS)
        return failureOf(result, "cannot connect");
    return std::nullopt;
}

int MqttConnection::socket() const
{
    // Once the connection is lost, the socket is hidden, so the owner stops polling a dead
    // connection.
    return m_client && !m_lost ? mosquitto_socket(m_client) : -1;
}

bool MqttConnection::wantsWrite() const
{
    return m_client && mosquitto_want_write(m_client);
}

void MqttConnection::service(bool readable, bool writable)
{
    if (!m_client || m_lost)
        return;
    if (readable) {
        // The !m_lost test matters because a callback run inside the read may already have
        // reported the loss with a more precise reason; lose() would ignore a repeat anyway.
        if (const int result = mosquitto_loop_read(m_client, kPacketsAtOnce); result != MOSQ_ERR_SUCCESS && !m_lost)
            return lose(failureOf(result, "connection lost"));
    }
    // Writing also happens when the library has packets queued, so a publish made between polls
    // goes out without waiting for a writable event.
    if (writable || mosquitto_want_write(m_client)) {
        if (const int result = mosquitto_loop_write(m_client, kPacketsAtOnce); result != MOSQ_ERR_SUCCESS && !m_lost)
            return lose(failureOf(result, "connection lost"));
    }
    if (!m_lost)
        mosquitto_loop_misc(m_client);
}

int MqttConnection::publish(const QByteArray& topic, const QByteArray& payload, bool retain)
{
    // Before the CONNACK or after a loss this returns -1, and nothing is queued in the library.
    if (!m_client || !m_up || m_lost)
        return -1;
    int mid = 0;
    // QoS 1: mid is the id that the acknowledged event reports later.
    const int result = mosquitto_publish(m_client, &mid, topic.constData(), int(payload.size()), payload.constData(), 1,
                                         retain);
    return result == MOSQ_ERR_SUCCESS ? mid : -1;
}

void MqttConnection::disconnect()
{
    if (m_client && m_up && !m_lost) {
        mosquitto_disconnect(m_client);
        // One write pushes the DISCONNECT out at once, since no further service() call may follow.
        // A clean DISCONNECT also keeps the broker from publishing the will.
        mosquitto_loop_write(m_client, 1);
    }
    m_up = false;
}

MqttConnection::Failure MqttConnection::failureOf(int result, const char* doing) const
{
    // errno is saved first, because building the strings below may change it.
    const int error = errno;
    switch (result) {
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return {QStringLiteral("TLS failure: %1").arg(m_lastError.isEmpty() ? QStringLiteral("the handshake failed")
                                                                              : m_lastError),
                true};
    case MOSQ_ERR_ERRNO:
        // ECONNREFUSED means the host answered but nothing listens on that port; it is reported as
        // worth retrying.
        if (error == ECONNREFUSED)
            return {QStringLiteral("refused: no broker listens at %1:%2").arg(m_settings.host).arg(m_settings.port),
                    false};
        return {QStringLiteral("unreachable: %1").arg(QString::fromLocal8Bit(std::strerror(error))), false};
    case MOSQ_ERR_EAI:
        return {QStringLiteral("unreachable: the host %1 is not known").arg(m_settings.host), false};
    case MOSQ_ERR_NOT_SUPPORTED:
    case MOSQ_ERR_PROTOCOL:
        // m_lastError, when set, takes the place of the library's generic text for these codes.
        return {QStringLiteral("%1: %2").arg(QString::fromLatin1(doing), m_lastError.isEmpty()
                                                                             ? QString::fromUtf8(mosquitto_strerror(result))
                                                                             : m_lastError),
                false};
    case MOSQ_ERR_CONN_LOST:
        return {QStringLiteral("the connection was lost"), false};
    // Example: MOSQ_ERR_NO_CONN while doing "cannot connect" becomes "cannot connect: " followed
    // by mosquitto_strerror's text.
    default:
        return {QStringLiteral("%1: %2").arg(QString::fromLatin1(doing), QString::fromUtf8(mosquitto_strerror(result))),
                false};
    }
}

void MqttConnection::lose(const Failure& failure)
{
    // Only the first failure is reported, so the owner hears of each connection's loss once.
    if (m_lost)
        return;
    m_lost = true;
    m_up = false;
    if (m_events.lost)
        m_events.lost(failure);
}
