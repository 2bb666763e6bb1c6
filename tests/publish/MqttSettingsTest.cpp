/*
 * Tests for the MQTT publishing settings: parsing a broker URL, turning a device name into one
 * topic level, reading the settings file with its exact error messages and file-mode checks, and
 * the default file path and client id. The settings tests write the settings file and the files it
 * names into a SettingsFolder's temporary directory, then call loadMqttSettings on it. They
 * compare the result with expected settings, built from withBroker and changed per case, or
 * compare the exact error text. In expected errors and paths, "%1" and "%2" are replaced with the
 * real settings path and folder before comparing. The PrintTo overloads let GoogleTest show these
 * values readably when an expectation fails.
 */
#include "publish/MqttBrokerUrl.h"
#include "publish/MqttSettings.h"
#include "publish/MqttTopic.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

// GoogleTest finds these overloads by argument-dependent lookup when an EXPECT_EQ on one of these
// types fails, so a failure shows the value instead of its raw bytes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Prints every field the settings tests compare, the password included, so a mismatch shows which
// field differs; any protocol other than V5 shows as 3.1.1.
void PrintTo(const MqttSettings& s, std::ostream* out)
{
    *out << (s.tls ? "mqtts://" : "mqtt://") << s.host.toStdString() << ':' << s.port << " prefix "
         << s.prefix.toStdString() << " client " << s.clientId.toStdString() << " user " << s.user.toStdString()
         << " password " << s.password.toStdString() << " ca " << s.caFile.toStdString() << " cert "
         << s.certFile.toStdString() << " key " << s.keyFile.toStdString() << " protocol "
         << (s.protocol == MqttProtocol::V5 ? "5" : "3.1.1");
}

// Printed in the same URL form the parser takes, so a failing case reads like its input.
void PrintTo(const MqttBroker& b, std::ostream* out)
{
    *out << (b.tls ? "mqtts://" : "mqtt://") << b.host.toStdString() << ':' << b.port;
}

namespace {

// A folder with the settings file and the files it may name, each with the mode it is given.
class SettingsFolder {
public:
    // The password file has a trailing space, CR LF and a second line, so the tests can see that
    // only the first line, without its line ending, becomes the password. The TLS files hold short
    // texts whose contents these tests never check.
    SettingsFolder()
    {
        write("password", "pass word \r\nsecond line\n");
        write("empty-password", "\n");
        write("ca.pem", "CA");
        write("client.crt", "CERT");
        write("client.key", "KEY");
    }

    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString config() const { return path(QStringLiteral("mqtt.conf")); }

    // chmod runs after writing, so the file gets exactly `mode` whatever the umask was. An ASSERT
    // failure here returns from this helper only, but it still marks the test as failed.
    void write(const QString& name, const QByteArray& contents, mode_t mode = 0600) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file.fileName()).constData(), mode), 0);
    }

    // mqtt.conf is rewritten and truncated on each call, so a shorter text leaves nothing of the
    // case before it. `mode` applies to the settings file only; the other files keep the mode they
    // were last written with.
    std::optional<MqttSettings> load(const QByteArray& config, const QString& brokerUrl, QString& error,
                                     mode_t mode = 0600) const
    {
        write(QStringLiteral("mqtt.conf"), config, mode);
        return loadMqttSettings(this->config(), brokerUrl, error);
    }

private:
    // Removed with everything in it when the SettingsFolder is destroyed.
    QTemporaryDir m_dir;
};

// These are the settings expected when only a broker is known: every other field keeps its
// MqttSettings default, and the client id is the per-process default. A case then only has to
// change the fields its file sets.
MqttSettings withBroker(const QString& host, int port, bool tls)
{
    MqttSettings settings;
    settings.host = host;
    settings.port = port;
    settings.tls = tls;
    settings.clientId = defaultMqttClientId();
    return settings;
}

}  // namespace

