#pragma once

#include "IndexRebuild.h"

#include <QDialog>

#include <memory>

class QLabel;
class QTimer;

// The window "Восстановление индексов" shown while a scene's index is rebuilt: "Пожалуйста, подождите"
// (bold), "Идет восстановление индексов" and a counter of the pictures found. The rebuild runs on a
// worker thread while the window is shown modally over its owner, so nothing else reaches the owner
// meanwhile; the window cannot be closed by the user and goes when the rebuild ends.
class TfrmIndex : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmIndex(QWidget *parent = nullptr);
    ~TfrmIndex() override;

    // Rebuilds the index of the data file and returns when it has ended.
    IndexRebuild::Result RebuildIndex(const QString &dataFileName, const IndexRebuild::Options &options = {});
    // Ends a running rebuild early; it leaves no index.
    void Cancel();
    bool IsRunning() const { return m_rebuild != nullptr; }

    QLabel *lblIndex1;
    QLabel *lblIndex2;
    QLabel *lblIndex3;

protected:
    void reject() override;

private:
    void showCount();

    std::unique_ptr<IndexRebuild> m_rebuild;
    QTimer *m_counter;
    bool m_done = false;
};
