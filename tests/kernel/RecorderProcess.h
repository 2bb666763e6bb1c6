#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// `tq612 --record` as a user runs it on one instrument: a process of its own, every reading
// (repeats too, so that each frame the thermometer sends is a row) appended to a CSV file.
class RecorderProcess {
public:
    RecorderProcess(const QString& program, const QString& device, const QString& output,
                    const QProcessEnvironment& environment)
        : m_output(output)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(program, {QStringLiteral("--record"), QStringLiteral("--repeat"), QStringLiteral("--device"),
                                  device, QStringLiteral("--output"), output});
    }
    ~RecorderProcess()
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }

    // SIGTERM, as systemd stops it; true when it then exits 0.
    bool stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(20000))
            m_process.kill();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // What it said on standard error so far.
    QString messages()
    {
        m_messages += m_process.readAllStandardError();
        return QString::fromUtf8(m_messages);
    }
    QByteArray output() const
    {
        QFile file(m_output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The readings written so far, a CSV line each, the header left out.
    QList<QByteArray> readings() const
    {
        QList<QByteArray> lines;
        for (const QByteArray& line : output().split('\n').mid(1))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        return lines;
    }

private:
    QProcess m_process;
    QString m_output;
    QByteArray m_messages;
};
