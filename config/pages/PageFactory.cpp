/*
 * Maps each node kind to one creator, the latest registered; when none exists or it returns null,
 * Create falls back to a plain TConfigPage.
 */
#include "pages/PageFactory.h"

#include "pages/ConfigPage.h"

void PageFactory::Register(TNodeKind kind, Creator creator)
{
    m_creators[kind] = std::move(creator);
}

bool PageFactory::Has(TNodeKind kind) const
{
    return m_creators.count(kind) != 0;
}

TConfigPage *PageFactory::Create(TNodeKind kind, QWidget *parent) const
{
    const auto found = m_creators.find(kind);
    TConfigPage *page = found != m_creators.end() ? found->second(parent) : nullptr;
    if (!page)
        page = new TConfigPage(parent);
    return page;
}