TEST(MqttBrokerUrl, TakesMqttAndMqttsWithTheirDefaultPortsAndRefusesTheRest)
{
    // `problemHas` is a piece that the problem text must contain; it is empty for accepted URLs.
    // The cases cover default ports (mqtt 1883, mqtts 8883), a scheme in capitals, a trailing
    // slash and a bracketed IPv6 host coming back without its brackets. They also cover refused
    // ports: 0, 65536, "+1883" and an empty port.
    const struct {
        const char* url;
        std::optional<MqttBroker> broker;
        const char* problemHas;
    } cases[] = {
        {"mqtt://h", MqttBroker{"h", 1883, false}, ""},
        {"mqtts://h:8884", MqttBroker{"h", 8884, true}, ""},
        {"mqtts://broker.lab.example", MqttBroker{"broker.lab.example", 8883, true}, ""},
        {"MQTT://Lab-1:1/", MqttBroker{"Lab-1", 1, false}, ""},
        {"mqtt://[::1]:65535", MqttBroker{"::1", 65535, false}, ""},
        {"mqtt://192.168.1.20", MqttBroker{"192.168.1.20", 1883, false}, ""},
        {"http://h", std::nullopt, "'http://h' is no broker URL: write mqtt://host[:port]"},
        {"h:1883", std::nullopt, "is no broker URL"},
        {"mqtt:/h", std::nullopt, "is no broker URL"},
        {"mqtt://h:0", std::nullopt, "'mqtt://h:0' has no port a broker can have: a port is a number from 1 to 65535."},
        {"mqtt://h:65536", std::nullopt, "no port a broker can have"},
        {"mqtt://h:x", std::nullopt, "no port a broker can have"},
        {"mqtt://h:+1883", std::nullopt, "no port a broker can have"},
        {"mqtt://h:", std::nullopt, "no port a broker can have"},
        {"mqtt://[::1]:", std::nullopt, "no port a broker can have"},
        {"mqtt://", std::nullopt, "'mqtt://' names no host"},
        {"mqtts://:8883", std::nullopt, "names no host"},
        {"mqtt://[]:1883", std::nullopt, "names no host"},
        {"mqtt://ann:secret@h", std::nullopt, "holds a user name: the user and the password go in the settings file"},
        {"mqtt://h/tq612", std::nullopt, "has more than a host and a port"},
        {"mqtt://h?x=1", std::nullopt, "has more than a host and a port"},
        {"mqtt://::1", std::nullopt, "an IPv6 address goes in brackets"},
        {"mqtt://[::1", std::nullopt, "never closes it"},
        {"mqtt://[lab]", std::nullopt, "which is no IPv6 address"},
        {"mqtt://[::1]x", std::nullopt, "where only :port may stand"},
        {"mqtt://lab host", std::nullopt, "that no host name has"},
    };
    // On success the problem must stay empty; on refusal the result must be nullopt and the
    // problem must contain problemHas.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        QString problem;
        const std::optional<MqttBroker> broker = parseMqttBrokerUrl(QString::fromUtf8(c.url), problem);
        EXPECT_EQ(broker, c.broker);
        if (c.broker)
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemHas))) << problem.toStdString();
    }
}

// Worked examples: '/', '+', '#', space, tab and NUL each become '_', and a leading slash is
// dropped, so "/dev/ttyUSB0" gives "dev_ttyUSB0". A name that ends up empty, such as "" or "/",
// gives "default". An underscore already at the start stays.
TEST(MqttTopic, DeviceLevelHasNoSeparatorWildcardOrSpaceAndNeverIsEmpty)
{
    const struct {
        QString device;
        QString level;
    } cases[] = {
        {"usb:1-1.2", "usb:1-1.2"},
        {"serial-number:ABC123", "serial-number:ABC123"},
        {"/dev/ttyUSB0", "dev_ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI_A6008isP-if00", "dev_serial_by-id_usb-FTDI_A6008isP-if00"},
        {"serial-number:A+B#C D\tE", "serial-number:A_B_C_D_E"},
        {QStringLiteral("serial-number:A") + QChar(0) + QStringLiteral("B"), "serial-number:A_B"},
        {"_odd", "_odd"},
        {"", "default"},
        {"/", "default"},
    };
    // Each device name is mapped on its own, with no state carried between cases.
    for (const auto& c : cases)
        EXPECT_EQ(topicSafe(c.device), c.level) << c.device.toStdString();
}

