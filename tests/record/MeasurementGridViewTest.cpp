/*
 * Checks that the measurement grid view copes with tables of up to ten million rows. It scrolls to
 * a row, paints it and hit-tests it there, follows appended rows, moves the current row by keys,
 * and keeps memory flat as rows grow. A model made of formulas gives each cell's text from its row
 * and column, and a logging delegate records every paint. The Grid fixture builds the view as the
 * window does and reads that log back. Each test makes its own model and Grid, so the cases share
 * no state.
 */
#include "record/MeasurementGrid.h"
#include "record/MeasurementGridView.h"
#include "record/MeasurementTable.h"
#include "record/MeasurementTableModel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QtTest>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Used as the row count by most tests; it still fits in the int that Qt models use for row counts.
constexpr int kTenMillion = 10'000'000;

// Computes its cells from their place, so a table of ten million rows costs nothing to hold.
class ComputedTable : public QAbstractTableModel {
public:
    explicit ComputedTable(int rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}

    // A valid parent has no children, so views treat the model as a flat table rather than a tree.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles return an invalid QVariant, so the delegate falls back to its defaults for
        // fonts, colours and alignment.
        if (role != Qt::DisplayRole)
            return {};
        // Each cell reads "row/column", for example "5000000/2" for row 5000000, column 2, so a
        // test can tell from a painted text exactly which cell was drawn.
        return QStringLiteral("%1/%2").arg(index.row()).arg(index.column());
    }
    void append(int rows)
    {
        // The first and last rows are inclusive, so appending 3 rows to 10 announces rows 10 to
        // 12; callers pass at least 1.
        beginInsertRows({}, m_rows, m_rows + rows - 1);
        // The count changes between begin and end, so views see the old count while the insertion
        // is announced and the new count after it.
        m_rows += rows;
        endInsertRows();
    }

private:
    int m_rows;
};

// Notes what each paint put where, so a test sees which rows the grid drew and in what state.
class PaintLog : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One paint call: the cell's text, the rectangle it was drawn in, and whether it was drawn
    // selected.
    struct Cell {
        QString text;
        QRect rect;
        bool selected;
    };
    // Mutable because paint is const. Tests clear the list before a repaint so it holds only that
    // paint's cells.
    mutable QList<Cell> cells;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Logged before the base class paints, in the order in which the view paints its cells.
        cells.append({index.data().toString(), option.rect, bool(option.state & QStyle::State_Selected)});
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// The grid as the window has it: its size, fonts and column widths, shown.
struct Grid {
    explicit Grid(QAbstractItemModel* model)
    {
        // The view is a child of window, which deletes it, and the delegate is parented to the
        // view.
        view = MeasurementGrid::create(&window);
        view->setItemDelegate(new PaintLog(view));
        view->setModel(model);
        MeasurementGrid::applyColumnWidths(view);
        // A fixed window size keeps the number of rows shown, and with it every page-key move, the
        // same on each run.
        window.resize(400, 600);
        window.show();
        // qFatal, because a constructor cannot report a test failure, and every geometry and paint
        // check needs the window on screen.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the grid's window was not shown");
        view->setFocus();
    }

    // The delegate set in the constructor, cast back to reach its log. This holds only while no
    // other delegate replaces it.
    QList<PaintLog::Cell>& paints() const { return static_cast<PaintLog*>(view->itemDelegate())->cells; }
    QList<PaintLog::Cell> repaint() const
    {
        // The log is cleared before a synchronous repaint, so the list returned holds exactly the
        // cells of that one paint, in paint order.
        paints().clear();
        view->viewport()->repaint();
        return paints();
    }
    // Integer division drops a row that is only partly shown: a 550-pixel viewport with 20-pixel
    // rows would give 27.
    int wholeRowsShown() const { return view->viewport()->height() / MeasurementGridView::kRowHeight; }
    int selectedRow() const
    {
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        // Returns -1 unless exactly one row is selected, so an empty selection and a selection of
        // several rows both fail when compared with a row number.
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    bool shownWhole(const QModelIndex& index) const
    {
        // True only when the cell's whole rectangle lies inside the viewport, not when it merely
        // overlaps it.
        return view->viewport()->rect().contains(view->visualRect(index));
    }

    QWidget window;
    MeasurementGridView* view;
};


}  // namespace

class MeasurementGridViewTest : public QObject {
    Q_OBJECT
private slots:
    void showsAndPicksTheRowScrolledTo_data();
    void showsAndPicksTheRowScrolledTo();
    void followsTheNewestRowOfALargeTable();
    void keysMoveTheCurrentRow_data();
    void keysMoveTheCurrentRow();
    void holdsNothingPerRow();
};

