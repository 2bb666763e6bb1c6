// The publisher against Debian's broker on a loopback port: what arrives, in what order, and
// what it says when the broker is away, refuses it or cannot be trusted.
#include "MosquittoBroker.h"
#include "MqttSubscriber.h"

#include "headless/ConsoleStatus.h"
#include "headless/HeadlessRecorder.h"
#include "journal/JournalDatabase.h"
#include "journal/RecordingJournal.h"
#include "publish/JournalPublisher.h"
#include "publish/ReadingPayload.h"
#include "session/MeasurementSession.h"
#include "sim/SimulatedHidBackend.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <set>

namespace {

constexpr int kWaitMs = 60000;

MqttSettings brokerAt(int port)
{
    return loopbackBroker(port, QStringLiteral("tq612-test-publisher"));
}

struct Place {
    int64_t recording;
    int64_t seq;
    auto operator<=>(const Place&) const = default;
};

Place placeOf(const QByteArray& payload)
{
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    return {object.value(QStringLiteral("recording")).toInteger(), object.value(QStringLiteral("seq")).toInteger()};
}

// Every row the journal holds, as the broker should have had it.
std::map<Place, QByteArray> journalled(const QString& journalPath)
{
    std::map<Place, QByteArray> rows;
    JournalDatabase journal(journalPath, JournalDatabase::Access::ReadOnly);
    for (const JournalRecording& recording : journal.recordings())
        journal.forEachRowFrom(recording.id, 0, recording.rows, [&](int64_t seq, const JournalRow& row) {
            rows[{recording.id, seq}] = readingPayload(recording.id, seq, row);
        });
    return rows;
}

// What the subscriber got is every journalled row, each first delivery in the journal's order,
// and a second delivery only of a row already delivered, the same bytes again.
void checkDeliveries(const std::vector<QByteArray>& received, const std::map<Place, QByteArray>& expected)
{
    std::map<Place, QByteArray> delivered;
    std::map<int64_t, int64_t> nextOf;  // per recording, the next place a first delivery must have
    for (const QByteArray& payload : received) {
        const Place place = placeOf(payload);
        if (const auto seen = delivered.find(place); seen != delivered.end()) {
            QCOMPARE(payload, seen->second);
            continue;
        }
        QCOMPARE(place.seq, nextOf[place.recording]);
        nextOf[place.recording] = place.seq + 1;
        delivered[place] = payload;
    }
    QCOMPARE(delivered.size(), expected.size());
    QVERIFY(delivered == expected);
}

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAll();
}

}  // namespace

