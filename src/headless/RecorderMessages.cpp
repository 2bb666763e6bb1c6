/*
 * Answers the session's notices and questions with nobody there to read them, printing each notice
 * once while it repeats.
 */
#include "headless/RecorderMessages.h"

#include "headless/ConsoleStatus.h"

// The caption and tone play no part, so a box is answered just as a dialog is.
MessageAnswer RecorderMessages::askInBox(const QString& text, const QString&, MessageChoices choices,
                                         MessageTone tone)
{
    return askInDialog(text, tone, choices);
}

MessageAnswer RecorderMessages::askInDialog(const QString& text, MessageTone, MessageChoices choices)
{
    switch (choices) {
    case MessageChoices::Ok:
        // A notice equal to the last one is not printed again until readingArrived clears
        // m_lastSaid.
        if (text != m_lastSaid)
            m_status.say(text);
        m_lastSaid = text;
        return MessageAnswer::Ok;
    case MessageChoices::OkCancel:
        return MessageAnswer::Cancel;
    case MessageChoices::YesNo:
        break;
    }
    return MessageAnswer::No;
}