void MeasurementGridViewTest::showsAndPicksTheRowScrolledTo_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QAbstractItemView::ScrollHint>("hint");
    // The first, middle and last rows, each with a different scroll hint; the middle cases are
    // offset so that each lands on a different row.
    QTest::newRow("first") << 0 << QAbstractItemView::EnsureVisible;
    QTest::newRow("middle at the top") << kTenMillion / 2 << QAbstractItemView::PositionAtTop;
    QTest::newRow("middle in the centre") << kTenMillion / 2 + 7 << QAbstractItemView::PositionAtCenter;
    QTest::newRow("middle at the bottom") << kTenMillion / 2 - 3 << QAbstractItemView::PositionAtBottom;
    QTest::newRow("last") << kTenMillion - 1 << QAbstractItemView::EnsureVisible;
}

// The row scrolled to is painted whole where visualRect says, with its own text, in the first
// rows painted from the top; a point inside it names it; a click there selects it.
void MeasurementGridViewTest::showsAndPicksTheRowScrolledTo()
{
    QFETCH(int, row);
    QFETCH(QAbstractItemView::ScrollHint, hint);
    ComputedTable table(kTenMillion);
    Grid grid(&table);

    grid.view->scrollTo(table.index(row, 2), hint);
    const QRect cell = grid.view->visualRect(table.index(row, 2));
    QVERIFY(grid.shownWhole(table.index(row, 2)));
    // The row height includes a one-pixel grid line, so the cell is one pixel shorter.
    QCOMPARE(cell.height(), MeasurementGridView::kRowHeight - 1);  // less the grid line
    // Column 2 starts after column 0 (106) and column 1 (74), the widths that applyColumnWidths
    // sets, so it starts at x = 180.
    QCOMPARE(cell.left(), 106 + 74);
    QCOMPARE(grid.view->indexAt(cell.center()), table.index(row, 2));
    // Three pixels left of column 2's edge falls in column 1 of the same row, which checks
    // hit-testing across columns as well as across rows.
    QCOMPARE(grid.view->indexAt(cell.topLeft() + QPoint(-3, 0)), table.index(row, 1));

    const QList<PaintLog::Cell> painted = grid.repaint();
    // Painting starts at topRow, so the first logged cell is column 0 of that row, and the point
    // (1, 1) hit-tests to it.
    const int top = grid.view->topRow();
    QCOMPARE(grid.view->indexAt(QPoint(1, 1)).row(), top);
    QCOMPARE(painted.first().text, QStringLiteral("%1/0").arg(top));
    // Finds the scrolled-to cell by its "row/2" text, so the check below shows that painting and
    // visualRect agree even deep in the table.
    const auto drawn = std::find_if(painted.begin(), painted.end(),
                                    [&](const PaintLog::Cell& c) { return c.text == QStringLiteral("%1/2").arg(row); });
    QVERIFY(drawn != painted.end());
    QCOMPARE(drawn->rect, cell);
    // Only what the viewport shows is painted.
    QVERIFY(painted.size() <= 4 * (grid.wholeRowsShown() + 1));

    // The click selects the whole row and makes it current.
    QTest::mouseClick(grid.view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid.selectedRow(), row);
    QCOMPARE(grid.view->currentIndex().row(), row);
    const QList<PaintLog::Cell> repainted = grid.repaint();
    // All four cells of the clicked row are drawn selected, and no other painted cell is.
    for (const PaintLog::Cell& c : repainted)
        QCOMPARE(c.selected, c.text.startsWith(QStringLiteral("%1/").arg(row)));
}

// Each new row of the table becomes its current row, selected and scrolled into view, at the
// end of a table of ten million rows.
void MeasurementGridViewTest::followsTheNewestRowOfALargeTable()
{
    MeasurementTable table;
    // The rows are appended before show gives the grid its model, so the model starts over the
    // full table.
    for (int i = 1; i < kTenMillion; ++i)
        table.appendRow(i, "12:00:00", " 25.3", "#");
    // Built with no model. The check that column 0 is 106 pixels wide shows that the widths still
    // hold once show sets a model.
    Grid grid(nullptr);
    MeasurementGrid::show(grid.view, &table);
    // The cast holds only because show sets a MeasurementTableModel; the test needs that type to
    // push pending rows.
    auto* model = static_cast<MeasurementTableModel*>(grid.view->model());
    QCOMPARE(grid.view->horizontalHeader()->sectionSize(0), 106);

    for (int i = 0; i < 3; ++i) {
        table.appendRow(kTenMillion + i, "12:00:01", " 25.4", "#");
        // Puts appended rows into the model now rather than at the model's own later refresh, so
        // the checks below see them.
        model->showPendingRows();
        const int last = table.rowCount() - 1;
        QCOMPARE(grid.view->currentIndex().row(), last);
        QCOMPARE(grid.selectedRow(), last);
        QVERIFY(grid.shownWhole(model->index(last, 3)));
        // The last cell painted is the newest row's unit column, which shows the grid painted down
        // to the very end.
        QCOMPARE(grid.repaint().last().text, QStringLiteral("#"));
        // Hit-testing at the centre of the newest row's first cell returns that row, whose number
        // is 10000000 + i.
        QCOMPARE(grid.view->indexAt(grid.view->visualRect(model->index(last, 0)).center()).data().toInt(),
                 kTenMillion + i);
    }
}

