// The paging line under the rows: previous page, "Page n of m", next page
// and the page-size box. Hidden while everything fits on one page.
#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QToolButton;

namespace kalvo {

class DataTablePagination : public QWidget {
    Q_OBJECT
public:
    explicit DataTablePagination(QWidget* parent = nullptr);

    void showState(qint64 page, qint64 pageCount, qint64 perPage);

    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QLabel* pageText() const { return _pageText; }
    QComboBox* pageSizeBox() const { return _pageSize; }

signals:
    void previousPage();
    void nextPage();
    void pageSizeChosen(qint64 size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The arrows point outwards in the layout's direction.
    void showArrows();

    QToolButton* _previous;
    QLabel* _pageText;
    QToolButton* _next;
    QComboBox* _pageSize;
    int _sizesLanguage = -1;  // the language the page sizes were written in
};

}  // namespace kalvo
