#include "widgets/CaretBlinkTimeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>

CaretBlinkTimeout::CaretBlinkTimeout(QObject* parent, int idleMs)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(idleMs);
    connect(m_idle, &QTimer::timeout, this, &CaretBlinkTimeout::stopBlinking);
    qGuiApp->installEventFilter(this);
    m_idle->start();
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::FocusIn:
        if (m_stopped) {
            m_stopped = false;
            QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        }
        m_idle->start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretBlinkTimeout::stopBlinking()
{
    // Zero keeps the caret shown, steady.
    m_stopped = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
