// The demo program's `--record` as a user runs it, a process of its own: stopped by SIGTERM in
// the middle of a recording, it exits 0 and its output holds exactly the rows its journal holds.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Unlike the other test's helper, a missing file gives empty bytes here. The line count therefore
// reads 0 until the recorder has created its output.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class RecordProcessTest : public QObject {
    Q_OBJECT

private slots:
    void sigtermLosesNothing()
    {
        // The temporary folder serves as the state home for both processes, so the recorder's
        // journal and the exporter's reads go to the same fresh place.
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        // Without display variables the program has no display server to reach, so `--record` must
        // run headless.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const QString output = home.filePath(QStringLiteral("readings.csv"));

        QProcess recorder;
        recorder.setProcessEnvironment(environment);
        recorder.start(QStringLiteral(DEMO_PROGRAM),
                       {QStringLiteral("--record"), QStringLiteral("--repeat"), QStringLiteral("--output"), output});
        QVERIFY(recorder.waitForStarted());
        // Waits up to 20 s for six lines, for example a header and five readings. SIGTERM
        // therefore arrives while rows are still being recorded.
        QTRY_VERIFY_WITH_TIMEOUT(contents(output).count('\n') >= 6, 20000);
        // On Unix terminate sends SIGTERM; the process must catch it and exit normally, not die
        // from the signal.
        recorder.terminate();
        QVERIFY(recorder.waitForFinished(10000));
        QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
        // On failure the recorder's standard error is printed as the message.
        QVERIFY2(recorder.exitCode() == 0, recorder.readAllStandardError().constData());

        QProcess exporter;
        exporter.setProcessEnvironment(environment);
        const QString exported = home.filePath(QStringLiteral("journal.csv"));
        // Recording 1 is the only one in the fresh state folder: the one the recorder just made.
        exporter.start(QStringLiteral(DEMO_PROGRAM), {QStringLiteral("--export-recording"), QStringLiteral("1"), exported});
        QVERIFY(exporter.waitForFinished(10000));
        QVERIFY2(exporter.exitCode() == 0, exporter.readAllStandardError().constData());
        // Equal bytes show that every row in the output is in the journal, and none beyond them.
        QCOMPARE(contents(output), contents(exported));
    }
};

QTEST_GUILESS_MAIN(RecordProcessTest)
#include "RecordProcessTest.moc"
