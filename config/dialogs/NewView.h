#pragma once

#include <QDialog>

class QLineEdit;
class QMenu;
class QPushButton;
class TViewThumbnail;
struct TMenuItemData;

// "Добавление вида": a new view file made from a view template of <exe dir>/Templates/Views/ with a
// preview of the chosen template. The tree puts the proposed name into the name field before showing it;
// OK writes the view and leaves its path in ViewFileName().
class TfrmNewView final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNewView(QWidget *parent = nullptr);
    ~TfrmNewView() override;

    const QString &TemplateFileName() const { return m_templateFileName; }
    const QString &ViewFileName() const { return m_viewFileName; }

    QLineEdit *NameEdit() const { return m_edtViewName; }
    TViewThumbnail *Preview() const { return m_preview; }

    // The template menu rebuilt from the template tree (also each time it opens).
    void UpdatePopupMenu();
    void ChooseTemplate(const TMenuItemData &item);
    static QString TemplatesFolder();

    void btnOkClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_templateFileName;
    QString m_viewFileName;
    QPushButton *m_btbtnTemplate;
    QMenu *m_pmnuTemplates;
    QLineEdit *m_edtViewName;
    TViewThumbnail *m_preview;
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
};
