#pragma once

#include "pages/FilePage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
struct TButtonSettings;
struct TCommandSet;

// The command-button page: the button's caption, size, glyph and repetition, and the request a press
// and a release send. It reads the button file when shown and writes it on "Применить".
class TfrmCommandButton final : public TFilePage
{
    Q_OBJECT

public:
    explicit TfrmCommandButton(QWidget *parent = nullptr);
    ~TfrmCommandButton() override;

    // "Обзор...": a bitmap from <exe dir>/Icons/ into the glyph field.
    void btbtnBrowseGlyphClick();
    // "Применить": true when the file was written. An empty caption is refused; a failed write reported.
    bool btbtnApplyClick();
    // Enables the fields each tab's check boxes govern.
    void UpdateEnabling();

protected:
    void Load() override;

private:
    // The controls of one request tab (n = 1 press, 2 release).
    struct RequestTab
    {
        QLineEdit *host = nullptr;
        QSpinBox *port = nullptr;
        QLineEdit *uri = nullptr;
        QComboBox *method = nullptr;
        QCheckBox *useAuth = nullptr;
        QLabel *lblUser = nullptr;
        QLineEdit *user = nullptr;
        QLabel *lblPassword = nullptr;
        QLineEdit *password = nullptr;
        QCheckBox *useProxy = nullptr;
        QLabel *lblProxyHost = nullptr;
        QLineEdit *proxyHost = nullptr;
        QLabel *lblProxyPort = nullptr;
        QSpinBox *proxyPort = nullptr;
        QCheckBox *useProxyAuth = nullptr;
        QLabel *lblProxyUser = nullptr;
        QLineEdit *proxyUser = nullptr;
        QLabel *lblProxyPassword = nullptr;
        QLineEdit *proxyPassword = nullptr;
    };

    QWidget *buildGeneralTab();
    QWidget *buildRequestTab(int n, RequestTab &tab);
    static void showSet(RequestTab &tab, const TCommandSet &set);
    static void takeSet(const RequestTab &tab, TCommandSet &set);

    QPushButton *m_btbtnApply;
    QTabWidget *m_pgctrlButtonProp;
    QLineEdit *m_edtButtonName = nullptr;
    QSpinBox *m_spnedtButtonWidth = nullptr;
    QSpinBox *m_spnedtButtonHeight = nullptr;
    QLineEdit *m_edtButtonGlyph = nullptr;
    QCheckBox *m_chkbxRepeatCommand = nullptr;
    QSpinBox *m_spnedtRepeatInterval = nullptr;
    QLabel *m_lblRepeatInterval = nullptr;
    std::array<RequestTab, 2> m_requests;
};
