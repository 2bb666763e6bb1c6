// The real program against a real kernel: run inside the kernel lane's guest
// (scripts/run-kernel-lane.sh), where the simulated thermometer's cable is a USB gadget behind
// dummy_hcd, so the program meets it through the kernel's USB, HID and hidraw drivers and udev.
#include "app/TFCOMM.h"
#include "app/TqApplication.h"
#include "chart/ChartEngine.h"
#include "chart/TChartControl.h"
#include "font/LcdFont.h"
#include "GadgetCableProcess.h"
#include "link/HidDevice.h"
#include "link/LinuxHidBackend.h"
#include "NamedControl.h"
#include "RecorderProcess.h"
#include "record/MeasurementGridView.h"
#include "session/MeasurementSession.h"
#include "sim/SimulatedHidBackend.h"
#include "UnrelatedUhidDevice.h"
#include "WindowTestSupport.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMultiMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFeature = QStringLiteral("feature 00 60 09 00 00 03 00 00 00 00");
const QString kPoll = QStringLiteral("output 00 02 5a 00 00 00 00 00 00");
const QString kStartLive = QStringLiteral("output 00 01 5a 00 00 00 00 00 00");
const QString kStartDownload = QStringLiteral("output 00 01 07 00 00 00 00 00 00");
const QString kStop = QStringLiteral("output 00 01 5b 00 00 00 00 00 00");
constexpr int kSlowGuestMs = 20000;  // an emulated machine without acceleration is slow
constexpr uid_t kNobody = 65534;

std::vector<HidInterfaceInfo> listedCables()
{
    std::vector<HidInterfaceInfo> cables;
    for (const HidInterfaceInfo& info : LinuxHidBackend().enumerate())
        if (info.vendorId == SimulatedHidBackend::kCableVendorId && info.productId == SimulatedHidBackend::kCableProductId)
            cables.push_back(info);
    return cables;
}

std::optional<HidInterfaceInfo> listedCable()
{
    const std::vector<HidInterfaceInfo> cables = listedCables();
    return cables.empty() ? std::nullopt : std::optional(cables.front());
}

QStringList lines(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

bool endsWith(const QStringList& all, const QStringList& tail)
{
    return all.size() >= tail.size() && all.mid(all.size() - tail.size()) == tail;
}

// Run as the unprivileged user, in a process of its own: the window lists the cable it may
// not open, and the history tells the user what to do about it.
int checkAccessAdviceAsUser(const QByteArray& node)
{
    TFCOMM window(windowDialogs());
    const QString advice = "No permission to open " + node + " read-write; add a udev rule giving your user access";
    const QStringList history = lines(*named<QListWidget>(window, "HistoryListBox"));
    const QStringList devices = lines(*named<QListWidget>(window, "DevListBox"));
    if (history.contains(advice) && devices.contains(QStringLiteral("USB to Serial")))
        return 0;
    qWarning("as uid %u: devices %s, history %s", unsigned(getuid()), qPrintable(devices.join(" | ")),
             qPrintable(history.join(" | ")));
    return 1;
}

// What the program says on standard output, for the checks to read; none when it does not exit 0.
std::optional<QByteArray> programOutput(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TQ612_PROGRAM), arguments);
    if (!program.waitForFinished(kSlowGuestMs) || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return std::nullopt;
    return program.readAllStandardOutput();
}

// The journal's recordings as `--recordings` lists them: each one's ID under its device.
QMultiMap<QString, QString> recordingsByDevice(const QByteArray& listing)
{
    const QStringList lines = QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QMultiMap<QString, QString> ids;
    if (lines.isEmpty())
        return ids;
    const QStringList header = lines.front().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype id = header.indexOf(QStringLiteral("ID")), device = header.indexOf(QStringLiteral("Device"));
    for (const QString& line : lines.mid(1)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (id >= 0 && device >= 0 && words.size() > std::max(id, device))
            ids.insert(words[device], words[id]);
    }
    return ids;
}

