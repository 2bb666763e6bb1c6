// Readings through the real window: decoder, LCD panel, recorder, table, grid and chart, and
// the controls that steer recording and saving.
#include "base/LocaleTexts.h"
#include "journal/RecordingJournal.h"
#include "chart/ChartView.h"
#include "display/LcdDot.h"
#include "WindowTestSupport.h"
#include "record/MeasurementGridView.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace PlatformMessageBox;

// Counts the events of one type that reach a widget while it lives.
class EventCounter : public QObject {
public:
    // The caller's int must outlive the counter. Counting starts as soon as it is built, and the
    // filter goes away with the counter, so a stack instance counts only within its own scope.
    EventCounter(QObject* watched, QEvent::Type type, int& count) : m_type(type), m_count(count)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a matching event and 0 for any other, so events of every other
        // type pass through uncounted.
        m_count += event->type() == m_type;
        // Returning false lets every event go on to the widget, so counting never changes what the
        // window does.
        return false;
    }

private:
    QEvent::Type m_type;
    // A reference, so the total lands in the caller's variable while the counter lives.
    int& m_count;
};

// Each test slot gets a freshly built window from init and loses it in cleanup, so no state
// carries from one test to the next.
class WindowRecordingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFCOMM> m_window;

    // The grid is looked up by object name on every call, so the result always reflects the
    // current window's model.
    QAbstractItemModel* grid() const { return named<MeasurementGridView>(*m_window, "DBGrid1")->model(); }
    // An index outside the model is invalid, and its data converts to an empty string rather than
    // failing.
    QString cell(int row, int column) const { return grid()->index(row, column).data().toString(); }
    int selectedRow() const
    {
        const QModelIndexList rows = named<MeasurementGridView>(*m_window, "DBGrid1")->selectionModel()->selectedRows();
        // Gives -1 both when nothing is selected and when several rows are, so a test can tell
        // "exactly this row" from any other state.
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // Counts the points of the first series, and that count includes the chart's start point. Two
    // readings therefore give 3.
    int64_t chartPoints() const { return named<ChartView>(*m_window)->engine().series(0).count(); }
    // The text of this tool button is what the tests treat as the current page number.
    QString pageLabel() const { return named<QToolButton>(*m_window, "Bt10")->text(); }

    // Answers the named file dialog once it shows: with the file name, or cancels when it is
    // empty. shownName receives what the dialog's name field held when it came up.
    void answerFileDialog(const char* dialogName, const QString& fileName, QString* shownName)
    {
        // A zero-delay shot runs once the event loop turns, which happens inside the modal
        // dialog's own loop. It must therefore be armed before the click or reading that opens the
        // dialog. With the window as context, the call is dropped if the window is destroyed
        // first. A failing QVERIFY inside only leaves this lambda.
        QTimer::singleShot(0, m_window.get(), [this, dialogName, fileName, shownName] {
            QFileDialog* dialog = named<QFileDialog>(*m_window, dialogName);
            QVERIFY(dialog->isVisible());
            *shownName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            if (fileName.isEmpty()) {
                // Cancelling lets a test prove that a refused dialog writes nothing.
                dialog->reject();
                return;
            }
            dialog->selectFile(fileName);
            // selectFile leaves the name box alone while it has the focus, as it may when
            // the dialog comes up a second time.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(fileName).fileName());
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its override
        });
    }

    // Expects CR LF endings. "a\r\nb\r\n" splits into "a\r", "b\r" and an empty tail. Dropping the
    // tail and one byte per line gives "a" and "b". An unreadable file gives an empty list, as
    // does an empty file, whose single empty piece is the one removed.
    static QByteArrayList fileLines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList lines = file.readAll().split('\n');
        lines.removeLast();  // after the last CR LF
        for (QByteArray& line : lines)
            line.chop(1);
        return lines;
    }

    // Tests that rely on focus changes, typed keys or repaint requests need a shown and active
    // window. A window that never became active fails here.
    void showAndActivate()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private slots:
    void init()
    {
        // Pages hold 100 points, which the page labels rely on. 250 readings plus the start point
        // make 251 points, shown as page "3". 1000 readings make 1001 points, page "11".
        m_window = std::make_unique<TFCOMM>(windowDialogs());
        QCOMPARE(m_window->session().pager().PageSize(), 100);
    }
    void cleanup() { m_window.reset(); }

    void frameReachesPanelGridAndChart()
    {
        // With Sampling Interval off, every decoded frame becomes a row, with no wait on the
        // sampling timer.
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        // Expected cell texts are built with the session's own decimal text, so they match
        // whatever separator it uses.
        const QByteArray point = m_window->session().decodeSettings().DecimalText;
        // The connection label stays hidden until the first frame is decoded.
        QVERIFY(named<QLabel>(*m_window, "CONok")->isHidden());

        receiveFrame(*m_window, displayFrame('1', "A253"));
        QCOMPARE(named<QLabel>(*m_window, "LcdD4")->text(), QStringLiteral(" "));
        // The three digit labels together read "253". The lit dot LcdP2 makes the reading 25.3, as
        // the grid cell and the chart value below confirm.
        QCOMPARE(named<QLabel>(*m_window, "LcdD3")->text() + named<QLabel>(*m_window, "LcdD2")->text() + named<QLabel>(*m_window, "LcdD1")->text(), "253");
        QVERIFY(!named<LcdDot>(*m_window, "LcdP2")->isHidden());
        QVERIFY(!named<QLabel>(*m_window, "LCDC")->isHidden());
        QVERIFY(named<QLabel>(*m_window, "LCDF")->isHidden());
        QVERIFY(!named<QLabel>(*m_window, "CONok")->isHidden());
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(cell(0, 0), "1");
        // The value cell is padded to the width of the minus-sign position, hence the leading
        // space in " 25.3".
        QCOMPARE(cell(0, 2), QString::fromLocal8Bit(" 25" + point + "3"));
        QCOMPARE(cell(0, 3), "#");
        QCOMPARE(chartPoints(), 2);  // the start point and the reading
        QCOMPARE(named<ChartView>(*m_window)->engine().series(0).value(1), double(25.3f));

        // A second frame switches the unit indicators from LCDC to LCDF. It records -12.3 with
        // unit "?".
        receiveFrame(*m_window, displayFrame('3', "B123"));
        QVERIFY(named<QLabel>(*m_window, "LCDC")->isHidden());
        QVERIFY(!named<QLabel>(*m_window, "LCDF")->isHidden());
        QCOMPARE(cell(1, 2), QString::fromLocal8Bit("-12" + point + "3"));
        QCOMPARE(cell(1, 3), "?");
        // The selection follows the newest row.
        QCOMPARE(selectedRow(), 1);

        // The hidden test button decodes the same frame again.
        named<QPushButton>(*m_window, "Button4")->click();
        // Three rows make four chart points with the start point. The next record number, 4, stays
        // one past the last row's number.
        QCOMPARE(grid()->rowCount(), 3);
        QCOMPARE(selectedRow(), 2);
        QCOMPARE(chartPoints(), 4);
        QCOMPARE(pageLabel(), "1");
        QCOMPARE(m_window->session().recorder().recordNo(), 4);
    }

    // Interval "1" and Sampling Interval ticked, as at start-up: one row, then the next only
    // after a tick of the sampling timer.
    void samplingTimerOpensTheGate()
    {
        // Of three readings, only the first makes a row, because the sampling gate closes behind
        // it.
        receiveReadings(*m_window, 3);
        QCOMPARE(grid()->rowCount(), 1);
        // A 5 ms timer lets the countdown reach 0 quickly. QTRY keeps polling until it does, which
        // reopens the gate for exactly one more row.
        named<QTimer>(*m_window, "Trecord")->setInterval(5);
        QTRY_COMPARE(m_window->session().recorder().sampleTick(), 0);
        receiveReadings(*m_window, 3);
        QCOMPARE(grid()->rowCount(), 2);
    }

    void intervalAndStartTimeBoxesRestartTheCountdown()
    {
        // The interval box starts at "7" so that its own edit in the loop turns it into "71".
        named<QLineEdit>(*m_window, "RecordSITime")->setText(QStringLiteral("7"));
        for (QLineEdit* box : {named<QLineEdit>(*m_window, "RecordSITime"), named<QLineEdit>(*m_window, "TimeH"), named<QLineEdit>(*m_window, "TimeM"), named<QLineEdit>(*m_window, "TimeS"),
                               named<QLineEdit>(*m_window, "TimeInt")}) {
            Recorder& recorder = m_window->session().recorder();
            // Draining the countdown to 0 first means a positive value afterwards can only come
            // from the edit restarting it.
            while (recorder.sampleTick() > 0)
                recorder.tickSamplingTimer();
            box->setText(box->text() + QLatin1Char('1'));
            QVERIFY2(m_window->session().recorder().sampleTick() > 0, qPrintable(box->objectName()));
        }
        // The last restart, from TimeInt, reloads the countdown from the interval box. That box
        // now reads "7" plus "1", which gives 71.
        QCOMPARE(m_window->session().recorder().sampleTick(), 71);
    }

    void limitPromptOffersToSaveThenRecordingStops()
    {
        QTemporaryDir folder;
        AnsweredMessages& answers = freshAnswers();
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);

        named<QAction>(*m_window, "N10001")->trigger();
        QCOMPARE(m_window->session().recorder().recordLimit(), 1000);
        QStringList ticked;
        // Only one limit item may be ticked, so the check lists every checked item in the Record
        // menu.
        for (QAction* item : named<QMenu>(*m_window, "Record1")->actions()) {
            if (item->isChecked())
                ticked << item->objectName();
        }
        QCOMPARE(ticked, QStringList{"N10001"});

        receiveReadings(*m_window, 999);
        // 999 rows are still under the limit of 1000, so no prompt has appeared yet.
        QVERIFY(answers.boxes.isEmpty());
        const QString saved = folder.filePath(QStringLiteral("limit.txt"));
        QString shownName;
        // The prompt leads into the save dialog, so the answer is armed before the 1000th reading
        // arrives.
        answerFileDialog("SaveDialog1", saved, &shownName);
        receiveReadings(*m_window, 1);

        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, QStringLiteral("Measurement data exceeds 1000 sets!Save and remove on-screen "
                                                       "data before proceeding next measurement."));
        QCOMPARE(answers.boxes[0].caption, QStringLiteral("Tarvion TQ-612"));
        QCOMPARE(answers.boxes[0].flags, unsigned(MB_OKCANCEL | MB_ICONQUESTION));
        QCOMPARE(fileLines(saved).size(), 3 + 1000);
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(pageLabel(), "11");  // the 1000th reading was plotted before the prompt

        // At the limit, further readings add no row and raise no second prompt.
        receiveReadings(*m_window, 5);
        QCOMPARE(grid()->rowCount(), 1000);
        QCOMPARE(answers.boxes.size(), 1);

        // A larger limit lets recording go on.
        named<QAction>(*m_window, "N50001")->trigger();
        receiveReadings(*m_window, 1);
        // The table already holds the new row. The grid catches up only later, which is why the
        // next check polls.
        QCOMPARE(named<MeasurementTable>(*m_window, "cds1")->rowCount(), 1001);
        QTRY_COMPARE(grid()->rowCount(), 1001);  // past a thousand rows the grid shows them in batches
        // Limit items behave as a group: ticking one unticks the other.
        QVERIFY(!named<QAction>(*m_window, "N10001")->isChecked());
        QVERIFY(named<QAction>(*m_window, "N50001")->isChecked());

        // A limit below the rows recorded stops recording, and says so at once.
        answerFileDialog("SaveDialog1", QString(), &shownName);
        // Choosing a limit below the 1001 rows already held prompts at once with the same text.
        // The item stays ticked even so.
        named<QAction>(*m_window, "N10001")->trigger();
        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(answers.boxes[1].text, answers.boxes[0].text);
        QVERIFY(named<QAction>(*m_window, "N10001")->isChecked());
        receiveReadings(*m_window, 5);
        // After that prompt, readings are dropped and no further prompt comes.
        QCOMPARE(named<MeasurementTable>(*m_window, "cds1")->rowCount(), 1001);
        QCOMPARE(answers.boxes.size(), 2);
    }

    void closeDataAsksBeforeStartingAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(IDYES);
        QTest::newRow("No") << int(IDNO);
    }

    void closeDataAsksBeforeStartingAgain()
    {
        QFETCH(int, answer);
        AnsweredMessages& answers = freshAnswers();
        // Every question box gets this data row's answer.
        answers.answerBox = [answer](const AnsweredMessages::Box&) { return answer; };
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        // 250 rows plus the start point make 251 chart points, page "3".
        receiveReadings(*m_window, 250);
        QCOMPARE(pageLabel(), "3");

        named<QToolButton>(*m_window, "RecordNew")->click();
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, QStringLiteral("Do you want to remove on-screen data and create new data?"));
        QCOMPARE(answers.boxes[0].caption, QStringLiteral("Tarvion TQ-612"));
        QCOMPARE(answers.boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        // The page label keeps its text until the next row either way.
        QCOMPARE(pageLabel(), "3");
        // On No, nothing is dropped. The next record number stays one past the 250 rows, and the
        // chart keeps the start point plus 250 readings.
        if (answer == IDNO) {
            QCOMPARE(grid()->rowCount(), 250);
            QCOMPARE(m_window->session().recorder().recordNo(), 251);
            QCOMPARE(chartPoints(), 251);
            return;
        }
        // On Yes, the grid and the recorder are empty. The chart keeps only its start point, with
        // the horizontal axis starting at 1.
        QCOMPARE(grid()->rowCount(), 0);
        QCOMPARE(m_window->session().recorder().rowCount(), 0);
        QCOMPARE(chartPoints(), 1);
        QCOMPARE(named<ChartView>(*m_window)->engine().axis(AxisId::Horizontal).minimum, 1.0);

        // The first row after clearing is numbered 1 again, is selected, and moves the page label
        // back to "1".
        receiveFrame(*m_window, displayFrame('0', "0421"));
        QCOMPARE(cell(0, 0), "1");
        QCOMPARE(selectedRow(), 0);
        QCOMPARE(pageLabel(), "1");
    }

    // While the journal cannot write, a question whose Yes drops the table's rows says how many of
    // them nothing else keeps: those recorded since the last successful save.
    void questionsThatDropTheRowsSayHowManyOnlyTheTableHolds_data()
    {
        QTest::addColumn<QString>("question");
        QTest::newRow("exit") << QStringLiteral("Are you ensure to exit the program?");
        QTest::newRow("Close Data") << QStringLiteral("Do you want to remove on-screen data and create new data?");
    }
    void questionsThatDropTheRowsSayHowManyOnlyTheTableHolds()
    {
        QFETCH(QString, question);
        QTemporaryDir folder;
        // The journal's folder cannot be made: a file stands where its parent should be.
        QFile blocker(folder.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AnsweredMessages& answers = freshAnswers();
        m_window.reset();  // one HID controller at a time
        // The journal path given here lies under the blocker, so the journal cannot write.
        m_window = std::make_unique<TFCOMM>(windowDialogs(), nullptr, onBoardComPortPath,
                                            folder.filePath(QStringLiteral("blocker/journal")));
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        // The journal gives up keeping asynchronously, so the test polls for it before counting
        // unsaved rows.
        QTRY_VERIFY(!m_window->session().journal()->keeping());

        QString asked;
        // Each question is answered No so that nothing is dropped between rounds. Its text counts
        // only if exactly one box was shown; otherwise asked is empty and the comparison fails.
        const auto ask = [&] {
            answers.boxes.clear();
            answers.answerBox = [](const AnsweredMessages::Box&) { return int(IDNO); };
            if (question.startsWith(QLatin1String("Are"))) {
                bool canClose = true;
                m_window->FormCloseQuery(canClose);
            } else {
                named<QToolButton>(*m_window, "RecordNew")->click();
            }
            asked = answers.boxes.size() == 1 ? answers.boxes[0].text : QString();
        };
        // With no rows yet, the question carries no count at all.
        ask();
        QCOMPARE(asked, question);

        receiveReadings(*m_window, 3);
        ask();
        // Three readings since start, none of them saved, give the plural sentence.
        QCOMPARE(asked, question + QStringLiteral("\n3 readings are not saved and not kept anywhere else: the journal "
                                                 "cannot write them now."));

        QString shownName;
        answerFileDialog("SaveDialog1", folder.filePath(QStringLiteral("table.txt")), &shownName);
        // A successful save resets the unsaved count, so the next question is bare again.
        named<QToolButton>(*m_window, "saveas")->click();
        ask();
        QCOMPARE(asked, question);

        receiveReadings(*m_window, 1);
        ask();
        // A single unsaved row uses the singular wording.
        QCOMPARE(asked, question + QStringLiteral("\n1 reading is not saved and not kept anywhere else: the journal "
                                                 "cannot write it now."));
    }

    void saveWritesTheTableThroughTheSaveDialog()
    {
        QTemporaryDir folder;
        AnsweredMessages& answers = freshAnswers();
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        // Two frames give two rows, the second with value "1571" and unit "#".
        receiveFrame(*m_window, displayFrame('1', "A253"));
        receiveFrame(*m_window, displayFrame('0', "1571"));

        const QString saved = folder.filePath(QStringLiteral("table.txt"));
        QString shownName;
        answerFileDialog("SaveDialog1", saved, &shownName);
        named<QToolButton>(*m_window, "saveas")->click();
        // The first save dialog comes up with an empty name box.
        QCOMPARE(shownName, QString());
        const QByteArrayList lines = fileLines(saved);
        // Three header lines plus the two rows give 5 lines.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], "Report created on: " + LocaleTexts::shortDateText(QDate::currentDate(), QLocale::system()));
        QCOMPARE(lines[2], "No\tTime\tValue\tUnit");
        // Row lines are tab-separated. The time is written as the grid shows it.
        QCOMPARE(lines[4], "2\t" + cell(1, 1).toLocal8Bit() + "\t1571\t#");
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages[0].text, QStringLiteral("Save table to specified file: ") + saved + " Scuss!");
        QCOMPARE(answers.messages[0].kind, MessageKind::Information);
        QCOMPARE(answers.messages[0].buttons, MessageButton::OK);

        // The Record menu's Save opens the dialog without the last name; cancelling writes
        // and says nothing.
        QVERIFY(QFile::remove(saved));
        answerFileDialog("SaveDialog1", QString(), &shownName);
        named<QAction>(*m_window, "Save1")->trigger();
        // Even after a save under a name, the Save menu item opens the dialog with the name box
        // empty.
        QCOMPARE(shownName, QString());
        QVERIFY(!QFile::exists(saved));
        QCOMPARE(answers.messages.size(), 1);
    }

    void openButtonAppendsASavedTableWithoutTouchingTheCounters()
    {
        QTemporaryDir folder;
        AnsweredMessages& answers = freshAnswers();
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        receiveFrame(*m_window, displayFrame('1', "A253"));
        receiveFrame(*m_window, displayFrame('0', "1571"));
        const QString saved = folder.filePath(QStringLiteral("table.xml"));
        QString shownName;
        answerFileDialog("SaveDialog1", saved, &shownName);
        named<QToolButton>(*m_window, "saveas")->click();
        // Clearing the save message leaves the list holding only what opening a file reports.
        answers.messages.clear();
        const int64_t points = chartPoints();
        QFile broken(folder.filePath(QStringLiteral("broken.xls")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("head\r\n\r\nNo\tTime\tValue\tUnit\r\nnot a number\r\n");
        broken.close();

        showAndActivate();
        int repaints = 0;
        // Repaint requests only arrive for a shown window, hence the showAndActivate call before
        // this.
        EventCounter counter(m_window.get(), QEvent::UpdateRequest, repaints);
        answerFileDialog("OpenDialog1", saved, &shownName);
        named<QToolButton>(*m_window, "OpenDataFiles")->click();
        // Loading must lead to a repaint of the window. QTRY waits for at least one request.
        QTRY_VERIFY(repaints > 0);
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(grid()->rowCount(), 4);
        for (int column = 0; column < 4; ++column) {
            // The loaded rows 2 and 3 repeat rows 0 and 1 in every column, record number and time
            // included.
            QCOMPARE(cell(2, column), cell(0, column));
            QCOMPARE(cell(3, column), cell(1, column));
        }
        // Loading touches neither the chart nor the next record number, which stays 3 after two
        // recorded rows.
        QCOMPARE(chartPoints(), points);
        QCOMPARE(m_window->session().recorder().recordNo(), 3);

        // The dialog keeps the name, and a broken file is reported once, adding nothing.
        answerFileDialog("OpenDialog1", broken.fileName(), &shownName);
        named<QToolButton>(*m_window, "OpenDataFiles")->click();
        // Unlike the save dialog, the open dialog comes up with the last chosen file name.
        QCOMPARE(shownName, QStringLiteral("table.xml"));
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages[0].text,
                 QStringLiteral("Failed to Load File!\nThe load stopped at line 4: no rows were added."));
        QCOMPARE(answers.messages[0].kind, MessageKind::Warning);
        QCOMPARE(answers.messages[0].buttons, MessageButton::OK);
        // The failed load leaves the grid at the four rows it had.
        QCOMPARE(grid()->rowCount(), 4);
    }

    void recallCheckSetsTheStartTimeAndStampsRows()
    {
        named<QCheckBox>(*m_window, "RecordSI")->setChecked(false);
        // Ticking RecallCheck fills the start time with 00:00:00.
        named<QCheckBox>(*m_window, "RecallCheck")->click();
        QCOMPARE(named<QLineEdit>(*m_window, "TimeH")->text() + named<QLineEdit>(*m_window, "TimeM")->text() + named<QLineEdit>(*m_window, "TimeS")->text(), "000000");
        receiveReadings(*m_window, 2);
        // The recorder's start time is a day count. Converted to a time-of-day text, it is the
        // stamp every row must carry while RecallCheck is ticked.
        const QString startTime = QString::fromLocal8Bit(LocaleTexts::timeOfDayText(
            LocaleTexts::fromDayCount(m_window->session().recorder().startTime()).time(), QLocale::system()));
        QCOMPARE(cell(0, 1), startTime);
        QCOMPARE(cell(1, 1), startTime);

        named<QLineEdit>(*m_window, "TimeH")->setText(QStringLiteral("7"));
        named<QCheckBox>(*m_window, "RecallCheck")->click();
        // Unticking sets 23:59:59 whatever the hour box held.
        QCOMPARE(named<QLineEdit>(*m_window, "TimeH")->text() + named<QLineEdit>(*m_window, "TimeM")->text() + named<QLineEdit>(*m_window, "TimeS")->text(), "235959");
    }

    void releasingAKeyInATimeBoxChecksTheThreeFields_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("inputErrors");
        QTest::addColumn<QString>("errorReport");
        QTest::newRow("in range") << QStringList{"23", "59", "59"} << QStringList{"23", "59", "59"} << 0 << QString();
        // Only the hour is out of range, so only the hour resets to "00", with one "Input error!".
        QTest::newRow("hour 27") << QStringList{"27", "5", "0"} << QStringList{"00", "5", "0"} << 1 << QString();
        // Each of the three fields is too large, so each resets and each gives its own message.
        QTest::newRow("each too large") << QStringList{"24", "60", "75"} << QStringList{"00", "00", "00"} << 3
                                        << QString();
        // An empty field is reported once as an invalid integer. Nothing is reset, and no "Input
        // error!" is shown, even for the 27 and 75 beside it.
        QTest::newRow("empty minute") << QStringList{"27", "", "75"} << QStringList{"27", "", "75"} << 0
                                      << QStringLiteral("'' is not a valid integer value.");
    }

    void releasingAKeyInATimeBoxChecksTheThreeFields()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, after);
        QFETCH(int, inputErrors);
        QFETCH(QString, errorReport);
        AnsweredMessages& answers = freshAnswers();
        QLineEdit* const boxes[] = {named<QLineEdit>(*m_window, "TimeH"), named<QLineEdit>(*m_window, "TimeM"), named<QLineEdit>(*m_window, "TimeS")};
        for (int i = 0; i < 3; ++i)
            boxes[i]->setText(typed[i]);

        // Only the release is sent. Text is inserted on a key press, so the boxes keep exactly the
        // text set above.
        QTest::keyRelease(named<QLineEdit>(*m_window, "TimeS"), Qt::Key_5);
        QStringList shown;
        for (QLineEdit* box : boxes)
            shown << box->text();
        QCOMPARE(shown, after);
        QCOMPARE(answers.messages.size(), inputErrors);
        // Each shown message must be the same plain information box.
        for (const AnsweredMessages::Message& message : answers.messages) {
            QCOMPARE(message.text, QStringLiteral("Input error!"));
            QCOMPARE(message.kind, MessageKind::Information);
            QCOMPARE(message.buttons, MessageButton::OK);
        }
        QCOMPARE(answers.errorReports(), errorReport.isEmpty() ? QStringList() : QStringList{errorReport});
    }

    void leavingRecallCheckReportsAnEmptyTimeField()
    {
        showAndActivate();
        AnsweredMessages& answers = freshAnswers();
        // Moving focus from RecallCheck to another box runs the check, and with all fields filled
        // it reports nothing.
        named<QCheckBox>(*m_window, "RecallCheck")->setFocus(Qt::TabFocusReason);
        named<QLineEdit>(*m_window, "TimeInt")->setFocus(Qt::TabFocusReason);
        QVERIFY(answers.boxes.isEmpty());

        named<QLineEdit>(*m_window, "TimeS")->setText(QString());
        named<QCheckBox>(*m_window, "RecallCheck")->setFocus(Qt::TabFocusReason);
        named<QLineEdit>(*m_window, "TimeH")->setFocus(Qt::TabFocusReason);
        // An empty TimeS field is reported when focus leaves RecallCheck.
        QCOMPARE(answers.errorReports(), QStringList{"'' is not a valid integer value."});

        // A NUL byte in the text does not cut the message short.
        const QString withNul = QChar(0) + QStringLiteral("12");
        named<QLineEdit>(*m_window, "TimeS")->setText(withNul);
        named<QCheckBox>(*m_window, "RecallCheck")->setFocus(Qt::TabFocusReason);
        named<QLineEdit>(*m_window, "TimeH")->setFocus(Qt::TabFocusReason);
        // The first report, from the empty field, is still in the list, so this one is at index 1.
        QCOMPARE(answers.errorReports().value(1), "'" + withNul + "' is not a valid integer value.");
    }

    void numberBoxesTakeOnlyTypedDigits()
    {
        showAndActivate();
        AnsweredMessages& answers = freshAnswers();
        for (QLineEdit* box : {named<QLineEdit>(*m_window, "RecordSITime"), named<QLineEdit>(*m_window, "Maxrecord"), named<QLineEdit>(*m_window, "TimeH"), named<QLineEdit>(*m_window, "TimeM"),
                               named<QLineEdit>(*m_window, "TimeS"), named<QLineEdit>(*m_window, "TimeInt")}) {
            // Focus comes first so the typed keys reach this box. setText leaves the cursor at the
            // end.
            box->setFocus();
            box->setText(QStringLiteral("0"));
            // Only the digits of "1a-+ .,2" are taken: "0" becomes "012". Backspace makes it "01",
            // Left puts the cursor between 0 and 1, and "x1" inserts only the 1, which gives
            // "011".
            QTest::keyClicks(box, QStringLiteral("1a-+ .,2"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Left);
            QTest::keyClicks(box, QStringLiteral("x1"));
            QCOMPARE(box->text(), QStringLiteral("011"));
        }
        // Rejected keys are dropped silently: no box and no message.
        QVERIFY(answers.boxes.isEmpty() && answers.messages.isEmpty());

        // Pasting is not typing: a pasted "-" is an interval of 0.
        QGuiApplication::clipboard()->setText(QStringLiteral("-"));
        named<QLineEdit>(*m_window, "RecordSITime")->setFocus();
        named<QLineEdit>(*m_window, "RecordSITime")->clear();
        QTest::keyClick(named<QLineEdit>(*m_window, "RecordSITime"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(named<QLineEdit>(*m_window, "RecordSITime")->text(), QStringLiteral("-"));
        // The pasted "-" counts as an interval of 0, so the countdown stands at 0.
        QCOMPARE(m_window->session().recorder().sampleTick(), 0);

        // Tab still moves on from a number box.
        QTest::keyClick(named<QLineEdit>(*m_window, "RecordSITime"), Qt::Key_Tab);
        // Tab from RecordSITime moves focus on to Maxrecord instead of being swallowed by the
        // digit filter.
        QCOMPARE(QApplication::focusWidget(), named<QLineEdit>(*m_window, "Maxrecord"));
    }
};

TQ612_WINDOW_TEST_MAIN(WindowRecordingTest)
#include "WindowRecordingTest.moc"