class JournalPublisherTest : public QObject {
    Q_OBJECT

private slots:
    // Ten thousand readings of the simulated cable as fast as it gives them: each reaches the
    // broker once, in order, byte for byte as the journal keeps it; "online" while publishing,
    // "offline" after, and the journal knows the broker has them all.
    void everyReadingArrivesInOrder()
    {
        MosquittoBroker broker;
        MqttSubscriber subscriber(broker.port(), "tq612/#");
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.subscribed(), kWaitMs);
        QTemporaryDir folder;
        auto bus = std::make_shared<SimulatedHidBackend>(SimulatedHidBackend::Options{SimulatedHidBackend::Pacing::Fast, 1.0});
        bus->plugCable({}, {.portPath = QStringLiteral("3-1")});
        std::FILE* said = std::tmpfile();
        ConsoleStatus status(QStringLiteral("tq612"), said, false);
        RecordOptions options;
        options.repeat = true;
        options.count = 10000;
        options.output = folder.filePath(QStringLiteral("out.csv"));
        const QString journalPath = folder.filePath(QString::fromLatin1(RecordingJournal::kFileName));
        {
            HeadlessRecorder recorder({options, bus, {}, folder.path(), brokerAt(broker.port())}, status);
            QSignalSpy done(&recorder, &HeadlessRecorder::finished);
            recorder.start();
            QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloadsOn("/reading").size(), size_t(10000), kWaitMs);
        }
        std::fclose(said);
        const std::vector<QByteArray> received = subscriber.payloadsOn("usb:3-1/reading");
        QCOMPARE(received.size(), size_t(10000));
        checkDeliveries(received, journalled(journalPath));
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloadsOn("usb:3-1/status"), (std::vector<QByteArray>{"online", "offline"}),
                                  kWaitMs);
        JournalDatabase journal(journalPath, JournalDatabase::Access::ReadOnly);
        QCOMPARE(journal.recordings().at(0).published, std::optional<int64_t>(10000));
    }

    // The broker stopped and started twice while the recorder records, and the recorder killed
    // and started again: at the end the broker has had every reading the journal holds, of both
    // runs, in order, a reading sent twice only where its (recording, seq) repeats. The killed
    // recorder's last will says it is offline.
    void outagesAndAKilledRecorderLoseNothing()
    {
        MosquittoBroker broker;
        MqttSubscriber subscriber(broker.port(), "tq612/#");
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.subscribed(), kWaitMs);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        const QStringList arguments{QStringLiteral("--record"), QStringLiteral("--repeat"), QStringLiteral("--mqtt"),
                                    QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port()), QStringLiteral("--output"),
                                    home.filePath(QStringLiteral("out.csv"))};
        const auto recorder = [&] {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QStringLiteral(TQ612_DEMO), arguments);
            return process;
        };
        const auto readings = [&] { return subscriber.payloadsOn("/reading").size(); };

        std::unique_ptr<QProcess> first = recorder();
        QTRY_VERIFY_WITH_TIMEOUT(readings() >= 3, kWaitMs);
        for (int outage = 0; outage < 2; ++outage) {
            broker.stop(SIGTERM);
            QTest::qWait(2500);
            broker.start();
            const size_t before = readings();
            QTRY_VERIFY_WITH_TIMEOUT(readings() >= before + 3, kWaitMs);
        }
        ::kill(pid_t(first->processId()), SIGKILL);
        first->waitForFinished();
        {
            MqttSubscriber status(broker.port(), "tq612/demo/+/status", "tq612-test-status");
            QTRY_VERIFY_WITH_TIMEOUT(!status.messages().empty(), kWaitMs);
            QCOMPARE(status.messages().back().payload, QByteArray("offline"));
        }

        // The second run sends what the first left unsent, then readings of its own recording.
        const int64_t firstRecording = placeOf(subscriber.payloadsOn("/reading").front()).recording;
        const auto secondRunReadings = [&] {
            size_t count = 0;
            for (const QByteArray& payload : subscriber.payloadsOn("/reading"))
                count += placeOf(payload).recording != firstRecording;
            return count;
        };
        std::unique_ptr<QProcess> second = recorder();
        QTRY_VERIFY_WITH_TIMEOUT(secondRunReadings() >= 3, kWaitMs);
        second->terminate();
        QVERIFY(second->waitForFinished(kWaitMs));
        QCOMPARE(second->exitCode(), 0);

        const std::map<Place, QByteArray> expected =
            journalled(home.filePath(QStringLiteral("state/tq612/demo/")) + QLatin1String(RecordingJournal::kFileName));
        QCOMPARE(std::set<int64_t>({expected.begin()->first.recording, expected.rbegin()->first.recording}).size(),
                 size_t(2));
        QTRY_VERIFY_WITH_TIMEOUT(readings() >= expected.size(), kWaitMs);
        checkDeliveries(subscriber.payloadsOn("/reading"), expected);
    }

    // Whom the publisher trusts and how it proves who it is: a broker whose certificate the CA
    // signed and the right password are taken; another CA's certificate and a wrong password
    // are told once, in words, and nothing is published.
    void trustAndCredentials_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("rightCa");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("told");
        QTest::newRow("TLS, the broker's CA") << true << true << QByteArray() << "connected";
        QTest::newRow("TLS, another CA") << true << false << QByteArray() << "TLS failure";
        QTest::newRow("the right password") << false << true << QByteArray("s3cret") << "connected";
        QTest::newRow("a wrong password") << false << true << QByteArray("guess") << "bad credentials";
    }
    void trustAndCredentials()
    {
        QFETCH(bool, tls);
        QFETCH(bool, rightCa);
        QFETCH(QByteArray, password);
        QFETCH(QString, told);
        QTemporaryDir keys;
        const auto key = [&](const char* name) { return keys.filePath(QString::fromLatin1(name)); };
        const int securePort = freeLoopbackPort();
        QByteArray listener = "listener " + QByteArray::number(securePort) + " 127.0.0.1\n";
        if (tls) {
            for (const char* ca : {"ca", "other-ca"}) {
                run(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                                QStringLiteral("/CN=%1").arg(QLatin1String(ca)), "-keyout",
                                                key(ca) + ".key", "-out", key(ca) + ".crt"});
            }
            run(QStringLiteral("openssl"), {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                                            key("server.key"), "-out", key("server.csr")});
            QFile extensions(key("san.ext"));
            extensions.open(QIODevice::WriteOnly);
            extensions.write("subjectAltName=IP:127.0.0.1\n");
            extensions.close();
            run(QStringLiteral("openssl"), {"x509", "-req", "-in", key("server.csr"), "-CA", key("ca.crt"), "-CAkey",
                                            key("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", key("san.ext"),
                                            "-out", key("server.crt")});
            listener += "allow_anonymous true\ncafile " + key("ca.crt").toUtf8() + "\ncertfile "
                        + key("server.crt").toUtf8() + "\nkeyfile " + key("server.key").toUtf8() + "\n";
        } else {
            run(QStringLiteral("mosquitto_passwd"), {"-c", "-b", key("passwords"), "lab", "s3cret"});
            QFile::setPermissions(key("passwords"), QFile::ReadOwner | QFile::WriteOwner);
            listener += "allow_anonymous false\npassword_file " + key("passwords").toUtf8() + "\n";
        }
        MosquittoBroker broker(listener);
        QTRY_VERIFY_WITH_TIMEOUT(listensAt(securePort), kWaitMs);
        MqttSubscriber subscriber(broker.port(), "tq612/#");
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.subscribed(), kWaitMs);

        MqttSettings settings = brokerAt(securePort);
        settings.tls = tls;
        if (tls)
            settings.caFile = key(rightCa ? "ca.crt" : "other-ca.crt");
        if (!password.isEmpty()) {
            settings.user = QStringLiteral("lab");
            settings.password = password;
        }
        QTemporaryDir folder;
        RecordingJournal journal(folder.path(), {QStringLiteral("usb:2-1"), JournalOrigin::Window, true});
        JournalPublisher publisher(settings, journal, QStringLiteral("usb:2-1"), JournalOrigin::Window);
        QSignalSpy said(&publisher, &JournalPublisher::told);
        for (int no = 1; no <= 3; ++no)
            journal.append(JournalRow{.no = no, .time = "12:00:00", .valueText = " 21.5", .unitText = "#",
                                      .takenAt = QDateTime::currentDateTime(), .value = 21.5, .unit = "C"});
        QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), kWaitMs);
        const QString first = said.first().value(0).toString();
        QVERIFY2(first.contains(told), qPrintable(first));
        if (told == QLatin1String("connected")) {
            QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloadsOn("/reading").size(), size_t(3), kWaitMs);
            return;
        }
        // Tried again, but not told again while nothing changes.
        QTest::qWait(2000);
        QCOMPARE(said.size(), 1);
        QVERIFY(subscriber.payloadsOn("/reading").empty());
    }
};

QTEST_GUILESS_MAIN(JournalPublisherTest)
#include "JournalPublisherTest.moc"
