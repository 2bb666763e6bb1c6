#pragma once

#include <QByteArray>
#include <QString>

// A file that holds a secret or says where one goes (the MQTT settings, a password), read only
// when no one but its owner can read or change it: otherwise another user of the machine could
// learn the password, or send it to a broker of their own.
struct PrivateFile {
    enum class State { Read, Missing, Refused };
    State state = State::Missing;
    QByteArray contents;  // with Read
    QString problem;      // with Refused: for the user, naming the file and, for its mode, the fix
};

PrivateFile readPrivateFile(const QString& path);
