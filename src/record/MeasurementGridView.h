#pragma once

#include <QAbstractItemView>

#include <utility>

class QHeaderView;

// A read-only table view whose rows all have one fixed height, so a row's place on screen is
// computed from its number. It keeps nothing per row: appending a row or scrolling costs the
// same at ten million rows as at a thousand, where a table view's vertical header keeps and
// re-lays out a section for every row.
//
// Whole rows are selected, one at a time; columns are laid out by a horizontal header; the view
// scrolls vertically by whole rows. Cells are painted through the item delegate, so fonts,
// alignment and colours come from the model's roles and the style as in a table view.
class MeasurementGridView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 18;

    explicit MeasurementGridView(QWidget* parent = nullptr);
    ~MeasurementGridView() override;

    void setModel(QAbstractItemModel* model) override;

    QHeaderView* horizontalHeader() const { return m_header; }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setShowGrid(bool show);
    bool showGrid() const { return m_showGrid; }
    void selectRow(int row);
    // The row at the top of the viewport.
    int topRow() const;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    int rowCount() const;
    // Rows that fit whole in a viewport of the given height; at least one.
    static int wholeRowsIn(int height);
    // The rows [first, last] that have some pixel inside the viewport, clipped to the model;
    // empty (first > last) when there are none.
    std::pair<int, int> visibleRows() const;
    int rowTop(int row) const;
    void paintGrid(QPainter& painter, const QRect& area, std::pair<int, int> rows) const;
    void onRowsRemoved(const QModelIndex& parent);

    QHeaderView* m_header;
    bool m_showGrid = true;
    bool m_layingOut = false;
    QMetaObject::Connection m_rowsRemoved;
};