void MeasurementGridViewTest::keysMoveTheCurrentRow_data()
{
    // The row the key moves to is row + pages * the rows the viewport shows whole.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("pages");
    constexpr int middle = kTenMillion / 2;
    constexpr int last = kTenMillion - 1;
    const Qt::KeyboardModifiers none;
    QTest::newRow("down") << middle << int(Qt::Key_Down) << none << middle + 1 << 0;
    QTest::newRow("up") << middle << int(Qt::Key_Up) << none << middle - 1 << 0;
    QTest::newRow("up at the first row") << 0 << int(Qt::Key_Up) << none << 0 << 0;
    QTest::newRow("down at the last row") << last << int(Qt::Key_Down) << none << last << 0;
    // With 27 whole rows shown, for example, page down from 5000000 lands on 5000027.
    QTest::newRow("page down") << middle << int(Qt::Key_PageDown) << none << middle << 1;
    QTest::newRow("page up") << middle << int(Qt::Key_PageUp) << none << middle << -1;
    // Near either end a page key stops at the first or last row instead of moving a full page, so
    // pages is 0.
    QTest::newRow("page up near the top") << 3 << int(Qt::Key_PageUp) << none << 0 << 0;
    QTest::newRow("page down near the end") << last - 3 << int(Qt::Key_PageDown) << none << last << 0;
    QTest::newRow("ctrl+end") << 0 << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << last << 0;
    QTest::newRow("ctrl+home") << last << int(Qt::Key_Home) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << 0;
    // Without Ctrl, Home and End move within the row, which leaves the current row where it was.
    QTest::newRow("home stays in the row") << middle << int(Qt::Key_Home) << none << middle << 0;
    QTest::newRow("end stays in the row") << middle << int(Qt::Key_End) << none << middle << 0;
}

void MeasurementGridViewTest::keysMoveTheCurrentRow()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, row);
    QFETCH(int, pages);
    ComputedTable table(kTenMillion);
    Grid grid(&table);
    // selectRow also makes from the current row, which is where the key moves from.
    grid.view->selectRow(from);

    QTest::keyClick(grid.view, Qt::Key(key), modifiers);
    const int expected = row + pages * grid.wholeRowsShown();
    QCOMPARE(grid.view->currentIndex().row(), expected);
    QCOMPARE(grid.selectedRow(), expected);
    // The row moved to is scrolled fully into view, not left partly shown.
    QVERIFY(grid.shownWhole(grid.view->currentIndex()));
}

// A million rows appended at once, or a thousand one by one, leave the grid's memory as it was
// once its paints have warmed the caches that every row shares.
void MeasurementGridViewTest::holdsNothingPerRow()
{
#ifndef __GLIBC__
    QSKIP("reads the heap's size from the C library's allocator statistics");
#else
    const auto heapInUse = [] {
        // uordblks counts bytes handed out from the main heap, and hblkhd counts bytes in
        // separately mapped blocks; together they give the heap in use.
        const struct mallinfo2 info = mallinfo2();
        return int64_t(info.uordblks + info.hblkhd);
    };
    ComputedTable table(1000);
    Grid grid(&table);
    // Each step appends a row, selects it and lets the event loop paint, as live readings would.
    // The paint log is cleared so that it does not grow the heap itself.
    const auto appendOneByOne = [&] {
        for (int i = 0; i < 1000; ++i) {
            table.append(1);
            grid.view->selectRow(table.rowCount() - 1);
            QCoreApplication::processEvents();  // each reading arrives from the event loop
            grid.paints().clear();
        }
    };
    // A first run warms the shared caches before the baseline is read, so the measurement sees
    // only growth that comes with rows.
    appendOneByOne();

    const int64_t before = heapInUse();
    // 1,001,000 rows are added in all. A limit of 64 KiB is less than a byte per row, so anything
    // the grid kept per row would exceed it.
    table.append(1'000'000);
    appendOneByOne();
    const int64_t grown = heapInUse() - before;
    QVERIFY2(grown < 64 * 1024, qPrintable(QStringLiteral("%1 bytes more").arg(grown)));
    // The grid also followed the selection to the last of the 1,003,000 rows.
    QVERIFY(grid.shownWhole(table.index(table.rowCount() - 1, 0)));
#endif
}

QTEST_MAIN(MeasurementGridViewTest)
#include "MeasurementGridViewTest.moc"