// Every error names the file and the line; "%1" stands for the settings file, "%2" for its folder.
TEST(MqttSettings, ReadsTheSettingsFileOrSaysExactlyWhatIsWrongInIt)
{
    using Check = std::function<void(MqttSettings&)>;
    // `brokerUrl` stands for --mqtt and is empty when none is given; `error` is only used when
    // `expected` is empty.
    const struct {
        const char* what;
        QByteArray text;
        QString brokerUrl;
        Check expected;  // changes withBroker("lab", 1883, false) into the settings expected; none: refused
        QString error;
    } cases[] = {
        {"the broker alone", "broker = mqtt://lab\n", {}, [](MqttSettings&) {}, {}},
        {"every key, comments, blank lines, CR LF and no spaces around =",
         "# publishing\r\n\r\n  broker=mqtts://lab:8884\r\nprefix = lab/kiln 2\r\nclient_id = kiln\r\nuser = ann\r\n"
         "password_file = password\r\n  # relative to this file\r\nca_file = ./ca.pem\r\ncert_file = client.crt\r\n"
         "key_file = sub/../client.key\r\nprotocol = 3.1.1",
         {},
         [](MqttSettings& s) {
             s.port = 8884;
             s.tls = true;
             s.prefix = "lab/kiln 2";
             s.clientId = "kiln";
             s.user = "ann";
             // Only the first line "pass word \r" is used, without its CR; the trailing space
             // stays part of the password.
             s.password = "pass word ";
             s.caFile = "%2/ca.pem";
             s.certFile = "%2/client.crt";
             s.keyFile = "%2/client.key";
             s.protocol = MqttProtocol::V311;
         },
         {}},
        {"protocol 5", "broker = mqtt://lab\nprotocol = 5\n", {}, [](MqttSettings&) {}, {}},
        {"--mqtt wins over the file's broker, the rest still counts", "broker = mqtt://other\nprefix = p\n",
         "mqtt://lab", [](MqttSettings& s) { s.prefix = "p"; }, {}},
        {"--mqtt stands in for a missing broker", "user = ann\n", "mqtt://lab", [](MqttSettings& s) { s.user = "ann"; }, {}},

        {"no broker anywhere", "prefix = p\n", {}, {},
         "%1 names no broker: add a line such as 'broker = mqtt://host', or give --mqtt URL."},
        {"an unknown key", "broker = mqtt://lab\nhost = lab\n", {}, {},
         "%1, line 2: unknown key 'host'; the keys are broker, prefix, client_id, user, password_file, ca_file, "
         "cert_file, key_file and protocol."},
        {"a line without =", "broker mqtt://lab\n", {}, {}, "%1, line 1: 'broker mqtt://lab' is no setting: write key = value."},
        {"a key set twice", "broker = mqtt://lab\n\nbroker = mqtt://other\n", {}, {},
         "%1, line 3: broker is set twice; line 1 sets it already."},
        {"a key without a value", "broker = mqtt://lab\nuser =\n", {}, {}, "%1, line 2: user has no value."},
        {"a bad broker in the file, even beside --mqtt", "broker = http://lab\n", "mqtt://lab", {},
         "%1, line 1: 'http://lab' is no broker URL: write mqtt://host[:port], or mqtts://host[:port] for TLS."},
        {"a bad --mqtt", "", "mqtt://lab:99999", {},
         "--mqtt: 'mqtt://lab:99999' has no port a broker can have: a port is a number from 1 to 65535."},
        {"an unknown protocol", "broker = mqtt://lab\nprotocol = 3\n", {}, {}, "%1, line 2: protocol takes 5 or 3.1.1, not '3'."},
        {"an empty prefix level at the end", "broker = mqtt://lab\nprefix = lab/\n", {}, {},
         "%1, line 2: the topic prefix 'lab/' starts or ends with '/', which would make a level without a name."},
        {"a prefix from the root", "broker = mqtt://lab\nprefix = /lab\n", {}, {},
         "%1, line 2: the topic prefix '/lab' starts or ends with '/', which would make a level without a name."},
        {"a wildcard in the prefix", "broker = mqtt://lab\nprefix = lab/+\n", {}, {},
         "%1, line 2: the topic prefix 'lab/+' holds a wildcard (+ or #), which no topic a reading goes to may hold."},
        {"a comment sign in the prefix", "broker = mqtt://lab\nprefix = lab#1\n", {}, {},
         "%1, line 2: the topic prefix 'lab#1' holds a wildcard (+ or #), which no topic a reading goes to may hold."},
        {"a password without a user", "broker = mqtt://lab\npassword_file = password\n", {}, {},
         "%1, line 2: a password_file needs a user to go with it."},
        {"a missing password file", "broker = mqtt://lab\nuser = ann\npassword_file = nothing\n", {}, {},
         "%1, line 3: the password_file %2/nothing does not exist."},
        {"an empty first line", "broker = mqtt://lab\nuser = ann\npassword_file = empty-password\n", {}, {},
         "%1, line 3: the password_file %2/empty-password has no password on its first line."},
        {"TLS files for a plain broker", "broker = mqtt://lab\nca_file = ca.pem\n", {}, {},
         "%1, line 2: ca_file is for a TLS broker, mqtts://host[:port]; mqtt://lab:1883 is not encrypted."},
        {"a certificate without its key", "broker = mqtts://lab\ncert_file = client.crt\n", {}, {},
         "%1, line 2: a cert_file needs its key_file."},
        {"a key without its certificate", "broker = mqtts://lab\nkey_file = client.key\n", {}, {},
         "%1, line 2: a key_file needs its cert_file."},
        {"a missing CA", "broker = mqtts://lab\nca_file = /nonexistent/ca.pem\n", {}, {},
         "%1, line 2: the ca_file /nonexistent/ca.pem does not exist."},
        {"a missing key", "broker = mqtts://lab\ncert_file = client.crt\nkey_file = gone.key\n", {}, {},
         "%1, line 3: the key_file %2/gone.key does not exist."},
        {"a folder for a certificate", "broker = mqtts://lab\ncert_file = .\nkey_file = client.key\n", {}, {},
         "%1, line 2: the cert_file %2 is not a regular file."},
    };
    // All cases share one folder: each load rewrites mqtt.conf, while the password and TLS files
    // stay as the constructor wrote them.
    const SettingsFolder folder;
    // Replaces the placeholders with the real settings path and folder.
    const auto placed = [&](QString text) {
        return text.replace(QStringLiteral("%1"), folder.config()).replace(QStringLiteral("%2"), folder.folder());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const std::optional<MqttSettings> settings = folder.load(c.text, c.brokerUrl, error);
        if (c.expected) {
            // Built fresh for each case, so a change made by one case never carries into the next.
            MqttSettings expected = withBroker(QStringLiteral("lab"), 1883, false);
            c.expected(expected);
            // Only the three TLS paths hold "%2"; the other expected fields are compared as
            // written.
            for (QString* file : {&expected.caFile, &expected.certFile, &expected.keyFile})
                *file = placed(*file);
            EXPECT_EQ(settings, expected);
            // A successful load must leave the error empty as well.
            EXPECT_EQ(error, QString());
        } else {
            EXPECT_FALSE(settings);
            EXPECT_EQ(error, placed(c.error));
        }
    }
}

