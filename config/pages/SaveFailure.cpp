#include "pages/SaveFailure.h"

#include "services/UiServices.h"
#include "tree/TreeRules.h"

void ShowSaveFailure(QWidget *owner)
{
    // The tree's own failure to rename a file says the same.
    UiServices::current().Message(owner, QString::fromUtf8(TreeRules::kRenameFailedText),
                                  QString::fromUtf8(TreeRules::kRenameFailedTitle), MessageBox::Icon::Error);
}
