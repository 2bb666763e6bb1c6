// The measurement grid's cost of a new row, and its memory per row.
//   cmake --build <build> --target grid_bench && <build>/bench/grid_bench
// Prints the time of one row appended to a table of 10^3 and of 10^7 rows shown in the grid as
// the window shows it: the append, the model showing the row, the grid following it (selected
// and scrolled into view) and the repaint; the median of 200 appends. Then the heap the grid
// adds per row while a million rows are appended to its table, against a table view's for
// comparison.
#include "record/MeasurementGrid.h"
#include "record/MeasurementGridView.h"
#include "record/MeasurementTable.h"
#include "record/MeasurementTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void appendRows(MeasurementTable& table, int rows)
{
    const int start = table.rowCount();
    for (int i = start; i < start + rows; ++i)
        table.appendRow(i + 1, "12:00:00", " 25.3", "#");
}

int64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return int64_t(info.uordblks + info.hblkhd);
}

double microsecondsPerAppend(int rows)
{
    MeasurementTable table;
    appendRows(table, rows);
    QWidget window;
    window.resize(337, 549);
    MeasurementGridView* grid = MeasurementGrid::create(&window);
    MeasurementGrid::show(grid, &table);
    auto* model = static_cast<MeasurementTableModel*>(grid->model());
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> samples;
    QElapsedTimer clock;
    for (int i = 0; i < 200; ++i) {
        clock.start();
        appendRows(table, 1);
        model->showPendingRows();
        grid->viewport()->repaint();
        samples.push_back(clock.nsecsElapsed() / 1000.0);
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// The heap that a million rows take with the table shown in a view of the given kind, less what
// they take with no view at all.
template <class View>
double viewBytesPerRow()
{
    constexpr int kRows = 1'000'000;
    const auto grownBy = [](bool withView) {
        MeasurementTable table;
        MeasurementTableModel model(&table);
        QWidget window;
        if (withView) {
            auto* view = new View(&window);
            view->setModel(&model);
            window.show();
            QCoreApplication::processEvents();
        }
        const int64_t before = heapInUse();
        appendRows(table, kRows);
        model.showPendingRows();
        QCoreApplication::processEvents();
        return heapInUse() - before;
    };
    const int64_t without = grownBy(false);
    return double(grownBy(true) - without) / kRows;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("grid insert at 10^3 rows: %.1f us\n", microsecondsPerAppend(1000));
    std::printf("grid insert at 10^7 rows: %.1f us\n", microsecondsPerAppend(10'000'000));
    std::printf("grid memory per row: %.1f B\n", viewBytesPerRow<MeasurementGridView>());
    std::printf("table view memory per row, for comparison: %.1f B\n", viewBytesPerRow<QTableView>());
    return 0;
}
