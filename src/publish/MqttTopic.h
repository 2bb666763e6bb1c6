#pragma once

#include <QString>

// The device level of a reading's topic, <prefix>/<device>/reading: the device as --device and
// --list-devices name it (usb:1-1.2, serial-number:ABC123, /dev/ttyUSB0), with every character
// that would split the level or act as a wildcard (/ + # NUL whitespace) turned into '_', and
// the leading '/' of a path left out (dev_ttyUSB0). "default" when no device was chosen.
QString topicSafe(const QString& device);

// Why `prefix` cannot begin a topic, for the user; empty when it can. A prefix is one or more
// topic levels: not empty, no wildcard (+ #), no NUL, and no '/' at either end, which would
// make a level without a name.
QString mqttPrefixProblem(const QString& prefix);