TEST(MqttSettings, RefusesASettingsOrPasswordFileOtherUsersCanOpenAndSaysHowToFixIt)
{
    const SettingsFolder folder;
    QString error;
    const QByteArray withPassword = "broker = mqtt://lab\nuser = ann\npassword_file = password\n";

    // Owner-only modes pass: read and write (0600) or read only (0400).
    EXPECT_TRUE(folder.load(withPassword, {}, error, 0600)) << error.toStdString();
    EXPECT_TRUE(folder.load(withPassword, {}, error, 0400)) << error.toStdString();

    // Group or other read access is refused, and the message shows the mode in octal and the chmod
    // command.
    EXPECT_FALSE(folder.load(withPassword, {}, error, 0644));
    EXPECT_EQ(error, QStringLiteral("%1 can be read by other users (mode 0644); make it private with: chmod 600 %1")
                         .arg(folder.config()));
    // A --mqtt URL still leaves the file read and checked; group write (0620) is reported as
    // "changed".
    EXPECT_FALSE(folder.load(withPassword, QStringLiteral("mqtt://lab"), error, 0620)) << "--mqtt does not skip the file";
    EXPECT_EQ(error, QStringLiteral("%1 can be changed by other users (mode 0620); make it private with: chmod 600 %1")
                         .arg(folder.config()));

    const QString password = folder.path(QStringLiteral("password"));
    folder.write(QStringLiteral("password"), "secret\n", 0640);
    EXPECT_FALSE(folder.load(withPassword, {}, error));
    EXPECT_EQ(error, QStringLiteral("%1, line 3: %2 can be read by other users (mode 0640); make it private with: "
                                    "chmod 600 %2")
                         .arg(folder.config(), password));
    // Other users' read and write together (0606) are reported in one message.
    folder.write(QStringLiteral("password"), "secret\n", 0606);
    EXPECT_FALSE(folder.load(withPassword, {}, error));
    EXPECT_TRUE(error.contains(QStringLiteral("can be read and changed by other users (mode 0606)"))) << error.toStdString();

    // Without any newline, the whole content is the password.
    folder.write(QStringLiteral("password"), "secret", 0600);
    const std::optional<MqttSettings> settings = folder.load(withPassword, {}, error);
    ASSERT_TRUE(settings) << error.toStdString();
    EXPECT_EQ(settings->password, QByteArray("secret"));
}

