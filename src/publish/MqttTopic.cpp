/*
 * Builds and checks the parts of an MQTT topic. topicSafe turns a device name into one level that
 * can neither split the topic nor act as a wildcard, and mqttPrefixProblem returns a message for
 * the user, or empty text when the prefix is usable.
 */
#include "publish/MqttTopic.h"

QString topicSafe(const QString& device)
{
    qsizetype start = 0;
    // Only leading slashes are dropped, so "/dev/ttyUSB0" becomes "dev/ttyUSB0" here and then
    // "dev_ttyUSB0" below.
    while (start < device.size() && device.at(start) == u'/')
        ++start;
    QString level = device.mid(start);
    for (QChar& c : level) {
        if (c == u'/' || c == u'+' || c == u'#' || c == QChar(0) || c.isSpace())
            c = u'_';
    }
    return level.isEmpty() ? QStringLiteral("default") : level;
}

QString mqttPrefixProblem(const QString& prefix)
{
    if (prefix.isEmpty())
        return QStringLiteral("the topic prefix is empty.");
    if (prefix.contains(u'+') || prefix.contains(u'#'))
        return QStringLiteral("the topic prefix '%1' holds a wildcard (+ or #), which no topic a reading goes to "
                              "may hold.")
            .arg(prefix);
    if (prefix.contains(QChar(0)))
        return QStringLiteral("the topic prefix holds a NUL character.");
    if (prefix.startsWith(u'/') || prefix.endsWith(u'/'))
        return QStringLiteral("the topic prefix '%1' starts or ends with '/', which would make a level without a name.")
            .arg(prefix);
    return {};
}
