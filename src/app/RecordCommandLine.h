#pragma once

#include "headless/RecordOptions.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

// The options of `--record`, the recorder without a window, and of `--device` and `--mqtt`,
// which the window takes too.
namespace RecordCommandLine {

QList<QCommandLineOption> options();
// The options that mean something only with --record.
QStringList recorderOnlyNames();

// Reads the options into `record`; the problem for the user when one is wrong, else empty.
QString read(const QCommandLineParser& parser, RecordOptions& record);

}  // namespace RecordCommandLine