TEST(MqttSettings, PublishingIsOffWithoutAFileAndWithoutMqtt)
{
    const SettingsFolder folder;
    // Starts with text, so the check below shows that the loader clears the error when publishing
    // is off.
    QString error = QStringLiteral("left over");
    // No settings file and no URL is not an error: publishing stays off and no settings come back.
    EXPECT_FALSE(loadMqttSettings(folder.config(), {}, error));
    EXPECT_EQ(error, QString());

    // A URL alone gives the settings from withBroker, with the mqtts default port 8883.
    const std::optional<MqttSettings> fromUrl = loadMqttSettings(folder.config(), QStringLiteral("mqtts://lab"), error);
    EXPECT_EQ(fromUrl, withBroker(QStringLiteral("lab"), 8883, true));

    // A folder where the file should be is an error, unlike a file that is absent.
    EXPECT_FALSE(loadMqttSettings(folder.folder(), {}, error)) << "a folder in the file's place";
    EXPECT_EQ(error, QStringLiteral("%1 is not a regular file.").arg(folder.folder()));
}

TEST(MqttSettings, TheFileLivesInTheConfigFolderAndEachProcessHasItsOwnClientId)
{
    // The variable is saved here so it can be restored at the end; saved stays null if it was
    // unset.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString home = qEnvironmentVariable("HOME");
    qputenv("XDG_CONFIG_HOME", "/etc/xdg-alt");
    EXPECT_EQ(defaultMqttConfigPath(), "/etc/xdg-alt/tq612/mqtt.conf");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, so the
    // result falls back to $HOME/.config just as when the variable is unset.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(defaultMqttConfigPath(), home + "/.config/tq612/mqtt.conf");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(defaultMqttConfigPath(), home + "/.config/tq612/mqtt.conf");
    // When the variable was unset at the start, it is left unset by the qunsetenv above.
    if (!saved.isNull())
        qputenv("XDG_CONFIG_HOME", saved);

    // The client id joins the host name and the process id, so two processes running at once on
    // one host get different ids.
    EXPECT_EQ(defaultMqttClientId(),
              QStringLiteral("tq612-%1-%2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid()));
}
