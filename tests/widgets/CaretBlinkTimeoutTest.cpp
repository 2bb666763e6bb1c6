// The caret stops blinking when nobody has touched the keyboard or the mouse for a while, and
// blinks again at the platform's rate at the next key press.
#include "widgets/CaretBlinkTimeout.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QtTest>

class CaretBlinkTimeoutTest : public QObject {
    Q_OBJECT
private slots:
    void blinksUntilIdleAndAgainAfterAKeyPress()
    {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int platformRate = hints->cursorFlashTime();
        QVERIFY(platformRate > 0);
        QLineEdit box;
        box.show();
        CaretBlinkTimeout timeout(&box, 200);

        QTest::keyClick(&box, Qt::Key_A);
        QTest::qWait(120);
        QCOMPARE(hints->cursorFlashTime(), platformRate);  // input keeps it blinking
        QTest::keyClick(&box, Qt::Key_B);
        QTRY_COMPARE_WITH_TIMEOUT(hints->cursorFlashTime(), 0, 2000);
        QTest::keyClick(&box, Qt::Key_C);
        QCOMPARE(hints->cursorFlashTime(), platformRate);
        QCOMPARE(box.text(), QStringLiteral("abc"));
    }
};

QTEST_MAIN(CaretBlinkTimeoutTest)
#include "CaretBlinkTimeoutTest.moc"
