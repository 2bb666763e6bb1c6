#pragma once

#include "base/UserMessages.h"

#include <QString>

class ConsoleStatus;

// What the session tells the user, for the recorder without a window: every notice goes to
// standard error with its time, said once while it repeats (a meter that stays silent is found
// silent again at each try). Nobody is there to answer a question: it is answered No (Cancel
// where it offers OK) without being printed, so the recorder's own rules decide.
class RecorderMessages : public UserMessages {
public:
    explicit RecorderMessages(ConsoleStatus& status) : m_status(status) {}

    MessageAnswer askInBox(const QString& text, const QString& caption, MessageChoices choices,
                           MessageTone tone) override;
    MessageAnswer askInDialog(const QString& text, MessageTone tone, MessageChoices choices) override;

    // A reading came in: a notice said before may be said again.
    void readingArrived() { m_lastSaid.clear(); }

private:
    ConsoleStatus& m_status;
    QString m_lastSaid;
};
