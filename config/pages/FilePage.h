#pragma once

#include "pages/ConfigPage.h"

// A page that edits one file: it reads it when first shown, once the host has given it its file name.
class TFilePage : public TConfigPage
{
    Q_OBJECT

public:
    using TConfigPage::TConfigPage;

protected:
    // Reads the file into the page.
    virtual void Load() = 0;

    void showEvent(QShowEvent *event) override
    {
        TConfigPage::showEvent(event);
        if (m_loaded)
            return;
        m_loaded = true;
        Load();
    }

private:
    bool m_loaded = false;
};
