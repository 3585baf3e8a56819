#pragma once

#include "archive/Sheduler.h"
#include "pages/camera/SheduleBarGeometry.h"

#include <QTime>
#include <QWidget>

class QLabel;
class TShedulerItems;

// The week grid of a camera's schedule: the items of a TShedulerItems list drawn as bars in their jobs'
// colours, and a drag that adds an item of CurrJobType for every day row it covers (the list merges and
// cuts them). The bar only refers to the list; its owner keeps it alive as long as the bar.
class TDVRShedulerBar : public QWidget
{
    Q_OBJECT

public:
    explicit TDVRShedulerBar(QWidget *parent = nullptr);
    ~TDVRShedulerBar() override;

    int ColumnHeaderHeight() const { return m_columnHeaderHeight; }
    void SetColumnHeaderHeight(int value);
    int RowHeaderWidth() const { return m_rowHeaderWidth; }
    void SetRowHeaderWidth(int value);

    TShedulerItems *ShedulerItems = nullptr;
    // The job of the items a drag adds.
    TJobType CurrJobType = jtRecord;

    // The cell sizes of the last computation (construction, or the start of the last paint).
    const SheduleBarGeometry::Metrics &Metrics() const { return m_metrics; }

    // The hint that follows the cursor during a drag.
    void ShowSpanHint(const QString &text, const QPoint &globalPos);
    void HideSpanHint();
    QLabel *SpanHint() const { return m_hint; }

    // The band being dragged, and whether one is (it is drawn as a dotted outline over the grid).
    const SheduleBarGeometry::Band &DraggedBand() const { return m_band; }
    bool IsDragging() const { return m_dragging; }

    // The colour an item of the job is drawn in; jtDisconnect and unknown jobs take the grid's background.
    static QColor JobTypeColor(int job, const QPalette &palette);
    // "Пн." .. "Вс." for days 1 .. 7.
    static QString DayName(int day);

signals:
    // Every move of a drag, with the times of the dragged band.
    void OnDrawTimeBar(TDVRShedulerBar *sender, QTime startTime, QTime endTime);

protected:
    virtual void DoDrawTimeBar(QTime startTime, QTime endTime);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void measure();

    int m_columnHeaderHeight = 20;
    int m_rowHeaderWidth = 20;
    SheduleBarGeometry::Metrics m_metrics;
    QPoint m_startPoint;
    QPoint m_lastPoint;
    bool m_pressed = false;
    bool m_dragging = false;
    SheduleBarGeometry::Band m_band;
    QLabel *m_hint;
};
