#pragma once

#include "pages/FilePage.h"


class QAbstractButton;
class QFrame;
class QScrollArea;
class TView;

// Where "Сохранить как шаблон" writes the template chosen as `chosen`: the name itself when its extension
// is exactly ".ini" (letter case counts), else the name with ".ini" appended ("corner.INI" gives
// "corner.INI.ini").
QString ViewTemplateFileName(const QString &chosen);

// The view page: the view of a view file in design mode on a white scroll area, with a bar of buttons to
// test it live, set or clear its background, add a container, save it and save it as a template. A
// changed mark follows every change the view reports until it is saved; leaving the page with the mark
// set asks whether to save.
class TfrmView final : public TFilePage
{
    Q_OBJECT

public:
    static constexpr int kTopBarHeight = 73;

    explicit TfrmView(QWidget *parent = nullptr);
    ~TfrmView() override;

    // The view being edited; null until the page is first shown.
    TView *View() const { return m_view; }
    // The changed mark.
    bool Changed() const { return m_changed; }

    // The buttons' commands.
    void TestView();
    void StopTestView();
    void ChooseBackground();
    void ClearBackground();
    void NewContainer();
    // Writes the view to FileName(); true when it was written. A failure is reported and keeps the mark.
    bool SaveView();
    void SaveAsTemplate();

    void FileDeleting() override;
    void Leaving() override;

protected:
    void Load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setChanged(bool changed);
    void fitCanvas();
    bool writeView(const QString &path);

    QFrame *m_pnlTop;
    QScrollArea *m_scrlbxView;
    QWidget *m_canvas;
    QAbstractButton *m_btbtnSaveView = nullptr;
    TView *m_view = nullptr;
    bool m_changed = false;
};
