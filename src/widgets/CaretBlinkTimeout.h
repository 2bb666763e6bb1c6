#pragma once

#include <QObject>

class QTimer;

// Stops the text caret blinking once the user has left the keyboard and mouse alone for a while,
// as desktop toolkits do: a blinking caret wakes the program twice a second, all week, in a lab
// where nobody looks. The next key press or click brings the blinking back.
class CaretBlinkTimeout : public QObject {
public:
    // Watches the application's input; the caret blinks at the platform's rate until `idleMs`
    // pass without any.
    explicit CaretBlinkTimeout(QObject* parent, int idleMs = 10'000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stopBlinking();

    QTimer* m_idle = nullptr;
    int m_flashTime = 0;  // the platform's caret flash time, restored on input
    bool m_stopped = false;
};
