/*
 * Turns a broker URL given by the user into an MqttBroker, or refuses it with a message that
 * quotes the text. The scheme picks TLS and the default port. The rest is then split into either a
 * bracketed IPv6 address or a plain host, each checked character by character, and an optional
 * port that must be digits within range. Every refusal goes through one lambda, so each message
 * starts with the quoted URL.
 */
#include "publish/MqttBrokerUrl.h"

#include <algorithm>

namespace {

// The standard MQTT ports, used when the URL gives none: the first for plain connections, the
// second for TLS.
constexpr int kPlainPort = 1883;
constexpr int kTlsPort = 8883;

bool isHostNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'
           || c == u'_';
}

// Hex digits, ':' and '.', the dot for an address ending in IPv4 form such as ::ffff:10.0.0.1.
bool isIpv6Character(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':' || c == u'.';
}

}  // namespace

std::optional<MqttBroker> parseMqttBrokerUrl(const QString& url, QString& problem)
{
    // Returns std::nullopt, which converts to the function's std::optional<MqttBroker> at each
    // `return refuse(...)`.
    const auto refuse = [&](const QString& why) {
        problem = QStringLiteral("'%1' %2").arg(url, why);
        return std::nullopt;
    };
    MqttBroker broker;
    QString rest;
    if (url.startsWith(QStringLiteral("mqtt://"), Qt::CaseInsensitive)) {
        rest = url.mid(7);
    } else if (url.startsWith(QStringLiteral("mqtts://"), Qt::CaseInsensitive)) {
        rest = url.mid(8);
        broker.tls = true;
    } else {
        return refuse(QStringLiteral("is no broker URL: write mqtt://host[:port], or mqtts://host[:port] for TLS."));
    }
    if (rest.endsWith(u'/'))
        rest.chop(1);
    // An '@' anywhere means user information. It is tested before the '/' test so that the message
    // names the real mistake.
    if (rest.contains(u'@'))
        return refuse(QStringLiteral("holds a user name: the user and the password go in the settings file "
                                     "(user, password_file), where no other user can read them."));
    if (rest.contains(u'/') || rest.contains(u'?') || rest.contains(u'#'))
        return refuse(QStringLiteral("has more than a host and a port: mqtt://host[:port] or mqtts://host[:port]."));

    QString port;
    bool portGiven = false;
    // Example: "[::1]:1883" gives close 4, host "::1", after ":1883" and port "1883".
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return refuse(QStringLiteral("opens a bracket for an IPv6 address and never closes it."));
        broker.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        // With "[::1]" alone, after is empty: no port is given and the default applies.
        if (!after.isEmpty() && !after.startsWith(u':'))
            return refuse(QStringLiteral("has '%1' after its address, where only :port may stand.").arg(after));
        portGiven = !after.isEmpty();
        port = after.mid(1);
        const bool ipv6 =
            broker.host.contains(u':') && std::all_of(broker.host.begin(), broker.host.end(), isIpv6Character);
        if (!broker.host.isEmpty() && !ipv6)
            return refuse(QStringLiteral("has '%1' in brackets, which is no IPv6 address.").arg(broker.host));
    } else {
        // Example: "broker:1884" gives colon 6, host "broker" and port "1884"; "broker:" gives an
        // empty port, which is refused further down.
        const qsizetype colon = rest.indexOf(u':');
        if (colon >= 0 && rest.indexOf(u':', colon + 1) >= 0)
            return refuse(
                QStringLiteral("has more than one ':'; an IPv6 address goes in brackets: mqtt://[::1]:1883."));
        portGiven = colon >= 0;
        broker.host = portGiven ? rest.left(colon) : rest;
        port = portGiven ? rest.mid(colon + 1) : QString();
        if (!std::all_of(broker.host.begin(), broker.host.end(), isHostNameCharacter))
            return refuse(
                QStringLiteral("has a character in its host name '%1' that no host name has.").arg(broker.host));
    }
    if (broker.host.isEmpty())
        return refuse(QStringLiteral("names no host: mqtt://host[:port] or mqtts://host[:port]."));

    // The default is set first, so a URL without a port gets 1883 or 8883 according to its scheme.
    broker.port = broker.tls ? kTlsPort : kPlainPort;
    if (portGiven) {
        // toInt alone would take " 1883" and "+1883".
        const bool digitsOnly =
            !port.isEmpty() && std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const int number = port.toInt(&ok);
        // ok catches a run of digits too long for an int; the range test refuses "0" and "65536".
        if (!digitsOnly || !ok || number < 1 || number > 65535)
            return refuse(QStringLiteral("has no port a broker can have: a port is a number from 1 to 65535."));
        broker.port = number;
    }
    return broker;
}
