#pragma once

#include "tree/ConfigNode.h"

#include <functional>
#include <map>

class QWidget;
class TConfigPage;

// Makes the page of a node kind. Each page registers a creator for its kind; a kind without one gets an
// empty page.
class PageFactory
{
public:
    using Creator = std::function<TConfigPage *(QWidget *parent)>;

    void Register(TNodeKind kind, Creator creator);
    bool Has(TNodeKind kind) const;
    // The kind's page as a child of `parent`, not yet shown.
    TConfigPage *Create(TNodeKind kind, QWidget *parent) const;

private:
    std::map<TNodeKind, Creator> m_creators;
};

// The editor pages of the file kinds (camera, view, screen, command button, access-control client) and
// the station settings page, each registered for its kind. Every editor page adds its line here.
void RegisterEditorPages(PageFactory &factory);
