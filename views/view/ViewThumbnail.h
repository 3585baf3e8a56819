#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// One container of a previewed view file.
struct TThumbnailItem
{
    QString ItemName;
    int Left = 0;
    int Top = 0;
    int Width = 320;
    int Height = 240;
};
using TThumbnailItems = std::vector<TThumbnailItem>;

// A scaled, read-only preview of a view file: the containers as hatched rectangles labelled with their
// real size. The configurator's new-view dialog shows one per template.
class TViewThumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit TViewThumbnail(QWidget *owner = nullptr);
    ~TViewThumbnail() override;

    const QString &ViewName() const { return m_viewName; }
    const QString &Path() const { return m_path; }
    int Count() const { return int(m_items.size()); }
    const TThumbnailItems &Items() const { return m_items; }
    QSize ViewSize() const { return m_viewSize; }
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }

    // True: loading makes the control a quarter of the view's size.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }

    // Reads the view file; false when there is no such file (the control is then unchanged).
    bool LoadFromFile(const QString &path);

    // The rectangle an item is drawn in: its left, top, width and height divided by the scales, each
    // rounded half to even. Nothing when the scales are not positive and finite.
    static std::optional<QRect> ItemRect(const TThumbnailItem &item, double scaleX, double scaleY);

signals:
    void OnClick(TViewThumbnail *sender);
    void OnDblClick(TViewThumbnail *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_viewName = QStringLiteral("View");
    QString m_path;
    bool m_autoSize = true;
    TThumbnailItems m_items;
    QSize m_viewSize{320, 240};
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    bool m_pressed = false;
};
