/*
 * Keeps a map from type word to maker function and runs the maker that matches a container's word.
 * The shared standard map is filled with the three kinds on first use; callers then get it by
 * const reference, so they can look words up but not register more.
 */
#include "view/HostedControlFactory.h"

#include "button/NetButton.h"
#include "dorvant/DorvantClientControl.h"
#include "dorvant/ProtectionPostControl.h"
#include "view/ViewItem.h"

#include <QWidget>

void HostedControlFactory::Register(const QString &typeWord, Maker maker)
{
    m_makers.insert(typeWord, std::move(maker));
}

QWidget *HostedControlFactory::Create(const QString &typeWord, TViewItem &container, const QString &filePath) const
{
    const auto maker = m_makers.constFind(typeWord);
    return maker == m_makers.constEnd() ? nullptr : (*maker)(container, filePath);
}

const HostedControlFactory &HostedControlFactory::Standard()
{
    // A function-local static is built once, at the first call.
    static const HostedControlFactory factory = [] {
        HostedControlFactory made;
        RegisterCameraControl(made);
        made.Register(QStringLiteral("Button"), [](TViewItem &container, const QString &filePath) -> QWidget * {
            return CreateCommandButtonControl(&container, filePath);
        });
        made.Register(QStringLiteral("DorvantClient"), [](TViewItem &container, const QString &filePath) -> QWidget * {
            return CreateDorvantClientControl(&container, filePath);
        });
        return made;
    }();
    return factory;
}