// What is wrong with the readings a recorder wrote, empty when nothing: numbered from 1 on in the
// order recorded, one for each frame its thermometers sent (short of at most the frame on its
// way each time the cable went away or the recorder stopped), every one near its own
// thermometer's room temperature and so none from another.
QString readingsFault(const QList<QByteArray>& readings, int64_t frames, int ends, double roomTemperature)
{
    if (readings.size() > frames || readings.size() < frames - ends)
        return QStringLiteral("%1 readings for %2 frames sent").arg(readings.size()).arg(frames);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const QList<QByteArray> fields = readings[i].split(',');
        bool number = false;
        const double value = fields.value(2).toDouble(&number);
        if (fields.size() != 4 || fields[0].toLongLong() != i + 1 || !number || std::abs(value - roomTemperature) > 5)
            return QStringLiteral("reading %1 of %2 is %3").arg(i + 1).arg(readings.size()).arg(QString::fromUtf8(readings[i]));
    }
    return {};
}

}  // namespace

class KernelLaneTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_cable = std::make_unique<GadgetCableProcess>(QStringLiteral(TQ612_GADGET_CABLE));
        QVERIFY2(m_cable->ready(), "the gadget cable did not come up");
        QTRY_VERIFY_WITH_TIMEOUT(listedCable() && QFile::exists(QString::fromUtf8(listedCable()->path)), kSlowGuestMs);
        // Then udev has run its rules on the node, so it has its final permissions.
        QCOMPARE(QProcess::execute(QStringLiteral("udevadm"), {"settle", "--timeout=20"}), 0);
    }
    void cleanup()
    {
        m_window.reset();
        m_cable.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!listedCable(), kSlowGuestMs);
    }

    void theCableIsChosenByItsProductWithItsDescriptorsLengths()
    {
        UnrelatedUhidDevice other;
        QVERIFY(other.created());
        const std::optional<HidInterfaceInfo> cable = listedCable();
        QVERIFY(cable);
        QCOMPARE(cable->productString, QStringLiteral("USB to Serial"));
        QVERIFY(cable->serialNumber.isEmpty());

        openWindow();
        auto* list = named<QListWidget>(*m_window, "DevListBox");
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, kSlowGuestMs);
        QCOMPARE(lines(*list).count(QStringLiteral("USB to Serial")), 1);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("USB to Serial"));
        THidDevice* chosen = m_window->session().cable().currentDevice();
        QVERIFY(chosen);
        QCOMPARE(chosen->PnPInfo()->DevicePath(), cable->path);
        const THidCaps caps = chosen->ReadCaps();
        QCOMPARE(caps.InputReportByteLength, uint16_t(11));
        QCOMPARE(caps.OutputReportByteLength, uint16_t(9));
        QCOMPARE(caps.FeatureReportByteLength, uint16_t(10));
    }

    void connectSendsTheReportsInOrderAndReadingsFlow()
    {
        AnsweredMessages& messages = freshAnswers(6);
        openWindow();
        connectToggle()->click();
        QVERIFY(connected());
        QTRY_VERIFY_WITH_TIMEOUT(rows() >= 3, kSlowGuestMs);
        QCOMPARE(m_cable->received().mid(0, 3), (QStringList{kFeature, kPoll, kStartLive}));
        QVERIFY(!m_window->session().readings().currentReading().text.isEmpty());
        QCOMPARE(named<QLabel>(*m_window, "LcdD1")->text(), QString(QChar(m_window->session().readings().currentReading().text.back())));
        QVERIFY(m_window->session().pager().PageCount() >= 1);

        connectToggle()->click();
        // The program sends the feature report and Stop back to back; the gadget function keeps
        // only the latest unread request, so on a slow emulated machine the feature report can
        // be overwritten on the gadget's side before it is read. Stop must come last.
        QTRY_VERIFY2_WITH_TIMEOUT(m_cable->received().endsWith(kStop), qPrintable(m_cable->received().join(" | ")),
                                  kSlowGuestMs);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(readErrors(), 0);
    }

    void downloadFetchesTheStoredReadingsAndStopsAtTheEndMark()
    {
        AnsweredMessages& messages = freshAnswers(6);
        openWindow();
        named<QCheckBox>(*m_window, "RecallData")->setChecked(true);
        connectToggle()->click();
        QCOMPARE(messages.shown, QStringList{"Are you sure that you want to delete this record?"});
        // The window busy just after the download starts: longer than hidraw's 64 reports last.
        QThread::msleep(5000);
        // The default thermometer holds ten readings; the last one ends the download.
        QTRY_VERIFY2_WITH_TIMEOUT(endsWith(m_cable->received(), {kStartDownload, kStop}),
                                  qPrintable(QString::number(rows()) + " rows; sent " + m_cable->received().join(" | ")),
                                  kSlowGuestMs);
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 10, kSlowGuestMs);
        const auto* model = named<MeasurementGridView>(*m_window, "DBGrid1")->model();
        QCOMPARE(model->index(9, 2).data().toString(), QStringLiteral(" 21.7"));
        QTRY_COMPARE_WITH_TIMEOUT(m_cable->readingFramesSent(), 10, kSlowGuestMs);
        QVERIFY(history().filter(QStringLiteral("READ OVERFLOW")).isEmpty());
    }

    // Every frame the thermometer sends while the window is busy for 10 s becomes a row.
    void liveRecordingThroughAStallRecordsEveryFrame()
    {
        freshAnswers(6);
        openWindow();
        connectToggle()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, kSlowGuestMs);
        QThread::msleep(10000);
        QVERIFY(m_cable->readingFramesSent() >= 20);
        // Caught up: the rows keep pace with the frames sent, short of the frame on its way. A
        // frame lost in the stall would leave them behind for good.
        QTRY_VERIFY2_WITH_TIMEOUT(rows() >= m_cable->readingFramesSent() - 1,
                                  qPrintable(QStringLiteral("%1 rows, %2 frames sent").arg(rows()).arg(m_cable->readingFramesSent())),
                                  kSlowGuestMs);
        QVERIFY(rows() <= m_cable->readingFramesSent());
        QVERIFY(history().filter(QStringLiteral("READ OVERFLOW")).isEmpty());
    }

    void unplugDuringARecordingKeepsTheRowsAndReplugConnectsAgain()
    {
        AnsweredMessages& messages = freshAnswers(6);
        openWindow();
        connectToggle()->click();
        QTRY_VERIFY_WITH_TIMEOUT(rows() >= 2, kSlowGuestMs);

        QVERIFY(m_cable->unplug());
        QTRY_VERIFY_WITH_TIMEOUT(!connected(), kSlowGuestMs);
        QTRY_COMPARE_WITH_TIMEOUT(named<QListWidget>(*m_window, "DevListBox")->count(), 0, kSlowGuestMs);
        const int rows = this->rows();
        QTest::qWait(1000);
        QCOMPARE(this->rows(), rows);
        QVERIFY(rows >= 2);
        QVERIFY(history().contains(QStringLiteral("Removal of USB to Serial")));
        const QString lastNo = named<MeasurementGridView>(*m_window, "DBGrid1")->model()->index(rows - 1, 0).data().toString();
        QCOMPARE(messages.shown,
                 QStringList{"The cable was unplugged: recording stopped after reading " + lastNo.trimmed() + "."});
        // Read errors until the removal is noticed, one per wait slice at most, and none after.
        const int errors = readErrors();
        QVERIFY2(errors <= 10, qPrintable(history().join(" | ")));
        QTest::qWait(500);
        QCOMPARE(readErrors(), errors);

        QVERIFY(m_cable->plugIn());
        QTRY_COMPARE_WITH_TIMEOUT(lines(*named<QListWidget>(*m_window, "DevListBox")), QStringList{"USB to Serial"},
                                  kSlowGuestMs);
        connectToggle()->click();
        QVERIFY(connected());
        QTRY_VERIFY_WITH_TIMEOUT(this->rows() >= rows + 2, kSlowGuestMs);
        QCOMPARE(messages.shown.size(), 1);
    }

    // Two cables, each with its own serial number and thermometer, on two controllers, recorded
    // by one recorder each into one journal. Pulling one out and plugging another in with its
    // serial number leaves the other recording alone and goes on with the same recording.
    void twoCablesAreRecordedSideBySideByTheirSerialNumbers()
    {
        // This test plugs in cables of its own.
        m_cable.reset();
        QTRY_VERIFY_WITH_TIMEOUT(listedCables().empty(), kSlowGuestMs);
        struct Cable {
            QString serialNumber;
            double roomTemperature;
            QStringList options() const
            {
                return {QStringLiteral("--serial-number"), serialNumber, QStringLiteral("--room-temperature"),
                        QString::number(roomTemperature)};
            }
            QString device() const { return QStringLiteral("serial-number:") + serialNumber; }
        };
        const Cable pulled{QStringLiteral("TQA-0001"), 20}, kept{QStringLiteral("TQB-0002"), 60};
        auto first = std::make_unique<GadgetCableProcess>(QStringLiteral(TQ612_GADGET_CABLE), pulled.options());
        GadgetCableProcess second(QStringLiteral(TQ612_GADGET_CABLE), kept.options());
        QVERIFY(first->ready() && second.ready());
        QVERIFY(first->controller() != second.controller());
        QTRY_COMPARE_WITH_TIMEOUT(listedCables().size(), size_t(2), kSlowGuestMs);
        QCOMPARE(QProcess::execute(QStringLiteral("udevadm"), {"settle", "--timeout=20"}), 0);

        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        const QString listing =
            QString::fromUtf8(programOutput({QStringLiteral("--list-devices")}, environment).value_or("failed"));
        QStringList ports;
        for (const HidInterfaceInfo& cable : listedCables()) {
            QVERIFY(cable.serialNumber == pulled.serialNumber || cable.serialNumber == kept.serialNumber);
            ports << cable.portPath;
            const QRegularExpression line(QStringLiteral("\\*\\s+%1\\s+usb:%2\\s.*serial-number:%3\n")
                                              .arg(QRegularExpression::escape(QString::fromUtf8(cable.path)),
                                                   QRegularExpression::escape(cable.portPath),
                                                   QRegularExpression::escape(cable.serialNumber)));
            QVERIFY2(line.match(listing).hasMatch(), qPrintable(listing));
        }
        // Each on a bus of its own.
        QCOMPARE(ports.size(), 2);
        QVERIFY2(ports[0].section(QLatin1Char('-'), 0, 0) != ports[1].section(QLatin1Char('-'), 0, 0),
                 qPrintable(ports.join(QStringLiteral(", "))));

        RecorderProcess pulledRecorder(QStringLiteral(TQ612_PROGRAM), pulled.device(),
                                       home.filePath(QStringLiteral("pulled.csv")), environment);
        RecorderProcess keptRecorder(QStringLiteral(TQ612_PROGRAM), kept.device(),
                                     home.filePath(QStringLiteral("kept.csv")), environment);
        QTRY_VERIFY_WITH_TIMEOUT(!pulledRecorder.readings().isEmpty() && !keptRecorder.readings().isEmpty(), kSlowGuestMs);
        QElapsedTimer recording;
        recording.start();
        QTest::qWait(20000);

        first->end();
        const int64_t framesBeforePull = first->readingFramesSent();
        QTRY_VERIFY2_WITH_TIMEOUT(pulledRecorder.messages().contains("Waiting for " + pulled.device() + " to come back."),
                                  qPrintable(pulledRecorder.messages()), kSlowGuestMs);
        const qsizetype pulledReadings = pulledRecorder.readings().size();
        QTest::qWait(3000);
        QCOMPARE(pulledRecorder.readings().size(), pulledReadings);
        QTRY_VERIFY_WITH_TIMEOUT(keptRecorder.readings().size() >= second.readingFramesSent() - 1, kSlowGuestMs);

        first = std::make_unique<GadgetCableProcess>(QStringLiteral(TQ612_GADGET_CABLE), pulled.options());
        QVERIFY(first->ready());
        QTRY_VERIFY2_WITH_TIMEOUT(pulledRecorder.messages().contains(pulled.device() + " is back: the recording goes on."),
                                  qPrintable(pulledRecorder.messages()), kSlowGuestMs);
        QTest::qWait(int(std::max<qint64>(0, 60000 - recording.elapsed())));

        QVERIFY2(pulledRecorder.stop(), qPrintable(pulledRecorder.messages()));
        QVERIFY2(keptRecorder.stop(), qPrintable(keptRecorder.messages()));
        // One recording each in the journal, holding what the recorder wrote out.
        const QMultiMap<QString, QString> ids =
            recordingsByDevice(programOutput({QStringLiteral("--recordings")}, environment).value_or(QByteArray()));
        QCOMPARE(ids.size(), 2);
        for (const auto& [recorder, cable] : {std::pair{&pulledRecorder, &pulled}, std::pair{&keptRecorder, &kept}}) {
            QCOMPARE(ids.count(cable->device()), 1);
            const QString exported = home.filePath(cable->serialNumber + QStringLiteral("-journal.csv"));
            QVERIFY(programOutput({QStringLiteral("--export-recording"), ids.value(cable->device()), exported}, environment));
            QFile file(exported);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), recorder->output());
        }
        // The pulled cable went away once before the stop, the kept one never.
        const QString pulledFault = readingsFault(pulledRecorder.readings(),
                                                  framesBeforePull + first->readingFramesSent(), 2, pulled.roomTemperature);
        QVERIFY2(pulledFault.isEmpty(), qPrintable(pulledFault));
        const QString keptFault = readingsFault(keptRecorder.readings(), second.readingFramesSent(), 1, kept.roomTemperature);
        QVERIFY2(keptFault.isEmpty(), qPrintable(keptFault));
    }

    // The packaged udev rule tags the cable's node for the user at the seat and leaves every
    // other HID device alone; without a seat the node stays root's, so another user gets the
    // backend's access advice.
    void theUdevRuleTagsTheNodeAndAnotherUserGetsTheAccessAdvice()
    {
        UnrelatedUhidDevice other;
        QVERIFY(other.created());
        QCOMPARE(QProcess::execute(QStringLiteral("udevadm"), {"settle", "--timeout=20"}), 0);
        const QByteArray node = listedCable()->path;
        const auto properties = [](const QString& name) {
            QProcess udevadm;
            udevadm.start(QStringLiteral("udevadm"), {"info", "--query=property", "--name=" + name});
            udevadm.waitForFinished(kSlowGuestMs);
            return udevadm.readAllStandardOutput();
        };
        const QByteArray cableProperties = properties(QString::fromUtf8(node));
        QVERIFY2(cableProperties.contains(":uaccess:"), cableProperties.constData());
        int others = 0;
        for (const QString& name : QDir(QStringLiteral("/dev")).entryList({QStringLiteral("hidraw*")}, QDir::System)) {
            const QString path = QStringLiteral("/dev/") + name;
            if (path.toUtf8() == node)
                continue;
            ++others;
            const QByteArray otherProperties = properties(path);
            QVERIFY2(!otherProperties.contains(":uaccess:"), otherProperties.constData());
        }
        QVERIFY(others >= 1);
        struct stat status {};
        QCOMPARE(::stat(node.constData(), &status), 0);
        QCOMPARE(status.st_mode & 0077, mode_t(0));

        const QString runtime = QDir::temp().filePath(QStringLiteral("nobody-runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(::chown(QFile::encodeName(runtime).constData(), kNobody, kNobody), 0);
        QProcess user;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        user.setProcessEnvironment(environment);
        user.setProcessChannelMode(QProcess::ForwardedChannels);
        user.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                                QCoreApplication::applicationFilePath(), "--access-advice-for",
                                                QString::fromUtf8(node)});
        QVERIFY(user.waitForFinished(kSlowGuestMs * 3));
        QCOMPARE(user.exitStatus(), QProcess::NormalExit);
        QCOMPARE(user.exitCode(), 0);
    }

private:
    void openWindow()
    {
        m_window = std::make_unique<TFCOMM>(windowDialogs());
        // Every reading becomes a row, so the tests need not wait for the sampling interval.
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        m_window->show();
    }
    QToolButton* connectToggle() const { return named<QToolButton>(*m_window, "USBCon"); }
    bool connected() const { return connectToggle()->isChecked(); }
    int rows() const { return named<MeasurementGridView>(*m_window, "DBGrid1")->model()->rowCount(); }
    QStringList history() const { return lines(*named<QListWidget>(*m_window, "HistoryListBox")); }
    int readErrors() const { return int(history().filter(QStringLiteral("READ ERROR")).size()); }

    std::unique_ptr<GadgetCableProcess> m_cable;
    std::unique_ptr<TFCOMM> m_window;
};

int main(int argc, char** argv)
{
    TqApplication app(argc, argv, windowDialogs());
    registerLcdFont();
    if (argc == 3 && QByteArray(argv[1]) == "--access-advice-for")
        return checkAccessAdviceAsUser(argv[2]);
    KernelLaneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "KernelLaneTest.moc"
