/*
 * Supplies the page base's defaults; a rename just stores the new path.
 */
#include "pages/ConfigPage.h"

TConfigPage::TConfigPage(QWidget *parent)
    : QWidget(parent)
{
}

TConfigPage::~TConfigPage() = default;

void TConfigPage::FileRenamed(const QString &fileName, const QString &)
{
    SetFileName(fileName);
}
